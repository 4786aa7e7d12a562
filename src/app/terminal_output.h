#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/runtime.h"
#include "host/ask/charset.h"
#include "host/ask/colour_depth.h"
#include "host/ask/graphics_mode.h"
#include "host/ask/picture_fit.h"
#include "host/draw/plain_text_view.h"
#include "host/draw/terminal_profile.h"
#include "host/draw/terminal_session.h"
#include "host/draw/window_picture.h"
#include "host/draw/window_view.h"
#include "host/posix/fd_sink.h"
#include "host/posix/real_clock.h"
#include "render/picture_style.h"

namespace app {

// The terminal side of a run: the session, the view of the stand-in's screen and the
// following of window resizes and continues. When standard output is not a terminal there
// is none of it and not one escape sequence is written; the intro runs all the same. On a
// terminal whose type cannot address the cursor (dumb, unknown, TERM unset), and wherever
// plain lines are asked for, the intro's words are written as plain lines instead of the
// screen; on a terminal the keys are still kept from echoing. An unknown type or TERM unset
// is named on standard error, once.
class TerminalOutput : public console::ViewEventSource {
 public:
  // `allowed` false: standard output carries something else (a picture), so no terminal.
  // `charset` overrides the one the locale asks for. `plain`: the words as plain lines on
  // standard output, whatever it is. `graphics` is how a terminal that draws the screen
  // shows it: as cells, as the adapter's picture drawn in `style` in one of the image
  // protocols, or (auto) as the terminal's answers to the query burst say, when standard
  // input and output are that terminal. The burst is sent here and nothing waits for it:
  // the screen is drawn at once, as cells until the answers say otherwise (or in the
  // protocol asked for, where the window's pixels are known), and the answers are taken up
  // whenever they come, at the next still. The picture is drawn at `style`'s scale where the
  // window and the terminal hold it, otherwise (and for a scale of 0) at the largest that
  // they hold. The monochrome classes are drawn in the colours of `style`'s monitor on a
  // terminal with colours.
  explicit TerminalOutput(bool allowed, std::optional<host::Charset> charset = std::nullopt,
                          bool plain = false,
                          host::GraphicsMode graphics = host::GraphicsMode::Cells,
                          render::PictureStyle style = {},
                          pc::DisplayClass displayClass = pc::DisplayClass::Vga);

  // Whether the stand-in's screen is drawn on a terminal, and in which colours.
  bool draws() const { return session_ && draws_; }
  host::ColourDepth depth() const { return profile_.depth; }
  // The protocol the screen is drawn in now: Cells when it is drawn as text.
  host::GraphicsMode graphics() const {
    return picture_ ? profile_.graphics : host::GraphicsMode::Cells;
  }
  // What is known of the terminal so far.
  const host::TerminalProfile& profile() const { return profile_; }

  // The pauses of a real-clock run wake when the terminal answers, so the answers are read
  // as they come rather than at the next tick.
  void listenInPauses(host::RealClock& clock);
  // The view of the window follows the run, and the window's resizes, the continues and
  // the terminal's answers reach it through the run's view events.
  void attach(console::Runtime& runtime);
  // The terminal for the next program: an answer still owed gets its last chance, then
  // settings back, cursor at the PC's cursor; nothing of the answers is left to be read.
  bool handOver(std::string* err);
  // The next program did not start: the intro's terminal again, redrawn, for the report.
  bool resume(std::string* err);
  // After a fatal error: the terminal as it was, the cursor shown below the screen.
  bool restore(std::string* err);

  // The session's events, after the answers that came meanwhile were read.
  std::optional<console::ViewEvent> nextEvent() override;

 private:
  // Whether the screen stands still: a pause began and nothing changed since.
  class StillWatch : public console::RunObserver {
   public:
    void pauseBegins(const pc::VideoAdapter&, int) override { still = true; }
    void callEnded(const pc::VideoAdapter&) override {}
    void cellChanged(const pc::VideoAdapter&, int, int) override { still = false; }
    void screenChanged(const pc::VideoAdapter&) override { still = false; }
    bool still = false;
  };

  void showPlainLines(host::Charset charset);
  void startConversation();
  void listen();
  void endConversation(bool takeUp);
  void takeUp(bool still);
  void attachCells();
  void attachPicture();
  void takeLastEvents();
  void drawLastPicture();
  void reportNotices();

  std::unique_ptr<host::TerminalSession> session_;
  bool draws_ = false;
  host::TerminalFacts facts_;
  host::PictureRequest request_;
  host::TerminalProfile profile_;
  std::optional<host::TerminalConversation> conversation_;
  // Replies came that the profile has not taken up yet.
  bool news_ = false;
  host::RealClock* clock_ = nullptr;
  console::Runtime* runtime_ = nullptr;
  const pc::VideoAdapter* video_ = nullptr;
  StillWatch stillWatch_;
  std::optional<host::WindowView> view_;
  std::optional<host::FdSink> plainSink_;
  std::optional<host::PlainTextView> plainView_;
  render::PictureStyle style_;
  std::optional<host::WindowPicture> picture_;
  // Said on standard error once the terminal is given back.
  std::string notices_;
};

}  // namespace app
