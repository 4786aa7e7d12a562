#pragma once

#include "console/run_observer.h"
#include "host/terminal_session.h"
#include "host/terminal_view.h"

namespace host {

// Repaints the terminal view once the window was resized (at its new size) or the program
// was continued after a stop (all of it, since the terminal showed other things meanwhile):
// at the end of each console call, and from the clock whenever a signal wakes a pause.
class ResizeFollower : public console::RunObserver {
 public:
  ResizeFollower(TerminalSession& session, TerminalView& view) : session_(session), view_(view) {}

  void check(const pc::VideoAdapter& video);

  void callEnded(const pc::VideoAdapter& video) override { check(video); }

 private:
  TerminalSession& session_;
  TerminalView& view_;
};

}  // namespace host
