/*
 * Turns a captured text screen into a palette-indexed image. Each cell's attribute picks a
 * foreground and a background index, its code picks the font rows, and the pixels land in one
 * row-major buffer.
 */
#include "render/rasterizer.h"

#include "render/cell_ink.h"
#include "render/text_geometry.h"

namespace render {

namespace {

void paintCell(IndexedImage& image, const TextGeometry& geometry, int row, int col, pc::Cell cell,
               bool monochrome) {
  const CellInk ink = cellInk(cell.attr, monochrome);
  const bool ninth = geometry.hasNinthColumn() && extendsToNinthColumn(cell.ch);
  for (int y = 0; y < geometry.cellHeight; ++y) {
    const int bits = glyphRow(geometry.font, cell.ch, y);
    const bool underlined = ink.underline && y == geometry.cellHeight - 1;
    // In 9 x 16 cells, row 1, column 2, y 3 starts at (16 + 3) * 720 + 18 = 13698.
    auto* out = &image.pixels[static_cast<std::size_t>(
        (row * geometry.cellHeight + y) * image.width + col * geometry.cellWidth)];
    for (int x = 0; x < geometry.cellWidth; ++x) {
      // x 0 reads bit 7 and x 7 bit 0; x 8 reads bit 0 again for line-drawing codes, while -1
      // means background and keeps the shift from a negative count.
      const int bit = x < 8 ? 7 - x : (ninth ? 0 : -1);
      const bool lit = underlined || (bit >= 0 && ((bits >> bit) & 1) != 0);
      out[x] = static_cast<std::uint8_t>(lit ? ink.foreground : ink.background);
    }
  }
}

}  // namespace

std::vector<Rgb> screenPalette(pc::DisplayClass displayClass, Monitor monitor) {
  if (pc::isMonochrome(displayClass)) {
    const auto& levels = monochromeLevels(monitor);
    return {levels.begin(), levels.end()};
  }
  return {kPcPalette.begin(), kPcPalette.end()};
}

IndexedImage rasterizeFrame(const ScreenFrame& frame, Monitor monitor) {
  const TextGeometry& geometry = textGeometry(frame.displayClass);
  const bool monochrome = pc::isMonochrome(frame.displayClass);
  IndexedImage image{geometry.pictureWidth(),
                     geometry.pictureHeight(),
                     {},
                     screenPalette(frame.displayClass, monitor)};
  // Must come before painting: paintCell writes through a pointer into the buffer and never grows
  // it.
  image.pixels.resize(static_cast<std::size_t>(image.width) *
                      static_cast<std::size_t>(image.height));
  for (int row = 0; row < pc::kRows; ++row) {
    for (int col = 0; col < pc::kColumns; ++col) {
      paintCell(image, geometry, row, col,
                frame.cells[static_cast<std::size_t>(row * pc::kColumns + col)], monochrome);
    }
  }
  return image;
}

}  // namespace render
