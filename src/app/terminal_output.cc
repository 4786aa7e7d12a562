#include "app/terminal_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "host/stop_signals.h"
#include "host/terminal_codes.h"
#include "host/terminal_query.h"
#include "host/terminal_type.h"

namespace app {

namespace {

// The stand-in's screen; a smaller window is asked to grow to it.
constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
// How long a terminal may take to answer the query burst; one that answers nothing costs
// this once.
constexpr int kQueryTimeoutMs = 200;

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
  codes_ = host::TerminalCodes::fromType(known);
  session_ = std::make_unique<host::TerminalSession>(STDIN_FILENO, STDOUT_FILENO, draws_,
                                                     glyphs_.exitLineDrawing(), codes_);
  std::string err;
  if (!session_->begin(&err)) {
    std::cerr << "intro: the screen is shown as plain lines: " << err << "\n";
    session_.reset();
    if (draws_) showPlainLines(wanted);
    draws_ = false;
    host::exitOnEndingSignals();
    return;
  }
  if (!draws_) return;
  chooseGraphics(graphics, displayClass);
  if (graphics == host::GraphicsMode::Cells) askName();
  // A terminal that names itself as one with sixteen colours gets them whatever its type
  // says (xterm under its own TERM=xterm, which says eight).
  depth_ =
      host::colourDepthFor(std::getenv("NO_COLOR"), std::getenv("COLORTERM"), known, terminalName_);
}

// Text asked for on an 8-colour type: whether the terminal has sixteen colours is worth the
// one question (XTVERSION) that the picture protocols' burst otherwise asks.
void TerminalOutput::askName() {
  if (depth_ != host::ColourDepth::Colours8 || !codes_.ansiSequences() || !inputIsTheTerminal()) {
    return;
  }
  int lostKeys = 0;
  const host::TerminalReplies replies =
      host::queryTerminal(STDIN_FILENO, STDOUT_FILENO, host::TerminalQuestions{.version = true},
                          kQueryTimeoutMs, &lostKeys);
  if (lostKeys > 0) {
    notices_ += "intro: " + std::to_string(lostKeys) +
                " keys typed while the terminal was asked its name could not be kept for the "
                "next program\n";
  }
  terminalName_ = replies.version;
  synchronized_ = replies.synchronizedOutput;
}

// Asks the terminal only what the requested protocol needs, then keeps the picture only
// if the window holds it at one picture pixel a screen pixel.
void TerminalOutput::chooseGraphics(host::GraphicsMode requested, pc::DisplayClass displayClass) {
  if (requested == host::GraphicsMode::Cells) return;
  window_ = host::windowGeometry(STDOUT_FILENO);
  // The burst is ANSI sequences (DA1 is CSI c): a type that takes none is not asked.
  const bool canAsk = inputIsTheTerminal() && codes_.ansiSequences();
  if (requested == host::GraphicsMode::Auto && !canAsk) return;
  host::TerminalReplies replies;
  const auto questions = host::questionsFor(requested, window_.known());
  if (questions && canAsk) {
    int lostKeys = 0;
    replies =
        host::queryTerminal(STDIN_FILENO, STDOUT_FILENO, *questions, kQueryTimeoutMs, &lostKeys);
    if (lostKeys > 0) {
      notices_ += "intro: " + std::to_string(lostKeys) +
                  " keys typed while the terminal was asked what it draws could not be "
                  "kept for the next program\n";
    }
    terminalName_ = replies.version;
    synchronized_ = replies.synchronizedOutput;
    replyCellWidth_ = replies.cellWidth;
    replyCellHeight_ = replies.cellHeight;
    if (!window_.known()) {
      window_ = host::windowGeometry(STDOUT_FILENO, replyCellWidth_, replyCellHeight_);
    }
  }
  const char* term = std::getenv("TERM");
  const host::GraphicsMode mode = requested == host::GraphicsMode::Auto
                                      ? host::chooseGraphics(replies, term ? term : "")
                                      : requested;
  if (mode == host::GraphicsMode::Cells) return;
  render::PictureStyle unscaled = style_;
  unscaled.scale = 1;
  const host::ScaleChoice choice =
      host::choosePictureScale(render::pictureSize(displayClass, unscaled), style_.scale, window_,
                               host::pictureLimitFor(mode, replies));
  if (choice.scale == 0) {
    notices_ += "intro: drawn as text, not as a picture (" +
                std::string(host::graphicsModeName(mode)) + "): " + choice.note + "\n";
    return;
  }
  if (!choice.note.empty()) notices_ += "intro: " + choice.note + "\n";
  style_.scale = choice.scale;
  pictureSize_ = render::pictureSize(displayClass, style_);
  graphics_ = mode;
}

void TerminalOutput::attachPicture(console::Runtime& runtime) {
  picture_.emplace(session_->output(), graphics_, style_, window_, STDOUT_FILENO, replyCellWidth_,
                   replyCellHeight_);
  picture_->setSynchronized(synchronized_);
  // Every way out, an ending signal too, leaves the cursor below the picture.
  session_->setScreenRows(host::rowsCovered(pictureSize_.height, window_));
  runtime.attach(&*picture_);
  runtime.takeEventsFrom(session_.get());
  picture_->paintAll(*video_);
}

// The screen the run ended on, and the way out below the picture.
void TerminalOutput::drawLastPicture() {
  if (!picture_) return;
  picture_->finish(*video_);
  session_->setScreenRows(picture_->rowBelowPicture());
}

void TerminalOutput::reportNotices() {
  if (picture_ && !picture_->failure().empty()) {
    notices_ += "intro: the picture could not be drawn: " + picture_->failure() + "\n";
  }
  std::cerr << notices_;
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
  if (plainView_) runtime.attach(&*plainView_);
  if (!session_ || !draws_) return;
  if (graphics_ != host::GraphicsMode::Cells) {
    attachPicture(runtime);
    return;
  }
  const host::WindowSize size = session_->windowSize();
  // The request is an ANSI sequence: a type that takes none is not sent it.
  if ((size.rows < kScreenRows || size.columns < kScreenColumns) && codes_.ansiSequences()) {
    // An xterm-style terminal grows and answers with SIGWINCH: a resize event repaints.
    session_->output().write(host::codes::windowSizeRequest(
        std::max(size.rows, kScreenRows), std::max(size.columns, kScreenColumns)));
  }
  const host::TerminalLook look{
      .codes = codes_,
      .glyphs = glyphs_,
      .styles = {.depth = depth_, .boldBrightens = boldBrightens_, .phosphor = style_.monitor}};
  view_.emplace(session_->output(), look, size.rows, size.columns);
  view_->setSynchronized(synchronized_);
  runtime.attach(&*view_);
  runtime.takeEventsFrom(session_.get());
  session_->showsScreen({kScreenRows, kScreenColumns});
  view_->paintAll(video);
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
  takeLastEvents();
  bool given = true;
  // The next program writes on the first text row below the picture or the cells.
  if (picture_) {
    drawLastPicture();
    given = session_->handOver(picture_->rowBelowPicture(), err);
  } else {
    given = session_->handOver(kScreenRows, err);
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
  takeLastEvents();
  drawLastPicture();
  const bool given = session_->restore(err);
  reportNotices();
  return given;
}

}  // namespace app
