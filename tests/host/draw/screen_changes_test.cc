#include "host/draw/screen_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using host::ScreenChanges;
using host::TerminalCell;
using host::TerminalStyle;

const TerminalCell kBlank{' ', TerminalStyle{}, true};

// What a window should show: a fixed picture of the PC cells and the border's cell,
// which the test edits.
struct Wanted {
  Wanted() : cells(static_cast<std::size_t>(pc::kRows * pc::kColumns), kBlank) {}
  TerminalCell& at(int row, int col) {
    return cells[static_cast<std::size_t>(row * pc::kColumns + col)];
  }
  std::vector<TerminalCell> cells;
  TerminalCell border = kBlank;
};

// The cells update() writes, as "row,col=ch" in order, and the border as "border=ch".
std::string written(ScreenChanges& changes, Wanted& wanted) {
  std::string out;
  changes.update([&](int row, int col) { return wanted.at(row, col); },
                 [&](int row, int col, const TerminalCell& cell) {
                   out += std::to_string(row) + "," + std::to_string(col) + "=" +
                          static_cast<char>(cell.ch) + " ";
                 },
                 [&] { return wanted.border; },
                 [&](const TerminalCell& cell) {
                   out += std::string("border=") + static_cast<char>(cell.ch) + " ";
                 });
  return out;
}

TEST(ScreenChanges, WritesOnlyMarkedCellsThatDifferFromWhatTheTerminalShows) {
  ScreenChanges changes(25, 80);
  Wanted wanted;
  changes.assumeAll(kBlank);
  wanted.at(3, 7).ch = 'A';
  wanted.at(9, 1).ch = 'B';
  changes.markCell(3, 7);
  changes.markCell(4, 4);  // marked, but still a blank: nothing to write
  EXPECT_EQ(written(changes, wanted), "3,7=A ");
  // B was never marked; once marked it is written, and A, already shown, is not again.
  changes.markCell(9, 1);
  changes.markCell(3, 7);
  EXPECT_EQ(written(changes, wanted), "9,1=B ");
  // The marks are gone after an update.
  wanted.at(0, 0).ch = 'C';
  EXPECT_EQ(written(changes, wanted), "");
  EXPECT_FALSE(changes.anyMarked());
}

TEST(ScreenChanges, ACellChangedAndChangedBackIsNotWritten) {
  ScreenChanges changes(25, 80);
  Wanted wanted;
  changes.assumeAll(kBlank);
  changes.markScreen();
  EXPECT_EQ(written(changes, wanted), "");
  wanted.at(5, 5).style.bold = true;
  changes.markCell(5, 5);
  EXPECT_EQ(written(changes, wanted), "5,5=  ");
  wanted.at(5, 5).style.bold = false;
  changes.markCell(5, 5);
  EXPECT_EQ(written(changes, wanted), "5,5=  ");
}

// The border is every window cell outside the 80 x 25 screen, all alike: one write for
// all of it, and none where the window has no border or it already shows.
TEST(ScreenChanges, TheBorderIsWrittenWholeOnceWhenItChanges) {
  ScreenChanges changes(26, 82);
  Wanted wanted;
  changes.assumeAll(kBlank);
  wanted.border.ch = '#';
  changes.markBorder();
  EXPECT_EQ(written(changes, wanted), "border=# ");
  changes.markBorder();
  EXPECT_EQ(written(changes, wanted), "");
  changes.forget();
  changes.markBorder();
  EXPECT_EQ(written(changes, wanted), "border=# ");

  ScreenChanges exact(25, 80);
  exact.assumeAll(kBlank);
  exact.markAll();
  EXPECT_FALSE(exact.hasBorder());
  EXPECT_EQ(written(exact, wanted), "");
  for (const auto& [rows, columns] : {std::pair{26, 80}, std::pair{25, 81}, std::pair{10, 81}}) {
    EXPECT_TRUE(ScreenChanges(rows, columns).hasBorder()) << rows << " x " << columns;
  }
}

TEST(ScreenChanges, ASmallerWindowClipsAndANewSizeIsWrittenWhole) {
  ScreenChanges changes(10, 40);
  Wanted small;
  changes.assumeAll(kBlank);
  small.at(9, 39).ch = 'L';
  small.at(9, 40).ch = 'R';  // beyond the window's columns
  small.at(10, 0).ch = 'D';  // beyond its rows
  changes.markScreen();
  EXPECT_EQ(written(changes, small), "9,39=L ");

  changes.resize(2, 3);
  Wanted tiny;
  EXPECT_EQ(written(changes, tiny), "0,0=  0,1=  0,2=  1,0=  1,1=  1,2=  ");
  EXPECT_EQ(changes.shownRow(1).size(), static_cast<std::size_t>(pc::kColumns));
}

// The largest window a terminal can say it has (65535 x 65535 cells) costs what the
// smallest does: what is kept is the 80 x 25 cells and the border's one cell.
TEST(ScreenChanges, TheLargestWindowCostsNoMoreThanTheScreen) {
  EXPECT_LT(sizeof(ScreenChanges), 128u * 1024u);
  ScreenChanges changes(65535, 65535);
  Wanted wanted;
  changes.assumeAll(kBlank);
  wanted.at(24, 79).ch = 'Z';
  wanted.border.ch = '#';
  changes.markAll();
  EXPECT_EQ(written(changes, wanted), "24,79=Z border=# ");
  changes.resize(65535, 1);
  EXPECT_EQ(written(changes, wanted),
            "0,0=  1,0=  2,0=  3,0=  4,0=  5,0=  6,0=  7,0=  8,0=  "
            "9,0=  10,0=  11,0=  12,0=  13,0=  14,0=  15,0=  16,0=  "
            "17,0=  18,0=  19,0=  20,0=  21,0=  22,0=  23,0=  24,0=  "
            "border=# ");
}

TEST(ScreenChanges, AfterForgettingEveryMarkedCellIsWritten) {
  ScreenChanges changes(25, 80);
  Wanted wanted;
  changes.assumeAll(kBlank);
  changes.forget();
  changes.markCell(0, 1);
  EXPECT_EQ(written(changes, wanted), "0,1=  ");
  EXPECT_FALSE(changes.shownRow(0)[0].known);
  EXPECT_TRUE(changes.shownRow(0)[1].known);
}

}  // namespace
