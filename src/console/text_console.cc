#include "console/text_console.h"

#include <cmath>

#include "console/control_codes.h"
#include "console/runtime_error.h"

namespace console {

namespace {

constexpr int kLastScrollRow = pc::kRows - 1;
constexpr double kMaxPauseSeconds = 86400.0;

void checkPosition(int row, int col) {
  if (row < 1 || row > pc::kRows || col < 1 || col > pc::kColumns) {
    raise(err::kIllegalFunctionCall, "position outside the screen");
  }
}

}  // namespace

// Starts from the adapter's own cursor, so printing goes on from where it stands. The context is
// held by reference and must outlive the console.
TextConsole::TextConsole(RunContext& context)
    : context_(context),
      row_(context.machine.video.cursorRow()),
      col_(context.machine.video.cursorCol()) {}

void TextConsole::setColor(std::optional<int> fg, std::optional<int> bg,
                           std::optional<int> border) {
  context_.enterService();
  if (fg) {
    if (*fg < 0 || *fg > 31) raise(err::kIllegalFunctionCall, "foreground colour out of range");
    // Colour 20 gives 20 & 15 = 4 plus the blink bit 0x80, so 0x84; the background bits 0x70 stay
    // as they were.
    attribute_ =
        static_cast<std::uint8_t>((attribute_ & 0x70) | (*fg & 15) | (*fg >= 16 ? 0x80 : 0));
  }
  if (bg) {
    if (*bg < 0 || *bg > 15) raise(err::kIllegalFunctionCall, "background colour out of range");
    // Mask 0x8F keeps blink and foreground: background 1 turns 0x84 into 0x94, and background 9
    // gives the same.
    attribute_ = static_cast<std::uint8_t>((attribute_ & 0x8F) | ((*bg & 7) << 4));
  }
  if (border) {
    if (*border < 0 || *border > 15) raise(err::kIllegalFunctionCall, "border colour out of range");
    video().setBorder(*border);
    context_.callEnded();
  }
}

void TextConsole::locate(int row, int col) {
  context_.enterService();
  checkPosition(row, col);
  row_ = row;
  col_ = col;
  wrapPending_ = false;
  syncCursor();
}

int TextConsole::readCell(int row, int col) {
  context_.enterService();
  checkPosition(row, col);
  return video().cell(row, col).ch;
}

void TextConsole::printText(std::string_view text, bool endLine) {
  context_.enterService();
  // Signed, so that the column sum below is signed too. With 80 columns, 6 characters from column
  // 75 end at 80 and stay; 7 would end at 81 and move down.
  const auto length = static_cast<long>(text.size());
  // A text that fits on a line but not on the rest of this one starts on the next line.
  if (!wrapPending_ && col_ + length - 1 > pc::kColumns && length <= pc::kColumns) lineEnd();
  for (char c : text) putCode(static_cast<std::uint8_t>(c));
  if (endLine) lineEnd();
  syncCursor();
  context_.callEnded();
}

void TextConsole::pauseSeconds(double seconds) {
  context_.enterService();
  if (!(seconds >= 0.0 && seconds <= kMaxPauseSeconds)) {
    raise(err::kIllegalFunctionCall, "pause out of range");
  }
  const auto ticks = static_cast<long>(std::nearbyint(seconds * pc::kTicksPerSecond));
  context_.callEnded();
  context_.pauseBegins(static_cast<int>(ticks));
  // The pause ends `ticks` tick changes after it began, counted on the timer's own count:
  // when the program was stopped meanwhile and the timer ran on, a pause that is over
  // ends at once.
  auto& clock = context_.machine.clock;
  const std::uint32_t start = clock.tickCount();
  // A wait that ends early (a signal on the host) is when events from outside are handled.
  while (clock.tickCount() - start < static_cast<std::uint32_t>(ticks)) {
    clock.waitForNextTick();
    context_.handleEvents(true);
  }
}

void TextConsole::resetAfterModeChange() {
  attribute_ = 0x07;
  row_ = 1;
  col_ = 1;
  wrapPending_ = false;
  syncCursor();
}

void TextConsole::putCode(std::uint8_t code) {
  // Control codes settle the wrap too: a line-end code after a full row 24 scrolls twice, while
  // printText's endLine calls lineEnd directly and scrolls once.
  if (wrapPending_) resolvePendingWrap();
  const auto control = controlCode(code);
  if (!control) {
    storeChar(code);
    return;
  }
  switch (control->control) {
    case Control::Bell:
      video().bell();
      break;
    case Control::Tab:
      tab();
      break;
    case Control::LineEnd:
      lineEnd();
      break;
    case Control::Home:
      row_ = 1;
      col_ = 1;
      break;
    case Control::ClearScreen:
      video().fill(pc::Cell{' ', attribute_});
      row_ = 1;
      col_ = 1;
      break;
    case Control::Right:
      if (col_ < pc::kColumns) ++col_;
      break;
    case Control::Left:
      if (col_ > 1) --col_;
      break;
    case Control::Up:
      if (row_ > 1) --row_;
      break;
    case Control::Down:
      // Stops at row 24, so this code never enters row 25 and does nothing there.
      if (row_ < kLastScrollRow) ++row_;
      break;
  }
}

void TextConsole::storeChar(std::uint8_t code) {
  video().setCell(row_, col_, pc::Cell{code, attribute_});
  if (col_ < pc::kColumns) {
    ++col_;
  } else if (row_ < kLastScrollRow) {
    ++row_;
    col_ = 1;
  } else {
    // Rows 24 and 25 wrap only when another character follows.
    wrapPending_ = true;
  }
}

void TextConsole::tab() {
  // Writes at least one blank: from column 1 it goes to 9, and from 9 to 17. A pending wrap must
  // end the loop, because the column then no longer advances.
  do {
    storeChar(' ');
  } while (!wrapPending_ && (col_ - 1) % 8 != 0);
}

void TextConsole::lineEnd() {
  // From row 25 as well, rows 1-24 scroll and the cursor goes to row 24.
  if (row_ >= kLastScrollRow) {
    scroll();
    row_ = kLastScrollRow;
  } else {
    ++row_;
  }
  col_ = 1;
  wrapPending_ = false;
}

void TextConsole::resolvePendingWrap() {
  scroll();
  row_ = kLastScrollRow;
  col_ = 1;
  wrapPending_ = false;
}

void TextConsole::scroll() {
  video().scrollUp(1, kLastScrollRow, attribute_);
}

void TextConsole::syncCursor() {
  video().setCursorPosition(row_, col_);
}

}  // namespace console
