#pragma once

#include <string>
#include <string_view>

namespace host::codes {

// Every escape sequence the intro writes to a terminal, in one place. All are the ANSI /
// xterm forms that terminfo's cursor-addressing types share; what differs between types
// (the line-drawing shift, the colour count) comes from terminfo elsewhere.

inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
inline constexpr std::string_view kAutowrapOff = "\x1b[?7l";
inline constexpr std::string_view kAutowrapOn = "\x1b[?7h";
inline constexpr std::string_view kResetStyle = "\x1b[0m";
inline constexpr std::string_view kClearScreen = "\x1b[2J";

// Cursor to `row`, `col` (from 0), in the shortest form.
std::string cursorPosition(int row, int col);
// Cursor `n` columns to the right.
std::string cursorForward(int n);
// Asks an xterm-style terminal to make its text area `rows` x `columns`; a terminal that
// cannot ignores it, one that can answers with a window-size change (SIGWINCH).
std::string windowSizeRequest(int rows, int columns);
// One SGR sequence with these parameters.
std::string selectGraphics(std::string_view params);

// The SGR parameters that turn one attribute on and off again, the others unchanged.
struct Switch {
  std::string_view on;
  std::string_view off;
};
inline constexpr Switch kBold{"1", "22"};
inline constexpr Switch kUnderline{"4", "24"};
inline constexpr Switch kBlink{"5", "25"};
inline constexpr Switch kReverse{"7", "27"};
inline constexpr std::string_view kDefaultForeground = "39";
inline constexpr std::string_view kDefaultBackground = "49";

}  // namespace host::codes
