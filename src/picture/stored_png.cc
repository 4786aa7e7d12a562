#include "picture/stored_png.h"

#include <algorithm>
#include <cstddef>

#include "picture/big_endian.h"
#include "picture/png_file.h"
#include "picture/used_colours.h"

namespace picture {

namespace {

constexpr std::size_t kMaxColours = 256;
constexpr std::size_t kMaxStoredBlock = 65535;
constexpr std::uint32_t kAdlerModulus = 65521;

std::uint32_t adlerOf(const std::vector<std::uint8_t>& bytes) {
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : bytes) {
    a = (a + byte) % kAdlerModulus;
    b = (b + a) % kAdlerModulus;
  }
  return (b << 16) | a;
}

// The rows, each after its filter byte (0: none), pixels packed from the high bits.
std::vector<std::uint8_t> packedRows(const render::IndexedImage& image, int bits) {
  const std::size_t width = static_cast<std::size_t>(image.width);
  const std::size_t stride = (width * static_cast<std::size_t>(bits) + 7) / 8;
  std::vector<std::uint8_t> rows((stride + 1) * static_cast<std::size_t>(image.height), 0);
  const int perByte = 8 / bits;
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t* row = rows.data() + static_cast<std::size_t>(y) * (stride + 1) + 1;
    for (std::size_t x = 0; x < width; ++x) {
      const int shift = 8 - bits * (static_cast<int>(x % static_cast<std::size_t>(perByte)) + 1);
      row[x / static_cast<std::size_t>(perByte)] |=
          static_cast<std::uint8_t>(image.at(static_cast<int>(x), y) << shift);
    }
  }
  return rows;
}

// A zlib stream of stored deflate blocks: no compression, any length.
std::vector<std::uint8_t> storedZlib(const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out{0x78, 0x01};
  std::size_t at = 0;
  do {
    const std::size_t length = std::min(kMaxStoredBlock, data.size() - at);
    const bool last = at + length == data.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(~length));
    out.push_back(static_cast<std::uint8_t>(~length >> 8));
    out.insert(out.end(), data.begin() + static_cast<long>(at),
               data.begin() + static_cast<long>(at + length));
    at += length;
  } while (at < data.size());
  putBigEndian32(out, adlerOf(data));
  return out;
}

}  // namespace

bool encodeStoredPng(const render::IndexedImage& source, std::vector<std::uint8_t>* png,
                     std::string* err) {
  const std::size_t count = static_cast<std::size_t>(std::max(0, source.width)) *
                            static_cast<std::size_t>(std::max(0, source.height));
  if (source.width <= 0 || source.height <= 0 || source.pixels.size() != count ||
      source.palette.empty() || source.palette.size() > kMaxColours ||
      std::any_of(source.pixels.begin(), source.pixels.end(),
                  [&](std::uint8_t index) { return index >= source.palette.size(); })) {
    if (err) *err = "PNG: bad picture size or palette";
    return false;
  }
  const render::IndexedImage image = withPaletteInOrderOfAppearance(withUsedColoursOnly(source));
  const int bits = paletteBitDepth(image.palette.size());

  *png = palettePngFile(image, bits, storedZlib(packedRows(image, bits)));
  return true;
}

}  // namespace picture
