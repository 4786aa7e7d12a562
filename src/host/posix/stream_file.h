#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>

#include "host/posix/posix_io.h"
#include "pc/disk.h"

namespace host {

// Standard input, which may be a pipe, as a file the run-time reads.

// Copies what `fd` holds, to its end or its first `limit` bytes, into an unnamed temporary
// file, so that it can be read more than once and its size is known; an invalid descriptor
// and `error` when the copy fails. Memory holds only a piece at a time.
UniqueFd copyToTemporaryFile(int fd, pc::DiskError& error,
                             std::uint64_t limit = std::numeric_limits<std::uint64_t>::max());
// Adds to the copy what `fd` holds next, to its end or `limit` more bytes; false and
// `error` when a read or a write fails.
bool copyMore(int fd, int copy, std::uint64_t limit, pc::DiskError& error);

// The file `fd` is open on, read from its start with a position of its own; the
// descriptor stays the caller's.
std::unique_ptr<pc::DiskFile> readFromStart(int fd);

// A stream (a pipe, a terminal, a device) as a disk whose every file reads it on from
// where the last one stopped, so that it is read only as far as its readers go: an endless
// one too. Each read hands out one byte, so a reader that stops after looking at a byte it
// does not take (as the run-time's line reader does) has taken no more; a file opened
// later begins with that byte. At most `limit` bytes are handed out: after them the
// stream reads as ended, and cutShort() says so. The descriptor stays the caller's.
class StreamDisk : public pc::Disk {
 public:
  StreamDisk(int fd, std::uint64_t limit);
  ~StreamDisk() override;
  std::unique_ptr<pc::DiskFile> open(std::string_view name, pc::DiskError& error) override;
  bool cutShort() const;

 private:
  class Reading;
  class File;
  std::shared_ptr<Reading> reading_;
};

}  // namespace host
