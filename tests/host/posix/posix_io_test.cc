/*
 * Checks the descriptor helpers against real pipes and files: writing everything, reading
 * piecewise, writing at an offset, and owning a descriptor. The pipe tests that move a megabyte
 * put the other end in a second thread, because one thread alone would block or wait forever once
 * the pipe is full. There the writing end must be closed before the reader can see the end of the
 * data. The signal tests change the action for the whole process and put the old one back when
 * they finish.
 */
#include "host/posix/posix_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace {

// Owns both ends, so a test can close one early with reset and the other still closes when the
// test ends.
struct Pipe {
  Pipe() {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    reader.reset(fds[0]);
    writer.reset(fds[1]);
  }
  host::UniqueFd reader;
  host::UniqueFd writer;
};

// Reads until the end or an error, which look the same to the caller. It needs a blocking
// descriptor: on a non-blocking one an empty pipe would end the loop early.
std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// The term i / 251 keeps the bytes from repeating every 256: byte 0 is 0, while byte 256 is 1792 +
// 1, which is 1 in its low eight bits. A block lost, doubled or swapped therefore shows.
std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

// A pipe holds far less than this, so the writer must wait for the reader many times.
constexpr std::size_t kMoreThanAPipeHolds = 1 << 20;

TEST(WriteAll, WaitsOnANonBlockingDescriptorUntilEveryByteIsTaken) {
  Pipe pipe;
  ::fcntl(pipe.writer.get(), F_SETFL, ::fcntl(pipe.writer.get(), F_GETFL) | O_NONBLOCK);
  const std::string bytes = pattern(kMoreThanAPipeHolds);
  std::string got;
  std::thread reader([&] {
    // The writer finds the pipe full first: the reader starts once the pipe is full.
    const int capacity = ::fcntl(pipe.reader.get(), F_GETPIPE_SZ);
    int queued = 0;
    while (::ioctl(pipe.reader.get(), FIONREAD, &queued) == 0 && queued < capacity) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    got = readAll(pipe.reader.get());
  });
  std::string err;
  const bool ok = host::writeAll(pipe.writer.get(), bytes, &err);
  // readAll ends only when the writing end is closed, so joining first would wait forever.
  pipe.writer.reset();
  reader.join();
  EXPECT_TRUE(ok) << err;
  EXPECT_EQ(got, bytes);
}

// Standard input left non-blocking by another program: reading waits for the bytes instead
// of failing, in pieces as they come, and 0 is the end.
TEST(ReadSome, WaitsOnANonBlockingDescriptorAndEndsWithZero) {
  Pipe pipe;
  ::fcntl(pipe.reader.get(), F_SETFL, ::fcntl(pipe.reader.get(), F_GETFL) | O_NONBLOCK);
  const std::string bytes = pattern(kMoreThanAPipeHolds);
  std::thread writer([&] {
    std::string err;
    EXPECT_TRUE(host::writeAll(pipe.writer.get(), bytes, &err)) << err;
    pipe.writer.reset();
  });
  std::string got;
  char buffer[4096];
  std::optional<std::size_t> n;
  // Stops both on an empty optional, a failure, and on 0, the end; the check after the join tells
  // the two apart.
  while ((n = host::readSome(pipe.reader.get(), buffer, sizeof buffer)) && *n > 0) {
    got.append(buffer, *n);
  }
  writer.join();
  EXPECT_EQ(n, std::optional<std::size_t>(0)) << std::strerror(errno);
  EXPECT_EQ(got, bytes);
}

// Does nothing, but has to be a real handler: an ignored signal would not interrupt the write, and
// the default action of SIGUSR1 ends the process.
extern "C" void ignoreSignal(int) {}

TEST(WriteAll, GoesOnAfterSignalsInterruptTheWrite) {
  // A handler without SA_RESTART makes a blocked write return EINTR or a short count.
  struct sigaction action {
  }, old{};
  action.sa_handler = ignoreSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGUSR1, &action, &old);
  Pipe pipe;
  const std::string bytes = pattern(kMoreThanAPipeHolds);
  const pthread_t writerThread = ::pthread_self();
  std::atomic<bool> done{false};
  std::string got;
  std::thread reader([&] {
    std::string text;
    char buffer[512];
    // A signal goes out before each small read, while the writer is likely to be blocked on the
    // full pipe. Once done is set, readAll fetches what is still queued.
    while (!done) {
      ::pthread_kill(writerThread, SIGUSR1);
      const ssize_t n = ::read(pipe.reader.get(), buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    got = text + readAll(pipe.reader.get());
  });
  std::string err;
  const bool ok = host::writeAll(pipe.writer.get(), bytes, &err);
  done = true;
  pipe.writer.reset();
  // The reader may still send a signal after done is set, so it is joined before the old action
  // returns.
  reader.join();
  ::sigaction(SIGUSR1, &old, nullptr);
  EXPECT_TRUE(ok) << err;
  EXPECT_EQ(got, bytes);
}

TEST(WriteAll, AClosedReaderIsAFailureSaidInWords) {
  struct sigaction ignore {
  }, old{};
  // With SIGPIPE ignored, the write returns EPIPE instead of the signal ending the test process.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  Pipe pipe;
  pipe.reader.reset();
  std::string err;
  EXPECT_FALSE(host::writeAll(pipe.writer.get(), "bytes", &err));
  EXPECT_EQ(err, "Broken pipe");
  errno = 0;
  EXPECT_FALSE(host::writeAllFromSignal(pipe.writer.get(), "bytes", 5));
  EXPECT_EQ(errno, 0) << "a signal handler's caller must find errno as it was";
  ::sigaction(SIGPIPE, &old, nullptr);
}

// After "abcdef" the position is 6. Writing "XY" at 2 gives "abXYef", and "g" must still land at
// 6; had the position moved to 4, the "e" would be overwritten.
TEST(WriteAllAt, OverwritesInPlaceAndLeavesThePositionAlone) {
  testing_support::TempDir dir;
  host::UniqueFd file(::open(dir.path("f").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  ASSERT_TRUE(host::writeAll(file.get(), "abcdef", nullptr));
  ASSERT_TRUE(host::writeAllAt(file.get(), "XY", 2, nullptr));
  ASSERT_TRUE(host::writeAll(file.get(), "g", nullptr));
  std::string got(7, '\0');
  ASSERT_EQ(::pread(file.get(), got.data(), got.size(), 0), 7);
  EXPECT_EQ(got, "abXYefg");
}

TEST(UniqueFd, ClosesWhatItOwnsAndNotWhatItGaveUp) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  { host::UniqueFd owner(fds[0]); }
  // F_GETFD fails on a closed descriptor, which makes it a test of whether the number is still
  // open.
  EXPECT_EQ(::fcntl(fds[0], F_GETFD), -1);
  int kept;
  {
    host::UniqueFd owner(fds[1]);
    host::UniqueFd moved(std::move(owner));
    EXPECT_FALSE(owner.valid());
    // release gives up the number without closing it, so neither destructor touches it and the
    // test closes it itself.
    kept = moved.release();
  }
  EXPECT_NE(::fcntl(kept, F_GETFD), -1);
  ::close(kept);
}

}  // namespace
