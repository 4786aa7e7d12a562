#pragma once

#include <optional>
#include <string>

namespace host {

// terminfo's strings the escape writer uses, without padding (`$<5>`) and with their
// parameters not yet filled in (fillParameters does that); empty where the type has none.
struct TerminfoStrings {
  std::string cursorAddress;    // cup
  std::string columnAddress;    // hpa
  std::string cursorRight;      // cuf
  std::string cursorRightOne;   // cuf1
  std::string cursorLeft;       // cub
  std::string cursorLeftOne;    // cub1
  std::string carriageReturn;   // cr
  std::string clearScreen;      // clear
  std::string cursorInvisible;  // civis
  std::string cursorNormal;     // cnorm
  std::string autowrapOn;       // smam
  std::string autowrapOff;      // rmam
  std::string foreground;       // setaf
  std::string background;       // setab
  std::string bold;             // bold
  std::string underline;        // smul
  std::string underlineOff;     // rmul
  std::string blink;            // blink
  std::string reverse;          // rev
  std::string attributesOff;    // sgr0
  std::string eraseToLineEnd;   // el
  std::string eraseBelow;       // ed
  std::string repeatGlyph;      // rep: a character, then how many times in all
};

// What terminfo says a terminal type can do, as far as the intro uses it.
struct TerminalType {
  bool addressesCursor = false;  // has cursor addressing (cup)
  int colours = 0;               // terminfo's colors; 0 when it names none
  bool bold = false;             // has a bold mode (on 8-colour types: the bright foregrounds)
  // The line-drawing set: acsc's pairs (VT100 letter, the type's character) and the shifts
  // into and out of it, without padding; empty when the type has none.
  std::string lineDrawingPairs;
  std::string enterLineDrawing;
  std::string exitLineDrawing;
  // terminfo's extended flags XT (the xterm extensions, OSC strings among them) and Tc or
  // RGB (24-bit colour): a type with either parses string sequences it does not know.
  bool xtermExtensions = false;
  bool directColour = false;
  // bce: an erase fills with the background colour set, not the terminal's default.
  bool backgroundErase = false;
  TerminfoStrings strings;
};

// The type named `term` (the value of TERM; null when unset). Nothing, with the reason in
// `err`, when TERM is unset or empty or terminfo does not know it. Writes nothing anywhere.
// TERMINFO and TERMINFO_DIRS name further databases, as for every terminfo program.
std::optional<TerminalType> lookUpTerminalType(const char* term, std::string* err);

// Whether the type takes ANSI (CSI) sequences: its cursor addressing is one.
bool takesAnsiSequences(const TerminalType& type);

// Whether a type takes a query it does not know as a string (kitty's APC, DECRQM's $)
// without showing it: one whose terminfo has the xterm extensions (XT), 24-bit colour (Tc,
// RGB) or 256 colours. The Linux console and the VT100 family print such bytes.
bool takesStringQueries(const TerminalType& type);

// Whether a type shows only 7-bit bytes whatever the locale says: one whose cursor
// addressing is not ANSI (the VT52 and its like). It gets its own line-drawing set and ASCII.
bool showsOnlySevenBits(const TerminalType& type);

// `capability` with its parameters filled in (terminfo's tiparm); empty when it is empty
// or malformed.
std::string fillParameters(const std::string& capability, int first, int second = 0);

}  // namespace host
