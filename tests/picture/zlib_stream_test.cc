#include "picture/zlib_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <random>

extern "C" {
#include <zopfli/zlib_container.h>
}

#include "picture/deflate_parse.h"

namespace {

using picture::BlockRange;
using picture::kZopfliWholeBytes;
using picture::zopfliZlibStream;

std::vector<std::uint8_t> inflated(const std::vector<std::uint8_t>& stream, std::size_t size) {
  std::vector<std::uint8_t> out(size + 1);
  uLongf length = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &length, stream.data(), static_cast<uLong>(stream.size())),
            Z_OK);
  out.resize(length);
  return out;
}

std::size_t zlibBestSize(const std::vector<std::uint8_t>& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<std::uint8_t> out(size);
  compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION);
  return size;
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

// Each way through: zopfli alone (small data), our blocks from one split, from two splits
// with fewer passes, and data that has no match at all (blocks of literals only, whose
// distance code still has to be complete for an inflater).
TEST(ZlibStream, EveryKindOfDataInflatesToItselfAndBeatsZlibsBest) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"one byte", {42}},
      {"one value, zopfli alone", std::vector<std::uint8_t>(kZopfliWholeBytes, 9)},
      {"one value, our blocks", std::vector<std::uint8_t>(kZopfliWholeBytes + 1, 9)},
      {"enlarged rows", enlargedRows(1200, 360)},
      {"enlarged rows, two splits", enlargedRows(3000, 720)},
      {"noise", noise(kZopfliWholeBytes + 5000)},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> stream = zopfliZlibStream(c.data);
    EXPECT_EQ(inflated(stream, c.data.size()), c.data) << c.name;
    if (c.data.size() > 1000) {
      EXPECT_LE(stream.size(), zlibBestSize(c.data)) << c.name;
    }
  }
}

// Small data is parsed as zopfli parses it and written by our writer: the stream is no
// larger than zopfli's own, with the passes zopflipng gives it.
TEST(ZlibStream, SmallDataIsNoLargerThanZopflisOwn) {
  for (const auto& data : {enlargedRows(160, 360), noise(20000)}) {
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    options.numiterations = 15;
    unsigned char* zopfli = nullptr;
    size_t zopfliSize = 0;
    ZopfliZlibCompress(&options, data.data(), data.size(), &zopfli, &zopfliSize);
    std::free(zopfli);
    const std::vector<std::uint8_t> stream = zopfliZlibStream(data);
    EXPECT_EQ(inflated(stream, data.size()), data);
    EXPECT_LE(stream.size(), zopfliSize) << data.size();
  }
}

// The pieces a block is cut into do not depend on the threads that search them.
TEST(ZlibStream, TheParseIsTheSameOnOneThreadAsOnSeveral) {
  const std::vector<std::uint8_t> data = enlargedRows(240, 360);
  const std::vector<BlockRange> blocks = {{0, 70000}, {70000, data.size()}};
  const auto alone = picture::parseBlocks(data, blocks, 4, 1);
  const auto together = picture::parseBlocks(data, blocks, 4, 5);
  ASSERT_EQ(alone.size(), together.size());
  for (std::size_t b = 0; b < alone.size(); ++b) {
    const ZopfliLZ77Store& one = *alone[b].get();
    const ZopfliLZ77Store& other = *together[b].get();
    ASSERT_EQ(one.size, other.size) << b;
    for (std::size_t i = 0; i < one.size; ++i) {
      ASSERT_EQ(one.litlens[i], other.litlens[i]) << b << " " << i;
      ASSERT_EQ(one.dists[i], other.dists[i]) << b << " " << i;
    }
  }
}

}  // namespace
