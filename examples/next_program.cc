// A sample next program: what the intro starts as MAIN.GLX. It reads the display facts
// the intro handed over and names the display in one line below the intro's screen; on a
// terminal that cannot move the cursor (TERM=dumb, an unknown type, TERM unset), or
// without a terminal, in one plain line.
//
// glx_handover.h (installed with the intro; `pkg-config --cflags glx-handover`) reads the
// GLX_HANDOVER variable the intro leaves in the environment, checks that the block was
// handed to this very process, and decodes the 14 bytes.
#include <glx_handover.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

bool terminalMovesCursor();

std::string number(float value) {
  if (std::nearbyint(value) == value) return std::to_string(static_cast<long>(value));
  return std::to_string(value);
}

// The display as the best mode tells it; mode 2 is CGA's, or Hercules' at 720 columns.
std::string displayName(const glx_handover& h) {
  const std::string size =
      std::to_string(h.graphics_width) + "x" + std::to_string(h.graphics_height);
  const std::string mode = " mode " + number(h.best_mode);
  if (h.best_mode == 12) return "VGA " + size + mode;
  if (h.best_mode == 11) return "MCGA " + size + mode;
  if (h.best_mode == 10) return "EGA monochrome " + size + mode;
  if (h.best_mode == 9) return "EGA " + size + mode;
  if (h.best_mode == 2) return (h.graphics_width == 720 ? "Hercules " : "CGA ") + size + mode;
  if (h.best_mode == 0) return "MDA text only, no graphics mode";
  return "unknown display " + size + mode;
}

std::string describe(const glx_handover& h) {
  return displayName(h) + ", adapter bits " + std::to_string(h.adapter_bits) + ", presets " +
         std::to_string(h.preset_a) + "/" + std::to_string(h.preset_b);
}

}  // namespace

int main() {
  // Not started by chaining: a zero block, as a freshly started program has.
  glx_handover handover;
  glx_handover_read(&handover);
  const std::string line = describe(handover);
  if (::isatty(STDOUT_FILENO) == 0 || !terminalMovesCursor()) {
    std::cout << line << "\n";
    return 0;
  }
  // The intro hands over with the cursor at the start of the first row below its screen
  // (below the picture, or below the 25 rows of cells) and hidden. A next program writes
  // from there, where it is, and does not move to a row of its own: row 26 would draw over
  // a picture taller than 25 text rows and leave empty rows under a shorter one. Plain
  // colours, and the cursor given back.
  std::cout << "\x1b[0m" << line << "\r\n\x1b[?25h" << std::flush;
  return 0;
}

// terminfo's header defines macros with everyday names (lines, columns, ...), so it comes
// last, for this one function.
#include <curses.h>
#include <term.h>

namespace {

// Whether terminfo gives TERM cursor addressing; writes nothing anywhere.
bool terminalMovesCursor() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return false;
  int error = 0;
  if (setupterm(term, STDOUT_FILENO, &error) != OK) return false;
  const char* move = tigetstr("cup");
  const bool moves = move != nullptr && move != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  return moves;
}

}  // namespace
