// The terminal profile made from facts alone: the environment, a terminfo type from the
// system's database, a window and made-up replies, with no terminal at all.
#include "host/ask/terminal_profile.h"

#include <gtest/gtest.h>

#include <string>

#include "host/draw/glyph_set.h"

namespace {

using host::ColourDepth;
using host::GraphicsMode;

host::TerminalFacts factsFor(const std::string& term, host::TerminalReplies replies = {},
                             host::KernelWindow window = {40, 100, 0, 0}) {
  host::TerminalFacts facts;
  facts.environment.term = term;
  facts.environment.charset = host::Charset::Utf8;
  facts.type = host::lookUpTerminalType(term.c_str(), &facts.typeProblem);
  facts.window = window;
  facts.replies = std::move(replies);
  facts.answersReadable = true;
  return facts;
}

host::TerminalReplies parsed(const std::string& bytes) {
  host::ReplyParser parser;
  std::string keys;
  parser.feed(bytes, &keys);
  return parser.replies();
}

const host::PictureRequest kAuto{GraphicsMode::Auto, {720, 400}, std::nullopt};
const host::PictureRequest kCells{GraphicsMode::Cells, {720, 400}, std::nullopt};

// Which questions each type is sent: kitty's APC string and DECRQM only to types that take
// strings they do not know; the name and DA2 only where eight colours may be sixteen;
// nothing at all to a type without ANSI sequences. Inside GNU screen (STY), which shows no
// pictures, nothing about pictures.
TEST(TerminalProfile, EachTypeIsAskedOnlyWhatItCanTake) {
  struct Case {
    const char* term;
    host::PictureRequest request;
    bool asked;
    bool kitty, version, secondary, synchronized;
    bool sty = false;
  };
  const Case cases[] = {
      {"xterm-256color", kAuto, true, true, true, false, true},
      {"xterm-256color", kCells, false, false, false, false, false},
      {"xterm", kCells, true, false, true, true, false},
      {"xterm-kitty", kAuto, true, true, true, false, true},
      // GNU screen and tmux by TERM: sixteen colours and cells, nothing to ask.
      {"screen", kCells, false, false, false, false, false},
      {"screen", kAuto, false, false, false, false, false, true},
      {"screen.xterm-256color", kAuto, false, false, false, false, false, true},
      {"screen.xterm-256color", kAuto, false, false, false, false, false},
      {"tmux-256color", kAuto, false, false, false, false, false},
      {"linux", kAuto, true, false, true, true, false},
      {"vt100", kAuto, true, false, true, false, false},
      {"vt220", kAuto, true, false, true, false, false},
      {"vt52", kAuto, false, false, false, false, false},
      {"vt52", kCells, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + (c.request.mode == GraphicsMode::Cells ? " cells" : "") +
                 (c.sty ? " with STY" : ""));
    host::TerminalFacts facts = factsFor(c.term);
    facts.environment.insideScreen = c.sty;
    ASSERT_TRUE(facts.type.has_value()) << facts.typeProblem;
    const auto q = host::burstQuestions(facts, c.request);
    ASSERT_EQ(q.has_value(), c.asked);
    if (!q) continue;
    EXPECT_EQ(q->kittyGraphics, c.kitty);
    EXPECT_EQ(q->version, c.version);
    EXPECT_EQ(q->secondaryAttributes, c.secondary);
    EXPECT_EQ(q->synchronizedOutput, c.synchronized);
    EXPECT_TRUE(q->cellSize == (c.request.mode != GraphicsMode::Cells));  // no kernel pixels
  }
}

// A forced protocol on a window whose pixels the kernel knows needs no cell size.
TEST(TerminalProfile, AForcedProtocolAsksOnlyWhatItNeeds) {
  const host::TerminalFacts known = factsFor("xterm-256color", {}, {40, 100, 1000, 760});
  const auto kitty = host::burstQuestions(known, {GraphicsMode::Kitty, {720, 400}, std::nullopt});
  ASSERT_TRUE(kitty.has_value());
  EXPECT_EQ(host::queryBurst(*kitty), "\x1b[?2026$p\x1b[c");
  const auto sixel =
      host::burstQuestions(factsFor("xterm-256color"), {GraphicsMode::Sixel, {}, std::nullopt});
  ASSERT_TRUE(sixel.has_value());
  EXPECT_EQ(host::queryBurst(*sixel), "\x1b[16t\x1b[?2;1;0S\x1b[?2026$p\x1b[c");
  host::TerminalFacts unreadable = known;
  unreadable.answersReadable = false;
  EXPECT_FALSE(host::burstQuestions(unreadable, kAuto).has_value());
}

// The profile's colours, glyphs and protocol as the replies come in.
TEST(TerminalProfile, RepliesDecideColoursAndProtocol) {
  struct Case {
    const char* name;
    const char* term;
    std::string replies;
    bool sty;
    host::PictureRequest request;
    ColourDepth depth;
    GraphicsMode graphics;
    bool notice;  // a picture found or asked for that the window cannot show
  };
  const std::string kitty = "\x1b_Gi=31;OK\x1b\\\x1bP>|kitty(0.26.5)\x1b\\";
  const Case cases[] = {
      {"xterm, no answer yet", "xterm", "", false, kAuto, ColourDepth::Colours8,
       GraphicsMode::Cells, false},
      {"xterm by name", "xterm", "\x1bP>|XTerm(379)\x1b\\", false, kAuto, ColourDepth::Colours16,
       GraphicsMode::Cells, false},
      {"GNU screen by DA2", "screen", "\x1b[>83;40900;0c\x1b[?1;2c", false, kCells,
       ColourDepth::Colours16, GraphicsMode::Cells, false},
      {"GNU screen by STY", "screen", "", true, kCells, ColourDepth::Colours16, GraphicsMode::Cells,
       false},
      {"sixel inside GNU screen", "xterm-256color", "\x1b[6;19;10t\x1b[?63;4c", true, kAuto,
       ColourDepth::Colours256, GraphicsMode::Cells, false},
      {"kitty with its cell size", "xterm-kitty", kitty + "\x1b[6;19;10t\x1b[?62;c", false, kAuto,
       ColourDepth::Colours256, GraphicsMode::Kitty, false},
      {"kitty before its cell size", "xterm-kitty", kitty, false, kAuto, ColourDepth::Colours256,
       GraphicsMode::Cells, true},
      {"kitty's cells too large", "xterm-kitty", kitty + "\x1b[6;19;7t", false, kAuto,
       ColourDepth::Colours256, GraphicsMode::Cells, true},
      {"absurd cells are no answer", "xterm-kitty", kitty + "\x1b[6;1000000;1000000t", false, kAuto,
       ColourDepth::Colours256, GraphicsMode::Cells, true},
      {"a VT340", "xterm", "\x1bP>|XTerm(379)\x1b\\\x1b[6;20;10t\x1b[?2;0;1000;1000S\x1b[?63;4c",
       false, kAuto, ColourDepth::Colours16, GraphicsMode::Sixel, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::TerminalFacts facts = factsFor(c.term, parsed(c.replies));
    facts.environment.insideScreen = c.sty;
    const host::TerminalProfile profile = host::profileOf(facts, c.request);
    EXPECT_EQ(profile.depth, c.depth);
    EXPECT_EQ(profile.graphics, c.graphics);
    EXPECT_EQ(!profile.notices.empty(), c.notice) << profile.notices;
  }
}

// kitty takes its frames; Konsole answers kitty's query too but takes whole images only,
// as any terminal that answers it and is not known to take frames.
TEST(TerminalProfile, OnlyKittyIsSentFrames) {
  const std::string kittyOk = "\x1b_Gi=31;OK\x1b\\";
  struct Case {
    const char* name;
    const char* term;
    std::string replies;
    bool frames;
  };
  const Case cases[] = {
      {"kitty", "xterm-kitty", kittyOk + "\x1bP>|kitty(0.26.5)\x1b\\\x1b[6;19;10t\x1b[?62;c", true},
      {"Konsole 22.12", "xterm-256color",
       kittyOk + "\x1bP>|Konsole 22.12.3\x1b\\\x1b[6;19;10t\x1b[?62;1;4c", false},
      {"a terminal without a name", "xterm-256color", kittyOk + "\x1b[6;19;10t\x1b[?62;c", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const host::TerminalProfile profile =
        host::profileOf(factsFor(c.term, parsed(c.replies)), kAuto);
    EXPECT_EQ(profile.graphics, GraphicsMode::Kitty);
    EXPECT_EQ(profile.kittyFrames, c.frames);
  }
}

// The scale is chosen for the window as it is: the largest whole scale that fits with a row
// to spare, --scale where it fits, and cells with a note when not even 1x fits. A window
// that changes size is a new choice from the same request.
TEST(TerminalProfile, TheScaleIsChosenForTheWindowAsItIs) {
  const std::string kitty = "\x1b_Gi=31;OK\x1b\\\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c";
  struct Case {
    host::KernelWindow window;  // rows, columns and pixels
    std::optional<int> scale;
    GraphicsMode graphics;
    int chosen;
    bool notice;
  };
  const Case cases[] = {
      {{50, 200, 2000, 1000}, std::nullopt, GraphicsMode::Kitty, 2, false},
      {{40, 100, 1000, 800}, std::nullopt, GraphicsMode::Kitty, 1, false},
      {{50, 200, 2000, 1000}, 1, GraphicsMode::Kitty, 1, false},
      {{40, 100, 1000, 800}, 2, GraphicsMode::Kitty, 1, true},
      {{20, 60, 600, 300}, std::nullopt, GraphicsMode::Cells, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window.xPixels) + " x " + std::to_string(c.window.yPixels) +
                 " scale " + std::to_string(c.scale.value_or(0)));
    host::PictureRequest request = kAuto;
    request.scale = c.scale;
    const host::TerminalProfile profile =
        host::profileOf(factsFor("xterm-kitty", parsed(kitty), c.window), request);
    EXPECT_EQ(profile.graphics, c.graphics);
    EXPECT_EQ(!profile.notices.empty(), c.notice) << profile.notices;
    if (c.graphics == GraphicsMode::Cells) continue;
    EXPECT_EQ(profile.pictureScale, c.chosen);
    EXPECT_EQ(profile.picture.width, 720 * c.chosen);
  }
}

// The largest numbers a terminal may send: a cell of 1000 pixels in a window of 65535
// columns is worked out without overflow, and the picture does not "fit" by a wrap.
TEST(TerminalProfile, TheLargestWindowIsWorkedOutWide) {
  const std::string kitty = "\x1b_Gi=31;OK\x1b\\\x1b[6;1000;1000t";
  const host::TerminalFacts facts = factsFor("xterm-kitty", parsed(kitty), {25, 65535, 0, 0});
  const host::TerminalProfile profile = host::profileOf(facts, kAuto);
  EXPECT_EQ(profile.window.width, 65535000);
  EXPECT_EQ(profile.window.height, 25000);
  EXPECT_EQ(profile.graphics, GraphicsMode::Kitty);
}

// A VT52 shows 7-bit bytes only, whatever the locale: its own graphics set and ASCII.
TEST(TerminalProfile, AVt52GetsNoByteAbove127InAUtf8Locale) {
  const host::TerminalProfile profile = host::profileOf(factsFor("vt52"), kCells);
  const host::GlyphSet glyphs = host::GlyphSet::forCharset(profile.charset, *profile.type);
  int fromItsSet = 0;
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const auto glyph = glyphs.glyph(static_cast<std::uint8_t>(code));
    for (const char byte : glyph.bytes) EXPECT_LT(static_cast<unsigned char>(byte), 0x80);
    fromItsSet += glyph.lineDrawing ? 1 : 0;
  }
  EXPECT_GT(fromItsSet, 0);
}

}  // namespace
