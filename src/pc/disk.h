#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace pc {

// Why the disk could not do what was asked, in the terms DOS reports.
enum class DiskError {
  None,
  FileNotFound,
  PathNotFound,
  AccessDenied,
  TooManyOpenFiles,
  DriveNotReady,
  BadName,
  OutOfMemory,
};

// An open file, read from its start to its end.
class DiskFile {
 public:
  virtual ~DiskFile() = default;
  // Reads up to `size` bytes; 0 bytes and no error at the end of the file.
  virtual std::size_t read(std::uint8_t* buffer, std::size_t size, DiskError& error) = 0;
  // The file's size in bytes when it was opened.
  virtual std::uint64_t size() const = 0;
};

// The diskette in the current drive. Names are DOS names: a backslash separates folders,
// the current directory is where relative names start.
class Disk {
 public:
  virtual ~Disk() = default;
  virtual std::unique_ptr<DiskFile> open(std::string_view name, DiskError& error) = 0;
};

}  // namespace pc
