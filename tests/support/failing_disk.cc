/*
 * Makes chosen files of an in-memory diskette fail. The planned errors sit in maps keyed by the
 * upper-cased name, and open looks there before and after asking the base class: an open error
 * wins even when the file is missing, while a read error wraps the file that was found in one that
 * counts down the bytes it may still deliver.
 */
#include "support/failing_disk.h"

#include <algorithm>
#include <utility>

namespace testing_support {

namespace {

// A file that reads as the one it wraps until `goodBytes` bytes, then fails.
class FailingFile : public pc::DiskFile {
 public:
  FailingFile(std::unique_ptr<pc::DiskFile> file, std::size_t goodBytes, pc::DiskError failure)
      : file_(std::move(file)), left_(goodBytes), failure_(failure) {}

  std::size_t read(std::uint8_t* buffer, std::size_t size, pc::DiskError& error) override {
    if (left_ == 0) {
      error = failure_;
      return 0;
    }
    // With 5 good bytes and reads of 4, a long enough file gives 4, then 1, then the failure. A
    // file shorter than that never uses up left_, so it ends normally.
    const std::size_t n = file_->read(buffer, std::min(size, left_), error);
    left_ -= n;
    return n;
  }
  std::uint64_t size() const override { return file_->size(); }

 private:
  std::unique_ptr<pc::DiskFile> file_;
  std::size_t left_;
  pc::DiskError failure_;
};

}  // namespace

std::string FailingDisk::upper(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

void FailingDisk::failRead(const std::string& name, std::size_t goodBytes, pc::DiskError error) {
  readErrors_[upper(name)] = ReadFailure{goodBytes, error};
}

std::unique_ptr<pc::DiskFile> FailingDisk::open(std::string_view name, pc::DiskError& error) {
  const std::string key = upper(name);
  if (const auto e = openErrors_.find(key); e != openErrors_.end()) {
    error = e->second;
    return nullptr;
  }
  auto file = pc::MemoryDisk::open(name, error);
  const auto r = readErrors_.find(key);
  if (!file || r == readErrors_.end()) return file;
  return std::make_unique<FailingFile>(std::move(file), r->second.goodBytes, r->second.error);
}

}  // namespace testing_support
