#pragma once

#include <array>

namespace bench {

// The few curses calls the peer makes, kept apart so that curses' macros (border, scroll,
// ...) never clash with the stand-in PC's names.
class CursesScreen {
 public:
  // initscr with colours and the cursor hidden; the locale must be set first.
  CursesScreen();
  ~CursesScreen();
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

  // The terminal's colour count as terminfo tells it.
  static int colourCount();
  // Row and column from 0; colours are curses colour numbers.
  void put(int row, int col, wchar_t glyph, int fg, int bg, bool blink);
  void refresh();

 private:
  int pairFor(int fg, int bg);

  static constexpr int kMaxPairs = 128;
  std::array<int, kMaxPairs> pairFg_{};
  std::array<int, kMaxPairs> pairBg_{};
  int pairs_ = 0;
};

}  // namespace bench
