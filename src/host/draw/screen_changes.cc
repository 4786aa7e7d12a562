#include "host/draw/screen_changes.h"

#include <algorithm>

namespace host {

ScreenChanges::ScreenChanges(int rows, int columns)
    : rows_(std::max(rows, 0)),
      columns_(std::max(columns, 0)),
      shown_(static_cast<std::size_t>(rows_ * columns_)),
      marks_(pc::kRows * pc::kColumns, false) {}

void ScreenChanges::resize(int rows, int columns) {
  rows_ = std::max(rows, 0);
  columns_ = std::max(columns, 0);
  shown_.assign(static_cast<std::size_t>(rows_ * columns_), TerminalCell{});
  markAll();
}

void ScreenChanges::forget() {
  std::fill(shown_.begin(), shown_.end(), TerminalCell{});
}

void ScreenChanges::assumeAll(const TerminalCell& blank) {
  std::fill(shown_.begin(), shown_.end(), blank);
}

void ScreenChanges::markCell(int row, int col) {
  marks_[static_cast<std::size_t>(row * pc::kColumns + col)] = true;
  markedRows_[static_cast<std::size_t>(row)] = true;
  anyMarked_ = true;
}

void ScreenChanges::markScreen() {
  std::fill(marks_.begin(), marks_.end(), true);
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

bool ScreenChanges::marked(int row, int col) const {
  if (!isPcCell(row, col)) return borderMarked_;
  return marks_[static_cast<std::size_t>(row * pc::kColumns + col)];
}

void ScreenChanges::update(const Want& want, const Write& write) {
  if (!anyMarked_) return;
  for (int row = 0; row < rows_; ++row) {
    if (row < pc::kRows && !markedRows_[static_cast<std::size_t>(row)] && !borderMarked_) continue;
    for (int col = 0; col < columns_; ++col) {
      if (!marked(row, col)) continue;
      const TerminalCell wanted = want(row, col);
      TerminalCell& shown = shown_[static_cast<std::size_t>(row * columns_ + col)];
      if (shown == wanted) continue;
      write(row, col, wanted);
      shown = wanted;
    }
  }
  clearMarks();
}

void ScreenChanges::clearMarks() {
  std::fill(marks_.begin(), marks_.end(), false);
  markedRows_.fill(false);
  borderMarked_ = false;
  anyMarked_ = false;
}

std::span<const TerminalCell> ScreenChanges::shownRow(int row) const {
  return std::span<const TerminalCell>(shown_).subspan(static_cast<std::size_t>(row * columns_),
                                                       static_cast<std::size_t>(columns_));
}

}  // namespace host
