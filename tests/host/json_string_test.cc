/*
 * Checks host::jsonString against two tables of byte strings with the exact JSON text expected:
 * valid UTF-8 keeps its bytes apart from the characters that need an escape, and invalid bytes are
 * replaced one by one.
 */
#include "host/json_string.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonString, EscapesWhatJsonForbidsAndPassesUtf8Through) {
  struct Case {
    std::string bytes;
    std::string json;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"abc", R"("abc")"},
      {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
      {"\x1b[1;31m", R"("\u001b[1;31m")"},
      {std::string("\n\r\t\0\x7f", 5), R"("\u000a\u000d\u0009\u0000\u007f")"},
      {"\xc3\xa9\xe2\x98\xba\xf0\x9f\x98\x80", "\"\xc3\xa9\xe2\x98\xba\xf0\x9f\x98\x80\""},
      {"\xc2\x80\xef\xbf\xbf\xf4\x8f\xbf\xbf", "\"\xc2\x80\xef\xbf\xbf\xf4\x8f\xbf\xbf\""},
  };
  for (const auto& c : cases) EXPECT_EQ(host::jsonString(c.bytes), c.json) << c.json;
}

TEST(JsonString, EachByteOutsideValidUtf8BecomesAReplacementCharacter) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string json;
  };
  // Bytes count, not characters: ed a0 80 gives three replacements. A quote right after a cut-off
  // sequence is still escaped as a quote.
  const Case cases[] = {
      {"stray continuation", "a\x80z", R"("a\ufffdz")"},
      {"never a lead byte", "\xff\xfe", R"("\ufffd\ufffd")"},
      {"overlong slash", "\xc0\xaf", R"("\ufffd\ufffd")"},
      {"overlong three bytes", "\xe0\x80\xaf", R"("\ufffd\ufffd\ufffd")"},
      {"surrogate", "\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
      {"cut short", "\xe2\x98", R"("\ufffd\ufffd")"},
      {"cut short by ASCII", "\xe2\x98\"", R"("\ufffd\ufffd\"")"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::jsonString(c.bytes), c.json) << c.what;
}

}  // namespace
