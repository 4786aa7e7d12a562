/*
 * Builds the escape sequences for cursor moves, erasing, attributes and colours, from fixed ANSI
 * forms or from a type's terminfo strings. fromType() does the slow work once: it tries which
 * parameterised strings give plain ANSI output and whether the styles are all SGR. The methods
 * that take numbers then format the ANSI form directly where that test passed, and fill in the
 * terminfo string where it did not. An empty string travels through the helpers as a missing
 * sequence, so that another form can take its place.
 */
#include "host/draw/terminal_codes.h"

#include <algorithm>
#include <array>
#include <utility>

namespace host {

namespace {

constexpr int kBrightColours = 8;
constexpr int kAnsiColours = 16;
constexpr int kPaletteSize = 256;
// A one-column move is repeated at most this often for a longer one.
constexpr int kLongestRepeat = 4;
// SGR's own way to turn each attribute off alone: bold, underline, blink, reverse.
const std::array<std::string, 4> kSgrAttributesOff{"\x1b[22m", "\x1b[24m", "\x1b[25m", "\x1b[27m"};

bool isSgr(std::string_view sequence) {
  return sgrParameters(sequence).has_value();
}

// A reset of every attribute: SGR with no parameter or 0.
bool isFullReset(std::string_view sequence) {
  // No parameters and no SGR sequence are different answers: ESC [ m gives an empty text and
  // counts as a reset, an empty string gives nothing and does not.
  const auto params = sgrParameters(sequence);
  return params && (params->empty() || *params == "0");
}

// sgr0 without the shift out of the line-drawing set that some types add before or after
// it: the writer keeps track of that set itself.
std::string withoutShift(std::string sgr0, const std::string& exitLineDrawing) {
  // With ESC ( B as the shift, ESC ( B ESC [ m becomes ESC [ m. The shift is cut only when one SGR
  // sequence is left; any other sgr0 stays whole, since its parts may belong together.
  if (exitLineDrawing.empty()) return sgr0;
  if (sgr0.starts_with(exitLineDrawing) && isSgr(sgr0.substr(exitLineDrawing.size()))) {
    return sgr0.substr(exitLineDrawing.size());
  }
  if (sgr0.ends_with(exitLineDrawing) &&
      isSgr(sgr0.substr(0, sgr0.size() - exitLineDrawing.size()))) {
    return sgr0.substr(0, sgr0.size() - exitLineDrawing.size());
  }
  return sgr0;
}

std::string repeated(const std::string& move, int n) {
  // Empty rather than a long run, so that shorter() falls back on the parameterised move.
  if (move.empty() || n > kLongestRepeat) return {};
  std::string moves;
  for (int i = 0; i < n; ++i) moves += move;
  return moves;
}

// The ANSI forms a terminfo string may be, with its parameters filled in.
std::string ansiCursorAddress(int row, int col) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}
std::string ansiRight(int n, int) {
  return "\x1b[" + std::to_string(n) + "C";
}
std::string ansiLeft(int n, int) {
  return "\x1b[" + std::to_string(n) + "D";
}
std::string ansiColumn(int col, int) {
  return "\x1b[" + std::to_string(col + 1) + "G";
}

// Whether `capability` is the ANSI form `ansi` for parameters of every size, tried on a few
// (rows and columns up to three digits). Then the form is written without terminfo's
// interpreter, which costs more than the rest of the writer together.
bool isAnsiForm(const std::string& capability, std::string (*ansi)(int, int)) {
  // The pair 0, 0 shows whether the string counts from 1 as the ANSI form does; the others bring
  // one, two and three digits. The forms with one parameter ignore the second number.
  constexpr std::pair<int, int> kSamples[] = {{0, 0}, {1, 9}, {24, 79}, {199, 479}};
  if (capability.empty()) return false;
  for (const auto& [first, second] : kSamples) {
    if (fillParameters(capability, first, second) != ansi(first, second)) return false;
  }
  return true;
}

// An empty string loses to the other one however long that is, and a tie keeps `a`. The result
// refers to an argument, so with a temporary passed in it must be copied within the same
// expression, as forward() and back() do by returning a value.
const std::string& shorter(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return b.size() < a.size() ? b : a;
}

std::string ansiColour(const TerminalColour& colour, bool background) {
  switch (colour.kind) {
    case TerminalColour::Kind::Default:
      return selectGraphics(background ? "49" : "39");
    case TerminalColour::Kind::Palette:
      // Palette colours have three spellings: as foreground, index 1 is 31, index 12 is 90 + 12 -
      // 8 = 94, and index 200 is 38;5;200.
      if (colour.index < kBrightColours) {
        return selectGraphics(std::to_string((background ? 40 : 30) + colour.index));
      }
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
  // ESC [ 2 J leaves the cursor where it is, so it has to be placed after a clear.
  codes.clearHomes_ = false;
  codes.hideCursor_ = codes::kHideCursor;
  codes.showCursor_ = codes::kShowCursor;
  codes.autowrapOff_ = codes::kAutowrapOff;
  codes.autowrapOn_ = codes::kAutowrapOn;
  codes.resetStyle_ = codes::kResetStyle;
  // Not every terminal that replays a recording erases in the background colour.
  codes.eraseToLineEnd_ = "\x1b[K";
  codes.eraseBelow_ = "\x1b[J";
  codes.on_ = {"\x1b[1m", "\x1b[4m", "\x1b[5m", "\x1b[7m"};
  codes.off_ = kSgrAttributesOff;
  return codes;
}

// The order of steps counts: the autowrap fallback reads ansiSequences_, and the SGR test reads
// resetStyle_ and on_, so these are filled in first.
TerminalCodes TerminalCodes::fromType(const TerminalType& type) {
  const TerminfoStrings& s = type.strings;
  TerminalCodes codes;
  codes.fromTerminfo_ = true;
  codes.strings_ = s;
  codes.colours_ = type.colours;
  codes.ansiSequences_ = takesAnsiSequences(type);
  codes.ansiCursorAddress_ = isAnsiForm(s.cursorAddress, ansiCursorAddress);
  codes.ansiRight_ = isAnsiForm(s.cursorRight, ansiRight);
  codes.ansiLeft_ = isAnsiForm(s.cursorLeft, ansiLeft);
  codes.ansiColumn_ = isAnsiForm(s.columnAddress, ansiColumn);
  // Stays true on a type without colours, where the loop does not run; that does no harm, as
  // colour() checks the index against colours_ before it looks at this flag. One colour that
  // differs makes all of them go through terminfo.
  codes.ansiColours_ = true;
  for (int i = 0; i < std::min(type.colours, kPaletteSize); ++i) {
    const TerminalColour colour = TerminalColour::palette(i);
    codes.ansiColours_ = codes.ansiColours_ &&
                         fillParameters(s.foreground, i) == ansiColour(colour, false) &&
                         fillParameters(s.background, i) == ansiColour(colour, true);
  }
  codes.carriageReturn_ = s.carriageReturn;
  // terminfo's clear also homes the cursor.
  codes.clear_ = s.clearScreen;
  codes.clearHomes_ = true;
  codes.hideCursor_ = s.cursorInvisible;
  codes.showCursor_ = s.cursorNormal;
  // Taken only as a pair, so that autowrap is not turned off by a string that has no counterpart
  // to turn it on again.
  if (!s.autowrapOn.empty() && !s.autowrapOff.empty()) {
    codes.autowrapOn_ = s.autowrapOn;
    codes.autowrapOff_ = s.autowrapOff;
  } else if (codes.ansiSequences_) {
    codes.autowrapOn_ = codes::kAutowrapOn;
    codes.autowrapOff_ = codes::kAutowrapOff;
  }
  codes.resetStyle_ = withoutShift(s.attributesOff, type.exitLineDrawing);
  codes.eraseToLineEnd_ = s.eraseToLineEnd;
  codes.eraseBelow_ = s.eraseBelow;
  codes.erasesInBackground_ = type.backgroundErase;
  codes.on_ = {s.bold, s.underline, s.blink, s.reverse};

  bool sgr = isSgr(codes.resetStyle_);
  // An attribute the type lacks does not count against SGR; one with any other kind of sequence
  // does.
  for (const std::string& on : codes.on_) sgr = sgr && (on.empty() || isSgr(on));
  const std::string someForeground = fillParameters(s.foreground, 1);
  const std::string someBackground = fillParameters(s.background, 1);
  sgr = sgr && isSgr(someForeground) && isSgr(someBackground);
  // Fewer than 8 colours also rules it out. Then bold, blink and reverse keep empty off strings,
  // and only resetStyle ends them.
  codes.speaksSgr_ = sgr && type.colours >= kBrightColours;
  std::string& underlineOff = codes.off_[static_cast<std::size_t>(Attribute::Underline)];
  // rmul, unless it is a reset of everything in disguise.
  if (!isFullReset(s.underlineOff)) underlineOff = s.underlineOff;
  if (codes.speaksSgr_) {
    // The assignment below replaces all four strings, so the type's own end of underline is saved
    // and put back; without a usable one, ESC [ 24 m stands.
    const std::string kept = underlineOff;
    codes.off_ = kSgrAttributesOff;
    if (!kept.empty()) underlineOff = kept;
  }
  return codes;
}

// Where terminfo's string is the ANSI form, the ANSI form's shortest spelling.
std::string TerminalCodes::cursorTo(int row, int col) const {
  if (!fromTerminfo_ || ansiCursorAddress_) return codes::cursorPosition(row, col);
  return fillParameters(strings_.cursorAddress, row, col);
}

std::string TerminalCodes::forward(int n) const {
  if (!fromTerminfo_) return n == 1 ? "\x1b[C" : ansiRight(n, 0);
  // Two columns are ESC [ 2 C, four bytes, rather than ESC [ C twice, six bytes.
  const std::string move = ansiRight_ ? ansiRight(n, 0) : fillParameters(strings_.cursorRight, n);
  return shorter(move, repeated(strings_.cursorRightOne, n));
}

std::string TerminalCodes::back(int n) const {
  if (!fromTerminfo_) return {};
  // Where one column left is a backspace, three of them beat the four bytes of ESC [ 3 D; at four
  // columns the lengths are equal and the parameterised form is kept.
  const std::string move = ansiLeft_ ? ansiLeft(n, 0) : fillParameters(strings_.cursorLeft, n);
  return shorter(move, repeated(strings_.cursorLeftOne, n));
}

std::string TerminalCodes::toColumn(int col) const {
  if (!fromTerminfo_) return {};
  return ansiColumn_ ? ansiColumn(col, 0) : fillParameters(strings_.columnAddress, col);
}

std::string TerminalCodes::repeatGlyph(char ch, int count) const {
  if (!fromTerminfo_) return {};
  return fillParameters(strings_.repeatGlyph, static_cast<unsigned char>(ch), count);
}

std::string_view TerminalCodes::attributeOn(Attribute attribute) const {
  return on_[static_cast<std::size_t>(attribute)];
}

std::string_view TerminalCodes::attributeOff(Attribute attribute) const {
  return off_[static_cast<std::size_t>(attribute)];
}

std::string TerminalCodes::colour(const TerminalColour& colour, bool background) const {
  if (!fromTerminfo_) return ansiColour(colour, background);
  switch (colour.kind) {
    case TerminalColour::Kind::Default:
      return speaksSgr_ ? ansiColour(colour, background) : std::string();
    case TerminalColour::Kind::Palette: {
      const std::string& set = background ? strings_.background : strings_.foreground;
      // An index the type cannot name leaves the switch: colour 12 on an 8-colour type is not
      // passed to setaf but written as ESC [ 94 m below, if the type takes ANSI sequences.
      if (colour.index < colours_ && !set.empty()) {
        return ansiColours_ ? ansiColour(colour, background) : fillParameters(set, colour.index);
      }
      break;
    }
    case TerminalColour::Kind::Direct:
      break;
  }
  // A colour beyond what terminfo names, which the terminal said it shows.
  return ansiSequences_ ? ansiColour(colour, background) : std::string();
}

std::string selectGraphics(std::string_view params) {
  return "\x1b[" + std::string(params) + "m";
}

std::optional<std::string_view> sgrParameters(std::string_view sequence) {
  // Three bytes is the shortest form, ESC [ m. Two sequences in a row are refused, because the
  // second ESC is neither a digit nor a semicolon.
  if (sequence.size() < 3 || !sequence.starts_with("\x1b[") || !sequence.ends_with('m')) {
    return std::nullopt;
  }
  const std::string_view params = sequence.substr(2, sequence.size() - 3);
  for (const char c : params) {
    if ((c < '0' || c > '9') && c != ';') return std::nullopt;
  }
  return params;
}

namespace codes {

std::string windowSizeRequest(int rows, int columns) {
  return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
}

std::string cursorPosition(int row, int col) {
  // A missing CSI parameter counts as 1, so column 0 needs no number: row 4, column 0 is ESC [ 5
  // H.
  if (col == 0) return row == 0 ? "\x1b[H" : "\x1b[" + std::to_string(row + 1) + "H";
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

}  // namespace codes

}  // namespace host
