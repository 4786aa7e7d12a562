/*
 * Tests the questions put to a terminal, the parsing of its replies and the graphics mode chosen
 * from them. The table test feeds recorded bytes to ReplyParser piece by piece and passes the
 * result, with the type name, to chooseGraphics. The last two tests run queryTerminal over a
 * pseudo-terminal whose master side the test plays. Bytes that are no reply must come out again as
 * keys, in order.
 */
#include "host/terminal_query.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "host/graphics_mode.h"

namespace {

using host::GraphicsMode;

// The replies real terminals sent to the whole burst (kitty's query, XTVERSION, the cell
// size, DA1), byte for byte, and what they must give.
struct ReplyCase {
  const char* name;
  std::vector<std::string> reads;  // as the reads returned them
  const char* term;
  GraphicsMode mode;
  std::string keys;  // what was typed among the replies
  // What done() must say: true once the DA1 reply is complete. The burst asks that question last,
  // so its reply closes the exchange.
  bool answered;
  std::string version;
  // The size reply gives the height first: ESC [ 6 ; 19 ; 10 t is 10 wide and 19 high. Both stay 0
  // when no such reply came.
  int cellWidth;
  int cellHeight;
};

const std::string kKitty = "\x1b_Gi=31;OK\x1b\\\x1bP>|kitty(0.26.5)\x1b\\\x1b[6;19;10t\x1b[?62;c";
const std::string kXterm = "\x1bP>|XTerm(379)\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
// The DA1 list has a 4, the mark for sixel graphics, which kXterm lacks; with the same version
// string the choice moves from Cells to Sixel.
const std::string kVt340 = "\x1bP>|XTerm(379)\x1b\\\x1b[?63;1;2;4;6;9;15;16;22;28c";
const std::string kMlterm = "\x1b[6;14;7t\x1b[?63;1;2;3;4;6;7;15;18;22;29c";
const std::string kTmux = "\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c";

TEST(TerminalQuery, RepliesGiveTheProtocolAndKeepTheKeys) {
  // The type name counts as well as the bytes: kMlterm gives Iterm under mlterm but Sixel under
  // xterm-256color, and a 4 in DA1 still gives Cells under screen-256color.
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
       "\x1b[?1;2\x01\x1b]junk\x07zz",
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
    // One parser takes all the pieces, so a reply may be cut anywhere, even between ESC and the
    // byte after it.
    for (const std::string& piece : c.reads) parser.feed(piece, &keys);
    // Bytes held back as the possible start of a reply can still come out as keys here, once no
    // more input follows.
    parser.finish(&keys);
    EXPECT_EQ(parser.done(), c.answered);
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(parser.replies().version, c.version);
    EXPECT_EQ(parser.replies().cellWidth, c.cellWidth);
    EXPECT_EQ(parser.replies().cellHeight, c.cellHeight);
    EXPECT_EQ(host::chooseGraphics(parser.replies(), c.term), c.mode);
  }
}

TEST(TerminalQuery, AForcedProtocolAsksOnlyWhatItNeeds) {
  EXPECT_FALSE(host::questionsFor(GraphicsMode::Cells, false).has_value());
  EXPECT_FALSE(host::questionsFor(GraphicsMode::Kitty, true).has_value());
  const auto sixel = host::questionsFor(GraphicsMode::Sixel, false);
  ASSERT_TRUE(sixel.has_value());
  EXPECT_EQ(host::queryBurst(*sixel), "\x1b[16t\x1b[c");
  // With true as the second argument the cell-size question, ESC [ 16 t, is left out; DA1 still
  // comes last.
  const auto all = host::questionsFor(GraphicsMode::Auto, true);
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(host::queryBurst(*all), "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[>0q\x1b[c");
}

// A pseudo-terminal: the test is the terminal on the master side.
struct Pty {
  int master = -1;
  int slave = -1;
  // The slave can be opened only after grantpt and unlockpt. A failed open leaves it negative,
  // which each test checks itself, because ASSERT cannot be used in a constructor.
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master);
    ::unlockpt(master);
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    termios t{};
    ::tcgetattr(slave, &t);
    // With ECHO the master would read back its own replies; with ICANON the slave would get
    // nothing until a newline, and the replies have none.
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    ::tcsetattr(slave, TCSANOW, &t);
  }
  ~Pty() {
    ::close(slave);
    ::close(master);
  }
  // Blocks until size bytes have come, since one read may return only part of a burst. The result
  // is shorter if a read fails or ends.
  std::string readMaster(std::size_t size) {
    std::string got;
    char buffer[256];
    while (got.size() < size) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  // The poll timeout of 0 ends the loop as soon as the queue is empty, so this never waits for
  // input.
  std::string pendingInput() {
    std::string got;
    pollfd p{slave, POLLIN, 0};
    char buffer[256];
    while (::poll(&p, 1, 0) > 0) {
      const ssize_t n = ::read(slave, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
};

// The terminal answers after the user typed: the answers are consumed, the keys are read
// by the next reader of the terminal, in order.
TEST(TerminalQuery, ConsumesTheRepliesAndLeavesTheKeysQueued) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  const std::string burst = host::queryBurst({true, true, true});
  // Needs its own thread because queryTerminal waits for the answers. Reading the whole burst
  // first makes sure that nothing is answered before it was asked.
  std::thread terminal([&] {
    EXPECT_EQ(pty.readMaster(burst.size()), burst);
    const std::string typed = "dir\n" + kKitty;
    ::write(pty.master, typed.data(), typed.size());
  });
  // Starts at -1 so that the 0 expected below must come from queryTerminal.
  int lost = -1;
  const host::TerminalReplies replies =
      host::queryTerminal(pty.slave, pty.slave, {true, true, true}, 5000, &lost);
  terminal.join();
  EXPECT_TRUE(replies.answered);
  EXPECT_TRUE(replies.kittyGraphics);
  EXPECT_EQ(lost, 0);
  // The keys were written ahead of the replies, so the query had to read past them to reach its
  // answers.
  EXPECT_EQ(pty.pendingInput(), "dir\n");
}

// A terminal that answers nothing: the wait ends at the limit, nothing is made up.
TEST(TerminalQuery, ASilentTerminalEndsTheWaitWithNoReplies) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  int lost = -1;
  const host::TerminalReplies replies =
      host::queryTerminal(pty.slave, pty.slave, {true, true, false}, 50, &lost);
  // Equal to a default-made value: no field, answered included, may be set when the time runs out.
  EXPECT_EQ(replies, host::TerminalReplies{});
  EXPECT_EQ(host::chooseGraphics(replies, "xterm"), GraphicsMode::Cells);
}

}  // namespace
