#pragma once

#include <array>
#include <string>
#include <vector>

#include "pc/video_adapter.h"

namespace intro {

// The title screen's words as a reader takes them in, in sections: the title bar, the
// intro text's rows, the maker's notice, the copy warning's panel, the footer. A line is a
// row's words in character codes: the pieces between the screen's furniture (frames,
// rules, shades, blocks), each trimmed of blanks, joined by one space; blanks inside a
// piece stay (as spaces); empty rows are dropped.
struct ReadingSections {
  enum Section { kTitle, kText, kNotice, kWarning, kFooter, kCount };
  std::array<std::vector<std::string>, kCount> lines;
};

// The words of one run's screens, collected as each screen is passed to see(). A text row
// that the warning panel later covers keeps the words it showed whole before the panel came,
// so the copy always holds every line of the text whole, once.
class ReadingCopy {
 public:
  void see(const pc::VideoAdapter::Page& cells);
  const ReadingSections& sections() const { return sections_; }
  // Every section's lines in reading order.
  std::vector<std::string> lines() const;

 private:
  ReadingSections sections_;
  // Each row's words as it last read with no warning panel over it.
  std::array<std::string, pc::kRows> wholeRows_{};
};

// True for the codes that draw the screen's furniture rather than its words: shades
// (176-178), single and double frames and rules (179-218) and blocks (219-223).
bool isFurniture(std::uint8_t code);

}  // namespace intro
