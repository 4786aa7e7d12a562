// The conversation with a terminal over a pty pair in this process, the test playing the
// terminal: what is read, what is waited for at the end, and what goes back to the input.
#include "host/draw/terminal_conversation.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "host/posix/posix_io.h"
#include "support/pty_pair.h"

namespace {

using testing_support::PtyPair;

const std::string kKitty = "\x1b_Gi=31;OK\x1b\\\x1bP>|kitty(0.26.5)\x1b\\\x1b[6;19;10t\x1b[?62;c";

// The terminal answers after the user typed: the answers are consumed, the keys are read
// by the next reader of the terminal, in order; listening stops at the last answer.
TEST(TerminalConversation, ConsumesTheRepliesAndLeavesTheKeysQueued) {
  PtyPair pty;
  ASSERT_GE(pty.slave, 0);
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
  EXPECT_EQ(conversation.lostKeyBytes(), 0u);
  EXPECT_EQ(pty.pendingInput(), "dir\nls");
}

// A terminal that answers nothing: the wait for its answers ends with no replies, nothing is made
// up, and the keys typed meanwhile are back in the queue.
TEST(TerminalConversation, ASilentTerminalsWaitEndsWithNoReplies) {
  PtyPair pty;
  ASSERT_GE(pty.slave, 0);
  host::TerminalConversation conversation(pty.slave, pty.slave);
  ASSERT_TRUE(conversation.ask({true, true, false}));
  ASSERT_EQ(::write(pty.master, "q", 1), 1);
  conversation.awaitAnswers();
  conversation.end();
  EXPECT_FALSE(conversation.listening());
  EXPECT_EQ(conversation.replies(), host::TerminalReplies{});
  EXPECT_EQ(pty.pendingInput(), "q");
}

// More typed than the terminal's input queue holds: as much as it takes is given back, in
// order, and the rest is counted.
TEST(TerminalConversation, KeysBeyondTheInputQueueAreCountedAsLost) {
  PtyPair pty;
  ASSERT_GE(pty.slave, 0);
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
  EXPECT_GT(kept.size(), 0u);
  EXPECT_EQ(kept, typed.substr(0, kept.size()));
  EXPECT_EQ(conversation.lostKeyBytes(), typed.size() - kept.size());
}

}  // namespace
