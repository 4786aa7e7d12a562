#include "host/plain_text_view.h"

#include <gtest/gtest.h>

#include <string>

#include "support/string_sink.h"

namespace {

// Code page 437: a double vertical frame, a medium shade, a full block, e with diaeresis.
constexpr std::uint8_t kDoubleVertical = 0xBA;
constexpr std::uint8_t kMediumShade = 0xB1;
constexpr std::uint8_t kFullBlock = 0xDB;
constexpr std::uint8_t kEDiaeresis = 0x89;

void put(pc::VideoAdapter& video, int row, int col, const std::string& codes) {
  for (const char c : codes)
    video.setCell(row, col++, pc::Cell{static_cast<std::uint8_t>(c), 0x1E});
}

std::string codes(std::initializer_list<std::uint8_t> list) {
  return std::string(list.begin(), list.end());
}

// Each still screen gives the words that appeared since the last one, a row a line, top to
// bottom; frames and shades split a row, and a piece that did not change is not repeated.
TEST(PlainTextView, WritesTheWordsEachStillScreenAddsAndOnlyThose) {
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  testing_support::StringSink sink;
  host::PlainTextView view(sink, host::GlyphSet::utf8());

  put(video, 25, 1, codes({kFullBlock}) + "  the footer  " + codes({kFullBlock}));
  // Code 0 and code 255 show as empty cells, as the space does: no part of the words.
  put(video, 1, 10, codes({0xFF}) + " A title" + codes({0x00, 0xFF}));
  view.pauseBegins(video, 18);
  put(video, 4, 5,
      codes({kDoubleVertical, kMediumShade}) + " old text " + codes({kMediumShade}) + " more " +
          codes({kDoubleVertical}));
  view.pauseBegins(video, 9);
  // A panel over the middle piece: only its own words are new.
  put(video, 4, 9,
      codes({kDoubleVertical}) + "Kopi" + codes({kEDiaeresis}) + "ren" + codes({kDoubleVertical}));
  view.pauseBegins(video, 36);
  view.pauseBegins(video, 36);  // nothing new: nothing written

  ASSERT_EQ(sink.writes.size(), 3u);
  EXPECT_EQ(sink.writes[0], "A title\nthe footer\n");
  EXPECT_EQ(sink.writes[1], "old text more\n");
  EXPECT_EQ(sink.writes[2], "Kopi\xc3\xabren\n");
}

TEST(PlainTextView, InAsciiWritesTheNearestLetters) {
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  testing_support::StringSink sink;
  host::PlainTextView view(sink, host::GlyphSet::ascii());
  put(video, 3, 1, "Kopi" + codes({kEDiaeresis}) + "ren " + codes({kMediumShade, kMediumShade}));
  view.pauseBegins(video, 1);
  EXPECT_EQ(sink.all, "Kopieren\n");
}

}  // namespace
