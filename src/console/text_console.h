#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/run_context.h"

namespace console {

// The text screen as the run-time prints on it: a cursor with a pending wrap, a current
// attribute, wrapping and scrolling of rows 1-24 with row 25 fixed, the control codes of
// control_codes.h, and pauses counted in clock ticks. Arguments are whole numbers; callers round
// theirs.
class TextConsole {
 public:
  explicit TextConsole(RunContext& context);

  // fg 0-31 (16-31 blink), bg 0-15 (only bits 0-2 reach the cell), border 0-15, each
  // optional, applied in that order; out of range is error 5 and stops there.
  void setColor(std::optional<int> fg, std::optional<int> bg = std::nullopt,
                std::optional<int> border = std::nullopt);
  void locate(int row, int col);
  int readCell(int row, int col);
  void printText(std::string_view text, bool endLine);
  void pauseSeconds(double seconds);

  int cursorRow() const { return row_; }
  int cursorCol() const { return col_; }
  bool wrapPending() const { return wrapPending_; }
  std::uint8_t attribute() const { return attribute_; }
  void setAttribute(std::uint8_t attribute) { attribute_ = attribute; }

  // After a switch to another hardware mode: attribute 7, cursor home, no pending wrap.
  void resetAfterModeChange();

 private:
  pc::VideoAdapter& video() { return context_.machine.video; }
  void putCode(std::uint8_t code);
  void storeChar(std::uint8_t code);
  void tab();
  void lineEnd();
  void resolvePendingWrap();
  void scroll();
  void syncCursor();

  RunContext& context_;
  int row_ = 1;
  int col_ = 1;
  bool wrapPending_ = false;
  std::uint8_t attribute_ = 0x07;
};

}  // namespace console
