#include "console/glx_reader.h"

#include <algorithm>
#include <vector>

#include "console/dos_files.h"
#include "console/runtime_error.h"
#include "pc/crc32.h"

namespace console {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// As many reads as it takes; fewer bytes only at the file's end.
std::size_t readFull(pc::DiskFile& file, const std::string& name, std::uint8_t* out,
                     std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    pc::DiskError error = pc::DiskError::None;
    const std::size_t n = file.read(out + got, size - got, error);
    if (error != pc::DiskError::None) raise(errorNumberFor(error), name);
    if (n == 0) break;
    got += n;
  }
  return got;
}

}  // namespace

std::uint64_t readWithCrc(pc::DiskFile& file, const std::string& name,
                          const std::function<bool(std::span<const std::uint8_t>)>& sink,
                          std::uint32_t& crc) {
  std::vector<std::uint8_t> chunk(kChunk);
  std::uint64_t total = 0;
  for (;;) {
    const std::size_t n = readFull(file, name, chunk.data(), chunk.size());
    if (n == 0) return total;
    const std::span<const std::uint8_t> piece(chunk.data(), n);
    crc = pc::crc32Of(piece, crc);
    total += n;
    if (!sink(piece)) return total;
  }
}

GlxReader::GlxReader(pc::DiskFile& file, std::string name) : file_(file), name_(std::move(name)) {}

GlxFault GlxReader::readHeader() {
  std::array<std::uint8_t, kGlxHeaderSize> bytes{};
  headerBytesRead_ = readFull(file_, name_, bytes.data(), bytes.size());
  const GlxFault fault = readGlxHeader(std::span(bytes.data(), headerBytesRead_), header_);
  if (fault != GlxFault::None) return fault;
  return checkGlxFileSize(header_, file_.size());
}

GlxFault GlxReader::readPayload(const Sink& sink) {
  bool stopped = false;
  std::uint64_t seen = 0;
  // Call this once per reader: the CRC continues from payloadCrc_, which is not set back to 0.
  payloadBytesRead_ = readWithCrc(
      file_, name_,
      [&](std::span<const std::uint8_t> piece) {
        // Bytes past the claimed length are counted, never handed on.
        const std::uint64_t room =
            header_.payloadLength - std::min<std::uint64_t>(seen, header_.payloadLength);
        // With 100,000 bytes claimed, the first piece passes on 65,536 and the second at most
        // 34,464. Taking the smaller of `seen` and the length above keeps the unsigned subtraction
        // from wrapping.
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(room, piece.size()));
        seen += piece.size();
        // With nothing wanted the sink is skipped but reading goes on, so that surplus bytes show
        // up as a LengthMismatch.
        stopped = wanted > 0 && !sink(piece.first(wanted));
        return !stopped;
      },
      payloadCrc_);
  // After an early stop the count and CRC cover only part of the payload and cannot be compared.
  // The result is None as well, so the sink's owner must remember that it stopped.
  if (stopped) return GlxFault::None;
  if (payloadBytesRead_ != header_.payloadLength) return GlxFault::LengthMismatch;
  if (payloadCrc_ != header_.payloadCrc) return GlxFault::CrcMismatch;
  return GlxFault::None;
}

}  // namespace console
