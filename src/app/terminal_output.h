#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/runtime.h"
#include "host/charset.h"
#include "host/colour_depth.h"
#include "host/graphics_mode.h"
#include "host/graphics_view.h"
#include "host/picture_fit.h"
#include "host/real_clock.h"
#include "host/resize_follower.h"
#include "host/terminal_session.h"
#include "host/terminal_view.h"
#include "render/picture_style.h"

namespace app {

// The terminal side of a run: the session, the view of the stand-in's screen and the
// following of window resizes and continues. When standard output is not a terminal there
// is none of it and not one escape sequence is written; the intro runs all the same. On a
// terminal whose type cannot address the cursor (dumb, unknown, TERM unset) the keys are
// still kept from echoing, but nothing is drawn, and standard error says why, once.
class TerminalOutput {
 public:
  // `allowed` false: standard output carries something else (a picture), so no terminal.
  // `charset` overrides the one the locale asks for. `graphics` is how the screen is shown:
  // as cells, as the adapter's picture drawn in `style` in one of the image protocols, or
  // (auto) as the terminal's answers to one query burst say, when standard input and
  // output are that terminal.
  explicit TerminalOutput(bool allowed, std::optional<host::Charset> charset = std::nullopt,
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

  void attach(console::Runtime& runtime, host::RealClock& clock);
  // The terminal for the next program: settings back, cursor at the PC's cursor.
  bool handOver(std::string* err);
  // The next program did not start: the intro's terminal again, redrawn, for the report.
  bool resume(std::string* err);
  // After a fatal error: the terminal as it was, the cursor shown below the screen.
  bool restore(std::string* err);

 private:
  void chooseGraphics(host::GraphicsMode requested, pc::DisplayClass displayClass);
  void attachPicture(console::Runtime& runtime, host::RealClock& clock);
  void drawLastPicture();
  void reportNotices();

  std::unique_ptr<host::TerminalSession> session_;
  bool draws_ = false;
  host::ColourDepth depth_ = host::ColourDepth::Monochrome;
  host::GlyphSet glyphs_;
  bool boldBrightens_ = false;
  const pc::VideoAdapter* video_ = nullptr;
  std::optional<host::TerminalView> view_;
  std::optional<host::ResizeFollower> follower_;
  std::unique_ptr<host::Repaintable> repaintable_;
  host::GraphicsMode graphics_ = host::GraphicsMode::Cells;
  render::PictureStyle style_;
  host::PixelGeometry window_;
  render::PictureSize pictureSize_;
  int replyCellWidth_ = 0;
  int replyCellHeight_ = 0;
  std::string terminalName_;
  std::optional<host::GraphicsView> picture_;
  // Said on standard error once the terminal is given back.
  std::string notices_;
};

}  // namespace app
