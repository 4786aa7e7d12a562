#include "host/terminal/user_terminal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "host/ask/terminal_query.h"
#include "host/ask/terminal_type.h"
#include "host/draw/glyph_set.h"
#include "host/draw/terminal_codes.h"
#include "host/draw/terminal_view.h"
#include "host/posix/stop_signals.h"
#include "pc/video_adapter.h"

namespace host {

namespace {

// Whether `inFd` is the very terminal `outFd` is: only then are its answers read from it.
bool inputIsTheTerminal(int inFd, int outFd) {
  struct stat in {};
  struct stat out {};
  return ::isatty(inFd) && ::fstat(inFd, &in) == 0 && ::fstat(outFd, &out) == 0 &&
         in.st_rdev == out.st_rdev;
}

GlyphSet glyphsFor(const TerminalProfile& profile) {
  return GlyphSet::forCharset(profile.charset, profile.type.value_or(TerminalType{}));
}

}  // namespace

UserTerminal::UserTerminal(int inFd, int outFd, const TerminalEnvironment& environment,
                           const TerminalRequest& request)
    : inFd_(inFd), outFd_(outFd), request_(request) {
  const bool terminal = request.allowed && ::isatty(outFd) != 0;
  facts_.environment = environment;
  const Charset wanted = facts_.environment.charset;
  if (!terminal) {
    if (request.plain) showPlainLines(wanted);
    exitOnEndingSignals();
    return;
  }
  const std::optional<std::string>& term = facts_.environment.term;
  facts_.type = lookUpTerminalType(term ? term->c_str() : nullptr, &facts_.typeProblem);
  facts_.window = readKernelWindow(outFd);
  render::PictureStyle unscaled = request.style;
  unscaled.scale = 1;
  pictureRequest_ = {.mode = request.plain ? GraphicsMode::Cells : request.graphics,
                     .picture = render::pictureSize(request.displayClass, unscaled),
                     .scale = request.scale};
  profile_ = profileOf(facts_, pictureRequest_);
  draws_ = !request.plain && profile_.drawsScreen;
  if (!draws_) showPlainLines(wanted);
  // A type terminfo knows to be one without cursor addressing (dumb) wants plain lines;
  // an unknown one may be a mistake worth a word.
  if (!request.plain && !facts_.type) {
    std::cerr << "intro: the screen is shown as plain lines: " << facts_.typeProblem << "\n";
  }
  const TerminalCodes typeCodes = codes();
  session_ = std::make_unique<TerminalSession>(inFd, outFd, draws_,
                                               glyphsFor(profile_).exitLineDrawing(), typeCodes);
  std::string err;
  if (!session_->begin(&err)) {
    std::cerr << "intro: the screen is shown as plain lines: " << err << "\n";
    session_.reset();
    if (draws_) showPlainLines(wanted);
    draws_ = false;
    exitOnEndingSignals();
    return;
  }
  if (draws_) startConversation();
}

TerminalCodes UserTerminal::codes() const {
  return TerminalCodes::fromType(profile_.type.value_or(TerminalType{}));
}

// The burst goes out before the first frame; its answers are read as they come.
void UserTerminal::startConversation() {
  facts_.answersReadable = inputIsTheTerminal(inFd_, outFd_);
  profile_ = profileOf(facts_, pictureRequest_);
  const auto questions = burstQuestions(facts_, pictureRequest_);
  if (!questions) return;
  conversation_.emplace(inFd_, outFd_, request_.listenToTheEnd);
  if (!conversation_->ask(*questions)) conversation_.reset();
}

void UserTerminal::listenInPauses(RealClock& clock) {
  clock_ = &clock;
  clock_->wakeOnInput(conversation_ ? conversation_->wakeDescriptor() : -1);
}

// The answers that came since the last look, taken up at once or at the next still.
void UserTerminal::takeNews() {
  if (conversation_ && conversation_->listening() && conversation_->takeWhatCame()) {
    facts_.replies = conversation_->replies();
    news_ = true;
  }
  if (clock_ && !(conversation_ && conversation_->listening())) clock_->wakeOnInput(-1);
  if (news_) takeUp(stillWatch_.still);
}

// Whatever is still owed is waited for; then nothing more is read and the keys go back.
// `takeUpNow`: the screen shown is the last still, and what the answers say is drawn on it.
void UserTerminal::endConversation(bool takeUpNow) {
  if (!conversation_) return;
  if (conversation_->awaitAnswers()) {
    facts_.replies = conversation_->replies();
    news_ = true;
  }
  conversation_->end();
  if (clock_) clock_->wakeOnInput(-1);
  if (takeUpNow && news_) takeUp(true);
  notices_ += conversation_->lostKeysNotice();
  conversation_.reset();
}

// The profile the facts make now. A picture is taken up only on a still, so the window
// never shows half a screen's change; other news (the colours) at once, with a repaint.
void UserTerminal::takeUp(bool still) {
  if (!runtime_ || picture_) {
    news_ = false;
    return;
  }
  TerminalProfile next = profileOf(facts_, pictureRequest_);
  if (next.graphics != GraphicsMode::Cells) {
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
  if (looksOtherwise && view_) attachCells();
}

// The window took a new size: the picture's scale is chosen again. A picture that no
// longer fits at all gives way to the cells; one that fits at another scale is drawn at it.
void UserTerminal::resized() {
  facts_.window = readKernelWindow(outFd_);
  if (!picture_) {
    news_ = true;  // a picture that fits now is taken up at the next still
    return;
  }
  TerminalProfile next = profileOf(facts_, pictureRequest_);
  if (next.graphics == GraphicsMode::Cells) {
    notices_ += next.notices;
    next.notices.clear();
    profile_ = std::move(next);
    attachCells();
    return;
  }
  if (next.pictureScale == profile_.pictureScale && next.graphics == profile_.graphics) return;
  next.notices.clear();
  profile_ = std::move(next);
  attachPicture();
}

void UserTerminal::detachViews() {
  if (view_) {
    runtime_->context.detach(&*view_);
    view_.reset();
  }
  if (picture_) {
    runtime_->context.detach(&*picture_);
    picture_.reset();
  }
}

void UserTerminal::attachPicture() {
  detachViews();
  session_->showsPicture();
  const PixelGeometry& window = profile_.window;
  render::PictureStyle style = request_.style;
  style.scale = profile_.pictureScale;
  picture_.emplace(session_->output(), profile_.graphics, style, window, outFd_,
                   facts_.replies.cellWidth, facts_.replies.cellHeight, profile_.kittyFrames);
  picture_->setSynchronized(profile_.synchronizedOutput);
  // Every way out, an ending signal too, leaves the cursor below the picture.
  session_->setScreenRows(rowsCovered(profile_.picture.height, window));
  runtime_->attach(&*picture_);
  picture_->paintAll(*video_);
  // Taken up in a still: it is drawn now, not at the next one.
  if (stillWatch_.still) picture_->pauseBegins(*video_, 0);
}

void UserTerminal::attachCells() {
  if (picture_) picture_->leave();
  detachViews();
  const WindowSize size = session_->windowSize();
  const TerminalLook look{.codes = codes(),
                          .glyphs = glyphsFor(profile_),
                          .styles = {.depth = profile_.depth,
                                     .boldBrightens = profile_.boldBrightens,
                                     .phosphor = request_.style.monitor}};
  view_.emplace(session_->output(), look, size.rows, size.columns);
  view_->setSynchronized(profile_.synchronizedOutput);
  runtime_->attach(&*view_);
  session_->setScreenRows(kCellScreenRows);
  session_->showsScreen({pc::kRows, pc::kColumns});
  view_->paintAll(*video_);
}

// The screen the run ended on, and the way out below the picture.
void UserTerminal::drawLastPicture() {
  if (!picture_) return;
  picture_->finish(*video_);
  session_->setScreenRows(picture_->rowBelowPicture());
}

void UserTerminal::reportNotices() {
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
void UserTerminal::showPlainLines(Charset charset) {
  plainSink_.emplace(outFd_);
  switch (charset) {
    case Charset::Utf8:
      plainView_.emplace(*plainSink_, GlyphSet::utf8());
      break;
    case Charset::Latin1:
      plainView_.emplace(*plainSink_, GlyphSet::latin1(TerminalType{}));
      break;
    case Charset::LineDrawing:
    case Charset::Ascii:
      plainView_.emplace(*plainSink_, GlyphSet::ascii());
      break;
  }
}

void UserTerminal::attach(console::Runtime& runtime) {
  pc::VideoAdapter& video = runtime.context.machine.video;
  video_ = &video;
  runtime_ = &runtime;
  if (plainView_) runtime.attach(&*plainView_);
  if (!session_ || !draws_) return;
  runtime.attach(&stillWatch_);
  runtime.takeEventsFrom(this);
  if (profile_.graphics != GraphicsMode::Cells) {
    attachPicture();
    return;
  }
  const WindowSize size = session_->windowSize();
  // The request is an ANSI sequence: a type that takes none is not sent it.
  if ((size.rows < pc::kRows || size.columns < pc::kColumns) && profile_.ansiSequences) {
    // An xterm-style terminal grows and answers with SIGWINCH: a resize event repaints.
    session_->output().write(codes::windowSizeRequest(std::max(size.rows, pc::kRows),
                                                      std::max(size.columns, pc::kColumns)));
  }
  attachCells();
}

std::optional<console::ViewEvent> UserTerminal::nextEvent() {
  if (!session_) return std::nullopt;
  std::optional<console::ViewEvent> event = session_->nextEvent();
  if (!event || event->kind != console::ViewEvent::Kind::Resized || !runtime_) return event;
  const bool wasPicture = picture_.has_value();
  const GraphicsMode wasMode = profile_.graphics;
  const int wasScale = profile_.pictureScale;
  resized();
  // A view made for the new size has painted itself already.
  const bool remade =
      wasPicture != picture_.has_value() ||
      (picture_ && (wasMode != profile_.graphics || wasScale != profile_.pictureScale));
  if (remade) return nextEvent();
  return event;
}

// A resize still settling is seen to now, and an update begun is shown: the run ends with
// the window's own screen.
void UserTerminal::takeLastEvents() {
  if (!draws_) return;
  session_->settleResizes();
  while (const auto event = nextEvent()) {
    if (view_) view_->viewEvent(*video_, *event);
    if (picture_) picture_->viewEvent(*video_, *event);
  }
  if (view_) view_->endUpdate();
}

bool UserTerminal::handOver(std::string* err) {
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

bool UserTerminal::resume(std::string* err) {
  if (!session_) return true;
  if (!session_->resume(err)) return false;
  if (view_) view_->paintAll(*video_);
  if (picture_) picture_->paintAll(*video_);
  return true;
}

bool UserTerminal::restore(std::string* err) {
  if (!session_) return true;
  endConversation(false);
  takeLastEvents();
  drawLastPicture();
  const bool given = session_->restore(err);
  reportNotices();
  return given;
}

}  // namespace host
