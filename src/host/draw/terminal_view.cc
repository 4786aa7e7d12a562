#include "host/draw/terminal_view.h"

#include <algorithm>

namespace host {

TerminalView::TerminalView(OutputSink& sink, const TerminalLook& look, int rows, int columns)
    : sink_(sink),
      styles_(look.styles),
      changes_(rows, columns),
      writer_(look.codes, look.glyphs, changes_.columns()) {}

// Autowrap off, so writing the last column never wraps or scrolls; cursor hidden.
void TerminalView::paintAll(const pc::VideoAdapter& video) {
  writer_.takeTerminal();
  if (painted_) {
    changes_.forget();
    writer_.forget();
  } else {
    // A cleared terminal shows spaces in its default colours everywhere.
    writer_.clearScreen();
    changes_.assumeAll(TerminalCell{' ', TerminalStyle{}, true});
    painted_ = true;
  }
  changes_.markAll();
  update(video);
  flush(false);
}

void TerminalView::resize(const pc::VideoAdapter& video, int rows, int columns) {
  changes_.resize(rows, columns);
  writer_.setColumns(changes_.columns());
  painted_ = true;
  writer_.takeTerminal();
  writer_.forget();
  update(video);
  flush(false);
}

void TerminalView::cellChanged(const pc::VideoAdapter&, int row, int col) {
  changes_.markCell(row - 1, col - 1);
}

void TerminalView::screenChanged(const pc::VideoAdapter&) {
  changes_.markScreen();
}

void TerminalView::borderChanged(const pc::VideoAdapter&) {
  changes_.markBorder();
}

void TerminalView::callEnded(const pc::VideoAdapter& video) {
  update(video);
  flush(true);
}

void TerminalView::pauseBegins(const pc::VideoAdapter&, int) {
  endUpdate();
}

void TerminalView::endUpdate() {
  if (!updating_) return;
  updating_ = false;
  sink_.write(codes::kEndUpdate);
}

TerminalCell TerminalView::wanted(const pc::VideoAdapter& video, int row, int col) const {
  const bool monochrome = pc::isMonochrome(video.displayClass());
  if (row >= pc::kRows || col >= pc::kColumns) return styles_.border(video.border(), monochrome);
  const pc::Cell cell = video.visiblePage()[static_cast<std::size_t>(row * pc::kColumns + col)];
  // Code 0 shows as a blank.
  return styles_.cell(cell.ch == 0 ? ' ' : cell.ch, cell.attr, monochrome);
}

void TerminalView::update(const pc::VideoAdapter& video) {
  const bool monochrome = pc::isMonochrome(video.displayClass());
  changes_.update([&](int row, int col) { return wanted(video, row, col); },
                  [&](int row, int col, const TerminalCell& cell) {
                    writer_.moveTo(row, col, changes_.shownRow(row));
                    writer_.setStyle(cell.style);
                    writer_.writeGlyph(cell.ch);
                  },
                  [&] { return styles_.border(video.border(), monochrome); },
                  [&](const TerminalCell& cell) { fillBorder(cell); });
}

// Right of the screen's rows, then every row below them.
void TerminalView::fillBorder(const TerminalCell& cell) {
  const int rows = changes_.rows();
  for (int row = 0; row < std::min(rows, pc::kRows); ++row) {
    writer_.fillToLineEnd(row, pc::kColumns, cell);
  }
  writer_.fillRowsFrom(pc::kRows, rows, cell, [&] { send(); });
}

void TerminalView::send() {
  const std::string bytes = writer_.take();
  if (bytes.empty()) return;
  if (synchronized_ && !updating_) {
    sink_.write(codes::kBeginUpdate);
    updating_ = true;
    openedByThisWrite_ = true;
  }
  sink_.write(bytes);
}

// An update opened by this write stays open until the still when `untilStill`, otherwise
// it ends with it; one already open before stays open either way.
void TerminalView::flush(bool untilStill) {
  std::string bytes = writer_.take();
  if (synchronized_ && !updating_ && !bytes.empty()) {
    bytes.insert(0, codes::kBeginUpdate);
    updating_ = true;
    openedByThisWrite_ = true;
  }
  if (openedByThisWrite_ && !untilStill) {
    bytes += codes::kEndUpdate;
    updating_ = false;
  }
  openedByThisWrite_ = false;
  if (!bytes.empty()) sink_.write(bytes);
}

}  // namespace host
