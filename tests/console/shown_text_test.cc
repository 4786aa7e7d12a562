// Text from outside the program, as a message shows it.
#include "console/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(ShownText, EscapesWhatATerminalWouldActOnAndKeepsTheRest) {
  struct Case {
    const char* what;
    std::string text;
    std::string shown;
  };
  // Malformed sequences are escaped byte by byte and reading goes on after them: C3 followed by a
  // parenthesis keeps the parenthesis. C0 AF would be an overlong slash, ED A0 80 the surrogate
  // U+D800, and F4 90 80 80 the value 110000 hex, past the last code point. The NUL case needs the
  // s suffix, or its text would end after the first letter.
  const Case cases[] = {
      {"plain", "MAIN.GLX", "MAIN.GLX"},
      {"letters and frames", "caf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90",
       "caf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90"},
      {"emoji", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"a window title", "/bin/\x1b]2;title\x07", "/bin/\\x1B]2;title\\x07"},
      {"a cursor report", "\x1b[6n", "\\x1B[6n"},
      {"line ends and a tab", "a\tb\nc\rd", "a\\x09b\\x0Ac\\x0Dd"},
      {"NUL and DEL", "a\0b\x7f"s, "a\\x00b\\x7F"},
      {"C1 in UTF-8", "\xc2\x80 \xc2\x9b \xc2\x9f", "\\u0080 \\u009B \\u009F"},
      {"next to C1", "\xc2\xa0\xc2\xbf", "\xc2\xa0\xc2\xbf"},
      {"a raw C1 byte",
       "\x9b"
       "6n",
       "\\x9B6n"},
      {"a right-to-left override", "txt.\xe2\x80\xaegpj", "txt.\\u202Egpj"},
      {"embeddings", "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad",
       "\\u202A\\u202B\\u202C\\u202D"},
      {"isolates", "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9",
       "\\u2066\\u2067\\u2068\\u2069"},
      {"marks", "\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\u200E\\u200F\\u061C"},
      {"next to the marks: a joiner, a narrow space", "\xe2\x80\x8d\xe2\x80\xaf",
       "\xe2\x80\x8d\xe2\x80\xaf"},
      {"a byte order mark", "(\xef\xbb\xbf)", "(\\uFEFF)"},
      {"zero-width space, non-joiner, word joiner",
       "a\xe2\x80\x8b\xe2\x80\x8c\xe2\x81\xa0"
       "b",
       "a\\u200B\\u200C\\u2060b"},
      {"soft hyphen, invisible plus", "\xc2\xad\xe2\x81\xa4", "\\u00AD\\u2064"},
      {"line and paragraph separators", "\xe2\x80\xa8\xe2\x80\xa9", "\\u2028\\u2029"},
      {"a Hangul filler, a deprecated format character", "\xe3\x85\xa4\xe2\x81\xaa",
       "\\u3164\\u206A"},
      {"a tag beyond the first plane", "a\xf3\xa0\x81\x81", "a\\U000E0041"},
      {"an emoji sequence: joiner and variation selector kept",
       "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x94\xa7\xe2\x9d\xa4\xef\xb8\x8f",
       "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x94\xa7\xe2\x9d\xa4\xef\xb8\x8f"},
      {"a lead byte alone", "\xc3(", "\\xC3("},
      {"cut off at the end", "ab\xe2\x82", "ab\\xE2\\x82"},
      {"overlong", "\xc0\xaf", "\\xC0\\xAF"},
      {"a surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"a backslash", "a\\x1B", "a\\\\x1B"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(console::shownText(c.text), c.shown) << c.what;
}

}  // namespace
