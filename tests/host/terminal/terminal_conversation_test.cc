// The conversation with a terminal over a pty pair in this process, the test playing the
// terminal: what is read, what is waited for at the end, and what goes back to the input.
#include "host/terminal/terminal_conversation.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "host/posix/posix_io.h"
#include "support/pty_pair.h"

namespace {

using testing_support::keysCanBeGivenBack;
using testing_support::makeControlling;
using testing_support::onControllingTerminal;
using testing_support::PtyPair;

const std::string kKitty = "\x1b_Gi=31;OK\x1b\\\x1bP>|kitty(0.26.5)\x1b\\\x1b[6;19;10t\x1b[?62;c";

// The keys typed, as the next reader of the terminal gets them: all of `typed` when the
// kernel gives keys back; where it never does (no legacy TIOCSTI), none, and the
// conversation names the kernel's refusal as the reason, not the queue's size.
void expectKeysBack(PtyPair& pty, bool givesBack, const host::TerminalConversation& conversation,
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
  onControllingTerminal([&] {
    PtyPair pty;
    ASSERT_TRUE(makeControlling(pty));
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

// A terminal that answers nothing: the wait for its answers ends with no replies, nothing is made
// up, and the keys typed meanwhile are back in the queue.
TEST(TerminalConversation, ASilentTerminalsWaitEndsWithNoReplies) {
  onControllingTerminal([&] {
    PtyPair pty;
    ASSERT_TRUE(makeControlling(pty));
    const bool givesBack = keysCanBeGivenBack(pty);
    host::TerminalConversation conversation(pty.slave, pty.slave);
    ASSERT_TRUE(conversation.ask({true, true, false}));
    ASSERT_EQ(::write(pty.master, "q", 1), 1);
    conversation.awaitAnswers();
    conversation.end();
    EXPECT_FALSE(conversation.listening());
    EXPECT_EQ(conversation.replies(), host::TerminalReplies{});
    expectKeysBack(pty, givesBack, conversation, "q");
  });
}

// More typed than the terminal's input queue holds: as much as it takes is given back, in
// order, and the rest is counted; none of it is kept beyond what the queue can take.
TEST(TerminalConversation, KeysBeyondTheInputQueueAreCountedAsLost) {
  onControllingTerminal([&] {
    PtyPair pty;
    ASSERT_TRUE(makeControlling(pty));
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

// Bytes that reach the terminal's input after the last look, and wait there unread when
// listening ends, take their room in the queue first: of the keys kept, only as many as
// still fit go back, and every other byte is counted (a key given back to a full queue is
// dropped by the kernel without a word).
TEST(TerminalConversation, BytesWaitingWhenListeningEndsLeaveLessRoomAndAreCounted) {
  onControllingTerminal([&] {
    PtyPair pty;
    ASSERT_TRUE(makeControlling(pty));
    if (!keysCanBeGivenBack(pty)) GTEST_SKIP() << "this kernel gives no keys back";
    host::TerminalConversation conversation(pty.slave, pty.slave, /*toTheEnd=*/true);
    ASSERT_TRUE(conversation.ask({}));
    const std::string early(3000, 'e');
    std::string ignored;
    ASSERT_TRUE(host::writeAll(pty.master, early + "\x1b[?62;c", &ignored));
    while (!conversation.replies().answered) {
      pollfd in{pty.slave, POLLIN, 0};
      ::poll(&in, 1, -1);
      conversation.takeWhatCame();
    }
    // Typed after the last look: waiting in the queue, unread.
    const std::string late(2000, 'l');
    ASSERT_TRUE(host::writeAll(pty.master, late, &ignored));
    for (int queued = 0; queued < static_cast<int>(late.size());) {
      ASSERT_EQ(::ioctl(pty.slave, FIONREAD, &queued), 0);
    }
    conversation.end();
    const std::size_t room = host::kInputQueueBytes - late.size();
    EXPECT_EQ(pty.pendingInput(), late + early.substr(0, room));
    EXPECT_EQ(conversation.lostKeyBytes(), early.size() - room);
  });
}

// An ordinary user whose terminal is not the controlling one: the kernel refuses to give
// keys back, and the notice says so with the kernel's reason, not the queue's size. Run as
// root the child takes an ordinary user's ids first, which the refusal needs.
TEST(TerminalConversation, KeysTheKernelRefusesAreLostWithItsReason) {
  PtyPair pty;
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
  onControllingTerminal([&] {
    PtyPair pty;
    ASSERT_TRUE(makeControlling(pty));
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
