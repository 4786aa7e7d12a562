#include "host/terminfo_colours.h"

#include <unistd.h>

// term.h defines macros with everyday names (lines, columns, ...): it stays in this file.
#include <curses.h>
#include <term.h>

namespace host {

std::optional<int> terminfoColours(const char* term) {
  if (term == nullptr || *term == '\0') return std::nullopt;
  int error = 0;
  // With an error pointer, setupterm reports failure there instead of printing it.
  if (setupterm(term, STDOUT_FILENO, &error) != OK) return std::nullopt;
  const int colours = tigetnum("colors");
  del_curterm(cur_term);
  return colours > 0 ? colours : 0;
}

}  // namespace host
