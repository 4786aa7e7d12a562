#include "host/record/compression_child.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/posix/memory_room.h"

namespace {

std::vector<std::uint8_t> rowsLike(std::size_t size) {
  std::vector<std::uint8_t> data(size);
  std::minstd_rand random(11);
  for (std::size_t i = 0; i < size; ++i) {
    data[i] = i % 361 == 0 ? 0 : random() % 97 == 0 ? static_cast<std::uint8_t>(random()) : 0x11;
  }
  return data;
}

// The child's stream is the one this process would make itself, whole and in pieces.
TEST(CompressionChild, HandsBackTheStreamThisProcessWouldMake) {
  const struct {
    std::size_t bytes;
    picture::ZopfliEffort effort;
  } cases[] = {{50000, {15, 256 * 1024, 1}}, {picture::kZopfliWholeBytes + 70001, {2, 65536, 3}}};
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> data = rowsLike(c.bytes);
    host::CompressionChild child;
    ASSERT_TRUE(child.start(data, c.effort));
    const auto stream = child.collect();
    ASSERT_TRUE(stream) << c.bytes;
    EXPECT_TRUE(*stream == picture::zopfliZlibStream(data, c.effort)) << c.bytes;
  }
}

// Against a deadline, pieces get one pass first and then as many as the rest of the time
// fits: with no time left the one-pass stream is kept, with ample time the full
// effort's stream follows it. A screen is compressed once, as planned.
TEST(CompressionChild, PiecesAgainstADeadlineGetOnePassThenWhatFits) {
  const std::vector<std::uint8_t> pieced = rowsLike(picture::kZopfliWholeBytes + 70001);
  const std::vector<std::uint8_t> whole = rowsLike(50000);
  const picture::ZopfliEffort effort{3, 65536, 3};
  picture::ZopfliEffort once = effort;
  once.passes = 1;
  const struct {
    const char* name;
    const std::vector<std::uint8_t>& data;
    double seconds;
    picture::ZopfliEffort made;
  } cases[] = {
      {"pieces, no time left", pieced, 0, once},
      {"pieces, a day", pieced, 86400, {picture::kZopfliFullPasses, 65536, 3}},
      {"a screen, no time left", whole, 0, effort},
  };
  for (const auto& c : cases) {
    host::CompressionChild child;
    ASSERT_TRUE(child.start(c.data, effort, c.seconds));
    const auto stream = child.collect();
    ASSERT_TRUE(stream) << c.name;
    EXPECT_TRUE(*stream == picture::zopfliZlibStream(c.data, c.made)) << c.name;
  }
}

// A variable of the child's name in this process's environment, set to what a user might
// set it to, neither makes the child fail nor changes its stream.
TEST(CompressionChild, AVariableOfItsNameSetByHandStopsNoChild) {
  constexpr const char* kVariable = "INTRO_COMPRESSION_CHILD";
  const std::vector<std::uint8_t> data = rowsLike(50000);
  const picture::ZopfliEffort effort{2, 256 * 1024, 1};
  for (const std::string& value : {std::string("1"), std::to_string(::getpid()),
                                   std::string("0123456789abcdef0123456789abcdef")}) {
    ASSERT_EQ(::setenv(kVariable, value.c_str(), 1), 0);
    host::CompressionChild child;
    const bool started = child.start(data, effort);
    const auto stream = started ? child.collect() : std::nullopt;
    ::unsetenv(kVariable);
    ASSERT_TRUE(started) << value;
    ASSERT_TRUE(stream) << value;
    EXPECT_TRUE(*stream == picture::zopfliZlibStream(data, effort)) << value;
  }
}

// Stopped while it works (from another thread, as the hand-over does), it leaves nothing.
TEST(CompressionChild, AStoppedChildLeavesNoStream) {
  const std::vector<std::uint8_t> data = rowsLike(picture::kZopfliWholeBytes);
  host::CompressionChild child;
  ASSERT_TRUE(child.start(data, {15, 256 * 1024, 1}));
  std::thread stopper([&] { child.stop(); });
  EXPECT_FALSE(child.collect());
  stopper.join();
  // Once stopped, no child starts again.
  EXPECT_FALSE(child.start(data, {1, 256 * 1024, 1}));
}

// The bytes of address space this process holds now.
std::size_t addressSpace() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  unsigned long pages = 0;
  if (statm == nullptr) return 0;
  if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
  std::fclose(statm);
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// What earlier tests freed stays in this process's address space, where the limit does not
// count it: that is allocated too (each block holding the one before), all but a megabyte for
// the test's own work.
void takeFreedHeap() {
  constexpr std::size_t kBlock = 64 * 1024;
  constexpr int kBlocksLeft = 16;
  void* last = nullptr;
  while (void* block = std::malloc(kBlock)) {
    *static_cast<void**>(block) = last;
    last = block;
  }
  for (int i = 0; i < kBlocksLeft && last != nullptr; ++i) {
    void* before = *static_cast<void**>(last);
    std::free(last);
    last = before;
  }
}

// Under an address-space limit a few megabytes above what it holds, the space left is measured, and
// a child that runs out (zopfli needs several times that for a screen) ends without a
// stream while this process goes on.
TEST(CompressionChild, AChildOutOfMemoryLeavesNoStreamAndTheRoomIsSeen) {
#ifdef INTRO_TESTS_SANITIZED
  GTEST_SKIP() << "an address-space limit cannot hold a sanitized program: its shadow memory "
                  "alone takes terabytes of address space";
#endif
  constexpr std::size_t kRoom = 4 * 1024 * 1024;
  const std::vector<std::uint8_t> data = rowsLike(picture::kZopfliWholeBytes);
  const pid_t tester = ::fork();
  ASSERT_GE(tester, 0);
  if (tester == 0) {
    // A process of its own, so that the limit binds nothing else; its findings are its
    // exit status.
    host::CompressionChild child;
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = addressSpace() + kRoom;
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(2);
    const std::size_t room = host::memoryRoom();
    if (room == 0 || room > kRoom) ::_exit(3);
    takeFreedHeap();
    if (!child.start(data, {15, 256 * 1024, 1})) ::_exit(4);
    ::_exit(child.collect() ? 5 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(tester, &status, 0), tester);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
