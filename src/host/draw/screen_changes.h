#pragma once

#include <array>
#include <functional>
#include <span>
#include <vector>

#include "host/draw/terminal_style.h"
#include "pc/video_adapter.h"

namespace host {

// What changed on the screen since the terminal was last brought up to date: the window's
// cells as the terminal shows them, and marks on the 80 x 25 PC cells and the border
// (every window cell outside them) that may have changed since. Rows and columns from 0.
class ScreenChanges {
 public:
  ScreenChanges(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }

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

  // Calls `write(row, col, cell)`, in reading order, for each marked window cell whose
  // wanted content `want(row, col)` differs from what the terminal shows, then counts it as
  // shown; the marks are cleared after.
  using Want = std::function<TerminalCell(int row, int col)>;
  using Write = std::function<void(int row, int col, const TerminalCell& cell)>;
  void update(const Want& want, const Write& write);

  // What the terminal shows on one window row.
  std::span<const TerminalCell> shownRow(int row) const;

 private:
  static bool isPcCell(int row, int col) { return row < pc::kRows && col < pc::kColumns; }
  bool marked(int row, int col) const;
  void clearMarks();

  int rows_;
  int columns_;
  std::vector<TerminalCell> shown_;
  std::vector<bool> marks_;  // the 80 x 25 PC cells
  // Rows holding a marked cell: most console calls touch one row, so update() skips the rest.
  std::array<bool, pc::kRows> markedRows_{};
  bool borderMarked_ = false;
  bool anyMarked_ = false;
};

}  // namespace host
