#include "app/terminal_output.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "host/stop_signals.h"
#include "host/terminal_codes.h"
#include "host/terminal_type.h"

namespace app {

namespace {

// The stand-in's screen; a smaller window is asked to grow to it.
constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

}  // namespace

TerminalOutput::TerminalOutput(bool allowed, std::optional<host::Charset> charset,
                               render::Monitor phosphor)
    : phosphor_(phosphor) {
  if (!allowed || !::isatty(STDOUT_FILENO)) {
    host::exitOnEndingSignals();
    return;
  }
  const char* term = std::getenv("TERM");
  std::string why;
  const auto type = host::lookUpTerminalType(term, &why);
  draws_ = type && type->addressesCursor;
  if (type && !draws_) why = std::string("the terminal type '") + term + "' cannot move the cursor";
  if (!draws_) std::cerr << "intro: the screen is not drawn: " << why << "\n";

  const host::TerminalType known = type.value_or(host::TerminalType{});
  depth_ = host::colourDepthFor(std::getenv("NO_COLOR"), std::getenv("COLORTERM"), known);
  glyphs_ = host::GlyphSet::forCharset(charset.value_or(host::localeCharset()), known);
  boldBrightens_ = known.bold;
  codes_ = host::TerminalCodes::fromType(known);
  session_ = std::make_unique<host::TerminalSession>(STDIN_FILENO, STDOUT_FILENO, draws_,
                                                     glyphs_.exitLineDrawing(), codes_);
  std::string err;
  if (!session_->begin(&err)) {
    std::cerr << "intro: the screen is not drawn: " << err << "\n";
    session_.reset();
    draws_ = false;
    host::exitOnEndingSignals();
  }
}

void TerminalOutput::attach(console::Runtime& runtime, host::RealClock& clock) {
  pc::VideoAdapter& video = runtime.context.machine.video;
  video_ = &video;
  if (!session_ || !draws_) return;
  const host::WindowSize size = session_->windowSize();
  // The request is an ANSI sequence: a type that takes none is not sent it.
  if ((size.rows < kScreenRows || size.columns < kScreenColumns) && codes_.ansiSequences()) {
    // An xterm-style terminal grows and answers with SIGWINCH; the follower repaints then.
    session_->output().write(host::codes::windowSizeRequest(
        std::max(size.rows, kScreenRows), std::max(size.columns, kScreenColumns)));
  }
  const host::TerminalLook look{
      .codes = codes_,
      .glyphs = glyphs_,
      .styles = {.depth = depth_, .boldBrightens = boldBrightens_, .phosphor = phosphor_}};
  view_.emplace(session_->output(), look, size.rows, size.columns);
  follower_.emplace(*session_, *view_);
  video.addObserver(&*view_);
  // The follower first: a resized window is repainted before the view writes the call's cells.
  runtime.addObserver(&*follower_);
  runtime.addObserver(&*view_);
  clock.setWakeHook([this] { follower_->check(*video_); });
  view_->paintAll(video);
}

bool TerminalOutput::handOver(std::string* err) {
  if (!session_) return true;
  return session_->handOver(video_->cursorRow(), video_->cursorCol(), err);
}

bool TerminalOutput::resume(std::string* err) {
  if (!session_) return true;
  if (!session_->resume(err)) return false;
  if (view_) view_->paintAll(*video_);
  return true;
}

bool TerminalOutput::restore(std::string* err) {
  if (!session_) return true;
  return session_->restore(err);
}

}  // namespace app
