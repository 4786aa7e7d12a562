#include "host/draw/screen_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::ScreenChanges;
using host::TerminalCell;
using host::TerminalStyle;

const TerminalCell kBlank{' ', TerminalStyle{}, true};

// What a window should show: a fixed picture the test edits.
struct Wanted {
  Wanted(int rows, int columns)
      : columns(columns), cells(static_cast<std::size_t>(rows * columns), kBlank) {}
  TerminalCell& at(int row, int col) {
    return cells[static_cast<std::size_t>(row * columns + col)];
  }
  int columns;
  std::vector<TerminalCell> cells;
};

// The cells update() writes, as "row,col=ch" in order.
std::string written(ScreenChanges& changes, Wanted& wanted) {
  std::string out;
  changes.update([&](int row, int col) { return wanted.at(row, col); },
                 [&](int row, int col, const TerminalCell& cell) {
                   out += std::to_string(row) + "," + std::to_string(col) + "=" +
                          static_cast<char>(cell.ch) + " ";
                 });
  return out;
}

TEST(ScreenChanges, WritesOnlyMarkedCellsThatDifferFromWhatTheTerminalShows) {
  ScreenChanges changes(25, 80);
  Wanted wanted(25, 80);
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
  Wanted wanted(25, 80);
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

TEST(ScreenChanges, TheBorderIsEveryWindowCellOutsideThe80By25Screen) {
  ScreenChanges changes(26, 82);
  Wanted wanted(26, 82);
  changes.assumeAll(kBlank);
  for (auto& cell : wanted.cells) cell.ch = '#';
  changes.markBorder();
  const std::string out = written(changes, wanted);
  // Two columns right of each of the 25 rows, and the whole row below.
  EXPECT_EQ(std::count(out.begin(), out.end(), '='), 25 * 2 + 82);
  EXPECT_NE(out.find("0,80=# 0,81=# 1,80=#"), std::string::npos);
  EXPECT_NE(out.find("24,81=# 25,0=#"), std::string::npos);
  EXPECT_EQ(out.find("24,79="), std::string::npos);
}

TEST(ScreenChanges, ASmallerWindowClipsAndANewSizeIsWrittenWhole) {
  ScreenChanges changes(10, 40);
  Wanted small(10, 40);
  changes.assumeAll(kBlank);
  small.at(9, 39).ch = 'L';
  changes.markScreen();  // cells beyond the window are never asked for
  EXPECT_EQ(written(changes, small), "9,39=L ");

  changes.resize(2, 3);
  Wanted tiny(2, 3);
  EXPECT_EQ(written(changes, tiny), "0,0=  0,1=  0,2=  1,0=  1,1=  1,2=  ");
  EXPECT_EQ(changes.shownRow(1).size(), 3u);
}

TEST(ScreenChanges, AfterForgettingEveryMarkedCellIsWritten) {
  ScreenChanges changes(25, 80);
  Wanted wanted(25, 80);
  changes.assumeAll(kBlank);
  changes.forget();
  changes.markCell(0, 1);
  EXPECT_EQ(written(changes, wanted), "0,1=  ");
  EXPECT_FALSE(changes.shownRow(0)[0].known);
  EXPECT_TRUE(changes.shownRow(0)[1].known);
}

}  // namespace
