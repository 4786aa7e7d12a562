#pragma once

#include <optional>
#include <string>

#include "render/picture_style.h"

namespace host {

// The window in pixels: its text area and one character cell.
struct PixelGeometry {
  int rows = 0;
  int columns = 0;
  int width = 0;  // 0: not known
  int height = 0;
  int cellWidth = 0;
  int cellHeight = 0;
  bool known() const { return cellWidth > 0 && cellHeight > 0; }
};

// The window's size from the terminal's own winsize (rows, columns and, where the
// terminal fills them in, pixels) and, when those are missing, a cell-size reply.
PixelGeometry pixelGeometry(int rows, int columns, int xPixels, int yPixels, int replyCellWidth,
                            int replyCellHeight);

// The window of `fd` as the kernel knows it (the pixel fields may be 0).
PixelGeometry windowGeometry(int fd, int replyCellWidth = 0, int replyCellHeight = 0);

// The text rows a picture of `height` pixels covers.
int rowsCovered(int height, const PixelGeometry& window);

// Whether a picture of `size` fits at the window's top-left at one picture pixel a screen
// pixel, with one text row free below it for the next program; otherwise why not.
bool pictureFits(const render::PictureSize& size, const PixelGeometry& window, std::string* why);

}  // namespace host
