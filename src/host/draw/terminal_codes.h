#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "host/ask/terminal_type.h"
#include "host/draw/terminal_style.h"

namespace host {

// The escape sequences of one terminal type, as the escape writer asks for them. An empty
// string: the type has no such sequence.
class TerminalCodes {
 public:
  // The ANSI / xterm forms: for recordings, which any terminal replays, and the tests.
  static TerminalCodes ansi();
  // terminfo's strings for `type`. Where a string is the ANSI form, the shortest ANSI form
  // is written (`ESC [ H` for row 1, column 1). Autowrap comes from smam and rmam, or from
  // the DEC private mode 7 on a type whose cursor addressing is ANSI (every VT100
  // descendant has it) when they are missing. A type that speaks SGR (ANSI sgr0, attributes
  // and colours) turns attributes and colours off one by one (SGR 22, 24, 25, 27, 39, 49)
  // when it has colours; any other type resets with sgr0 and sets the rest again.
  // Colours the type's setaf and setab cannot name (bright ones on a type that says 8
  // colours, 256-colour and 24-bit ones asked for by COLORTERM) are written in their ANSI
  // forms.
  static TerminalCodes fromType(const TerminalType& type);

  // Whether the type takes ANSI (CSI) sequences: its cursor addressing is one.
  bool ansiSequences() const { return ansiSequences_; }

  // The cursor to `row`, `col` (from 0), in the shortest form.
  std::string cursorTo(int row, int col) const;
  // The cursor `n` columns to the right, or to the left.
  std::string forward(int n) const;
  std::string back(int n) const;
  // The cursor to column `col` (from 0) of its row.
  std::string toColumn(int col) const;
  // The cursor to column 0 of its row.
  std::string_view carriageReturn() const { return carriageReturn_; }

  // Clears the screen to the current background; `clearHomes` whether the cursor then is
  // at row 0, column 0.
  std::string_view clear() const { return clear_; }
  bool clearHomes() const { return clearHomes_; }
  // Erases from the cursor to the end of its row, or to the end of the screen, leaving the
  // cursor where it is; empty where the type cannot. Only with `erasesInBackground` are the
  // erased cells in the background colour set (bce), otherwise in the terminal's default.
  std::string_view eraseToLineEnd() const { return eraseToLineEnd_; }
  std::string_view eraseBelow() const { return eraseBelow_; }
  bool erasesInBackground() const { return erasesInBackground_; }
  // `count` (at least 2) glyphs `ch`, a printable ASCII character, in one short sequence;
  // empty where the type has no repeat.
  std::string repeatGlyph(char ch, int count) const;
  std::string_view hideCursor() const { return hideCursor_; }
  std::string_view showCursor() const { return showCursor_; }
  std::string_view autowrapOff() const { return autowrapOff_; }
  std::string_view autowrapOn() const { return autowrapOn_; }

  // Styles. `resetStyle` turns every attribute off and both colours to the defaults.
  enum class Attribute { Bold, Underline, Blink, Reverse };
  std::string_view resetStyle() const { return resetStyle_; }
  std::string_view attributeOn(Attribute attribute) const;
  // Empty where the type can only turn it off with resetStyle.
  std::string_view attributeOff(Attribute attribute) const;
  // Empty for the default colour where the type can only get it back with resetStyle.
  std::string colour(const TerminalColour& colour, bool background) const;

 private:
  // From a terminfo type (its strings filled in), or the built-in ANSI codes.
  bool fromTerminfo_ = false;
  bool ansiSequences_ = true;
  TerminfoStrings strings_;
  // Which of the parameterised strings are the ANSI forms.
  bool ansiCursorAddress_ = false;
  bool ansiRight_ = false;
  bool ansiLeft_ = false;
  bool ansiColumn_ = false;
  bool ansiColours_ = false;
  int colours_ = 0;
  bool speaksSgr_ = true;
  std::string carriageReturn_;
  std::string clear_;
  bool clearHomes_ = false;
  std::string hideCursor_;
  std::string showCursor_;
  std::string autowrapOff_;
  std::string autowrapOn_;
  std::string resetStyle_;
  std::string eraseToLineEnd_;
  std::string eraseBelow_;
  bool erasesInBackground_ = false;
  // Indexed by Attribute: Bold, Underline, Blink, Reverse.
  static constexpr std::size_t kAttributes = 4;
  std::array<std::string, kAttributes> on_;
  std::array<std::string, kAttributes> off_;
};

// One SGR sequence with these parameters.
std::string selectGraphics(std::string_view params);
// The parameters of `sequence` when it is one SGR sequence (CSI, digits and semicolons,
// `m`); nothing otherwise.
std::optional<std::string_view> sgrParameters(std::string_view sequence);

namespace codes {

// The window-size request: asks an xterm-style terminal to make its text area `rows` x
// `columns`; a terminal that cannot ignores it, one that can answers with a window-size
// change (SIGWINCH). No terminfo string names it.
std::string windowSizeRequest(int rows, int columns);

// ANSI forms of the built-in codes, also written where terminfo lacks a string the terminal
// has (the DEC autowrap mode on an ANSI type).
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
inline constexpr std::string_view kAutowrapOff = "\x1b[?7l";
inline constexpr std::string_view kAutowrapOn = "\x1b[?7h";
inline constexpr std::string_view kResetStyle = "\x1b[0m";
// Synchronized output (DEC private mode 2026): what comes between them is shown at once.
inline constexpr std::string_view kBeginUpdate = "\x1b[?2026h";
inline constexpr std::string_view kEndUpdate = "\x1b[?2026l";
// Cursor to `row`, `col` (from 0), in the shortest form.
std::string cursorPosition(int row, int col);

}  // namespace codes

}  // namespace host
