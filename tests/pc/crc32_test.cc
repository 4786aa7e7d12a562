/*
 * Checks the CRC-32 function against published check values, against itself when the input comes
 * in two pieces, and, if the build defines INTRO_TEST_AGAINST_ZLIB, against zlib. The last two
 * share one fixed set of inputs.
 */
#include "pc/crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#ifdef INTRO_TEST_AGAINST_ZLIB
#include <zlib.h>
#endif

namespace {

// The result is a view into s, so s must outlive it. A temporary string works only within the
// expression that creates it.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Inputs that reach every table entry and both ends of the byte range, of lengths that are
// not multiples of anything.
std::vector<std::string> sampleInputs() {
  std::vector<std::string> inputs{"",
                                  "a",
                                  "123456789",
                                  std::string(1, '\0'),
                                  std::string(7, '\xFF'),
                                  "The quick brown fox jumps over the lazy dog"};
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  inputs.push_back(all);
  std::string noise;
  std::uint32_t x = 12345;
  for (int i = 0; i < 100003; ++i) {
    // The seed is fixed and unsigned arithmetic wraps, so each run gets the same bytes. The cast
    // keeps bits 23 to 30 of x.
    x = x * 1103515245u + 12345u;
    noise += static_cast<char>(x >> 23);
  }
  inputs.push_back(noise);
  return inputs;
}

TEST(Crc32, GivesTheStandardCheckValues) {
  EXPECT_EQ(pc::crc32Of(bytesOf("")), 0u);
  EXPECT_EQ(pc::crc32Of(bytesOf("123456789")), 0xCBF43926u);
  EXPECT_EQ(pc::crc32Of(bytesOf("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
}

TEST(Crc32, ContinuesAcrossPiecesAsOverTheWhole) {
  for (const std::string& input : sampleInputs()) {
    const auto whole = pc::crc32Of(bytesOf(input));
    // Cuts at 0 and at the full length leave one piece empty, which must pass the value on
    // unchanged.
    for (std::size_t cut : {std::size_t{0}, input.size() / 3, input.size()}) {
      const auto first = pc::crc32Of(bytesOf(input.substr(0, cut)));
      EXPECT_EQ(pc::crc32Of(bytesOf(input.substr(cut)), first), whole)
          << "length " << input.size() << " cut at " << cut;
    }
  }
}

#ifdef INTRO_TEST_AGAINST_ZLIB
TEST(Crc32, EqualsZlibsCrc32) {
  for (const std::string& input : sampleInputs()) {
    const auto* data = reinterpret_cast<const Bytef*>(input.data());
    const auto expected = ::crc32(0, data, static_cast<uInt>(input.size()));
    EXPECT_EQ(pc::crc32Of(bytesOf(input)), expected) << "length " << input.size();
    // A start value other than 0 must give the same result in both. The data pointer of an empty
    // string is not null; for a null one zlib would return 0 instead of the start value.
    const auto continued = ::crc32(0xDEADBEEFu, data, static_cast<uInt>(input.size()));
    EXPECT_EQ(pc::crc32Of(bytesOf(input), 0xDEADBEEFu), continued);
  }
}
#endif

}  // namespace
