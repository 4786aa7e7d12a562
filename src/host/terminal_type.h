#pragma once

#include <optional>
#include <string>

namespace host {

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
};

// The type named `term` (the value of TERM; null when unset). Nothing, with the reason in
// `err`, when TERM is unset or empty or terminfo does not know it. Writes nothing anywhere.
std::optional<TerminalType> lookUpTerminalType(const char* term, std::string* err);

}  // namespace host
