#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace console {

// Texts are byte strings in code page 437.
using Text = std::string;

inline constexpr std::size_t kMaxTextLength = 32767;

// Text builders. Codes 0-255 and counts 0-32767, else error 5.
Text charText(int code);
Text repeatChar(int count, int code);
Text spaces(int count);
// a followed by b; longer than 32767 characters is error 15.
Text joinText(std::string_view a, std::string_view b);

// The room for texts kept in variables. Storing more than it holds is error 14.
class TextSpace {
 public:
  static constexpr std::size_t kCapacity = 65536;
  // A stored text changes length from oldLength to newLength.
  void resize(std::size_t oldLength, std::size_t newLength);
  std::size_t used() const { return used_; }

 private:
  std::size_t used_ = 0;
};

}  // namespace console
