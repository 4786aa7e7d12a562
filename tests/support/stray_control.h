#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// Checks what a program wrote to a terminal against what the terminal view writes from the
// terminfo strings of the ANSI types the tests use: UTF-8 text of printable characters,
// CR, LF and BS, and these CSI sequences only: cursor position (H), cursor forward (C),
// back (D) and to a column (G), SGR (m), erase display (J) and line (K), repeat (b), cursor shown
// or hidden (?25h/l, ?12h/l, ?0c/?1c, 34h/l) and autowrap on or off (?7h/l), the window-size
// request (8;rows;columns t); with the questions of the query burst (kitty's graphics query,
// XTVERSION, cell size, XTSMGRAPHICS, DECRQM 2026, DA2, DA1); with
// `lineDrawing`, also the shifts into and out of a line-drawing set (SO, SI, ESC ( 0 and
// ESC ( B). Returns where and what the first other byte or sequence is (a C0 or C1 control,
// OSC, a lone ESC, bad UTF-8), or nothing when there is none.
std::string findStrayControl(std::string_view bytes, bool lineDrawing = false);

}  // namespace testing_support
