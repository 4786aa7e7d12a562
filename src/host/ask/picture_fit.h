#pragma once

#include <optional>
#include <string>

#include "host/ask/graphics_mode.h"
#include "host/ask/terminal_query.h"
#include "render/picture_style.h"

namespace host {

// The window in pixels: its text area and one character cell.
struct PixelGeometry {
  int rows = 0;
  int columns = 0;
  long long width = 0;  // 0: not known; wide, as a terminal's numbers may be absurd
  long long height = 0;
  int cellWidth = 0;
  int cellHeight = 0;
  bool known() const { return cellWidth > 0 && cellHeight > 0; }
};

// The window's size from the terminal's own winsize (rows, columns and, where the
// terminal fills them in, pixels) and, when those are missing, a cell-size reply.
PixelGeometry pixelGeometry(int rows, int columns, int xPixels, int yPixels, int replyCellWidth,
                            int replyCellHeight);

// The text rows a picture of `height` pixels covers.
int rowsCovered(int height, const PixelGeometry& window);

// Whether a picture of `size` fits at the window's top-left at one picture pixel a screen
// pixel, with one text row free below it for the next program; otherwise why not.
bool pictureFits(const render::PictureSize& size, const PixelGeometry& window, std::string* why);

// The largest picture a terminal shows, in pixels; 0: no limit.
struct PictureLimit {
  int width = 0;
  int height = 0;
};

// A sixel terminal that does not say what it shows at most is taken to show 1000 x 1000
// pixels, xterm's default: a larger sixel is dropped whole and leaves the window blank.
inline constexpr int kDefaultSixelLimit = 1000;

// The limit of a terminal drawing in `mode`, from its replies: only sixel has one.
PictureLimit pictureLimitFor(GraphicsMode mode, const TerminalReplies& replies);

// The scale a terminal's picture is drawn at.
struct ScaleChoice {
  int scale = 0;     // 0: not even one picture pixel a screen pixel fits
  std::string note;  // scale 0: why not; a requested scale that did not fit: what instead
};

// The scale for a picture `unscaled` (at scale 1) in `window` within `limit`: `requested`
// (from 1 to render::kMaxScale) where that fits, otherwise (and with none requested) the
// largest whole scale up to render::kMaxScale that does. Fitting is as pictureFits says,
// within the limit too.
ScaleChoice choosePictureScale(const render::PictureSize& unscaled, std::optional<int> requested,
                               const PixelGeometry& window, PictureLimit limit);

}  // namespace host
