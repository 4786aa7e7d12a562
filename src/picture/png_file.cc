/*
 * Assembles a palette PNG from finished parts, each chunk appended to one vector by putChunk. The
 * image data goes unchanged into a single IDAT chunk, so its rows must already be packed at the
 * bit depth that the header announces.
 */
#include "picture/png_file.h"

#include <array>
#include <span>

#include "pc/crc32.h"
#include "picture/big_endian.h"

namespace picture {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kColourTypePalette = 3;
constexpr std::uint8_t kCompressionDeflate = 0;
constexpr std::uint8_t kFilterMethodStandard = 0;
constexpr std::uint8_t kNotInterlaced = 0;

// A chunk: the data's length, the type, the data, and the CRC-32 of type and data.
void putChunk(std::vector<std::uint8_t>& out, const char (&type)[5],
              const std::vector<std::uint8_t>& data) {
  putBigEndian32(out, static_cast<std::uint32_t>(data.size()));
  // An index and not an iterator, since the inserts below may move the vector's memory. The
  // checksum starts here, leaving out the length.
  const std::size_t typeAt = out.size();
  // Four characters: the literal's closing zero stays out.
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  putBigEndian32(out, pc::crc32Of(std::span<const std::uint8_t>(out).subspan(typeAt)));
}

std::vector<std::uint8_t> headerData(const render::IndexedImage& image, int bitDepth) {
  std::vector<std::uint8_t> ihdr;
  putBigEndian32(ihdr, static_cast<std::uint32_t>(image.width));
  putBigEndian32(ihdr, static_cast<std::uint32_t>(image.height));
  ihdr.insert(ihdr.end(), {static_cast<std::uint8_t>(bitDepth), kColourTypePalette,
                           kCompressionDeflate, kFilterMethodStandard, kNotInterlaced});
  return ihdr;
}

std::vector<std::uint8_t> paletteData(const std::vector<render::Rgb>& palette) {
  std::vector<std::uint8_t> plte;
  for (const render::Rgb& colour : palette) plte.insert(plte.end(), {colour.r, colour.g, colour.b});
  return plte;
}

}  // namespace

// Doubles because PNG has no depths between 1, 2, 4 and 8: five colours fail at 1 and 2 bits and
// get 4, though three would do. No colours or one give 1, and the result stops at 8.
int paletteBitDepth(std::size_t colours) {
  int bits = 1;
  while (bits < 8 && (std::size_t{1} << bits) < colours) bits *= 2;
  return bits;
}

std::vector<std::uint8_t> palettePngFile(const render::IndexedImage& image, int bitDepth,
                                         const std::vector<std::uint8_t>& imageData) {
  std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
  putChunk(out, "IHDR", headerData(image, bitDepth));
  putChunk(out, "PLTE", paletteData(image.palette));
  putChunk(out, "IDAT", imageData);
  putChunk(out, "IEND", {});
  return out;
}

}  // namespace picture
