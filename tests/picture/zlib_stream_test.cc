#include "picture/zlib_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <zopfli/zopfli.h>

#include <cstdlib>
#include <random>

namespace {

using picture::kZopfliWholeBytes;
using picture::ZopfliEffort;
using picture::zopfliZlibStream;

std::vector<std::uint8_t> inflated(const std::vector<std::uint8_t>& stream, std::size_t size) {
  std::vector<std::uint8_t> out(size + 1);
  uLongf length = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &length, stream.data(), static_cast<uLong>(stream.size())),
            Z_OK);
  out.resize(length);
  return out;
}

// libzopfli's own zlib stream of the data, as its command-line tools make it.
std::vector<std::uint8_t> zopflisOwn(const std::vector<std::uint8_t>& data, int passes) {
  ZopfliOptions options;
  ZopfliInitOptions(&options);
  options.numiterations = passes;
  unsigned char* out = nullptr;
  size_t size = 0;
  ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB, data.data(), data.size(), &out, &size);
  std::vector<std::uint8_t> stream(out, out + size);
  std::free(out);
  return stream;
}

// Rows as an enlarged screen's are stored: each row once as it is, once as a row of
// zeros (the difference to the row above), with runs of one value and a few patterns.
std::vector<std::uint8_t> enlargedRows(std::size_t rows, std::size_t stride) {
  std::vector<std::uint8_t> data;
  std::minstd_rand random(7);
  for (std::size_t y = 0; y < rows; ++y) {
    data.push_back(y % 2 == 0 ? 0 : 2);
    for (std::size_t x = 0; x < stride; ++x) {
      const std::uint8_t shade = (x / 8 + y / 32) % 3 == 0 ? 0x11 : 0x77;
      const std::uint8_t letter = static_cast<std::uint8_t>(random() % 64 == 0 ? 0xF0 : 0x00);
      data.push_back(y % 2 == 1 ? 0 : (y / 16) % 5 == 0 ? shade : letter);
    }
  }
  return data;
}

std::vector<std::uint8_t> noise(std::size_t size) {
  std::vector<std::uint8_t> data(size);
  std::minstd_rand random(3);
  for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
  return data;
}

// Pieces join at any bit: sizes that end a piece mid-byte, pieces of one byte, one piece
// only, data without a single match (stored blocks), more pieces than threads.
TEST(ZlibStream, PiecedDataInflatesToItselfAndBeatsZlibsBest) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    ZopfliEffort effort;
  };
  const std::vector<Case> cases = {
      {"one value, just past whole",
       std::vector<std::uint8_t>(kZopfliWholeBytes + 1, 9),
       {15, 256 * 1024, 2}},
      {"enlarged rows, odd pieces", enlargedRows(1200, 361), {3, 77777, 3}},
      {"enlarged rows, one thread", enlargedRows(1200, 360), {2, 100000, 1}},
      {"noise", noise(kZopfliWholeBytes + 5000), {1, 50000, 4}},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> stream = zopfliZlibStream(c.data, c.effort);
    EXPECT_EQ(inflated(stream, c.data.size()), c.data) << c.name;
    EXPECT_LE(stream.size(), picture::zlibStream(c.data).size()) << c.name;
  }
}

// Up to a whole screen the stream is libzopfli's own, byte for byte, at every effort.
TEST(ZlibStream, AWholeScreenIsExactlyZopflisOwnStream) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    int passes;
  };
  const std::vector<Case> cases = {
      {"empty", {}, 15},
      {"one byte", {42}, 15},
      {"rows, all passes", enlargedRows(160, 360), 15},
      {"rows, one pass", enlargedRows(160, 360), 1},
      {"noise", noise(20000), 15},
      {"the largest whole", enlargedRows(kZopfliWholeBytes / 401, 400), 2},
  };
  for (const Case& c : cases) {
    ASSERT_LE(c.data.size(), kZopfliWholeBytes) << c.name;
    const std::vector<std::uint8_t> stream = zopfliZlibStream(c.data, {c.passes, 256 * 1024, 4});
    EXPECT_TRUE(stream == zopflisOwn(c.data, c.passes)) << c.name;
    EXPECT_EQ(inflated(stream, c.data.size()), c.data) << c.name;
  }
}

}  // namespace
