/*
 * Works out the terminal window in whole character cells and tests a picture against it. The
 * kernel's numbers go through windowGeometry into pixelGeometry, and pictureFits checks a picture
 * against such a result, counting rows with rowsCovered.
 */
#include "host/picture_fit.h"

#include <sys/ioctl.h>

namespace host {

PixelGeometry pixelGeometry(int rows, int columns, int xPixels, int yPixels, int replyCellWidth,
                            int replyCellHeight) {
  PixelGeometry g;
  g.rows = rows;
  g.columns = columns;
  // A reply with both sides positive wins over the winsize pixels.
  if (replyCellWidth > 0 && replyCellHeight > 0) {
    g.cellWidth = replyCellWidth;
    g.cellHeight = replyCellHeight;
  } else if (xPixels > 0 && yPixels > 0 && rows > 0 && columns > 0) {
    // Some terminals count their inner border in the pixels: whole cells are what counts.
    g.cellWidth = xPixels / columns;
    g.cellHeight = yPixels / rows;
  }
  // 1287 pixels over 80 columns give cells of 16 and a width of 1280; without either source the
  // sizes stay 0.
  g.width = g.cellWidth * columns;
  g.height = g.cellHeight * rows;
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
  // Rounds up: 350 pixels in cells of 16 cover 22 rows. The test avoids dividing by an unknown
  // height of 0.
  return window.cellHeight > 0 ? (height + window.cellHeight - 1) / window.cellHeight : 0;
}

bool pictureFits(const render::PictureSize& size, const PixelGeometry& window, std::string* why) {
  if (!window.known()) {
    *why = "the terminal does not tell its size in pixels";
    return false;
  }
  if (size.width <= window.width && rowsCovered(size.height, window) + 1 <= window.rows) {
    return true;
  }
  *why = "the picture (" + std::to_string(size.width) + " x " + std::to_string(size.height) +
         ") needs a window of at least " + std::to_string(size.width) + " x " +
         std::to_string((rowsCovered(size.height, window) + 1) * window.cellHeight) +
         " pixels, this one is " + std::to_string(window.width) + " x " +
         std::to_string(window.height);
  return false;
}

}  // namespace host
