/*
 * Keeps whole files as strings in a map and serves them through the disk interface, with errors a
 * test has planned. Names are upper-cased both when stored and when looked up, so the maps for
 * contents, open errors and read errors agree on the key. Each open hands out a file with its own
 * copy of the bytes and its own position.
 */
#include "support/memory_disk.h"

#include <algorithm>
#include <cstring>

namespace testing_support {

namespace {

class MemoryFile : public pc::DiskFile {
 public:
  MemoryFile(std::string bytes, std::size_t failAfter, pc::DiskError failure)
      : bytes_(std::move(bytes)), failAfter_(failAfter), failure_(failure) {}

  std::size_t read(std::uint8_t* buffer, std::size_t size, pc::DiskError& error) override {
    // A file with no planned failure has failAfter_ equal to its size; the check for None keeps
    // its end an ordinary read of 0 bytes.
    if (pos_ >= failAfter_ && failure_ != pc::DiskError::None) {
      error = failure_;
      return 0;
    }
    const std::size_t limit = std::min(bytes_.size(), failAfter_);
    // With 10 bytes, failAfter_ 4 and reads of 3, the calls give 3, then 1, then the error. If
    // failAfter_ lies beyond the end, pos_ never reaches it and no error comes.
    const std::size_t n = std::min(size, limit - std::min(pos_, limit));
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  std::uint64_t size() const override { return bytes_.size(); }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  std::size_t failAfter_;
  pc::DiskError failure_;
};

}  // namespace

std::string MemoryDisk::upper(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

void MemoryDisk::failRead(const std::string& name, std::size_t goodBytes, pc::DiskError error) {
  readErrors_[upper(name)] = ReadFailure{goodBytes, error};
}

std::unique_ptr<pc::DiskFile> MemoryDisk::open(std::string_view name, pc::DiskError& error) {
  const std::string key = upper(name);
  // Checked before the lookup, so a planned open error also applies to a file that was never put.
  if (const auto e = openErrors_.find(key); e != openErrors_.end()) {
    error = e->second;
    return nullptr;
  }
  const auto f = files_.find(key);
  if (f == files_.end()) {
    error = pc::DiskError::FileNotFound;
    return nullptr;
  }
  error = pc::DiskError::None;
  const auto r = readErrors_.find(key);
  if (r == readErrors_.end()) {
    return std::make_unique<MemoryFile>(f->second, f->second.size(), pc::DiskError::None);
  }
  return std::make_unique<MemoryFile>(f->second, r->second.goodBytes, r->second.error);
}

}  // namespace testing_support
