#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace console {

// A GLX program file: a 16-byte little-endian header, then the payload.
//   0  4  signature 'G' 'L' 'X' 0x1A
//   4  2  compatibility word, equal to the running program's
//   6  2  flags: bit 0 set = needs a numeric coprocessor
//   8  4  payload length in bytes
//  12  4  CRC-32 of the payload
struct GlxHeader {
  std::array<std::uint8_t, 4> signature{};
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

// What can be wrong with a GLX file itself (the machine it runs on aside).
enum class GlxFault {
  None,
  ShortHeader,
  BadSignature,
  OtherCompatibilityWord,
  LengthMismatch,
  CrcMismatch,
};

// The run-time error a fault stands for: 204, 203 or 205 (0 for none).
int glxErrorNumber(GlxFault fault);
// A few words on the fault, for reports.
std::string_view glxFaultText(GlxFault fault);

// Reads a header from the first bytes of a file. Its fields are filled whenever 16 bytes
// are there, so that a faulty header can still be shown.
GlxFault readGlxHeader(std::span<const std::uint8_t> bytes, GlxHeader& header);

// LengthMismatch unless the file is exactly the header and the payload length it claims.
GlxFault checkGlxFileSize(const GlxHeader& header, std::uint64_t fileSize);

// The header of a payload of `length` bytes with CRC `crc`, for this run-time.
GlxHeader glxHeaderFor(std::uint32_t length, std::uint32_t crc, bool needsCoprocessor);

std::array<std::uint8_t, kGlxHeaderSize> encodeGlxHeader(const GlxHeader& header);

}  // namespace console
