// glx text's conversion: UTF-8 with Unix line ends in, the intro's code page 437 text out.
#include "app/text_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/control_codes.h"
#include "console/text.h"
#include "pc/code_page_437.h"

namespace {

std::string convert(const std::string& utf8) {
  std::string err;
  const auto text = app::codePage437Text(utf8, &err);
  EXPECT_TRUE(text.has_value()) << err;
  return text.value_or("");
}

std::string refusal(const std::string& utf8) {
  std::string err;
  EXPECT_FALSE(app::codePage437Text(utf8, &err).has_value()) << utf8;
  return err;
}

TEST(TextConvert, EveryCharacterTheConsoleShowsComesBackAsItsOwnCode) {
  // Each code that prints as a glyph, written in UTF-8 as the PC shows it, converts to
  // that code, and back through the code page gives the same UTF-8.
  std::string utf8;
  std::string codes;
  for (int code = 1; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    if (console::actsAsControl(c)) continue;
    utf8 += pc::glyphUtf8(c);
    codes.push_back(static_cast<char>(c));
  }
  utf8 += "\n";
  ASSERT_EQ(convert(utf8), codes + "\r\n");
  std::string back;
  for (char c : codes) back += pc::glyphUtf8(static_cast<std::uint8_t>(c));
  EXPECT_EQ(back + "\n", utf8);
}

TEST(TextConvert, LineEndsBecomeCarriageReturnAndLineFeed) {
  struct Case {
    const char* utf8;
    const char* want;
  };
  const Case cases[] = {
      {"one\ntwo\n", "one\r\ntwo\r\n"},
      {"one\ntwo", "one\r\ntwo"},            // a last line without a line end keeps none
      {"\n\n", "\r\n\r\n"},                  // empty lines stay
      {"dos\r\nunix\n", "dos\r\nunix\r\n"},  // a CR LF already there is one line end
      {"\xef\xbb\xbfmark\n", "mark\r\n"},    // an editor's byte-order mark is dropped
      {"a\tb\n", "a\tb\r\n"},                // a tab stays a tab
      {"caf\xc3\xa9 \xe2\x95\x94\n", "caf\x82 \xc9\r\n"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(convert(c.utf8), c.want) << c.utf8;
}

TEST(TextConvert, RefusesWhatCodePage437CannotCarryWithItsLineAndColumn) {
  struct Case {
    const char* utf8;
    const char* where;
    const char* why;
  };
  const Case cases[] = {
      {"euro \xe2\x82\xac\n", "line 1, column 6", "U+20AC"},
      {"ok\n\xc5\x93uvre\n", "line 2, column 1", "U+0153"},  // a ligature cp437 lacks
      {"ok\nok\n  \xf0\x9f\x98\x80\n", "line 3, column 3", "U+1F600"},
      {"\xef\xbb\xbf"
       "ab\xe2\x82\xac",
       "line 1, column 3", "U+20AC"},                           // the mark takes no column
      {"ok\n\xef\xbb\xbfx\n", "line 2, column 1", "U+FEFF"},    // a mark after the start is not one
      {"\xe2\x80\xa2 bullet\n", "line 1, column 1", "code 7"},  // shows only in a cell
      {"note \xe2\x99\xaa\n", "line 1, column 6", "code 13"},
      {"a\x0c"
       "b\n",
       "line 1, column 2", "U+000C"},  // a form feed would clear the screen
      {"lone\rreturn\n", "line 1, column 5", "U+000D"},
      {"bad \xc3(\n", "line 1, column 5", "not UTF-8"},
      {"overlong \xc0\xaf\n", "line 1, column 10", "not UTF-8"},
      {"cut \xe2\x82", "line 1, column 5", "not UTF-8"},
      {"surrogate \xed\xa0\x80\n", "line 1, column 11", "not UTF-8"},
  };
  for (const auto& c : cases) {
    const std::string err = refusal(c.utf8);
    EXPECT_EQ(err.rfind(c.where, 0), 0u) << c.utf8 << ": " << err;
    EXPECT_NE(err.find(c.why), std::string::npos) << c.utf8 << ": " << err;
    EXPECT_EQ(err.find('\n'), std::string::npos) << c.utf8 << ": " << err;
  }
}

TEST(TextConvert, RefusesALineLongerThanTheIntroReadsOnceAtItsFirstCharacterPastIt) {
  const std::size_t most = console::kMaxTextLength;
  EXPECT_EQ(convert(std::string(most, 'A') + "\n").size(), most + 2);
  const std::string err = refusal("ok\n" + std::string(most, 'A') + "\t" + std::string(9000, 'B'));
  EXPECT_EQ(err, "line 2, column " + std::to_string(most + 1) +
                     ": the line goes on past 32767 characters, more than the intro reads "
                     "(error 15)");
  // The count starts again on each line.
  EXPECT_EQ(convert(std::string(most, 'A') + "\n" + std::string(most, 'B')).size(), 2 * most + 2);
}

TEST(TextConvert, NamesEveryRefusedPlaceAtOnceTheFirstTwentyInFull) {
  EXPECT_EQ(refusal("\xe2\x82\xac ok \xff\nfine\n\xe2\x80\xa2\n"),
            "line 1, column 1: U+20AC (\xe2\x82\xac) has no code page 437 character\n"
            "line 1, column 6: not UTF-8\n"
            "line 3, column 1: \xe2\x80\xa2 is code 7, which the console acts on instead of "
            "showing");
  std::string many;
  for (int i = 0; i < 25; ++i) many += "\xe2\x82\xac\n";
  const std::string err = refusal(many);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 20) << err;
  EXPECT_NE(err.find("line 20, column 1"), std::string::npos) << err;
  EXPECT_EQ(err.find("line 21,"), std::string::npos) << err;
  EXPECT_TRUE(err.ends_with("\n5 more characters refused")) << err;
}

// The text as it comes through a pipe: cut anywhere, even inside a character or between a
// carriage return and its line feed, it converts as a whole.
TEST(TextConvert, APieceAtATimeConvertsAsTheWhole) {
  struct Case {
    std::string utf8;
    std::string converted;  // empty: refused with `refusal`
    std::string refusal;
  };
  const std::vector<Case> cases{
      {"\xef\xbb\xbf"
       "caf\xc3\xa9\r\n\xe2\x95\x94\xe2\x95\x90\n",
       "caf\x82\r\n\xc9\xcd\r\n", ""},
      {"ok\n\xf0\x9f\x98\x80 \xe2\x82\xac\xff\x80\x80x", "",
       "line 2, column 1: U+1F600 (\xf0\x9f\x98\x80) has no code page 437 character\n"
       "line 2, column 3: U+20AC (\xe2\x82\xac) has no code page 437 character\n"
       "line 2, column 4: not UTF-8"},
  };
  for (const auto& c : cases) {
    for (std::size_t piece = 1; piece <= c.utf8.size(); ++piece) {
      SCOPED_TRACE("pieces of " + std::to_string(piece));
      app::TextConverter converter;
      std::string out;
      for (std::size_t at = 0; at < c.utf8.size(); at += piece) {
        converter.feed(std::string_view(c.utf8).substr(at, piece), &out);
      }
      converter.finish(&out);
      EXPECT_EQ(converter.refusals().text(), c.refusal);
      if (c.refusal.empty()) {
        EXPECT_EQ(out, c.converted);
      } else {
        EXPECT_EQ(out, "ok\r\n");  // what came before the first refusal, nothing after
      }
    }
  }
}

// An endless line (zeros from a device) ends the reading at its first character past what
// the intro reads, and says so last, after the refusals before it.
TEST(TextConvert, ALineTooLongEndsTheText) {
  app::TextConverter converter;
  const std::string zeros(4096, '\0');
  std::string out;
  int pieces = 0;
  while (!converter.stopped() && pieces < 1000) {
    converter.feed(zeros, &out);
    ++pieces;
  }
  ASSERT_TRUE(converter.stopped());
  // 32,768 characters: the eighth piece holds the first one too many, the ninth the few
  // bytes at its end that were held back in case a character went on.
  EXPECT_LE(pieces, 9);
  const std::string err = converter.refusals().text();
  EXPECT_EQ(err.rfind("line 1, column 1: control character U+0000 is not converted\n", 0), 0u);
  EXPECT_TRUE(
      err.ends_with("\n32747 more characters refused\n"
                    "line 1, column 32768: the line goes on past 32767 characters, more "
                    "than the intro reads (error 15)"))
      << err.substr(err.size() - 200);
  EXPECT_EQ(out, "");
}

}  // namespace
