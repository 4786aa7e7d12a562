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

TerminalOutput::TerminalOutput(bool allowed, std::optional<host::Charset> charset, bool plain) {
  const bool terminal = allowed && ::isatty(STDOUT_FILENO) != 0;
  const host::Charset wanted = charset.value_or(host::localeCharset());
  if (!terminal) {
    if (plain) showPlainLines(wanted);
    host::exitOnEndingSignals();
    return;
  }
  const char* term = std::getenv("TERM");
  std::string why;
  const auto type = host::lookUpTerminalType(term, &why);
  draws_ = !plain && type && type->addressesCursor;
  if (!draws_) showPlainLines(wanted);
  // A type terminfo knows to be one without cursor addressing (dumb) wants plain lines;
  // an unknown one may be a mistake worth a word.
  if (!plain && !type) std::cerr << "intro: the screen is shown as plain lines: " << why << "\n";

  const host::TerminalType known = type.value_or(host::TerminalType{});
  depth_ = host::colourDepthFor(std::getenv("NO_COLOR"), std::getenv("COLORTERM"), known);
  glyphs_ = host::GlyphSet::forCharset(wanted, known);
  boldBrightens_ = known.bold;
  session_ = std::make_unique<host::TerminalSession>(STDIN_FILENO, STDOUT_FILENO, draws_,
                                                     glyphs_.exitLineDrawing());
  std::string err;
  if (!session_->begin(&err)) {
    std::cerr << "intro: the screen is shown as plain lines: " << err << "\n";
    session_.reset();
    if (draws_) showPlainLines(wanted);
    draws_ = false;
    host::exitOnEndingSignals();
  }
}

// Plain lines carry only the words: UTF-8 where the locale's character set is UTF-8,
// otherwise the nearest ASCII (a line-drawing set needs escape sequences).
void TerminalOutput::showPlainLines(host::Charset charset) {
  plainSink_.emplace(STDOUT_FILENO);
  plainView_.emplace(*plainSink_, charset == host::Charset::Utf8 ? host::GlyphSet::utf8()
                                                                 : host::GlyphSet::ascii());
}

void TerminalOutput::attach(console::Runtime& runtime) {
  pc::VideoAdapter& video = runtime.context.machine.video;
  video_ = &video;
  if (plainView_) runtime.attach(&*plainView_);
  if (!session_ || !draws_) return;
  const host::WindowSize size = session_->windowSize();
  if (size.rows < kScreenRows || size.columns < kScreenColumns) {
    // An xterm-style terminal grows and answers with SIGWINCH: a resize event repaints.
    session_->output().write(host::codes::windowSizeRequest(
        std::max(size.rows, kScreenRows), std::max(size.columns, kScreenColumns)));
  }
  const host::TerminalLook look{.codes = host::TerminalCodes::ansi(),
                                .glyphs = glyphs_,
                                .styles = {.depth = depth_, .boldBrightens = boldBrightens_}};
  view_.emplace(session_->output(), look, size.rows, size.columns);
  runtime.attach(&*view_);
  runtime.takeEventsFrom(session_.get());
  session_->showsScreen({kScreenRows, kScreenColumns});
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
