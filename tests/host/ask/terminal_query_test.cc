#include "host/ask/terminal_query.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/ask/graphics_mode.h"
#include "host/posix/posix_io.h"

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
  bool answered;
  std::string version;
  int cellWidth;
  int cellHeight;
};

const std::string kKitty = "\x1b_Gi=31;OK\x1b\\\x1bP>|kitty(0.26.5)\x1b\\\x1b[6;19;10t\x1b[?62;c";
const std::string kXterm = "\x1bP>|XTerm(379)\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
const std::string kVt340 = "\x1bP>|XTerm(379)\x1b\\\x1b[?63;1;2;4;6;9;15;16;22;28c";
const std::string kMlterm = "\x1b[6;14;7t\x1b[?63;1;2;3;4;6;7;15;18;22;29c";
const std::string kTmux = "\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c";

TEST(TerminalQuery, RepliesGiveTheProtocolAndKeepTheKeys) {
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
    for (const std::string& piece : c.reads) parser.feed(piece, &keys);
    parser.finish(&keys);
    EXPECT_EQ(parser.done(), c.answered);
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(parser.replies().version, c.version);
    EXPECT_EQ(parser.replies().cellWidth, c.cellWidth);
    EXPECT_EQ(parser.replies().cellHeight, c.cellHeight);
    EXPECT_EQ(host::chooseGraphics(parser.replies(), c.term), c.mode);
  }
}

TEST(TerminalQuery, TheBurstAsksEachQuestionOnceWithDa1Last) {
  EXPECT_EQ(host::queryBurst({}), "\x1b[c");
  host::TerminalQuestions all;
  all.kittyGraphics = all.version = all.cellSize = all.graphicsLimit = all.synchronizedOutput =
      all.secondaryAttributes = true;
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
    EXPECT_EQ(keys, "");
    EXPECT_EQ(parser.replies().cellWidth, c.cellWidth);
    EXPECT_EQ(parser.replies().cellHeight, c.cellHeight);
    EXPECT_EQ(parser.replies().graphicsWidthLimit, c.widthLimit);
    EXPECT_EQ(parser.replies().graphicsHeightLimit, c.heightLimit);
    EXPECT_EQ(parser.replies().synchronizedOutput, c.synchronized);
    EXPECT_EQ(parser.replies().secondaryAttributes, c.da2);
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

// A pseudo-terminal: the test is the terminal on the master side.
struct Pty {
  int master = -1;
  int slave = -1;
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master);
    ::unlockpt(master);
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    termios t{};
    ::tcgetattr(slave, &t);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    ::tcsetattr(slave, TCSANOW, &t);
  }
  ~Pty() {
    ::close(slave);
    ::close(master);
  }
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

// Runs `body` in a child process whose controlling terminal is `pty`'s, as an intro's is
// when a user starts it: the kernel lets an ordinary user give keys back (TIOCSTI) only to
// that terminal. The child's failures are its own test's; the child ends with the test.
void onControllingTerminal(const Pty& pty, const std::function<void()>& body) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setsid() < 0 || ::ioctl(pty.slave, TIOCSCTTY, 0) != 0) {
      std::perror("the pty as controlling terminal");
      ::_exit(2);
    }
    body();
    std::fflush(stdout);
    ::_exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's checks failed (above)";
}

// Whether the kernel gives a key back to this terminal now: a kernel without legacy
// TIOCSTI refuses it to everyone without CAP_SYS_ADMIN, whatever the terminal. The key is
// read back, so the queue is as before.
bool keysCanBeGivenBack(Pty& pty) {
  char c = '?';
  if (::ioctl(pty.slave, TIOCSTI, &c) != 0) return false;
  return pty.pendingInput() == "?";
}

// The keys typed, as the next reader of the terminal gets them: all of `typed` when the
// kernel gives keys back; where it never does (no legacy TIOCSTI), none, and the
// conversation names the kernel's refusal as the reason, not the queue's size.
void expectKeysBack(Pty& pty, bool givesBack, const host::TerminalConversation& conversation,
                    const std::string& typed) {
  if (givesBack) {
    EXPECT_EQ(pty.pendingInput(), typed);
    EXPECT_EQ(conversation.lostKeyBytes(), 0u);
    EXPECT_EQ(conversation.lostKeysNotice(), "");
    return;
  }
  EXPECT_EQ(pty.pendingInput(), "");
  EXPECT_EQ(conversation.refusal(), EPERM);
  EXPECT_EQ(conversation.lostKeysNotice(),
            "intro: " + std::to_string(typed.size()) +
                " bytes typed while the terminal was asked what it is could not be kept for "
                "the next program (the kernel refused to give them back to the terminal: " +
                std::strerror(EPERM) + ")\n");
}

