/*
 * Does all of a palette PNG's work except compression: pngImageDataOf checks the image, shrinks
 * its palette and packs the rows, and pngFileWith later joins the result to the compressed rows.
 */
#include "picture/png_image_data.h"

#include <algorithm>
#include <cstddef>

#include "picture/png_file.h"
#include "picture/used_colours.h"

namespace picture {

namespace {

constexpr std::size_t kMaxColours = 256;

std::vector<std::uint8_t> packedRows(const render::IndexedImage& image, int bits) {
  const std::size_t width = static_cast<std::size_t>(image.width);
  const std::size_t stride = (width * static_cast<std::size_t>(bits) + 7) / 8;
  // The zeros serve as filter bytes and as padding in a row's last byte, and let the loop below OR
  // pixels in.
  std::vector<std::uint8_t> rows((stride + 1) * static_cast<std::size_t>(image.height), 0);
  const int perByte = 8 / bits;
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t* row = rows.data() + static_cast<std::size_t>(y) * (stride + 1) + 1;
    for (std::size_t x = 0; x < width; ++x) {
      // At 2 bits, pixel 5 is the second in its byte, so it shifts by 8 - 2 * 2 = 4.
      const int shift = 8 - bits * (static_cast<int>(x % static_cast<std::size_t>(perByte)) + 1);
      row[x / static_cast<std::size_t>(perByte)] |=
          static_cast<std::uint8_t>(image.at(static_cast<int>(x), y) << shift);
    }
  }
  return rows;
}

}  // namespace

bool pngImageDataOf(const render::IndexedImage& source, PngImageData* out, std::string* err) {
  // Negative sizes become 0 here, as the cast would turn them into huge counts.
  const std::size_t count = static_cast<std::size_t>(std::max(0, source.width)) *
                            static_cast<std::size_t>(std::max(0, source.height));
  if (source.width <= 0 || source.height <= 0 || source.pixels.size() != count ||
      source.palette.empty() || source.palette.size() > kMaxColours ||
      std::any_of(source.pixels.begin(), source.pixels.end(),
                  [&](std::uint8_t index) { return index >= source.palette.size(); })) {
    if (err) *err = "PNG: bad picture size or palette";
    return false;
  }
  // The index check above must come first: the remapping would quietly turn an index outside the
  // palette into 0. The bit depth then follows from the reduced palette.
  out->image = withPaletteInOrderOfAppearance(withUsedColoursOnly(source));
  out->bits = paletteBitDepth(out->image.palette.size());
  out->rows = packedRows(out->image, out->bits);
  return true;
}

std::vector<std::uint8_t> pngFileWith(const PngImageData& data,
                                      const std::vector<std::uint8_t>& zlib) {
  return palettePngFile(data.image, data.bits, zlib);
}

}  // namespace picture
