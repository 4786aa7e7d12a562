#pragma once

#include <string>
#include <string_view>

#include "host/ask/terminal_query.h"

namespace host {

// The terminals this program knows by name, and what each takes beyond what terminfo and
// the replies say outright. Every terminal name the program tests for is in this table
// (terminal_table.cc); adding a terminal is adding a row.

// The multiplexers, which draw in a terminal of their own: what they pass on of pictures is
// not what the terminal outside shows.
enum class Multiplexer { None, Tmux, Screen };

// What one terminal takes.
struct TerminalTraits {
  // The 16 colours of SGR 90-97 and 100-107, whatever its type says.
  bool sixteenColours = false;
  // kitty's graphics protocol with frames changed in place (a=f); a terminal that answers
  // kitty's query without this takes whole images only.
  bool kittyFrames = false;
  // The inline images of OSC 1337.
  bool inlineImages = false;
  Multiplexer multiplexer = Multiplexer::None;
  // Whether it answers queries at all: a type that answers none is not asked.
  bool answersQueries = true;
};

// Who the terminal is, from XTVERSION's name, DA2's type number, TERM and STY, read once:
// the row of the table it matched (empty: none) and what that row says it takes.
struct TerminalIdentity {
  std::string row;   // the table's name for it, such as "kitty"; empty: unknown
  std::string name;  // XTVERSION's text, such as "kitty(0.26.5)"; empty: none came
  TerminalTraits traits;
  bool operator==(const TerminalIdentity&) const = default;
};

// The identity of the terminal of type `term` (TERM; empty when unset), in a window of
// GNU screen when `insideScreen` (STY is set), that gave these replies so far. XTVERSION's
// name decides first, by the word before its version in any letter case; then DA2's type
// number (GNU screen's is 83) or STY; then TERM, for terminals whose XTVERSION is silent.
TerminalIdentity identifyTerminal(std::string_view term, bool insideScreen,
                                  const TerminalReplies& replies);

}  // namespace host
