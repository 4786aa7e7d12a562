#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "pc/disk.h"

namespace pc {

// A diskette held in memory: a few files found by name as DOS finds them (an exact match
// first, otherwise one that differs only in letter case). The web page plays from one; the
// tests build their diskettes on one.
class MemoryDisk : public Disk {
 public:
  void put(std::string name, std::string bytes) { files_[std::move(name)] = std::move(bytes); }
  std::unique_ptr<DiskFile> open(std::string_view name, DiskError& error) override;

 private:
  std::map<std::string, std::string, std::less<>> files_;
};

}  // namespace pc
