/*
 * Rewrites a reading copy's code page 437 lines as UTF-8, byte by byte, one output line for each
 * input line, even a blank one.
 */
#include "web/screen_words.h"

#include <cstdint>

#include "pc/code_page_437.h"

namespace web {

std::vector<std::string> screenWords(const intro::ReadingCopy& copy) {
  std::vector<std::string> lines;
  for (const std::string& codes : copy.lines()) {
    std::string words;
    for (const char code : codes) {
      if (code == ' ') {
        // Leading blanks vanish, but a trailing run leaves one space: "  A  B  " becomes "A B ".
        if (!words.empty() && words.back() != ' ') words += ' ';
        continue;
      }
      words += pc::glyphUtf8(static_cast<std::uint8_t>(code));
    }
    lines.push_back(std::move(words));
  }
  return lines;
}

}  // namespace web
