#include "picture/stored_png.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "picture/used_colours.h"

namespace picture {

namespace {

constexpr std::size_t kMaxColours = 256;
constexpr std::size_t kMaxStoredBlock = 65535;
constexpr std::uint8_t kPaletteColourType = 3;
constexpr std::uint32_t kAdlerModulus = 65521;

std::array<std::uint32_t, 256> makeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// PNG's chunk checksum: the CRC-32 of ISO 3309 over the type and the data.
std::uint32_t crcOf(const std::uint8_t* bytes, std::size_t length) {
  static const std::array<std::uint32_t, 256> table = makeCrcTable();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < length; ++i) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t adlerOf(const std::vector<std::uint8_t>& bytes) {
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : bytes) {
    a = (a + byte) % kAdlerModulus;
    b = (b + a) % kAdlerModulus;
  }
  return (b << 16) | a;
}

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void putChunk(std::vector<std::uint8_t>& out, const char (&type)[5],
              const std::vector<std::uint8_t>& data) {
  putBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  putBigEndian(out, crcOf(out.data() + start, out.size() - start));
}

int bitsFor(std::size_t colours) {
  if (colours <= 2) return 1;
  if (colours <= 4) return 2;
  if (colours <= 16) return 4;
  return 8;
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
  putBigEndian(out, adlerOf(data));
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
  const int bits = bitsFor(image.palette.size());

  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  putBigEndian(header, static_cast<std::uint32_t>(image.width));
  putBigEndian(header, static_cast<std::uint32_t>(image.height));
  header.insert(header.end(), {static_cast<std::uint8_t>(bits), kPaletteColourType, 0, 0, 0});
  putChunk(out, "IHDR", header);
  std::vector<std::uint8_t> palette;
  for (const render::Rgb& colour : image.palette)
    palette.insert(palette.end(), {colour.r, colour.g, colour.b});
  putChunk(out, "PLTE", palette);
  putChunk(out, "IDAT", storedZlib(packedRows(image, bits)));
  putChunk(out, "IEND", {});
  *png = std::move(out);
  return true;
}

}  // namespace picture
