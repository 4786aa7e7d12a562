#include "host/draw/plain_text_view.h"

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

// The title screen's words in reading order, each once: the title at once; the text rows,
// which come in pairs from the outside in, in their own order once the maker's notice
// shows that the reveal is over; the warning; the footer, which stood from the first
// screen, last. Frames and shades split a row; a row the warning panel covers keeps the
// words it showed whole.
TEST(PlainTextView, WritesEachPartOnceInReadingOrderWhenItIsOver) {
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  testing_support::StringSink sink;
  host::PlainTextView view(sink, host::GlyphSet::utf8());

  put(video, 25, 1, codes({kFullBlock}) + "  the footer  " + codes({kFullBlock}));
  // Code 0 and code 255 show as empty cells, as the space does: no part of the words.
  put(video, 1, 10, codes({0xFF}) + " A title" + codes({0x00, 0xFF}));
  view.pauseBegins(video, 18);
  put(video, 4, 5, codes({kDoubleVertical, kMediumShade}) + " first line " + codes({kMediumShade}));
  put(video, 15, 5,
      codes({kDoubleVertical}) + "  last  line, long enough" + codes({kDoubleVertical}));
  view.pauseBegins(video, 1);
  put(video, 5, 5, codes({kDoubleVertical}) + "second " + codes({kMediumShade}) + " line");
  view.pauseBegins(video, 1);
  put(video, 21, 28, "the notice");
  view.pauseBegins(video, 36);
  // The warning panel over the last text line.
  put(video, 13, 28, codes({0xC9}) + std::string(25, char(0xCD)) + codes({0xBB}));
  put(video, 15, 28,
      codes({kDoubleVertical}) + "Kopi" + codes({kEDiaeresis}) + "ren" + std::string(18, ' ') +
          codes({kDoubleVertical}));
  view.pauseBegins(video, 36);
  view.pauseBegins(video, 36);  // nothing new: nothing written

  ASSERT_EQ(sink.writes.size(), 3u) << sink.all;
  EXPECT_EQ(sink.writes[0], "A title\n");
  EXPECT_EQ(sink.writes[1], "first line\nsecond line\nlast  line, long enough\nthe notice\n");
  EXPECT_EQ(sink.writes[2], "Kopi\xc3\xabren\nthe footer\n");
}

TEST(PlainTextView, InAsciiWritesTheNearestLetters) {
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  testing_support::StringSink sink;
  host::PlainTextView view(sink, host::GlyphSet::ascii());
  put(video, 1, 1, "Kopi" + codes({kEDiaeresis}) + "ren " + codes({kMediumShade, kMediumShade}));
  view.pauseBegins(video, 1);
  EXPECT_EQ(sink.all, "Kopieren\n");
}

}  // namespace
