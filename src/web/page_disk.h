#pragma once

#include <set>
#include <string>
#include <string_view>

#include "pc/memory_disk.h"

namespace web {

// The page's diskette: the files the page holds in memory, and the names of files the
// browser had no memory to hold, which fail to open with DOS's out-of-memory error, as a
// file too large for the PC's memory did.
class PageDisk : public pc::Disk {
 public:
  void put(std::string name, std::string bytes) { files_.put(std::move(name), std::move(bytes)); }
  void putUnheld(std::string name) { unheld_.insert(std::move(name)); }
  std::unique_ptr<pc::DiskFile> open(std::string_view name, pc::DiskError& error) override;

 private:
  pc::MemoryDisk files_;
  std::set<std::string, std::less<>> unheld_;
};

}  // namespace web
