// What writing a file over in place costs, the ways a full disk could be kept from cutting
// the old contents short: none (the bytes written as they come), room made first
// (fallocate, what the output files do), and the old contents read back beforehand to be
// put back on a failure. Run in the current folder, so its file system is the one measured;
// the argument is the new contents' size, written over an old file of 10,000 bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

constexpr std::size_t kOldBytes = 10000;
constexpr const char* kFile = "in-place-room-bench.tmp";

// A file of kOldBytes, open for reading and writing, removed when done.
class OldFile {
 public:
  OldFile() : fd_(::open(kFile, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) {
    const std::string old(kOldBytes, 'o');
    if (::pwrite(fd_, old.data(), old.size(), 0) != static_cast<ssize_t>(old.size())) fd_ = -1;
    ::fsync(fd_);
  }
  ~OldFile() {
    ::close(fd_);
    ::unlink(kFile);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool writeOver(int fd, const std::string& bytes) {
  return ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) &&
         ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
}

void run(benchmark::State& state, bool (*way)(int, const std::string&)) {
  const OldFile file;
  const std::string bytes(static_cast<std::size_t>(state.range(0)), 'n');
  if (file.fd() < 0) {
    state.SkipWithError("cannot make the file");
    return;
  }
  for (auto _ : state) {
    if (!way(file.fd(), bytes)) state.SkipWithError("write failed");
    state.PauseTiming();
    ::ftruncate(file.fd(), static_cast<off_t>(kOldBytes));
    ::fsync(file.fd());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void writtenAsTheyCome(benchmark::State& state) {
  run(state, writeOver);
}

void roomMadeFirst(benchmark::State& state) {
  run(state, [](int fd, const std::string& bytes) {
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) == 0 &&
           writeOver(fd, bytes);
  });
}

void oldBytesKeptToPutBack(benchmark::State& state) {
  run(state, [](int fd, const std::string& bytes) {
    std::vector<char> old(kOldBytes);
    return ::pread(fd, old.data(), old.size(), 0) == static_cast<ssize_t>(old.size()) &&
           writeOver(fd, bytes);
  });
}

// A PNG, a GIF, a GIF at scale 4.
#define SIZES Arg(7700)->Arg(22040)->Arg(2 * 1024 * 1024)
BENCHMARK(writtenAsTheyCome)->SIZES;
BENCHMARK(roomMadeFirst)->SIZES;
BENCHMARK(oldBytesKeptToPutBack)->SIZES;

}  // namespace
