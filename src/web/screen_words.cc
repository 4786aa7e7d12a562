#include "web/screen_words.h"

#include <cstdint>

#include "pc/code_page_437.h"

namespace web {

namespace {

// The title screen's layout, rows and columns from 1: the title bar, the main panel with
// the intro text and the maker's notice, the copy-warning panel over the text, the footer.
constexpr int kTitleRow = 1;
constexpr int kNoticeFirstRow = 21;
constexpr int kFooterFirstRow = 23;
constexpr int kWarningTop = 13;
constexpr int kWarningBottom = 20;
constexpr int kWarningLeft = 28;
constexpr int kWarningRight = 54;
constexpr std::uint8_t kDoubleTopLeft = 201;

// Shades (176-178), single and double frames (179-218) and blocks (219-223) draw the
// screen's furniture, not its words.
bool isFurniture(std::uint8_t code) {
  return code >= 176 && code <= 223;
}

const pc::Cell& cellAt(const pc::VideoAdapter::Page& cells, int row, int col) {
  return cells[static_cast<std::size_t>((row - 1) * pc::kColumns + (col - 1))];
}

// The words of a row's columns first..last, with one space for each run of blanks and
// furniture.
std::string wordsOf(const pc::VideoAdapter::Page& cells, int row, int first, int last) {
  std::string words;
  bool gap = false;
  for (int col = first; col <= last; ++col) {
    const std::uint8_t code = cellAt(cells, row, col).ch;
    if (code == 0 || code == ' ' || isFurniture(code)) {
      gap = !words.empty();
      continue;
    }
    if (gap) words += ' ';
    gap = false;
    words += pc::glyphUtf8(code);
  }
  return words;
}

void addLine(std::vector<std::string>& lines, std::string words) {
  if (!words.empty()) lines.push_back(std::move(words));
}

bool warningShown(const pc::VideoAdapter::Page& cells) {
  return cellAt(cells, kWarningTop, kWarningLeft).ch == kDoubleTopLeft;
}

}  // namespace

std::vector<std::string> screenWords(const pc::VideoAdapter::Page& cells) {
  std::vector<std::string> lines;
  const bool warning = warningShown(cells);
  const auto wholeRows = [&](int first, int last) {
    for (int row = first; row <= last; ++row) addLine(lines, wordsOf(cells, row, 1, pc::kColumns));
  };
  wholeRows(kTitleRow, kTitleRow);
  for (int row = kTitleRow + 1; row < kNoticeFirstRow; ++row) {
    if (!warning || row < kWarningTop) {
      addLine(lines, wordsOf(cells, row, 1, pc::kColumns));
      continue;
    }
    const std::string left = wordsOf(cells, row, 1, kWarningLeft - 1);
    const std::string right = wordsOf(cells, row, kWarningRight + 1, pc::kColumns);
    addLine(lines, left.empty() || right.empty() ? left + right : left + ' ' + right);
  }
  wholeRows(kNoticeFirstRow, kFooterFirstRow - 1);
  if (warning) {
    for (int row = kWarningTop + 1; row < kWarningBottom; ++row)
      addLine(lines, wordsOf(cells, row, kWarningLeft + 1, kWarningRight - 1));
  }
  wholeRows(kFooterFirstRow, pc::kRows);
  return lines;
}

}  // namespace web
