#include "host/picture_fit.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace host {

namespace {

// A product of a terminal's numbers (a cell's pixels times the columns), each of which may
// be as large as a reply or the kernel allows: worked out wide, and held at INT_MAX, which
// no picture reaches.
int pixelsOf(int cells, int cellPixels) {
  const std::int64_t pixels = static_cast<std::int64_t>(cells) * cellPixels;
  return static_cast<int>(std::min<std::int64_t>(pixels, INT_MAX));
}

}  // namespace

PixelGeometry pixelGeometry(int rows, int columns, int xPixels, int yPixels, int replyCellWidth,
                            int replyCellHeight) {
  PixelGeometry g;
  g.rows = rows;
  g.columns = columns;
  if (replyCellWidth > 0 && replyCellHeight > 0) {
    g.cellWidth = replyCellWidth;
    g.cellHeight = replyCellHeight;
  } else if (xPixels > 0 && yPixels > 0 && rows > 0 && columns > 0) {
    // Some terminals count their inner border in the pixels: whole cells are what counts.
    g.cellWidth = xPixels / columns;
    g.cellHeight = yPixels / rows;
  }
  g.width = pixelsOf(columns, g.cellWidth);
  g.height = pixelsOf(rows, g.cellHeight);
  return g;
}

PixelGeometry windowGeometry(int fd, int replyCellWidth, int replyCellHeight) {
  winsize size{};
  // After a failed call only a reply can still give a cell size.
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) size = winsize{};
  return pixelGeometry(size.ws_row, size.ws_col, size.ws_xpixel, size.ws_ypixel, replyCellWidth,
                       replyCellHeight);
}

int rowsCovered(int height, const PixelGeometry& window) {
  if (window.cellHeight <= 0) return 0;
  return static_cast<int>((static_cast<std::int64_t>(height) + window.cellHeight - 1) /
                          window.cellHeight);
}

bool pictureFits(const render::PictureSize& size, const PixelGeometry& window, std::string* why) {
  if (!window.known()) {
    *why = "the terminal does not tell its size in pixels";
    return false;
  }
  const int rows = rowsCovered(size.height, window);
  if (size.width <= window.width && rows < window.rows) return true;
  *why = "the picture (" + std::to_string(size.width) + " x " + std::to_string(size.height) +
         ") needs a window of at least " + std::to_string(size.width) + " x " +
         std::to_string(pixelsOf(rows + 1, window.cellHeight)) + " pixels, this one is " +
         std::to_string(window.width) + " x " + std::to_string(window.height);
  return false;
}

}  // namespace host
