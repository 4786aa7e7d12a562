#include "host/ask/terminal_type.h"

#include <unistd.h>

#include "console/shown_text.h"

// term.h defines macros with everyday names (lines, columns, ...): it stays in this file.
#include <curses.h>
#include <term.h>

namespace host {

namespace {

// A string capability without its padding (`$<5>`): the intro never needs the delay, and
// the padding is not meant for the terminal.
std::string stringCapability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  std::string text;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end != '\0' && *end != '>') ++end;
      if (*end == '>') {
        p = end;
        continue;
      }
    }
    text += *p;
  }
  return text;
}

TerminfoStrings terminfoStrings() {
  TerminfoStrings s;
  s.cursorAddress = stringCapability("cup");
  s.columnAddress = stringCapability("hpa");
  s.cursorRight = stringCapability("cuf");
  s.cursorRightOne = stringCapability("cuf1");
  s.cursorLeft = stringCapability("cub");
  s.cursorLeftOne = stringCapability("cub1");
  s.carriageReturn = stringCapability("cr");
  s.clearScreen = stringCapability("clear");
  s.cursorInvisible = stringCapability("civis");
  s.cursorNormal = stringCapability("cnorm");
  s.autowrapOn = stringCapability("smam");
  s.autowrapOff = stringCapability("rmam");
  s.foreground = stringCapability("setaf");
  s.background = stringCapability("setab");
  s.bold = stringCapability("bold");
  s.underline = stringCapability("smul");
  s.underlineOff = stringCapability("rmul");
  s.blink = stringCapability("blink");
  s.reverse = stringCapability("rev");
  s.attributesOff = stringCapability("sgr0");
  s.eraseToLineEnd = stringCapability("el");
  s.eraseBelow = stringCapability("ed");
  s.repeatGlyph = stringCapability("rep");
  return s;
}

// An extended flag (XT, Tc, RGB): set only when the entry names it.
bool flagCapability(const char* name) {
  return tigetflag(name) > 0;
}

}  // namespace

std::optional<TerminalType> lookUpTerminalType(const char* term, std::string* err) {
  if (term == nullptr || *term == '\0') {
    *err = "TERM is not set";
    return std::nullopt;
  }
  int error = 0;
  // With an error pointer, setupterm reports failure there instead of printing it.
  if (setupterm(term, STDOUT_FILENO, &error) != OK) {
    *err = "the terminal type '" + console::shownText(term) + "' is not in the terminfo database";
    return std::nullopt;
  }
  TerminalType type;
  type.strings = terminfoStrings();
  type.addressesCursor = !type.strings.cursorAddress.empty();
  const int colours = tigetnum("colors");
  type.colours = colours > 0 ? colours : 0;
  type.bold = !type.strings.bold.empty();
  type.lineDrawingPairs = stringCapability("acsc");
  type.enterLineDrawing = stringCapability("smacs");
  type.exitLineDrawing = stringCapability("rmacs");
  type.xtermExtensions = flagCapability("XT");
  type.directColour = flagCapability("Tc") || flagCapability("RGB");
  type.backgroundErase = flagCapability("bce");
  del_curterm(cur_term);
  return type;
}

std::string fillParameters(const std::string& capability, int first, int second) {
  if (capability.empty()) return {};
  // tiparm reads as many parameters as the string uses; the rest are ignored.
  const char* filled = tiparm(capability.c_str(), first, second);
  return filled != nullptr ? std::string(filled) : std::string();
}

bool takesAnsiSequences(const TerminalType& type) {
  return type.strings.cursorAddress.starts_with("\x1b[");
}

bool takesStringQueries(const TerminalType& type) {
  constexpr int kManyColours = 256;
  return type.xtermExtensions || type.directColour || type.colours >= kManyColours;
}

bool showsOnlySevenBits(const TerminalType& type) {
  return type.addressesCursor && !takesAnsiSequences(type);
}

}  // namespace host
