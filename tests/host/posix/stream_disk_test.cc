// A stream read only as far as its readers go.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "host/posix/posix_io.h"
#include "host/posix/stream_file.h"

namespace {

// A pipe holding `bytes`, its writing end closed.
host::UniqueFd pipeOf(const std::string& bytes) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  host::UniqueFd writer(fds[1]);
  if (!host::writeAll(writer.get(), bytes, nullptr)) throw std::runtime_error("write failed");
  return host::UniqueFd(fds[0]);
}

// What `file` gives for `count` reads of a whole buffer each, "|" where a read gives nothing.
std::string readsOf(pc::DiskFile& file, int count) {
  std::string got;
  for (int i = 0; i < count; ++i) {
    std::uint8_t buffer[64];
    pc::DiskError error = pc::DiskError::None;
    const std::size_t n = file.read(buffer, sizeof buffer, error);
    EXPECT_EQ(error, pc::DiskError::None);
    got += n == 0 ? std::string("|") : std::string(reinterpret_cast<char*>(buffer), n);
  }
  return got;
}

TEST(StreamDisk, EachFileGoesOnFromTheLastByteHandedOutAndNoFurtherThanTheLimit) {
  struct Case {
    std::string stream;
    std::uint64_t limit;
    int firstReads, secondReads;
    std::string first, second;
    bool cutShort;
  };
  const Case cases[] = {
      {"abcdef", 100, 2, 3, "ab", "bcd", false},  // one byte a read, 'b' again
      {"ab", 100, 3, 2, "ab|", "||", false},      // after the end nothing comes again
      {"abcdef", 3, 4, 1, "abc|", "|", true},
      {"abc", 3, 4, 1, "abc|", "|", false},  // ends at the limit: nothing was cut off
      {"", 100, 1, 1, "|", "|", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stream + " limit " + std::to_string(c.limit));
    const host::UniqueFd fd = pipeOf(c.stream);
    host::StreamDisk disk(fd.get(), c.limit);
    pc::DiskError error = pc::DiskError::None;
    auto first = disk.open("K7.ASC", error);
    ASSERT_TRUE(first);
    EXPECT_EQ(readsOf(*first, c.firstReads), c.first);
    auto second = disk.open("K7.ASC", error);
    ASSERT_TRUE(second);
    EXPECT_EQ(readsOf(*second, c.secondReads), c.second);
    EXPECT_EQ(disk.cutShort(), c.cutShort);
  }
}

}  // namespace
