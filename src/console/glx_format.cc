#include "console/glx_format.h"

#include <zlib.h>

#include <algorithm>

#include "console/runtime_error.h"

namespace console {

namespace {

std::uint16_t get16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

void put16(std::uint8_t* out, std::uint16_t v) {
  out[0] = static_cast<std::uint8_t>(v);
  out[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

int readGlxHeader(std::span<const std::uint8_t> bytes, GlxHeader& header) {
  if (bytes.size() < kGlxHeaderSize) return err::kBadProgramHeader;
  if (!std::equal(kGlxSignature.begin(), kGlxSignature.end(), bytes.begin())) {
    return err::kBadProgramHeader;
  }
  header.compatibility = get16(bytes, 4);
  header.flags = get16(bytes, 6);
  header.payloadLength = get32(bytes, 8);
  header.payloadCrc = get32(bytes, 12);
  if (header.compatibility != kGlxCompatibilityWord) return err::kIncompatibleProgram;
  return 0;
}

std::array<std::uint8_t, kGlxHeaderSize> encodeGlxHeader(const GlxHeader& header) {
  std::array<std::uint8_t, kGlxHeaderSize> out{};
  std::copy(kGlxSignature.begin(), kGlxSignature.end(), out.begin());
  put16(&out[4], header.compatibility);
  put16(&out[6], header.flags);
  put32(&out[8], header.payloadLength);
  put32(&out[12], header.payloadCrc);
  return out;
}

std::uint32_t crc32Of(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  // zlib takes lengths as uInt; feed it in pieces that always fit.
  constexpr std::size_t kPiece = 1u << 30;
  uLong value = crc;
  for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
    const std::size_t n = std::min(kPiece, bytes.size() - at);
    value = ::crc32(value, bytes.data() + at, static_cast<uInt>(n));
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace console
