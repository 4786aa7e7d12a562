#pragma once

#include <array>
#include <functional>
#include <span>

#include "host/draw/terminal_style.h"
#include "pc/video_adapter.h"

namespace host {

// What changed on the screen since the terminal was last brought up to date: the 80 x 25
// PC cells as the terminal shows them, what it shows on the border (every window cell
// outside them, all alike), and marks on both that may have changed since. What is kept
// is the same for a window of any size: the border is one cell's worth, since it is
// always drawn whole. Rows and columns from 0.
class ScreenChanges {
 public:
  ScreenChanges(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // Whether the window has cells outside the PC's 80 x 25.
  bool hasBorder() const { return rows_ > pc::kRows || columns_ > pc::kColumns; }

  // A window of a new size: nothing on it is known, everything is marked.
  void resize(int rows, int columns);
  // The terminal may show anything now (a continue, a resize): nothing on it is known.
  void forget();
  // The terminal was just cleared to `blank` everywhere.
  void assumeAll(const TerminalCell& blank);

  void markCell(int row, int col);
  void markScreen();
  void markBorder();
  void markAll();
  bool anyMarked() const { return anyMarked_; }

  // Calls `write(row, col, cell)`, in reading order, for each marked PC cell in the
  // window whose wanted content `want(row, col)` differs from what the terminal shows;
  // then, when the border is marked and the window has one, `writeBorder(cell)` once if
  // `wantBorder()` differs from what it shows. What is written counts as shown; the marks
  // are cleared after.
  using Want = std::function<TerminalCell(int row, int col)>;
  using Write = std::function<void(int row, int col, const TerminalCell& cell)>;
  using WantBorder = std::function<TerminalCell()>;
  using WriteBorder = std::function<void(const TerminalCell& cell)>;
  void update(const Want& want, const Write& write, const WantBorder& wantBorder,
              const WriteBorder& writeBorder);

  // What the terminal shows on the PC cells of one row, `row` < 25 (the whole 80, also
  // where the window is narrower).
  std::span<const TerminalCell> shownRow(int row) const;
  // What the terminal shows on the border.
  const TerminalCell& shownBorder() const { return shownBorder_; }

 private:
  static constexpr std::size_t kCells = static_cast<std::size_t>(pc::kRows) * pc::kColumns;
  static std::size_t indexOf(int row, int col) {
    return static_cast<std::size_t>(row) * pc::kColumns + static_cast<std::size_t>(col);
  }
  void clearMarks();

  int rows_;
  int columns_;
  std::array<TerminalCell, kCells> shown_{};
  TerminalCell shownBorder_{};
  std::array<bool, kCells> marks_{};
  // Rows holding a marked cell: most console calls touch one row, so update() skips the rest.
  std::array<bool, pc::kRows> markedRows_{};
  bool borderMarked_ = false;
  bool anyMarked_ = false;
};

}  // namespace host
