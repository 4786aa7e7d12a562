#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace testing_support {

// A real terminal for the writer's tests: a tmux server of the test's own, whose window of
// a fixed size is shown bytes and read back cell by cell (`capture-pane -e`).
class TmuxTerminal {
 public:
  // What a cell shows. Colours: "" the default, "16:n" (0-15), "256:n" or "rgb:r,g,b".
  struct Cell {
    std::string glyph;
    std::string fg;
    std::string bg;
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const Cell&) const = default;
  };
  using Screen = std::vector<std::vector<Cell>>;

  TmuxTerminal();
  ~TmuxTerminal();
  TmuxTerminal(const TmuxTerminal&) = delete;
  TmuxTerminal& operator=(const TmuxTerminal&) = delete;

  // False (tmux is not installed): the test skips.
  bool available() const { return !tmux_.empty(); }

  // A fresh window of `rows` x `columns` in which `bytes` are written; false with the reason
  // in `err` when tmux cannot start it.
  bool show(const std::string& bytes, int rows, int columns, std::string* err);
  // The window's cells, once `done` says they are as expected, or at the limit: tmux
  // reads its window's output in its own time. Sequences the capture holds that are not
  // understood go into `problems`.
  Screen capture(const std::function<bool(const Screen&)>& done, std::string* problems);

 private:
  std::vector<std::string> command(std::vector<std::string> args) const;

  TempDir dir_;
  std::string tmux_;
  int windows_ = 0;
  bool started_ = false;
};

}  // namespace testing_support
