#pragma once

#include <map>
#include <string>

#include "pc/memory_disk.h"

namespace testing_support {

// The stand-in PC's diskette in memory (pc::MemoryDisk) that fails when told to, on open
// or on read (names looked up with letter case ignored).
class FailingDisk : public pc::MemoryDisk {
 public:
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

  std::map<std::string, pc::DiskError> openErrors_;
  std::map<std::string, ReadFailure> readErrors_;
};

}  // namespace testing_support
