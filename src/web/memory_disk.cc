/*
 * Serves files from strings held in a map: open finds the name and returns a reader with its own
 * position.
 */
#include "web/memory_disk.h"

#include <algorithm>
#include <cstring>

namespace web {

namespace {

class MemoryFile : public pc::DiskFile {
 public:
  explicit MemoryFile(const std::string& bytes) : bytes_(bytes) {}

  std::size_t read(std::uint8_t* buffer, std::size_t size, pc::DiskError& error) override {
    error = pc::DiskError::None;
    // at_ never passes the end, so the subtraction cannot wrap: with 10 bytes and at_ 8, a request
    // for 4 copies 2, and the next returns 0 without an error.
    const std::size_t n = std::min(size, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }
  std::uint64_t size() const override { return bytes_.size(); }

 private:
  // Refers to the disk's own string, so the disk must outlive the file and the contents must not
  // be replaced while it is open.
  const std::string& bytes_;
  std::size_t at_ = 0;
};

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return upper(x) == upper(y); });
}

}  // namespace

std::unique_ptr<pc::DiskFile> MemoryDisk::open(std::string_view name, pc::DiskError& error) {
  auto found = files_.find(name);
  if (found == files_.end()) {
    // Among several names differing only in case, the first in map order wins.
    found = std::find_if(files_.begin(), files_.end(),
                         [&](const auto& file) { return sameIgnoringCase(file.first, name); });
  }
  if (found == files_.end()) {
    error = pc::DiskError::FileNotFound;
    return nullptr;
  }
  error = pc::DiskError::None;
  return std::make_unique<MemoryFile>(found->second);
}

}  // namespace web
