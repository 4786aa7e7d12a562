/*
 * Builds ANSI escape sequences as strings and leaves writing them to the caller. The ansi()
 * factory fills a table of fixed sequences that the attribute lookups read back, while cursor
 * moves and colours are computed from their arguments. Every colour goes through selectGraphics,
 * and sgrParameters undoes that wrapping when the parameters are only digits and semicolons.
 */
#include "host/terminal_codes.h"

namespace host {

namespace {

constexpr int kBrightColours = 8;
constexpr int kAnsiColours = 16;

std::string ansiColour(const TerminalColour& colour, bool background) {
  switch (colour.kind) {
    case TerminalColour::Kind::Default:
      return selectGraphics(background ? "49" : "39");
    case TerminalColour::Kind::Palette:
      // Indexes 0 to 7 have one-number codes: index 3 gives 33 as foreground, 43 as background.
      if (colour.index < kBrightColours) {
        return selectGraphics(std::to_string((background ? 40 : 30) + colour.index));
      }
      // The bright half starts again from its own base, hence the 8 taken off: index 9 gives 91,
      // or 101 as background.
      if (colour.index < kAnsiColours) {
        return selectGraphics(std::to_string((background ? 100 : 90) + colour.index - 8));
      }
      return selectGraphics((background ? "48;5;" : "38;5;") + std::to_string(colour.index));
    case TerminalColour::Kind::Direct:
      return selectGraphics((background ? "48;2;" : "38;2;") + std::to_string(colour.rgb.r) + ";" +
                            std::to_string(colour.rgb.g) + ";" + std::to_string(colour.rgb.b));
  }
  return {};
}

}  // namespace

TerminalCodes TerminalCodes::ansi() {
  TerminalCodes codes;
  codes.clear_ = "\x1b[2J";
  // Erasing with 2J leaves the cursor where it was, so it must be positioned separately.
  codes.clearHomes_ = false;
  codes.hideCursor_ = codes::kHideCursor;
  codes.showCursor_ = codes::kShowCursor;
  codes.autowrapOff_ = codes::kAutowrapOff;
  codes.autowrapOn_ = codes::kAutowrapOn;
  codes.resetStyle_ = codes::kResetStyle;
  codes.bold_ = "\x1b[1m";
  codes.underline_ = "\x1b[4m";
  codes.blink_ = "\x1b[5m";
  codes.reverse_ = "\x1b[7m";
  codes.boldOff_ = "\x1b[22m";
  codes.underlineOff_ = "\x1b[24m";
  codes.blinkOff_ = "\x1b[25m";
  codes.reverseOff_ = "\x1b[27m";
  return codes;
}

std::string TerminalCodes::cursorTo(int row, int col) const {
  return codes::cursorPosition(row, col);
}

// The count is left out for 1 because that is the default; `n` must be positive, since terminals
// take 0 as 1.
std::string TerminalCodes::forward(int n) const {
  return n == 1 ? "\x1b[C" : "\x1b[" + std::to_string(n) + "C";
}

// Empty whatever the distance, so a move left needs cursorTo.
std::string TerminalCodes::back(int) const {
  return {};
}

std::string TerminalCodes::toColumn(int) const {
  return {};
}

std::string_view TerminalCodes::attributeOn(Attribute attribute) const {
  switch (attribute) {
    case Attribute::Bold:
      return bold_;
    case Attribute::Underline:
      return underline_;
    case Attribute::Blink:
      return blink_;
    case Attribute::Reverse:
      return reverse_;
  }
  return {};
}

std::string_view TerminalCodes::attributeOff(Attribute attribute) const {
  switch (attribute) {
    case Attribute::Bold:
      return boldOff_;
    case Attribute::Underline:
      return underlineOff_;
    case Attribute::Blink:
      return blinkOff_;
    case Attribute::Reverse:
      return reverseOff_;
  }
  return {};
}

std::string TerminalCodes::colour(const TerminalColour& colour, bool background) const {
  return ansiColour(colour, background);
}

std::string selectGraphics(std::string_view params) {
  return "\x1b[" + std::string(params) + "m";
}

std::optional<std::string_view> sgrParameters(std::string_view sequence) {
  // The shortest match is ESC [ m, which yields empty parameters rather than nullopt; the length
  // test also keeps size() - 3 from wrapping around.
  if (sequence.size() < 3 || !sequence.starts_with("\x1b[") || !sequence.ends_with('m')) {
    return std::nullopt;
  }
  const std::string_view params = sequence.substr(2, sequence.size() - 3);
  for (const char c : params) {
    // Turns down private forms such as ESC [ ? 1 m.
    if ((c < '0' || c > '9') && c != ';') return std::nullopt;
  }
  return params;
}

namespace codes {

std::string windowSizeRequest(int rows, int columns) {
  return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
}

std::string cursorPosition(int row, int col) {
  // An omitted column means the first: row 4, column 0 gives ESC [ 5 H, and column 9 gives ESC [ 5
  // ; 10 H.
  if (col == 0) return row == 0 ? "\x1b[H" : "\x1b[" + std::to_string(row + 1) + "H";
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

}  // namespace codes

}  // namespace host
