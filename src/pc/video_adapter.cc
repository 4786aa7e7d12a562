/*
 * Holds the screen's state and tells observers when what is shown changes. Writes go to the active
 * page and views read the visual page; when the two differ, cell changes are stored without a
 * notice and appear at the next page flip. State is updated before observers are called, so they
 * can read the new values back from the adapter.
 */
#include "pc/video_adapter.h"

#include <algorithm>

namespace pc {

VideoAdapter::VideoAdapter(DisplayClass displayClass)
    : displayClass_(displayClass), hardwareMode_(startupHardwareMode(displayClass)) {}

void VideoAdapter::setHardwareMode(HardwareMode mode) {
  hardwareMode_ = mode;
  for (auto& page : pages_) page.fill(Cell{});
  activePage_ = 0;
  visualPage_ = 0;
  border_ = 0;
  cursorRow_ = 1;
  cursorCol_ = 1;
  cursorVisible_ = false;
  // Sent only once every field is reset, so that a repaint does not mix old and new state.
  notifyScreen();
  for (auto* o : observers_) {
    o->borderChanged(*this);
    o->cursorChanged(*this);
  }
}

void VideoAdapter::setPages(int activePage, int visualPage) {
  activePage_ = std::clamp(activePage, 0, kMaxPages - 1);
  const bool flip = visualPage != visualPage_;
  visualPage_ = std::clamp(visualPage, 0, kMaxPages - 1);
  if (flip) notifyScreen();
}

Cell VideoAdapter::cell(int row, int col) const {
  return pages_[activePage_][index(row, col)];
}

void VideoAdapter::setCell(int row, int col, Cell cell) {
  Cell& target = pages_[activePage_][index(row, col)];
  // Rewriting the same character and attribute costs the observers nothing.
  if (target == cell) return;
  target = cell;
  if (!activeIsVisible()) return;
  for (auto* o : observers_) o->cellChanged(*this, row, col);
}

void VideoAdapter::scrollUp(int firstRow, int lastRow, std::uint8_t fillAttr) {
  Page& page = pages_[activePage_];
  auto first = page.begin() + index(firstRow, 1);
  auto last = page.begin() + index(lastRow, 1);
  // The ranges overlap, which std::copy allows because the target starts before the source. For
  // rows 1 to 25 it moves 24 rows, 1920 cells; when firstRow equals lastRow it moves none and the
  // row is just blanked.
  std::copy(first + kColumns, last + kColumns, first);
  std::fill(last, last + kColumns, Cell{' ', fillAttr});
  if (activeIsVisible()) notifyScreen();
}

void VideoAdapter::fill(Cell cell) {
  pages_[activePage_].fill(cell);
  if (activeIsVisible()) notifyScreen();
}

Cell VideoAdapter::visibleCell(int row, int col) const {
  return pages_[visualPage_][index(row, col)];
}

void VideoAdapter::setBorder(int colour) {
  if (colour == border_) return;
  border_ = colour;
  for (auto* o : observers_) o->borderChanged(*this);
}

void VideoAdapter::setCursorPosition(int row, int col) {
  if (row == cursorRow_ && col == cursorCol_) return;
  cursorRow_ = row;
  cursorCol_ = col;
  for (auto* o : observers_) o->cursorChanged(*this);
}

void VideoAdapter::bell() {
  for (auto* o : observers_) o->bell(*this);
}

void VideoAdapter::addObserver(ScreenObserver* observer) {
  // The pointer is not owned: an observer must be removed before it is destroyed. One added twice
  // is told twice. Observers must not be added or removed from inside a notice, since the notice
  // loops are walking this vector.
  observers_.push_back(observer);
}

void VideoAdapter::removeObserver(ScreenObserver* observer) {
  // Drops every entry for this observer, and does nothing when there is none.
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void VideoAdapter::notifyScreen() {
  for (auto* o : observers_) o->screenChanged(*this);
}

}  // namespace pc
