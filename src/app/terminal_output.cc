#include "app/terminal_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "host/ask/terminal_query.h"
#include "host/ask/terminal_type.h"
#include "host/draw/terminal_codes.h"
#include "host/posix/stop_signals.h"
#include "pc/video_adapter.h"

namespace app {

namespace {

// Whether standard input is the very terminal standard output is: only then are its
// answers read from it.
bool inputIsTheTerminal() {
  struct stat in {};
  struct stat out {};
  return ::isatty(STDIN_FILENO) && ::fstat(STDIN_FILENO, &in) == 0 &&
         ::fstat(STDOUT_FILENO, &out) == 0 && in.st_rdev == out.st_rdev;
}

}  // namespace

TerminalOutput::TerminalOutput(bool allowed, std::optional<host::Charset> charset, bool plain,
                               host::GraphicsMode graphics, render::PictureStyle style,
                               pc::DisplayClass displayClass)
    : style_(style) {
  const bool terminal = allowed && ::isatty(STDOUT_FILENO) != 0;
  facts_.environment = host::readTerminalEnvironment(charset);
  const host::Charset wanted = facts_.environment.charset;
  if (!terminal) {
    if (plain) showPlainLines(wanted);
    host::exitOnEndingSignals();
    return;
  }
  const std::optional<std::string>& term = facts_.environment.term;
  facts_.type = host::lookUpTerminalType(term ? term->c_str() : nullptr, &facts_.typeProblem);
  facts_.window = host::readKernelWindow(STDOUT_FILENO);
  render::PictureStyle unscaled = style_;
  unscaled.scale = 1;
  request_ = {.mode = plain ? host::GraphicsMode::Cells : graphics,
              .picture = render::pictureSize(displayClass, unscaled),
              .scale = style_.scale};
  profile_ = host::profileOf(facts_, request_);
  draws_ = !plain && profile_.drawsScreen;
  if (!draws_) showPlainLines(wanted);
  // A type terminfo knows to be one without cursor addressing (dumb) wants plain lines;
  // an unknown one may be a mistake worth a word.
  if (!plain && !facts_.type) {
    std::cerr << "intro: the screen is shown as plain lines: " << facts_.typeProblem << "\n";
  }
  session_ = std::make_unique<host::TerminalSession>(
      STDIN_FILENO, STDOUT_FILENO, draws_, profile_.glyphs.exitLineDrawing(), profile_.codes);
  std::string err;
  if (!session_->begin(&err)) {
    std::cerr << "intro: the screen is shown as plain lines: " << err << "\n";
    session_.reset();
    if (draws_) showPlainLines(wanted);
    draws_ = false;
    host::exitOnEndingSignals();
    return;
  }
  if (draws_) startConversation();
}

// The burst goes out before the first frame; its answers are read as they come.
void TerminalOutput::startConversation() {
  facts_.answersReadable = inputIsTheTerminal();
  profile_ = host::profileOf(facts_, request_);
  const auto questions = host::burstQuestions(facts_, request_);
  if (!questions) return;
  conversation_.emplace(STDIN_FILENO, STDOUT_FILENO);
  if (!conversation_->ask(*questions)) conversation_.reset();
}

void TerminalOutput::listenInPauses(host::RealClock& clock) {
  clock_ = &clock;
  clock_->wakeOnInput(conversation_ ? conversation_->wakeDescriptor() : -1);
}

// The answers that came since the last look, taken up at once or at the next still.
void TerminalOutput::listen() {
  if (!conversation_) return;
  if (conversation_->listening() && conversation_->takeWhatCame()) {
    facts_.replies = conversation_->replies();
    news_ = true;
  }
  if (clock_ && !conversation_->listening()) clock_->wakeOnInput(-1);
  if (news_) takeUp(stillWatch_.still);
}

// Whatever is still owed gets its last chance; then nothing more is read. `takeUp`: the
// screen shown is the last still, and what the answers say is drawn on it.
void TerminalOutput::endConversation(bool takeUpNow) {
  if (!conversation_) return;
  if (conversation_->lastChance()) {
    facts_.replies = conversation_->replies();
    news_ = true;
  }
  if (clock_) clock_->wakeOnInput(-1);
  if (takeUpNow && news_) takeUp(true);
  notices_ += conversation_->lostKeysNotice();
  conversation_.reset();
}

// The profile the facts make now. A picture is taken up only on a still, so the window
// never shows half a screen's change; other news (the colours) at once, with a repaint.
void TerminalOutput::takeUp(bool still) {
  if (!runtime_ || picture_) {
    news_ = false;
    return;
  }
  host::TerminalProfile next = host::profileOf(facts_, request_);
  if (next.graphics != host::GraphicsMode::Cells) {
    if (!still) return;  // news_ stays: taken up at the next still
    news_ = false;
    profile_ = std::move(next);
    attachPicture();
    return;
  }
  news_ = false;
  const bool looksOtherwise = next.depth != profile_.depth;
  profile_ = std::move(next);
  if (view_) view_->setSynchronized(profile_.synchronizedOutput);
  if (looksOtherwise && view_) {
    runtime_->context.detach(&*view_);
    view_.reset();
    attachCells();
  }
}

void TerminalOutput::attachPicture() {
  if (view_) {
    runtime_->context.detach(&*view_);
    view_.reset();
  }
  session_->showsPicture();
  const host::PixelGeometry& window = profile_.window;
  style_.scale = profile_.pictureScale;
  picture_.emplace(session_->output(), profile_.graphics, style_, window, STDOUT_FILENO,
                   facts_.replies.cellWidth, facts_.replies.cellHeight);
  picture_->setSynchronized(profile_.synchronizedOutput);
  // Every way out, an ending signal too, leaves the cursor below the picture.
  session_->setScreenRows(host::rowsCovered(profile_.picture.height, window));
  runtime_->attach(&*picture_);
  picture_->paintAll(*video_);
  // Taken up in a still: it is drawn now, not at the next one.
  if (stillWatch_.still) picture_->pauseBegins(*video_, 0);
}

void TerminalOutput::attachCells() {
  const host::WindowSize size = session_->windowSize();
  const host::TerminalLook look{.codes = profile_.codes,
                                .glyphs = profile_.glyphs,
                                .styles = {.depth = profile_.depth,
                                           .boldBrightens = profile_.boldBrightens,
                                           .phosphor = style_.monitor}};
  view_.emplace(session_->output(), look, size.rows, size.columns);
  view_->setSynchronized(profile_.synchronizedOutput);
  runtime_->attach(&*view_);
  session_->showsScreen({pc::kRows, pc::kColumns});
  view_->paintAll(*video_);
}

// The screen the run ended on, and the way out below the picture.
void TerminalOutput::drawLastPicture() {
  if (!picture_) return;
  picture_->finish(*video_);
  session_->setScreenRows(picture_->rowBelowPicture());
}

void TerminalOutput::reportNotices() {
  std::string lines = profile_.notices + notices_;
  if (picture_ && !picture_->failure().empty()) {
    lines += "intro: the picture could not be drawn: " + picture_->failure() + "\n";
  }
  std::cerr << lines;
  profile_.notices.clear();
  notices_.clear();
}

// Plain lines carry only the words: UTF-8 where the locale's character set is UTF-8, the
// letters Latin-1 has in a Latin-1 locale, otherwise the nearest ASCII (a line-drawing set
// needs escape sequences).
void TerminalOutput::showPlainLines(host::Charset charset) {
  plainSink_.emplace(STDOUT_FILENO);
  switch (charset) {
    case host::Charset::Utf8:
      plainView_.emplace(*plainSink_, host::GlyphSet::utf8());
      break;
    case host::Charset::Latin1:
      plainView_.emplace(*plainSink_, host::GlyphSet::latin1(host::TerminalType{}));
      break;
    case host::Charset::LineDrawing:
    case host::Charset::Ascii:
      plainView_.emplace(*plainSink_, host::GlyphSet::ascii());
      break;
  }
}

void TerminalOutput::attach(console::Runtime& runtime) {
  pc::VideoAdapter& video = runtime.context.machine.video;
  video_ = &video;
  runtime_ = &runtime;
  if (plainView_) runtime.attach(&*plainView_);
  if (!session_ || !draws_) return;
  runtime.attach(&stillWatch_);
  runtime.takeEventsFrom(this);
  if (profile_.graphics != host::GraphicsMode::Cells) {
    attachPicture();
    return;
  }
  const host::WindowSize size = session_->windowSize();
  // The request is an ANSI sequence: a type that takes none is not sent it.
  if ((size.rows < pc::kRows || size.columns < pc::kColumns) && profile_.codes.ansiSequences()) {
    // An xterm-style terminal grows and answers with SIGWINCH: a resize event repaints.
    session_->output().write(host::codes::windowSizeRequest(std::max(size.rows, pc::kRows),
                                                            std::max(size.columns, pc::kColumns)));
  }
  attachCells();
}

std::optional<console::ViewEvent> TerminalOutput::nextEvent() {
  listen();
  return session_->nextEvent();
}

// A resize still settling is seen to now, and an update begun is shown: the run ends with
// the window's own screen.
void TerminalOutput::takeLastEvents() {
  if (!draws_) return;
  session_->settleResizes();
  while (const auto event = session_->nextEvent()) {
    if (view_) view_->viewEvent(*video_, *event);
    if (picture_) picture_->viewEvent(*video_, *event);
  }
  if (view_) view_->endUpdate();
}

bool TerminalOutput::handOver(std::string* err) {
  if (!session_) return true;
  endConversation(draws_ && video_ != nullptr);
  takeLastEvents();
  bool given = true;
  // The next program writes on the first text row below the picture or the cells.
  if (picture_) {
    drawLastPicture();
    given = session_->handOver(picture_->rowBelowPicture(), err);
  } else {
    given = session_->handOver(pc::kRows, err);
  }
  reportNotices();
  return given;
}

bool TerminalOutput::resume(std::string* err) {
  if (!session_) return true;
  if (!session_->resume(err)) return false;
  if (view_) view_->paintAll(*video_);
  if (picture_) picture_->paintAll(*video_);
  return true;
}

bool TerminalOutput::restore(std::string* err) {
  if (!session_) return true;
  endConversation(false);
  takeLastEvents();
  drawLastPicture();
  const bool given = session_->restore(err);
  reportNotices();
  return given;
}

}  // namespace app
