#include "app/terminal_output.h"

#include <cstdlib>

#include "host/colour_depth.h"
#include "host/stop_signals.h"

namespace app {

TerminalOutput::TerminalOutput() : session_(host::TerminalSession::begin()) {
  if (!session_) host::exitOnStopSignals();
}

void TerminalOutput::attach(console::Runtime& runtime, host::RealClock& clock) {
  if (!session_) return;
  pc::VideoAdapter& video = runtime.context.machine.video;
  video_ = &video;
  const host::WindowSize size = session_->windowSize();
  const auto depth = host::detectColourDepth(std::getenv("NO_COLOR"), std::getenv("COLORTERM"),
                                             std::getenv("TERM"));
  view_.emplace(session_->output(), depth, size.rows, size.columns);
  follower_.emplace(*session_, *view_);
  video.addObserver(&*view_);
  // The follower first: a resized window is repainted before the view writes the call's cells.
  runtime.addObserver(&*follower_);
  runtime.addObserver(&*view_);
  clock.setWakeHook([this] { follower_->check(*video_); });
  view_->paintAll(video);
}

void TerminalOutput::handOver() {
  if (session_) session_->handOver(video_->cursorRow(), video_->cursorCol());
}

void TerminalOutput::resume() {
  if (!session_) return;
  session_->resume();
  view_->paintAll(*video_);
}

void TerminalOutput::restore() {
  if (session_) session_->restore();
}

}  // namespace app
