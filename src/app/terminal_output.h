#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/runtime.h"
#include "host/charset.h"
#include "host/colour_depth.h"
#include "host/real_clock.h"
#include "host/resize_follower.h"
#include "host/terminal_session.h"
#include "host/terminal_view.h"
#include "render/monitor.h"

namespace app {

// The terminal side of a run: the session, the view of the stand-in's screen and the
// following of window resizes and continues. When standard output is not a terminal there
// is none of it and not one escape sequence is written; the intro runs all the same. On a
// terminal whose type cannot address the cursor (dumb, unknown, TERM unset) the keys are
// still kept from echoing, but nothing is drawn, and standard error says why, once.
class TerminalOutput {
 public:
  // `allowed` false: standard output carries something else (a picture), so no terminal.
  // `charset` overrides the one the locale asks for. The monochrome classes are drawn in
  // the colours of `phosphor` on a terminal with colours.
  explicit TerminalOutput(bool allowed, std::optional<host::Charset> charset = std::nullopt,
                          render::Monitor phosphor = render::Monitor::Green);

  // Whether the stand-in's screen is drawn on a terminal, and in which colours.
  bool draws() const { return session_ && draws_; }
  host::ColourDepth depth() const { return depth_; }

  void attach(console::Runtime& runtime, host::RealClock& clock);
  // The terminal for the next program: settings back, cursor at the PC's cursor.
  bool handOver(std::string* err);
  // The next program did not start: the intro's terminal again, redrawn, for the report.
  bool resume(std::string* err);
  // After a fatal error: the terminal as it was, the cursor shown below the screen.
  bool restore(std::string* err);

 private:
  std::unique_ptr<host::TerminalSession> session_;
  bool draws_ = false;
  host::ColourDepth depth_ = host::ColourDepth::Monochrome;
  host::TerminalCodes codes_ = host::TerminalCodes::ansi();
  host::GlyphSet glyphs_;
  bool boldBrightens_ = false;
  render::Monitor phosphor_ = render::Monitor::Green;
  const pc::VideoAdapter* video_ = nullptr;
  std::optional<host::TerminalView> view_;
  std::optional<host::ResizeFollower> follower_;
};

}  // namespace app
