#pragma once

#include <memory>
#include <optional>

#include "console/runtime.h"
#include "host/real_clock.h"
#include "host/resize_follower.h"
#include "host/terminal_session.h"
#include "host/terminal_view.h"

namespace app {

// The terminal side of a run: the session, the view of the stand-in's screen and the
// following of window resizes. When standard output is not a terminal there is none of it
// and not one escape sequence is written; the intro runs all the same.
class TerminalOutput {
 public:
  TerminalOutput();

  bool active() const { return session_ != nullptr; }
  void attach(console::Runtime& runtime, host::RealClock& clock);
  // The terminal for the next program: settings back, cursor at the PC's cursor.
  void handOver();
  // The next program did not start: the intro's terminal again, redrawn, for the report.
  void resume();
  // After a fatal error: the terminal as it was, the cursor shown below the screen.
  void restore();

 private:
  std::unique_ptr<host::TerminalSession> session_;
  const pc::VideoAdapter* video_ = nullptr;
  std::optional<host::TerminalView> view_;
  std::optional<host::ResizeFollower> follower_;
};

}  // namespace app
