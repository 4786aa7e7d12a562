/*
 * Turns the adapter's visible page into a picture in stages: a snapshot of the cells and the kind
 * of monitor, then one palette index a pixel, then RGB bytes. The stages share no state beyond the
 * values they return. The snapshot's monochrome flag chooses both the inks and the palette, so the
 * indices painted and the colours they are looked up in belong together.
 */
#include "host/screen_render.h"

#include "host/cell_ink.h"
#include "host/mono_palette.h"
#include "host/vga_font.h"

namespace host {

namespace {

// The VGA copies the eighth column into the ninth only for these codes.
bool extendsToNinthColumn(std::uint8_t code) {
  return code >= 0xC0 && code <= 0xDF;
}

void paintCell(IndexedImage& image, int row, int col, pc::Cell cell, bool monochrome) {
  const CellInk ink = cellInk(cell.attr, monochrome);
  const auto& glyph = vgaGlyph(cell.ch);
  const bool ninth = extendsToNinthColumn(cell.ch);
  for (int y = 0; y < kCellHeight; ++y) {
    const int bits = glyph[static_cast<std::size_t>(y)];
    // The underline fills all nine columns of the last scan line, whatever the glyph has there.
    const bool underlined = ink.underline && y == kCellHeight - 1;
    // In a picture 720 pixels wide, the cell at row 1, column 2 starts at index 16 * 720 + 18 =
    // 11538.
    auto* out = &image.pixels[static_cast<std::size_t>((row * kCellHeight + y) * image.width +
                                                       col * kCellWidth)];
    for (int x = 0; x < kCellWidth; ++x) {
      // Column 0 takes bit 7 and column 7 takes bit 0. Column 8 has no font bit of its own: it
      // takes bit 0 again or gets -1, which the test below turns into background before any shift
      // by a negative count.
      const int bit = x < 8 ? 7 - x : (ninth ? 0 : -1);
      const bool lit = underlined || (bit >= 0 && ((bits >> bit) & 1) != 0);
      out[x] = static_cast<std::uint8_t>(lit ? ink.foreground : ink.background);
    }
  }
}

}  // namespace

ScreenFrame captureFrame(const pc::VideoAdapter& video) {
  return {pc::isMonochrome(video.displayClass()), video.visiblePage()};
}

Rgb Image::pixel(int x, int y) const {
  const auto i = static_cast<std::size_t>((y * width + x) * 3);
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

std::vector<Rgb> screenPalette(bool monochrome) {
  if (monochrome) return {kMonoPalette.begin(), kMonoPalette.end()};
  return {kPcPalette.begin(), kPcPalette.end()};
}

IndexedImage rasterizeFrame(const ScreenFrame& frame) {
  IndexedImage image{kScreenWidth, kScreenHeight,
                     std::vector<std::uint8_t>(kScreenWidth * kScreenHeight),
                     screenPalette(frame.monochrome)};
  for (int row = 0; row < pc::kRows; ++row) {
    for (int col = 0; col < pc::kColumns; ++col) {
      paintCell(image, row, col, frame.cells[static_cast<std::size_t>(row * pc::kColumns + col)],
                frame.monochrome);
    }
  }
  return image;
}

Image toRgb(const IndexedImage& image) {
  Image out{image.width, image.height, {}};
  out.rgb.reserve(image.pixels.size() * 3);
  for (const std::uint8_t index : image.pixels) {
    const Rgb c = image.palette[index];
    out.rgb.insert(out.rgb.end(), {c.r, c.g, c.b});
  }
  return out;
}

Image renderScreen(const pc::VideoAdapter& video) {
  return toRgb(rasterizeFrame(captureFrame(video)));
}

}  // namespace host
