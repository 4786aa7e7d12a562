#include "console/glx_reader.h"

#include <algorithm>
#include <vector>

#include "console/dos_files.h"
#include "console/runtime_error.h"

namespace console {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

GlxReader::GlxReader(pc::DiskFile& file, std::string name) : file_(file), name_(std::move(name)) {}

// As many reads as it takes; fewer bytes only at the file's end.
std::size_t GlxReader::readSome(std::uint8_t* out, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    pc::DiskError error = pc::DiskError::None;
    const std::size_t n = file_.read(out + got, size - got, error);
    if (error != pc::DiskError::None) raise(errorNumberFor(error), name_);
    if (n == 0) break;
    got += n;
  }
  return got;
}

GlxFault GlxReader::readHeader() {
  std::array<std::uint8_t, kGlxHeaderSize> bytes{};
  headerBytesRead_ = readSome(bytes.data(), bytes.size());
  const GlxFault fault = readGlxHeader(std::span(bytes.data(), headerBytesRead_), header_);
  if (fault != GlxFault::None) return fault;
  return checkGlxFileSize(header_, file_.size());
}

GlxFault GlxReader::readPayload(const Sink& sink) {
  std::vector<std::uint8_t> chunk(kChunk);
  for (;;) {
    const std::size_t n = readSome(chunk.data(), chunk.size());
    if (n == 0) break;
    const std::span<const std::uint8_t> piece(chunk.data(), n);
    payloadCrc_ = crc32Of(piece, payloadCrc_);
    // Bytes past the claimed length are counted, never handed on.
    const std::uint64_t room =
        header_.payloadLength - std::min<std::uint64_t>(payloadBytesRead_, header_.payloadLength);
    payloadBytesRead_ += n;
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(room, n));
    if (wanted > 0 && !sink(piece.first(wanted))) return GlxFault::None;
  }
  if (payloadBytesRead_ != header_.payloadLength) return GlxFault::LengthMismatch;
  if (payloadCrc_ != header_.payloadCrc) return GlxFault::CrcMismatch;
  return GlxFault::None;
}

}  // namespace console
