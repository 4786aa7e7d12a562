/*
 * Converts GLX headers between bytes and fields, and names what is wrong with them. Reading takes
 * two steps: readGlxHeader judges the 16 bytes alone, then checkGlxFileSize compares the claimed
 * length with the file's real size. Writing goes through glxHeaderFor and encodeGlxHeader. The
 * payload's CRC is only carried here, not computed, so the caller must compare it.
 */
#include "console/glx_format.h"

#include <algorithm>

#include "console/runtime_error.h"

namespace console {

namespace {

std::uint16_t get16(std::span<const std::uint8_t> b, std::size_t at) {
  // The low byte comes first: 0x34, 0x12 gives 0x1234. There is no bounds check, so the caller
  // must have made sure of the length.
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
  // Widened before shifting, because a top byte of 0x80 or more shifted by 24 would not fit a
  // signed int.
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

int glxErrorNumber(GlxFault fault) {
  switch (fault) {
    case GlxFault::None:
      return 0;
    case GlxFault::ShortHeader:
    case GlxFault::BadSignature:
      return err::kBadProgramHeader;
    case GlxFault::OtherCompatibilityWord:
      return err::kIncompatibleProgram;
    case GlxFault::LengthMismatch:
    case GlxFault::CrcMismatch:
      return err::kDamagedProgram;
  }
  // Reached only by a value outside the enumeration.
  return err::kBadProgramHeader;
}

std::string_view glxFaultText(GlxFault fault) {
  switch (fault) {
    case GlxFault::None:
      return "";
    case GlxFault::ShortHeader:
      return "header shorter than 16 bytes";
    case GlxFault::BadSignature:
      return "bad signature";
    case GlxFault::OtherCompatibilityWord:
      return "compatibility word does not match this run-time";
    case GlxFault::LengthMismatch:
      return "payload length does not match the file";
    case GlxFault::CrcMismatch:
      return "CRC mismatch";
  }
  return "";
}

GlxFault readGlxHeader(std::span<const std::uint8_t> bytes, GlxHeader& header) {
  // Guards the fixed offsets read below; the header is left untouched in this case.
  if (bytes.size() < kGlxHeaderSize) return GlxFault::ShortHeader;
  std::copy_n(bytes.begin(), header.signature.size(), header.signature.begin());
  header.compatibility = get16(bytes, 4);
  header.flags = get16(bytes, 6);
  header.payloadLength = get32(bytes, 8);
  header.payloadCrc = get32(bytes, 12);
  // The signature is judged first, so a file of another kind is not reported as an incompatible
  // program. The flags are not checked here.
  if (header.signature != kGlxSignature) return GlxFault::BadSignature;
  if (header.compatibility != kGlxCompatibilityWord) return GlxFault::OtherCompatibilityWord;
  return GlxFault::None;
}

GlxFault checkGlxFileSize(const GlxHeader& header, std::uint64_t fileSize) {
  // Added in 64 bits: a claimed length of 0xFFFFFFFF plus 16 would wrap to 15 in 32 bits and could
  // match a tiny file.
  return fileSize == kGlxHeaderSize + std::uint64_t{header.payloadLength}
             ? GlxFault::None
             : GlxFault::LengthMismatch;
}

GlxHeader glxHeaderFor(std::uint32_t length, std::uint32_t crc, bool needsCoprocessor) {
  GlxHeader header;
  header.signature = kGlxSignature;
  header.compatibility = kGlxCompatibilityWord;
  header.flags = needsCoprocessor ? GlxHeader::kNeedsCoprocessorFlag : 0;
  header.payloadLength = length;
  header.payloadCrc = crc;
  return header;
}

std::array<std::uint8_t, kGlxHeaderSize> encodeGlxHeader(const GlxHeader& header) {
  std::array<std::uint8_t, kGlxHeaderSize> out{};
  // The signature written is the constant, not header.signature; the other fields go out as given.
  std::copy(kGlxSignature.begin(), kGlxSignature.end(), out.begin());
  put16(&out[4], header.compatibility);
  put16(&out[6], header.flags);
  put32(&out[8], header.payloadLength);
  put32(&out[12], header.payloadCrc);
  return out;
}

}  // namespace console
