#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/runtime.h"
#include "host/charset.h"
#include "host/colour_depth.h"
#include "host/fd_sink.h"
#include "host/graphics_mode.h"
#include "host/picture_fit.h"
#include "host/plain_text_view.h"
#include "host/terminal_session.h"
#include "host/window_picture.h"
#include "host/window_view.h"
#include "render/picture_style.h"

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
  // standard output, whatever it is. `graphics` is how a terminal that draws the screen
  // shows it: as cells, as the adapter's picture drawn in `style` in one of the image
  // protocols, or (auto) as the terminal's answers to one query burst say, when standard
  // input and output are that terminal. The picture is drawn at `style`'s scale where the
  // window and the terminal hold it, otherwise (and for a scale of 0) at the largest that
  // they hold. The monochrome classes are drawn in the colours of
  // `style`'s monitor on a terminal with colours.
  explicit TerminalOutput(bool allowed, std::optional<host::Charset> charset = std::nullopt,
                          bool plain = false,
                          host::GraphicsMode graphics = host::GraphicsMode::Cells,
                          render::PictureStyle style = {},
                          pc::DisplayClass displayClass = pc::DisplayClass::Vga);

  // Whether the stand-in's screen is drawn on a terminal, and in which colours.
  bool draws() const { return session_ && draws_; }
  host::ColourDepth depth() const { return depth_; }
  // The protocol the screen is drawn in: Cells when it is drawn as text.
  host::GraphicsMode graphics() const { return graphics_; }
  // XTVERSION's answer to the query burst (such as "XTerm(379)"); empty: not asked or no
  // answer.
  const std::string& terminalName() const { return terminalName_; }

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
  void askName();
  void chooseGraphics(host::GraphicsMode requested, pc::DisplayClass displayClass);
  void attachPicture(console::Runtime& runtime);
  void takeLastEvents();
  void drawLastPicture();
  void reportNotices();

  std::unique_ptr<host::TerminalSession> session_;
  bool draws_ = false;
  host::ColourDepth depth_ = host::ColourDepth::Monochrome;
  host::TerminalCodes codes_ = host::TerminalCodes::ansi();
  host::GlyphSet glyphs_;
  bool boldBrightens_ = false;
  const pc::VideoAdapter* video_ = nullptr;
  std::optional<host::WindowView> view_;
  std::optional<host::FdSink> plainSink_;
  std::optional<host::PlainTextView> plainView_;
  host::GraphicsMode graphics_ = host::GraphicsMode::Cells;
  render::PictureStyle style_;
  host::PixelGeometry window_;
  render::PictureSize pictureSize_;
  int replyCellWidth_ = 0;
  int replyCellHeight_ = 0;
  std::string terminalName_;
  bool synchronized_ = false;  // the terminal draws updates whole (mode 2026)
  std::optional<host::WindowPicture> picture_;
  // Said on standard error once the terminal is given back.
  std::string notices_;
};

}  // namespace app
