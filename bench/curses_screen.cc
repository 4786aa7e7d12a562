// Draws single cells through ncurses' wide-character calls, giving each new colour combination its
// own pair; put() only queues them until refresh().
#define NCURSES_WIDECHAR 1

#include "curses_screen.h"

#include <ncursesw/curses.h>

#include <stdexcept>

namespace bench {

CursesScreen::CursesScreen() {
  initscr();
  start_color();
  curs_set(0);
  noecho();
}

CursesScreen::~CursesScreen() {
  endwin();
}

int CursesScreen::colourCount() {
  return COLORS;
}

// Pairs are made the first time a colour combination is used; the intro needs few.
int CursesScreen::pairFor(int fg, int bg) {
  for (int i = 0; i < pairs_; ++i) {
    // Pair 0 is curses' own default, so slot 0 holds pair 1.
    if (pairFg_[i] == fg && pairBg_[i] == bg) return i + 1;
  }
  if (pairs_ == kMaxPairs) throw std::runtime_error("too many colour pairs");
  pairFg_[pairs_] = fg;
  pairBg_[pairs_] = bg;
  ++pairs_;
  init_extended_pair(pairs_, fg, bg);
  return pairs_;
}

void CursesScreen::put(int row, int col, wchar_t glyph, int fg, int bg, bool blink) {
  int pair = pairFor(fg, bg);
  const wchar_t text[2] = {glyph, L'\0'};
  cchar_t cell{};
  // ncurses takes the int pair from the last argument, in place of the short 0 before it.
  setcchar(&cell, text, blink ? A_BLINK : A_NORMAL, 0, &pair);
  mvadd_wch(row, col, &cell);
}

void CursesScreen::refresh() {
  ::refresh();
}

}  // namespace bench
