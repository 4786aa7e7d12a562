#include "host/plain_text_view.h"

#include <utility>

namespace host {

namespace {

// Shades (176-178), single and double frames and rules (179-218) and blocks (219-223) draw
// the screen's furniture, not its words.
bool isFurniture(std::uint8_t code) {
  return code >= 176 && code <= 223;
}

// Codes that show as an empty cell.
bool isBlank(std::uint8_t code) {
  return code == 0 || code == ' ' || code == 255;
}

std::size_t indexOf(int row, int col) {
  return static_cast<std::size_t>((row - 1) * pc::kColumns + (col - 1));
}

}  // namespace

PlainTextView::PlainTextView(OutputSink& sink, GlyphSet glyphs)
    : sink_(sink), glyphs_(std::move(glyphs)) {
  stood_.fill(' ');
}

void PlainTextView::pauseBegins(const pc::VideoAdapter& video, int) {
  const pc::VideoAdapter::Page& cells = video.visiblePage();
  std::string lines;
  for (int row = 1; row <= pc::kRows; ++row) {
    const std::string words = newWords(cells, row);
    if (!words.empty()) lines += words + "\n";
  }
  for (std::size_t i = 0; i < cells.size(); ++i) stood_[i] = cells[i].ch;
  if (!lines.empty()) sink_.write(lines);
}

// The row's pieces between furniture in which a character changed since the screen last
// stood still.
std::string PlainTextView::newWords(const pc::VideoAdapter::Page& cells, int row) const {
  std::string words;
  int col = 1;
  while (col <= pc::kColumns) {
    if (isFurniture(cells[indexOf(row, col)].ch)) {
      ++col;
      continue;
    }
    const int first = col;
    bool changed = false;
    for (; col <= pc::kColumns && !isFurniture(cells[indexOf(row, col)].ch); ++col) {
      changed = changed || cells[indexOf(row, col)].ch != stood_[indexOf(row, col)];
    }
    if (!changed) continue;
    const std::string text = pieceText(cells, row, first, col - 1);
    if (text.empty()) continue;
    if (!words.empty()) words += ' ';
    words += text;
  }
  return words;
}

// Columns first..last of a row in glyphs, without the blanks at either end.
std::string PlainTextView::pieceText(const pc::VideoAdapter::Page& cells, int row, int first,
                                     int last) const {
  while (first <= last && isBlank(cells[indexOf(row, first)].ch)) ++first;
  while (last >= first && isBlank(cells[indexOf(row, last)].ch)) --last;
  std::string text;
  for (int col = first; col <= last; ++col) {
    const std::uint8_t code = cells[indexOf(row, col)].ch;
    text += isBlank(code) ? std::string_view(" ") : glyphs_.glyph(code).bytes;
  }
  return text;
}

}  // namespace host
