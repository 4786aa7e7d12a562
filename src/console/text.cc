/*
 * Builds texts of limited length and counts the room that stored texts take. The builders check
 * codes, counts and lengths before they allocate.
 */
#include "console/text.h"

#include "console/runtime_error.h"

namespace console {

namespace {

void checkCode(int code) {
  if (code < 0 || code > 255) raise(err::kIllegalFunctionCall, "character code out of range");
}

void checkCount(int count) {
  if (count < 0 || count > static_cast<int>(kMaxTextLength)) {
    raise(err::kIllegalFunctionCall, "count out of range");
  }
}

}  // namespace

Text charText(int code) {
  checkCode(code);
  return Text(1, static_cast<char>(code));
}

Text repeatChar(int count, int code) {
  checkCount(count);
  checkCode(code);
  return Text(static_cast<std::size_t>(count), static_cast<char>(code));
}

Text spaces(int count) {
  checkCount(count);
  return Text(static_cast<std::size_t>(count), ' ');
}

Text joinText(std::string_view a, std::string_view b) {
  // Two texts of 20000 characters are each legal, but joined they exceed 32767.
  if (a.size() + b.size() > kMaxTextLength) raise(err::kStringTooLong);
  Text joined;
  joined.reserve(a.size() + b.size());
  joined.append(a);
  joined.append(b);
  return joined;
}

void TextSpace::resize(std::size_t oldLength, std::size_t newLength) {
  // oldLength must already be counted in used_, or the unsigned subtraction wraps. Taking it off
  // first lets a full space replace a text with one of equal length.
  const std::size_t without = used_ - oldLength;
  if (without + newLength > kCapacity) raise(err::kOutOfStringSpace);
  used_ = without + newLength;
}

}  // namespace console
