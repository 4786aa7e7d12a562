/*
 * Opens files from a map of names to bytes: the name is resolved to a key, then that entry's bytes
 * go into a file object with its own read position.
 */
#include "pc/memory_disk.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "pc/dos_name.h"

namespace pc {

namespace {

class MemoryFile : public DiskFile {
 public:
  // A copy, so an open file reads the same whatever is put on the disk afterwards.
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}

  std::size_t read(std::uint8_t* buffer, std::size_t size, DiskError& error) override {
    error = DiskError::None;
    // `at_` never exceeds the size, so this cannot wrap; at the end it gives 0 bytes and no error.
    const std::size_t n = std::min(size, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }
  std::uint64_t size() const override { return bytes_.size(); }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::unique_ptr<DiskFile> MemoryDisk::open(std::string_view name, DiskError& error) {
  // Names are listed in the map's sorted order, which decides between entries differing only in
  // case.
  const auto entry = findDosName(name, files_.count(name) != 0, [this] {
    std::vector<std::string> names;
    for (const auto& file : files_) names.push_back(file.first);
    return names;
  });
  if (!entry) {
    error = DiskError::FileNotFound;
    return nullptr;
  }
  error = DiskError::None;
  return std::make_unique<MemoryFile>(files_.find(*entry)->second);
}

}  // namespace pc
