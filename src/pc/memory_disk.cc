/*
 * Serves files from a map of names to byte strings. Opening one hands the caller a file object
 * with its own bytes and read position, so several opens of the same name do not disturb each
 * other.
 */
#include "pc/memory_disk.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pc {

namespace {

class MemoryFile : public DiskFile {
 public:
  // A copy, so an open file reads the same whatever is put on the disk afterwards.
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}

  std::size_t read(std::uint8_t* buffer, std::size_t size, DiskError& error) override {
    error = DiskError::None;
    // at_ never passes the end, so the subtraction cannot wrap; at the end n is 0, which callers
    // take as end of file.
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

// Folds only a to z; other characters, code page letters included, must match exactly.
char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return upper(x) == upper(y); });
}

}  // namespace

std::unique_ptr<DiskFile> MemoryDisk::open(std::string_view name, DiskError& error) {
  auto found = files_.find(name);
  if (found == files_.end()) {
    // Map order decides between names that differ only in case: with "MAIN.GLX" and "Main.glx"
    // stored, "main.glx" opens "MAIN.GLX".
    found = std::find_if(files_.begin(), files_.end(),
                         [&](const auto& file) { return sameIgnoringCase(file.first, name); });
  }
  if (found == files_.end()) {
    error = DiskError::FileNotFound;
    return nullptr;
  }
  error = DiskError::None;
  return std::make_unique<MemoryFile>(found->second);
}

}  // namespace pc
