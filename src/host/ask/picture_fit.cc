/*
 * Decides whether a picture fits the terminal and at which whole scale to draw it. The window's
 * cell size is worked out first; each candidate scale is then measured against the window and
 * against the protocol's own size limit. When a scale fails, the reason travels back as text for
 * the user.
 */
#include "host/ask/picture_fit.h"

#include <algorithm>

namespace host {

PixelGeometry pixelGeometry(int rows, int columns, int xPixels, int yPixels, int replyCellWidth,
                            int replyCellHeight) {
  PixelGeometry g;
  g.rows = rows;
  g.columns = columns;
  // A cell-size reply wins over the pixels of the winsize, but only when both its sides are
  // positive.
  if (replyCellWidth > 0 && replyCellHeight > 0) {
    g.cellWidth = replyCellWidth;
    g.cellHeight = replyCellHeight;
  } else if (xPixels > 0 && yPixels > 0 && rows > 0 && columns > 0) {
    // Some terminals count their inner border in the pixels: whole cells are what counts.
    g.cellWidth = xPixels / columns;
    g.cellHeight = yPixels / rows;
  }
  // Widened before multiplying, so that huge reported numbers do not overflow an int.
  g.width = static_cast<long long>(g.cellWidth) * columns;
  g.height = static_cast<long long>(g.cellHeight) * rows;
  return g;
}

int rowsCovered(int height, const PixelGeometry& window) {
  if (window.cellHeight <= 0) return 0;
  // Rounds up, as a partly covered row is taken: with cells 16 high, 400 pixels cover 25 rows and
  // 401 cover 26.
  return static_cast<int>((static_cast<long long>(height) + window.cellHeight - 1) /
                          window.cellHeight);
}

bool pictureFits(const render::PictureSize& size, const PixelGeometry& window, std::string* why) {
  if (!window.known()) {
    *why = "the terminal does not tell its size in pixels";
    return false;
  }
  // The + 1 is the free row below: a picture 400 high in cells of 16 needs 26 rows, so a window of
  // 25 is refused although its height is exactly 400.
  if (size.width <= window.width && rowsCovered(size.height, window) + 1 <= window.rows) {
    return true;
  }
  *why = "the picture (" + std::to_string(size.width) + " x " + std::to_string(size.height) +
         ") needs a window of at least " + std::to_string(size.width) + " x " +
         std::to_string((rowsCovered(size.height, window) + 1LL) * window.cellHeight) +
         " pixels, this one is " + std::to_string(window.width) + " x " +
         std::to_string(window.height);
  return false;
}

PictureLimit pictureLimitFor(GraphicsMode mode, const TerminalReplies& replies) {
  if (mode != GraphicsMode::Sixel) return {};
  // The reply counts only as a pair; with one side missing, both fall back to the default.
  if (replies.graphicsWidthLimit > 0 && replies.graphicsHeightLimit > 0) {
    return {replies.graphicsWidthLimit, replies.graphicsHeightLimit};
  }
  return {kDefaultSixelLimit, kDefaultSixelLimit};
}

namespace {

bool withinLimit(const render::PictureSize& size, PictureLimit limit) {
  return (limit.width <= 0 || size.width <= limit.width) &&
         (limit.height <= 0 || size.height <= limit.height);
}

std::string sizeText(long long width, long long height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

render::PictureSize scaled(const render::PictureSize& size, int scale) {
  return {size.width * scale, size.height * scale};
}

}  // namespace

ScaleChoice choosePictureScale(const render::PictureSize& unscaled, std::optional<int> requested,
                               const PixelGeometry& window, PictureLimit limit) {
  // Writes `why` only when the scale fails. The window is tested before the limit, so a picture
  // that breaks both is reported as too large for the window.
  const auto fits = [&](int scale, std::string* why) {
    const render::PictureSize size = scaled(unscaled, scale);
    if (!pictureFits(size, window, why)) return false;
    if (withinLimit(size, limit)) return true;
    *why = "the picture (" + sizeText(size.width, size.height) +
           ") is larger than the terminal shows (at most " + sizeText(limit.width, limit.height) +
           " pixels)";
    return false;
  };
  std::string why;
  if (requested && fits(*requested, &why)) return {*requested, {}};
  // Kept apart because `why` may be overwritten below; the note must name the reason at the
  // requested scale.
  const std::string wantedMiss = why;
  // Goes down from the largest candidate, so the first fit is the largest. A request for 3 that
  // failed tries 2 and then 1, never anything above 3.
  for (int scale = requested ? *requested - 1 : render::kMaxScale; scale >= 1; --scale) {
    std::string ignored;
    if (!fits(scale, &ignored)) continue;
    if (!requested) return {scale, {}};
    return {scale, "--scale " + std::to_string(*requested) + " does not fit: " + wantedMiss +
                       "; the terminal's picture is drawn at --scale " + std::to_string(scale)};
  }
  // Explains the failure at scale 1, the smallest need. With 1 requested, `why` already holds that
  // reason; with nothing requested the comparison is true and `why` is filled here.
  if (requested != 1) fits(1, &why);
  return {0, why};
}

}  // namespace host