// The terminal answers after the user typed: the answers are consumed, the keys are read
// by the next reader of the terminal, in order; listening stops at the last answer.
TEST(TerminalConversation, ConsumesTheRepliesAndLeavesTheKeysQueued) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  onControllingTerminal(pty, [&] {
    const bool givesBack = keysCanBeGivenBack(pty);
    const host::TerminalQuestions questions{true, true, true};
    host::TerminalConversation conversation(pty.slave, pty.slave);
    ASSERT_TRUE(conversation.ask(questions));
    EXPECT_EQ(pty.readMaster(host::queryBurst(questions).size()), host::queryBurst(questions));
    EXPECT_FALSE(conversation.takeWhatCame());
    EXPECT_TRUE(conversation.listening());
    const std::string typed = "dir\n" + kKitty + "ls";
    ASSERT_EQ(::write(pty.master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    // The bytes are there once the slave side can read them.
    pollfd in{pty.slave, POLLIN, 0};
    ASSERT_EQ(::poll(&in, 1, -1), 1);
    while (conversation.listening()) conversation.takeWhatCame();
    EXPECT_TRUE(conversation.replies().answered);
    EXPECT_TRUE(conversation.replies().kittyGraphics);
    expectKeysBack(pty, givesBack, conversation, "dir\nls");
  });
}

// A terminal that answers nothing: the last chance ends with no replies, nothing is made
// up, and the keys typed meanwhile are back in the queue.
TEST(TerminalConversation, ASilentTerminalsLastChanceEndsWithNoReplies) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  onControllingTerminal(pty, [&] {
    const bool givesBack = keysCanBeGivenBack(pty);
    host::TerminalConversation conversation(pty.slave, pty.slave);
    ASSERT_TRUE(conversation.ask({true, true, false}));
    ASSERT_EQ(::write(pty.master, "q", 1), 1);
    conversation.lastChance();
    EXPECT_FALSE(conversation.listening());
    EXPECT_EQ(conversation.replies(), host::TerminalReplies{});
    EXPECT_EQ(host::chooseGraphics(conversation.replies(), "xterm"), GraphicsMode::Cells);
    expectKeysBack(pty, givesBack, conversation, "q");
  });
}

// More typed than the terminal's input queue holds: as much as it takes is given back, in
// order, and the rest is counted; none of it is kept beyond what the queue can take.
TEST(TerminalConversation, KeysBeyondTheInputQueueAreCountedAsLost) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  onControllingTerminal(pty, [&] {
    const bool givesBack = keysCanBeGivenBack(pty);
    host::TerminalConversation conversation(pty.slave, pty.slave);
    ASSERT_TRUE(conversation.ask({}));
    std::string typed;
    for (int i = 0; typed.size() < 10000; ++i) typed += std::to_string(i) + ",";
    std::thread terminal([&] {
      std::string ignored;
      host::writeAll(pty.master, typed + "\x1b[?62;c", &ignored);
    });
    while (conversation.listening()) {
      pollfd in{pty.slave, POLLIN, 0};
      ::poll(&in, 1, -1);
      conversation.takeWhatCame();
    }
    terminal.join();
    const std::string kept = pty.pendingInput();
    EXPECT_EQ(conversation.lostKeyBytes(), typed.size() - kept.size());
    if (!givesBack) {
      EXPECT_EQ(kept, "");
      EXPECT_EQ(conversation.refusal(), EPERM);
      return;
    }
    EXPECT_EQ(kept, typed.substr(0, host::kInputQueueBytes));
    EXPECT_EQ(conversation.lostKeysNotice(),
              "intro: " + std::to_string(typed.size() - kept.size()) +
                  " bytes typed while the terminal was asked what it is could not be kept for "
                  "the next program (the terminal's input holds 4 KiB)\n");
  });
}

// An ordinary user whose terminal is not the controlling one: the kernel refuses to give
// keys back, and the notice says so with the kernel's reason, not the queue's size. Run as
// root the child takes an ordinary user's ids first, which the refusal needs.
TEST(TerminalConversation, KeysTheKernelRefusesAreLostWithItsReason) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
    host::TerminalConversation conversation(pty.slave, pty.slave);
    ASSERT_TRUE(conversation.ask({}));
    const std::string typed = "abc\x1b[?62;c";
    ASSERT_EQ(::write(pty.master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    while (conversation.listening()) {
      pollfd in{pty.slave, POLLIN, 0};
      ::poll(&in, 1, -1);
      conversation.takeWhatCame();
    }
    EXPECT_EQ(pty.pendingInput(), "");
    EXPECT_EQ(conversation.refusal(), EPERM);
    EXPECT_EQ(conversation.lostKeysNotice(),
              "intro: 3 bytes typed while the terminal was asked what it is could not be kept "
              "for the next program (the kernel refused to give them back to the terminal: " +
                  std::string(std::strerror(EPERM)) + ")\n");
    std::fflush(stdout);
    ::_exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's checks failed (above)";
}

// A terminal that floods its input (a stuck key, a cat of a file): each look takes a
// bounded part, so the run is never held up reading, and nothing past what the queue can
// take back is kept: the first 4095 bytes go back, every other byte is counted.
TEST(TerminalConversation, AFloodIsReadInBoundedLooksAndOnlyCounted) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  onControllingTerminal(pty, [&] {
    const bool givesBack = keysCanBeGivenBack(pty);
    host::TerminalConversation conversation(pty.slave, pty.slave);
    ASSERT_TRUE(conversation.ask({}));
    std::string flood(8 << 20, '\0');
    for (std::size_t i = 0; i < flood.size(); i += 1000) flood[i] = 'x';
    std::thread terminal([&] {
      std::string ignored;
      host::writeAll(pty.master, flood + "\x1b[?62;c", &ignored);
    });
    std::size_t looks = 0;
    while (conversation.listening()) {
      pollfd in{pty.slave, POLLIN, 0};
      ::poll(&in, 1, -1);
      conversation.takeWhatCame();
      ++looks;
    }
    terminal.join();
    EXPECT_GE(looks, flood.size() / host::kLongestTake);
    const std::string kept = pty.pendingInput();
    EXPECT_EQ(kept, givesBack ? flood.substr(0, host::kInputQueueBytes) : "");
    EXPECT_EQ(conversation.lostKeyBytes(), flood.size() - kept.size());
  });
}

}  // namespace
