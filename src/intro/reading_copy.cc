#include "intro/reading_copy.h"

#include <cstdint>

namespace intro {

namespace {

// The title screen's layout, rows and columns from 1: the title bar, the main panel with
// the text rows and the maker's notice, the warning panel over the text rows, the footer.
constexpr int kTitleRow = 1;
constexpr int kNoticeFirstRow = 21;
constexpr int kFooterFirstRow = 23;
constexpr int kWarningTop = 13;
constexpr int kWarningBottom = 20;
constexpr int kWarningLeft = 28;
constexpr int kWarningRight = 54;
constexpr std::uint8_t kDoubleTopLeft = 201;

// Codes that show as an empty cell.
bool isBlank(std::uint8_t code) {
  return code == 0 || code == ' ' || code == 255;
}

std::uint8_t codeAt(const pc::VideoAdapter::Page& cells, int row, int col) {
  return cells[static_cast<std::size_t>((row - 1) * pc::kColumns + (col - 1))].ch;
}

// Columns first..last of a row as words (see ReadingSections).
std::string wordsOf(const pc::VideoAdapter::Page& cells, int row, int first, int last) {
  std::string words;
  int col = first;
  while (col <= last) {
    while (col <= last &&
           (isFurniture(codeAt(cells, row, col)) || isBlank(codeAt(cells, row, col))))
      ++col;
    std::string piece;
    std::size_t kept = 0;  // the piece's length up to its last non-blank
    for (; col <= last && !isFurniture(codeAt(cells, row, col)); ++col) {
      const std::uint8_t code = codeAt(cells, row, col);
      piece += isBlank(code) ? ' ' : static_cast<char>(code);
      if (!isBlank(code)) kept = piece.size();
    }
    piece.resize(kept);
    if (piece.empty()) continue;
    if (!words.empty()) words += ' ';
    words += piece;
  }
  return words;
}

void addLine(std::vector<std::string>& lines, std::string words) {
  if (!words.empty()) lines.push_back(std::move(words));
}

bool warningShown(const pc::VideoAdapter::Page& cells) {
  return codeAt(cells, kWarningTop, kWarningLeft) == kDoubleTopLeft;
}

bool underWarning(int row) {
  return row >= kWarningTop && row <= kWarningBottom;
}

}  // namespace

bool isFurniture(std::uint8_t code) {
  return code >= 176 && code <= 223;
}

void ReadingCopy::see(const pc::VideoAdapter::Page& cells) {
  const bool warning = warningShown(cells);
  ReadingSections now;
  const auto rows = [&](ReadingSections::Section section, int first, int last) {
    for (int row = first; row <= last; ++row)
      addLine(now.lines[section], wordsOf(cells, row, 1, pc::kColumns));
  };
  rows(ReadingSections::kTitle, kTitleRow, kTitleRow);
  for (int row = kTitleRow + 1; row < kNoticeFirstRow; ++row) {
    const auto at = static_cast<std::size_t>(row - 1);
    if (!warning || !underWarning(row)) {
      wholeRows_[at] = wordsOf(cells, row, 1, pc::kColumns);
      addLine(now.lines[ReadingSections::kText], wholeRows_[at]);
      continue;
    }
    if (!wholeRows_[at].empty()) {
      addLine(now.lines[ReadingSections::kText], wholeRows_[at]);
      continue;
    }
    // A row that showed nothing before the panel came: what shows beside it.
    const std::string left = wordsOf(cells, row, 1, kWarningLeft - 1);
    const std::string right = wordsOf(cells, row, kWarningRight + 1, pc::kColumns);
    addLine(now.lines[ReadingSections::kText],
            left.empty() || right.empty() ? left + right : left + ' ' + right);
  }
  rows(ReadingSections::kNotice, kNoticeFirstRow, kFooterFirstRow - 1);
  if (warning) {
    for (int row = kWarningTop + 1; row < kWarningBottom; ++row)
      addLine(now.lines[ReadingSections::kWarning],
              wordsOf(cells, row, kWarningLeft + 1, kWarningRight - 1));
  }
  rows(ReadingSections::kFooter, kFooterFirstRow, pc::kRows);
  sections_ = std::move(now);
}

std::vector<std::string> ReadingCopy::lines() const {
  std::vector<std::string> all;
  for (const auto& section : sections_.lines) all.insert(all.end(), section.begin(), section.end());
  return all;
}

}  // namespace intro
