#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/runtime.h"
#include "host/ask/charset.h"
#include "host/ask/colour_depth.h"
#include "host/ask/graphics_mode.h"
#include "host/ask/terminal_profile.h"
#include "host/draw/plain_text_view.h"
#include "host/posix/fd_sink.h"
#include "host/posix/real_clock.h"
#include "host/terminal/terminal_conversation.h"
#include "host/terminal/terminal_session.h"
#include "host/terminal/window_picture.h"
#include "host/terminal/window_view.h"
#include "render/picture_style.h"

namespace host {

// What a run asks of the user's terminal.
struct TerminalRequest {
  // false: standard output carries something else (a picture), so there is no terminal.
  bool allowed = true;
  // The intro's words as plain lines on the output, whatever it is.
  bool plain = false;
  // How a terminal that draws the screen shows it: as cells, in one of the image
  // protocols, or (Auto) as the terminal's answers to the query burst say.
  GraphicsMode graphics = GraphicsMode::Cells;
  // The monitor and the aspect of the picture; its scale is chosen by the profile.
  render::PictureStyle style;
  std::optional<int> scale;  // --scale: wanted where it fits; nothing: the largest that fits
  pc::DisplayClass displayClass = pc::DisplayClass::Vga;
  // A run on the real clock: the terminal's input is read to the end of the run, in its
  // pauses, so that an answer after DA1's is taken out too.
  bool listenToTheEnd = false;
};

// The user's terminal for one run: the session, the conversation with the terminal, the
// profile chosen from what is known of it and the view of the stand-in's screen, which
// changes as the answers come and the window changes size. When the output is not a
// terminal there is none of it and not one escape sequence is written; the intro runs all
// the same. On a terminal whose type cannot address the cursor (dumb, unknown, TERM unset),
// and wherever plain lines are asked for, the intro's words are written as plain lines
// instead of the screen; on a terminal the keys are still kept from echoing. An unknown
// type or TERM unset is named on standard error, once.
//
// The burst of questions is sent at the start and nothing waits for it: the screen is drawn
// at once, as cells until the answers say otherwise (or in the protocol asked for, where the
// window's pixels are known). The answers are read in the pauses (takeNews) and taken up at
// the next still. Every ending (handOver, restore) first waits for the answers still owed,
// within kAnswerAllowance and the like, so that none reaches the next program or the shell.
class UserTerminal : public console::ViewEventSource {
 public:
  // `inFd` and `outFd` are the run's standard input and output; `environment` the
  // environment's word on the terminal.
  UserTerminal(int inFd, int outFd, const TerminalEnvironment& environment,
               const TerminalRequest& request);
  UserTerminal(const UserTerminal&) = delete;
  UserTerminal& operator=(const UserTerminal&) = delete;

  // Whether the stand-in's screen is drawn on a terminal, and in which colours.
  bool draws() const { return session_ && draws_; }
  ColourDepth depth() const { return profile_.depth; }
  // The protocol the screen is drawn in now: Cells when it is drawn as text.
  GraphicsMode graphics() const { return picture_ ? profile_.graphics : GraphicsMode::Cells; }
  // What is known of the terminal so far.
  const TerminalProfile& profile() const { return profile_; }

  // The pauses of a real-clock run wake when the terminal answers, so the answers are read
  // as they come rather than at the next tick.
  void listenInPauses(RealClock& clock);
  // The view of the window follows the run; the window's resizes, the continues and the
  // terminal's answers reach it through the run's view events.
  void attach(console::Runtime& runtime);
  // The terminal for the next program: the answers still owed are waited for and the
  // finished screen drawn as they allow, then settings back, cursor below the screen;
  // nothing of the answers is left to be read, and the keys typed are.
  bool handOver(std::string* err);
  // The next program did not start: the intro's terminal again, redrawn, for the report.
  bool resume(std::string* err);
  // After a fatal error: the answers still owed are waited for, then the terminal as it
  // was, the cursor shown below the screen.
  bool restore(std::string* err);

  // Reads the answers that came since the last look and takes them up.
  void takeNews() override;
  // The session's events; a resize chooses the picture's scale again.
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

  void showPlainLines(Charset charset);
  void startConversation();
  void endConversation(bool takeUp);
  void takeUp(bool still);
  void resized();
  void detachViews();
  void attachCells();
  void attachPicture();
  void takeLastEvents();
  void drawLastPicture();
  void reportNotices();
  TerminalCodes codes() const;

  int inFd_;
  int outFd_;
  std::unique_ptr<TerminalSession> session_;
  bool draws_ = false;
  TerminalFacts facts_;
  PictureRequest pictureRequest_;
  TerminalRequest request_;
  TerminalProfile profile_;
  std::optional<TerminalConversation> conversation_;
  // Replies came, or the window changed, and the profile has not taken it up yet.
  bool news_ = false;
  RealClock* clock_ = nullptr;
  console::Runtime* runtime_ = nullptr;
  const pc::VideoAdapter* video_ = nullptr;
  StillWatch stillWatch_;
  std::optional<WindowView> view_;
  std::optional<FdSink> plainSink_;
  std::optional<PlainTextView> plainView_;
  std::optional<WindowPicture> picture_;
  // Said on standard error once the terminal is given back.
  std::string notices_;
};

}  // namespace host
