/*
 * Turns the adapter's notifications into assertions: once the constructor has attached the object
 * to the runtime, each changed cell and cursor move is tested against the 1-based screen range,
 * and the end of a call also compares the console's cursor with the adapter's.
 */
#include "screen_bounds_check.h"

#include "fuzz_check.h"

namespace fuzzing {

namespace {

bool onScreen(int row, int col) {
  return row >= 1 && row <= pc::kRows && col >= 1 && col <= pc::kColumns;
}

}  // namespace

ScreenBoundsCheck::ScreenBoundsCheck(console::Runtime& runtime) : runtime_(runtime) {
  runtime_.attach(this);
}

// The runtime must outlive this object, which holds only a reference to it.
ScreenBoundsCheck::~ScreenBoundsCheck() {
  runtime_.detach(this);
}

void ScreenBoundsCheck::cellChanged(const pc::VideoAdapter&, int row, int col) {
  require(onScreen(row, col), "a cell outside the screen changed");
}

void ScreenBoundsCheck::cursorChanged(const pc::VideoAdapter& adapter) {
  require(onScreen(adapter.cursorRow(), adapter.cursorCol()), "cursor moved off the screen");
}

void ScreenBoundsCheck::callEnded(const pc::VideoAdapter& adapter) {
  cursorChanged(adapter);
  checkConsole(runtime_.console, adapter);
}

void checkConsole(const console::TextConsole& con, const pc::VideoAdapter& video) {
  require(onScreen(con.cursorRow(), con.cursorCol()), "console cursor off the screen");
  require(con.cursorRow() == video.cursorRow() && con.cursorCol() == video.cursorCol(),
          "console and adapter disagree on the cursor");
  // Reads as an implication: with no wrap pending, any cursor position passes.
  require(!con.wrapPending() || (con.cursorCol() == pc::kColumns && con.cursorRow() >= 24),
          "wrap pending away from the end of row 24 or 25");
}

}  // namespace fuzzing
