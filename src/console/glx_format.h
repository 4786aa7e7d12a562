#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace console {

// A GLX program file: a 16-byte little-endian header, then the payload.
//   0  4  signature 'G' 'L' 'X' 0x1A
//   4  2  compatibility word, equal to the running program's
//   6  2  flags: bit 0 set = needs a numeric coprocessor
//   8  4  payload length in bytes
//  12  4  CRC-32 of the payload
struct GlxHeader {
  std::uint16_t compatibility = 0;
  std::uint16_t flags = 0;
  std::uint32_t payloadLength = 0;
  std::uint32_t payloadCrc = 0;

  bool needsCoprocessor() const { return (flags & kNeedsCoprocessorFlag) != 0; }

  static constexpr std::uint16_t kNeedsCoprocessorFlag = 0x0001;
};

inline constexpr std::size_t kGlxHeaderSize = 16;
inline constexpr std::array<std::uint8_t, 4> kGlxSignature{'G', 'L', 'X', 0x1A};
// The compatibility word of this run-time; a program file must carry the same.
inline constexpr std::uint16_t kGlxCompatibilityWord = 0x0001;

// Reads a header from the first bytes of a file. Returns 0 when it is well-formed and
// compatible, else the run-time error: 204 short or bad signature, 203 another word.
int readGlxHeader(std::span<const std::uint8_t> bytes, GlxHeader& header);

std::array<std::uint8_t, kGlxHeaderSize> encodeGlxHeader(const GlxHeader& header);

// CRC-32 as zlib computes it, continued from `crc` (0 to start).
std::uint32_t crc32Of(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

}  // namespace console
