#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "pc/disk.h"

namespace web {

// The page's diskette: a few files held in memory, found by name as DOS finds them (an
// exact match first, otherwise one that differs only in letter case).
class MemoryDisk : public pc::Disk {
 public:
  void put(std::string name, std::string bytes) { files_[std::move(name)] = std::move(bytes); }
  std::unique_ptr<pc::DiskFile> open(std::string_view name, pc::DiskError& error) override;

 private:
  std::map<std::string, std::string, std::less<>> files_;
};

}  // namespace web
