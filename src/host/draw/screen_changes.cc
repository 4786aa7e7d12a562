/*
 * Keeps a copy of what the terminal shows and compares it with what is wanted, so that only cells
 * that differ are written. Marks narrow the comparison: update() looks at marked cells, records
 * what it writes in the copy and then drops the marks. forget() and assumeAll() change the copy
 * but mark nothing, so a redraw after them also needs markAll() or another mark.
 */
#include "host/draw/screen_changes.h"

#include <algorithm>

namespace host {

ScreenChanges::ScreenChanges(int rows, int columns)
    : rows_(std::max(rows, 0)), columns_(std::max(columns, 0)) {}

void ScreenChanges::resize(int rows, int columns) {
  rows_ = std::max(rows, 0);
  columns_ = std::max(columns, 0);
  forget();
  markAll();
}

void ScreenChanges::forget() {
  shown_.fill(TerminalCell{});
  shownBorder_ = TerminalCell{};
}

void ScreenChanges::assumeAll(const TerminalCell& blank) {
  shown_.fill(blank);
  shownBorder_ = blank;
}

void ScreenChanges::markCell(int row, int col) {
  marks_[indexOf(row, col)] = true;
  markedRows_[static_cast<std::size_t>(row)] = true;
  anyMarked_ = true;
}

void ScreenChanges::markScreen() {
  marks_.fill(true);
  markedRows_.fill(true);
  anyMarked_ = true;
}

void ScreenChanges::markBorder() {
  borderMarked_ = true;
  anyMarked_ = true;
}

void ScreenChanges::markAll() {
  markScreen();
  markBorder();
}

void ScreenChanges::update(const Want& want, const Write& write, const WantBorder& wantBorder,
                           const WriteBorder& writeBorder) {
  if (!anyMarked_) return;
  // The window may be smaller than the PC screen: with 20 rows and 100 columns, rows 0 to 19 and
  // columns 0 to 79 are compared.
  const int rows = std::min(rows_, pc::kRows);
  const int columns = std::min(columns_, pc::kColumns);
  for (int row = 0; row < rows; ++row) {
    if (!markedRows_[static_cast<std::size_t>(row)]) continue;
    for (int col = 0; col < columns; ++col) {
      if (!marks_[indexOf(row, col)]) continue;
      const TerminalCell wanted = want(row, col);
      TerminalCell& shown = shown_[indexOf(row, col)];
      if (shown == wanted) continue;
      write(row, col, wanted);
      shown = wanted;
    }
  }
  if (borderMarked_ && hasBorder()) {
    const TerminalCell wanted = wantBorder();
    if (!(shownBorder_ == wanted)) {
      writeBorder(wanted);
      shownBorder_ = wanted;
    }
  }
  // Marks on cells outside the window go too, without being written; resize() marks everything
  // again, so they are not lost when it grows.
  clearMarks();
}

void ScreenChanges::clearMarks() {
  marks_.fill(false);
  markedRows_.fill(false);
  borderMarked_ = false;
  anyMarked_ = false;
}

std::span<const TerminalCell> ScreenChanges::shownRow(int row) const {
  return std::span<const TerminalCell>(shown_).subspan(indexOf(row, 0), pc::kColumns);
}

}  // namespace host
