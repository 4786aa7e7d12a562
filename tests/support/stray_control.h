#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// Checks what a program wrote to a terminal against what the terminal view writes: UTF-8
// text of printable characters, CR and LF, and these CSI sequences only: cursor position
// (H), cursor forward (C), SGR (m), erase display (J), cursor shown or hidden (?25h/l) and
// autowrap on or off (?7h/l). Returns where and what the first other byte or sequence is
// (a C0 or C1 control, OSC, a lone ESC, bad UTF-8), or nothing when there is none.
std::string findStrayControl(std::string_view bytes);

}  // namespace testing_support
