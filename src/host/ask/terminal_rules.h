#pragma once

#include <string_view>

#include "host/ask/terminal_query.h"
#include "host/ask/terminal_type.h"

namespace host {

// What is known of particular terminals and types beyond what terminfo and the replies say
// outright. Each rule is one question of the terminal profile.

// The multiplexers, which draw in a terminal of their own: what they pass on of pictures is
// not what the terminal outside shows.
enum class Multiplexer { None, Tmux, Screen };

// GNU screen names itself by STY in its windows' environment and by DA2's type number 83
// (its XTVERSION is silent); tmux by its XTVERSION name.
Multiplexer multiplexerOf(bool stySet, const TerminalReplies& replies);

// Whether a type takes a query it does not know as a string (kitty's APC, DECRQM's $)
// without showing it: one whose terminfo has the xterm extensions (XT), 24-bit colour (Tc,
// RGB) or 256 colours. The Linux console and the VT100 family print such bytes.
bool takesStringQueries(const TerminalType& type);

// Whether a type shows only 7-bit bytes whatever the locale says: one whose cursor
// addressing is not ANSI (the VT52 and its like). It gets its own line-drawing set and ASCII.
bool showsOnlySevenBits(const TerminalType& type, bool ansiSequences);

// Whether the terminal shows the 16 colours of SGR 90-97 and 100-107 whatever its type
// says: it names itself as one that has them, or it is GNU screen, which has them.
bool hasSixteenColours(std::string_view name, Multiplexer multiplexer);

}  // namespace host
