#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "console/glx_format.h"
#include "pc/disk.h"

namespace console {

// Reads `file` from its current position to its end in bounded pieces, each handed to `sink`
// (false stops the reading) and added to `crc`. Returns the number of bytes read. A disk
// failure is raised as its run-time error, `name` in its detail. The one loop that reads
// payloads, for chaining and for packing alike.
std::uint64_t readWithCrc(pc::DiskFile& file, const std::string& name,
                          const std::function<bool(std::span<const std::uint8_t>)>& sink,
                          std::uint32_t& crc);

// Reads a GLX program file from its start, in bounded memory, and checks it on the way:
// the header against this run-time and the file's size, the payload against the header's
// CRC. Chaining and the glx tool both read program files through it, so they agree on
// what a valid file is. A disk failure is raised as its run-time error.
class GlxReader {
 public:
  // Receives the payload in pieces; false stops the reading.
  using Sink = std::function<bool(std::span<const std::uint8_t>)>;

  // `name` goes into the detail of a raised disk error.
  GlxReader(pc::DiskFile& file, std::string name);

  // Reads the 16 header bytes (fewer if the file is shorter) and checks them.
  GlxFault readHeader();
  // Reads the rest of the file, hands the payload's bytes (at most the length the header
  // claims) to `sink`, and checks length and CRC. False from the sink ends it early with
  // no fault.
  GlxFault readPayload(const Sink& sink);

  const GlxHeader& header() const { return header_; }
  std::size_t headerBytesRead() const { return headerBytesRead_; }
  // What readPayload found: every byte after the header, and their CRC.
  std::uint64_t payloadBytesRead() const { return payloadBytesRead_; }
  std::uint32_t payloadCrc() const { return payloadCrc_; }

 private:
  pc::DiskFile& file_;
  std::string name_;
  GlxHeader header_;
  std::size_t headerBytesRead_ = 0;
  std::uint64_t payloadBytesRead_ = 0;
  std::uint32_t payloadCrc_ = 0;
};

}  // namespace console
