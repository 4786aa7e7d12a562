/*
 * Feeds terminal output to host::ReplyParser and checks how it sorts the bytes: replies fill
 * parser.replies(), and typed keys are appended to a string in the order they came. Input goes
 * through feed, once per read, and then finish; the replies then pass through identifyTerminal to
 * chooseGraphics, which picks the graphics mode. The DA1 reply marks the end of the answers, which
 * is why done() waits for it and queryBurst asks for it last. Each case has its own parser, since
 * a parser carries state from one read to the next.
 */
#include "host/ask/terminal_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ask/graphics_mode.h"

namespace {

using host::GraphicsMode;

// The replies real terminals sent to the whole burst (kitty's query, XTVERSION, the cell
// size, DA1), byte for byte, and what they must give.
struct ReplyCase {
  const char* name;
  std::vector<std::string> reads;  // as the reads returned them
  const char* term;
  // The mode depends on the replies and on TERM together: the same mlterm bytes give Iterm under
  // "mlterm" and Sixel under "xterm-256color".
  GraphicsMode mode;
  std::string keys;  // what was typed among the replies
  // True only when the DA1 reply has arrived. Other replies, or none, leave it false.
  bool answered;
  std::string version;
  // Zero means that no usable size was reported. The reply names the height first, so "6;19;10t"
  // is a cell 10 wide and 19 high.
  int cellWidth;
  int cellHeight;
};

const std::string kKitty = "\x1b_Gi=31;OK\x1b\\\x1bP>|kitty(0.26.5)\x1b\\\x1b[6;19;10t\x1b[?62;c";
const std::string kXterm = "\x1bP>|XTerm(379)\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
// This has the same name as kXterm, so only the attribute 4 (sixel) in the DA1 list tells the two
// apart and changes the mode from Cells to Sixel.
const std::string kVt340 = "\x1bP>|XTerm(379)\x1b\\\x1b[?63;1;2;4;6;9;15;16;22;28c";
const std::string kMlterm = "\x1b[6;14;7t\x1b[?63;1;2;3;4;6;7;15;18;22;29c";
const std::string kTmux = "\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c";

TEST(TerminalQuery, RepliesGiveTheProtocolAndKeepTheKeys) {
  // In "garbage", the control byte \x01 breaks off the unfinished "\x1b[?1;2", which is then
  // handed back as keys, while the OSC string closed by BEL is dropped. In "keys in the middle",
  // an ESC directly before a reply is a key of its own and must survive. The "another image" case
  // needs the key i and the number 31 to match whole: i=310, i=3 and xi=31 are not answers to the
  // query.
  const ReplyCase cases[] = {
      {"kitty", {kKitty}, "xterm-kitty", GraphicsMode::Kitty, "", true, "kitty(0.26.5)", 10, 19},
      {"xterm", {kXterm}, "xterm", GraphicsMode::Cells, "", true, "XTerm(379)", 0, 0},
      {"xterm as a VT340", {kVt340}, "xterm", GraphicsMode::Sixel, "", true, "XTerm(379)", 0, 0},
      {"mlterm", {kMlterm}, "mlterm", GraphicsMode::Iterm, "", true, "", 7, 14},
      {"mlterm's sixel under another type",
       {kMlterm},
       "xterm-256color",
       GraphicsMode::Sixel,
       "",
       true,
       "",
       7,
       14},
      {"WezTerm",
       {"\x1bP>|WezTerm 20230712\x1b\\\x1b[?65;4;6;18;22c"},
       "xterm-256color",
       GraphicsMode::Iterm,
       "",
       true,
       "WezTerm 20230712",
       0,
       0},
      {"tmux", {kTmux}, "screen", GraphicsMode::Cells, "", true, "tmux 3.3a", 0, 0},
      {"sixel through screen",
       {"\x1b[?63;4c"},
       "screen-256color",
       GraphicsMode::Cells,
       "",
       true,
       "",
       0,
       0},
      {"nothing", {}, "xterm", GraphicsMode::Cells, "", false, "", 0, 0},
      {"a kitty error",
       {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c"},
       "xterm",
       GraphicsMode::Cells,
       "",
       true,
       "",
       0,
       0},
      {"garbage",
       {"\x1b[?1;2", "\x01\x1b]junk\x07zz"},
       "xterm",
       GraphicsMode::Cells,
       "\x1b[?1;2\x01zz",
       false,
       "",
       0,
       0},
      {"split over reads",
       {"\x1b", "_Gi=31;O", "K\x1b", "\\\x1bP>|kit", "ty(0.26.5)\x1b\\\x1b[6;19", ";10t\x1b[?6",
        "2;c"},
       "xterm-kitty",
       GraphicsMode::Kitty,
       "",
       true,
       "kitty(0.26.5)",
       10,
       19},
      {"keys in the middle",
       {"ls\x1b_Gi=31;OK\x1b\\", "\x1b[A\x1bOP", "q\x1b\x1b[6;19;10t\x1bx", "\x1b[?62;c"},
       "xterm-kitty",
       GraphicsMode::Kitty,
       "ls\x1b[A\x1bOPq\x1b\x1bx",
       true,
       "",
       10,
       19},
      {"kitty's answer for another image",
       {"\x1b_Gi=310;OK\x1b\\\x1b_Gi=3;OK\x1b\\\x1b_Gxi=31;OK\x1b\\\x1b[?62c"},
       "xterm-kitty",
       GraphicsMode::Cells,
       "",
       true,
       "",
       0,
       0},
      {"kitty's answer with more keys",
       {"\x1b_Gp=7,i=31;OK\x1b\\\x1b[?62c"},
       "xterm-kitty",
       GraphicsMode::Kitty,
       "",
       true,
       "",
       0,
       0},
      {"keys after the end",
       {kVt340 + "yes\r"},
       "xterm",
       GraphicsMode::Sixel,
       "yes\r",
       true,
       "XTerm(379)",
       0,
       0},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    host::ReplyParser parser;
    std::string keys;
    // One parser and one string serve all the pieces, so a reply cut anywhere, even between ESC
    // and its backslash, must still be recognised, and keys must stay in order across reads.
    for (const std::string& piece : c.reads) parser.feed(piece, &keys);
    // The keys are compared only after finish, which takes the same string and can still add to it
    // once no more input is coming.
    parser.finish(&keys);
    EXPECT_EQ(parser.done(), c.answered);
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(parser.replies().version, c.version);
    EXPECT_EQ(parser.replies().cellWidth, c.cellWidth);
    EXPECT_EQ(parser.replies().cellHeight, c.cellHeight);
    EXPECT_EQ(host::chooseGraphics(parser.replies(),
                                   host::identifyTerminal(c.term, false, parser.replies())),
              c.mode);
  }
}

TEST(TerminalQuery, TheBurstAsksEachQuestionOnceWithDa1Last) {
  // Even with no question set, DA1 is sent, because its answer is what ends the wait.
  EXPECT_EQ(host::queryBurst({}), "\x1b[c");
  host::TerminalQuestions all;
  all.kittyGraphics = all.version = all.cellSize = all.graphicsLimit = all.synchronizedOutput =
      all.secondaryAttributes = true;
  // The i=31 in kitty's query is the number the parser looks for in the answer, so the two must
  // change together.
  EXPECT_EQ(host::queryBurst(all),
            "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[>0q\x1b[16t\x1b[?2;1;0S"
            "\x1b[?2026$p\x1b[>c\x1b[c");
}

// The numbers of the replies the intro did not have before: the largest sixel picture, the
// synchronized output mode, DA2. A number out of range is no answer.
TEST(TerminalQuery, NewRepliesAreReadAndAbsurdNumbersAreNotTaken) {
  struct Case {
    const char* name;
    std::string bytes;
    int cellWidth, cellHeight, widthLimit, heightLimit;
    bool synchronized;
    std::vector<int> da2;
  };
  // One bad number discards the whole pair: 100001 by 1000 leaves both limits at 0, and a cell
  // height too long for a 64-bit integer discards the width of 5 as well. For mode 2026, the
  // states 1 (set) and 2 (reset) both show that the terminal knows the mode, while 0 means that it
  // does not.
  const Case cases[] = {
      {"xterm's limit", "\x1b[?2;0;1000;1000S", 0, 0, 1000, 1000, false, {}},
      {"a limit refused", "\x1b[?2;3;0S", 0, 0, 0, 0, false, {}},
      {"a limit beyond pictures", "\x1b[?2;0;100001;1000S", 0, 0, 0, 0, false, {}},
      {"a limit of zero", "\x1b[?2;0;0;0S", 0, 0, 0, 0, false, {}},
      {"synchronized, reset", "\x1b[?2026;2$y", 0, 0, 0, 0, true, {}},
      {"synchronized, set", "\x1b[?2026;1$y", 0, 0, 0, 0, true, {}},
      {"synchronized unknown", "\x1b[?2026;0$y", 0, 0, 0, 0, false, {}},
      {"another mode", "\x1b[?2027;1$y", 0, 0, 0, 0, false, {}},
      {"GNU screen's DA2", "\x1b[>83;40900;0c", 0, 0, 0, 0, false, {83, 40900, 0}},
      {"a cell of 1000 pixels", "\x1b[6;1000;1000t", 1000, 1000, 0, 0, false, {}},
      {"a cell of a million pixels", "\x1b[6;1000000;1000000t", 0, 0, 0, 0, false, {}},
      {"a cell beyond every number", "\x1b[6;99999999999999999999;5t", 0, 0, 0, 0, false, {}},
      {"a cell of zero pixels", "\x1b[6;0;0t", 0, 0, 0, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::ReplyParser parser;
    std::string keys;
    parser.feed(c.bytes, &keys);
    parser.finish(&keys);
    // A reply whose numbers are refused is still a reply, so its bytes must not turn up as typed
    // input.
    EXPECT_EQ(keys, "");
    EXPECT_EQ(parser.replies().cellWidth, c.cellWidth);
    EXPECT_EQ(parser.replies().cellHeight, c.cellHeight);
    EXPECT_EQ(parser.replies().graphicsWidthLimit, c.widthLimit);
    EXPECT_EQ(parser.replies().graphicsHeightLimit, c.heightLimit);
    EXPECT_EQ(parser.replies().synchronizedOutput, c.synchronized);
    EXPECT_EQ(parser.replies().secondaryAttributes, c.da2);
    // DA2 ends in "c" like DA1, but its ">" marks it as a different reply, so it must not end the
    // burst.
    EXPECT_FALSE(parser.done());
  }
}

// Replies nobody asked for are replies all the same; keys that look a little like them stay
// keys, in order.
TEST(TerminalQuery, UnaskedRepliesAreNeverKeysAndKeysStayKeys) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string keys;
  };
  // The BEL case splits its literal because a hex escape takes every hex digit after it: "\x07b"
  // would be the single byte 0x7b. Alt-P and Alt-] send the same two bytes that open a DCS or OSC
  // string, so "\x1bPx" can only be told to be keys when the ESC of the next reply arrives without
  // closing the string. The "?" separates kitty's flags report "\x1b[?0u" from its key report
  // "\x1b[97;5u".
  const Case cases[] = {
      {"DA2", "a\x1b[>1;4000;0cb", "ab"},
      {"an OSC ended by BEL",
       "a\x1b]11;rgb:0000/0000/0000\x07"
       "b",
       "ab"},
      {"an OSC ended by ST", "a\x1b]10;rgb:ffff/ffff/ffff\x1b\\b", "ab"},
      {"a mode report", "\x1b[?1049;2$y", ""},
      {"a status report", "\x1b[0n", ""},
      {"a window report", "\x1b[8;40;100t", ""},
      {"kitty's keyboard flags", "\x1b[?0u", ""},
      {"arrows and function keys", "\x1b[A\x1b[1;5C\x1b[15~\x1bOP",
       "\x1b[A\x1b[1;5C\x1b[15~\x1bOP"},
      {"a mouse report", "\x1b[<0;10;5M", "\x1b[<0;10;5M"},
      {"kitty's key report", "\x1b[97;5u", "\x1b[97;5u"},
      {"Alt-P then a reply", "\x1bPx\x1b[?62;c", "\x1bPx"},
      {"Alt-] then a reply", "\x1b]y\x1bP>|XTerm(379)\x1b\\", "\x1b]y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::ReplyParser parser;
    std::string keys;
    parser.feed(c.bytes, &keys);
    parser.finish(&keys);
    EXPECT_EQ(keys, c.keys);
  }
}

}  // namespace
