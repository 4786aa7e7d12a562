/*
 * Writes a PNG without compressing: the packed rows from pngImageDataOf are wrapped in a hand-made
 * zlib stream, which pngFileWith puts in the file.
 */
#include "picture/stored_png.h"

#include <algorithm>
#include <cstddef>

#include "picture/big_endian.h"
#include "picture/png_image_data.h"

namespace picture {

namespace {

constexpr std::size_t kMaxStoredBlock = 65535;
constexpr std::uint32_t kAdlerModulus = 65521;

// Reducing at every step keeps both sums below 65521, so each fits its 16 bits. A single byte 5
// gives a = 6 and b = 6, hence 0x00060006.
std::uint32_t adlerOf(const std::vector<std::uint8_t>& bytes) {
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : bytes) {
    a = (a + byte) % kAdlerModulus;
    b = (b + a) % kAdlerModulus;
  }
  return (b << 16) | a;
}

// A zlib stream of stored deflate blocks: no compression, any length.
std::vector<std::uint8_t> storedZlib(const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out{0x78, 0x01};
  std::size_t at = 0;
  // Runs once even for empty data, since the stream needs a final block. 70000 bytes become blocks
  // of 65535 and 4465.
  do {
    const std::size_t length = std::min(kMaxStoredBlock, data.size() - at);
    const bool last = at + length == data.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    // The length is repeated with its bits inverted, as the format requires.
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
  PngImageData data;
  if (!pngImageDataOf(source, &data, err)) return false;
  *png = pngFileWith(data, storedZlib(data.rows));
  return true;
}

}  // namespace picture
