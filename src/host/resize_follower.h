#pragma once

#include "console/run_observer.h"
#include "host/terminal_session.h"
#include "host/terminal_view.h"

namespace host {

// What the follower repaints: the cells or the picture of the screen.
class Repaintable {
 public:
  virtual ~Repaintable() = default;
  virtual void resize(const pc::VideoAdapter& video, int rows, int columns) = 0;
  virtual void paintAll(const pc::VideoAdapter& video) = 0;
};

// The cell view as a Repaintable.
class RepaintableCells : public Repaintable {
 public:
  explicit RepaintableCells(TerminalView& view) : view_(view) {}
  void resize(const pc::VideoAdapter& video, int rows, int columns) override {
    view_.resize(video, rows, columns);
  }
  void paintAll(const pc::VideoAdapter& video) override { view_.paintAll(video); }

 private:
  TerminalView& view_;
};

// Repaints the terminal view once the window was resized (at its new size) or the program
// was continued after a stop (all of it, since the terminal showed other things meanwhile):
// at the end of each console call, and from the clock whenever a signal wakes a pause.
class ResizeFollower : public console::RunObserver {
 public:
  ResizeFollower(TerminalSession& session, Repaintable& view) : session_(session), view_(view) {}

  void check(const pc::VideoAdapter& video);

  void callEnded(const pc::VideoAdapter& video) override { check(video); }

 private:
  TerminalSession& session_;
  Repaintable& view_;
};

}  // namespace host
