#pragma once

#include <map>
#include <string>

#include "pc/disk.h"

namespace testing_support {

// A diskette in memory: files by name, found as DOS finds them (letter case ignored), and
// failures to hand out on open or on read.
class MemoryDisk : public pc::Disk {
 public:
  void put(const std::string& name, std::string bytes) { files_[upper(name)] = std::move(bytes); }
  void failOpen(const std::string& name, pc::DiskError error) { openErrors_[upper(name)] = error; }
  // Reads of the file fail after `goodBytes` bytes.
  void failRead(const std::string& name, std::size_t goodBytes, pc::DiskError error);

  std::unique_ptr<pc::DiskFile> open(std::string_view name, pc::DiskError& error) override;

 private:
  struct ReadFailure {
    std::size_t goodBytes;
    pc::DiskError error;
  };
  static std::string upper(std::string_view s);

  std::map<std::string, std::string> files_;
  std::map<std::string, pc::DiskError> openErrors_;
  std::map<std::string, ReadFailure> readErrors_;
};

}  // namespace testing_support
