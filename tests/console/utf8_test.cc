/*
 * Checks that console::decodeUtf8 reads one character at a byte offset, returning the code point
 * and writing its byte count to the last argument, or returning an empty optional for malformed
 * input.
 */
#include "console/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DecodeUtf8, ReadsWellFormedSequencesOnly) {
  const struct {
    std::string bytes;
    std::optional<char32_t> character;
    std::size_t length;  // when well-formed
  } cases[] = {
      {"A", U'A', 1},
      {"\xc3\xa9", U'\u00e9', 2},
      {"\xe2\x95\x94", U'\u2554', 3},
      {"\xf0\x9f\x98\x80", U'\U0001F600', 4},
      {"\xf4\x8f\xbf\xbf", U'\U0010FFFF', 4},
      {"\x80", std::nullopt, 0},              // a continuation byte first
      {"\xc3", std::nullopt, 0},              // cut off
      {"\xc3(", std::nullopt, 0},             // no continuation
      {"\xc0\xaf", std::nullopt, 0},          // overlong '/'
      {"\xe0\x80\xaf", std::nullopt, 0},      // overlong '/'
      {"\xed\xa0\x80", std::nullopt, 0},      // a surrogate
      {"\xf4\x90\x80\x80", std::nullopt, 0},  // beyond U+10FFFF
      {"\xf8\x88\x80\x80\x80", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    std::size_t length = 0;
    const auto got = console::decodeUtf8(c.bytes, 0, length);
    EXPECT_EQ(got, c.character) << testing::PrintToString(c.bytes);
    // The length is compared only after a successful decode, so the zeros in the malformed rows
    // are never checked.
    if (got) {
      EXPECT_EQ(length, c.length) << testing::PrintToString(c.bytes);
    }
  }
}

TEST(DecodeUtf8, ReadsAtAnOffset) {
  const std::string text = "x\xe2\x94\x80y";
  std::size_t length = 0;
  EXPECT_EQ(console::decodeUtf8(text, 1, length), U'\u2500');
  EXPECT_EQ(length, 3u);
  // The first three bytes are "x\xe2\x94": the lead byte at offset 1 calls for three bytes and
  // only two are left.
  EXPECT_FALSE(console::decodeUtf8(text.substr(0, 3), 1, length));  // cut off by the end
}

}  // namespace
