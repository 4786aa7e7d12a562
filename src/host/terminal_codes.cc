#include "host/terminal_codes.h"

namespace host::codes {

std::string cursorPosition(int row, int col) {
  if (col == 0) return row == 0 ? "\x1b[H" : "\x1b[" + std::to_string(row + 1) + "H";
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

std::string cursorForward(int n) {
  return n == 1 ? "\x1b[C" : "\x1b[" + std::to_string(n) + "C";
}

std::string windowSizeRequest(int rows, int columns) {
  return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
}

std::string selectGraphics(std::string_view params) {
  return "\x1b[" + std::string(params) + "m";
}

}  // namespace host::codes
