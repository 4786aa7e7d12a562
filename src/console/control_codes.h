#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace console {

// What the console does with a control code it prints instead of showing it in a cell.
enum class Control {
  Bell,         // sounds
  Tab,          // spaces up to the next tab stop (every 8 columns)
  LineEnd,      // on to column 1 of the next row, scrolling at row 24
  Home,         // the cursor to row 1, column 1
  ClearScreen,  // every cell a space in the current attribute, the cursor home
  Right,        // the cursor one column right, not past column 80
  Left,         // one column left, not past column 1
  Up,           // one row up, not past row 1
  Down,         // one row down, not past row 24
};

struct ControlCode {
  std::uint8_t code;
  Control control;
  std::string_view effect;  // what it does at its place in a line, in words
};

// Every code the console acts on, in the order of their codes.
inline constexpr std::array<ControlCode, 10> kControlCodes{{
    {7, Control::Bell, "a bell (code 7) sounds instead of showing"},
    {9, Control::Tab, "a tab (code 9) moves on to the next tab stop"},
    {10, Control::LineEnd,
     "a line feed (code 10) ends the row: the rest goes on at column 1 below"},
    {11, Control::Home, "code 11 moves the cursor to row 1, column 1"},
    {12, Control::ClearScreen, "a form feed (code 12) clears the whole screen"},
    {13, Control::LineEnd,
     "a carriage return (code 13) ends the row: the rest goes on at column 1 below"},
    {28, Control::Right, "code 28 moves the cursor one column right"},
    {29, Control::Left, "code 29 moves the cursor one column left"},
    {30, Control::Up, "code 30 moves the cursor one row up"},
    {31, Control::Down, "code 31 moves the cursor one row down"},
}};

// The entry of `code` in kControlCodes; nothing for a code that is shown in a cell.
std::optional<ControlCode> controlCode(std::uint8_t code);

// True for the codes the console acts on when they are printed (bell, tab, line ends,
// home, clear, cursor moves) instead of showing them in a cell.
bool actsAsControl(std::uint8_t code);

}  // namespace console
