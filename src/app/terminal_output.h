#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/runtime.h"
#include "host/charset.h"
#include "host/colour_depth.h"
#include "host/fd_sink.h"
#include "host/plain_text_view.h"
#include "host/terminal_session.h"
#include "host/window_view.h"

namespace app {

// The terminal side of a run: the session, the view of the stand-in's screen and the
// following of window resizes and continues. When standard output is not a terminal there
// is none of it and not one escape sequence is written; the intro runs all the same. On a
// terminal whose type cannot address the cursor (dumb, unknown, TERM unset), and wherever
// plain lines are asked for, the intro's words are written as plain lines instead of the
// screen; on a terminal the keys are still kept from echoing. An unknown type or TERM unset
// is named on standard error, once.
class TerminalOutput {
 public:
  // `allowed` false: standard output carries something else (a picture), so no terminal.
  // `charset` overrides the one the locale asks for. `plain`: the words as plain lines on
  // standard output, whatever it is.
  explicit TerminalOutput(bool allowed, std::optional<host::Charset> charset = std::nullopt,
                          bool plain = false);

  // Whether the stand-in's screen is drawn on a terminal, and in which colours.
  bool draws() const { return session_ && draws_; }
  host::ColourDepth depth() const { return depth_; }

  // The view of the window follows the run, and the window's resizes and the continues
  // reach it as the run's view events.
  void attach(console::Runtime& runtime);
  // The terminal for the next program: settings back, cursor at the PC's cursor.
  bool handOver(std::string* err);
  // The next program did not start: the intro's terminal again, redrawn, for the report.
  bool resume(std::string* err);
  // After a fatal error: the terminal as it was, the cursor shown below the screen.
  bool restore(std::string* err);

 private:
  void showPlainLines(host::Charset charset);

  std::unique_ptr<host::TerminalSession> session_;
  bool draws_ = false;
  host::ColourDepth depth_ = host::ColourDepth::Monochrome;
  host::GlyphSet glyphs_;
  bool boldBrightens_ = false;
  const pc::VideoAdapter* video_ = nullptr;
  std::optional<host::WindowView> view_;
  std::optional<host::FdSink> plainSink_;
  std::optional<host::PlainTextView> plainView_;
};

}  // namespace app
