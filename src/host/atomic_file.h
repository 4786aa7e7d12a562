#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace host {

// A file written in full or not at all: the bytes go to a temporary file beside the
// target, which replaces the target only on commit. Dropped uncommitted, it leaves the
// target as it was. Every failure throws std::system_error naming the file.
class AtomicFile {
 public:
  explicit AtomicFile(std::string path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void write(std::span<const std::uint8_t> bytes);
  // Overwrites bytes already written, e.g. a header completed once the body is known.
  void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  // Flushes the file to the disk and puts it in the target's place.
  void commit();

 private:
  [[noreturn]] void fail(const std::string& what) const;

  std::string path_;
  std::string tempPath_;
  int fd_ = -1;
};

}  // namespace host
