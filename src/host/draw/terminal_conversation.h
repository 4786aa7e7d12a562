#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/ask/terminal_query.h"

namespace host {

// The most one look at the terminal's input reads (see TerminalConversation::takeWhatCame).
inline constexpr std::size_t kLongestTake = 65536;
// The kernel's input queue of a terminal holds 4096 bytes, one of them kept free: no more
// keys than this can be given back.
inline constexpr std::size_t kInputQueueBytes = 4095;

// How long the answers to the burst are waited for at the end of a run, from the moment the
// burst was sent: long enough for a round trip of a slow link (a second and more).
inline constexpr auto kAnswerAllowance = std::chrono::milliseconds(1200);
// While a reply is coming in when the allowance ends, each further byte of it is waited for
// this long, and the whole wait lasts at most kLongestAnswerWait after the burst. A run that
// ends later than that (the real clock's) gives a terminal that has begun answering this
// long from the moment the end began for what it still owes: it answers in order, so DA1's
// answer is on its way.
inline constexpr auto kNextByteAllowance = std::chrono::milliseconds(1200);
inline constexpr auto kLongestAnswerWait = std::chrono::milliseconds(4000);

// The conversation with the user's terminal while the intro runs: the burst is sent once,
// and the replies are read whenever they come, without ever waiting for them during the
// run. At the end the answers still owed are waited for (awaitAnswers), so that none
// reaches the next program. The keys read among the replies are given back to the
// terminal's input (TIOCSTI), in order, when listening ends, so the next program reads
// them; the replies never are.
class TerminalConversation {
 public:
  // `inFd` is the terminal with echo and line editing off; `outFd` the same terminal.
  // `toTheEnd`: the input is read until the run ends, not only until DA1's answer, so an
  // answer that comes after DA1's is taken out too (a run on the real clock, whose pauses
  // listen anyway).
  TerminalConversation(int inFd, int outFd, bool toTheEnd = false)
      : inFd_(inFd), outFd_(outFd), toTheEnd_(toTheEnd) {}
  ~TerminalConversation() { end(); }
  TerminalConversation(const TerminalConversation&) = delete;
  TerminalConversation& operator=(const TerminalConversation&) = delete;

  // Sends the burst; from now on replies are owed until DA1's comes.
  bool ask(const TerminalQuestions& questions);
  // Whether the terminal's input is read now.
  bool listening() const { return listening_; }
  // Whether DA1's answer is still owed.
  bool owed() const { return listening_ && !parser_.done(); }
  // The descriptor to wake on while listening, -1 otherwise.
  int wakeDescriptor() const { return listening_ ? inFd_ : -1; }
  // Reads what has come, without waiting, at most kLongestTake bytes, so that a terminal
  // that sends without end never holds the run up. Whether the replies changed.
  bool takeWhatCame();
  // The end of the run: waits until DA1's answer is in, up to kAnswerAllowance after the
  // burst, longer while a reply is coming in (see the constants). Whether the replies
  // changed.
  bool awaitAnswers();
  // Listening ends: an escape sequence left unended was typed, and the keys go back.
  void end();
  const TerminalReplies& replies() const { return parser_.replies(); }
  // Bytes typed among the replies that the terminal's input could not take back (its
  // queue is full, or the kernel refuses TIOCSTI); 0 when every key was kept.
  std::size_t lostKeyBytes() const { return lostKeyBytes_; }
  // The error of the kernel's refusal to give keys back (EPERM where the terminal is not
  // the process's controlling one, or where TIOCSTI is turned off); 0 when it never refused.
  int refusal() const { return refusal_; }
  // The line for standard error that says how many typed bytes were lost and why; empty
  // when none were.
  std::string lostKeysNotice() const;

 private:
  bool readFor(int timeoutMs);
  void keep(std::string_view keys);
  void giveKeysBack();
  void publish();
  std::chrono::steady_clock::time_point waitEnd() const;

  int inFd_;
  int outFd_;
  bool toTheEnd_;
  bool listening_ = false;
  std::chrono::steady_clock::time_point askedAt_{};
  std::chrono::steady_clock::time_point lastByteAt_{};
  // When awaitAnswers began; unset before.
  std::optional<std::chrono::steady_clock::time_point> endBegan_;
  ReplyParser parser_;
  // The keys typed so far, at most as many as the terminal's input can take back; those
  // past that are only counted in lostKeyBytes_.
  std::string keys_;
  std::size_t lostKeyBytes_ = 0;
  int refusal_ = 0;
};

// For a handler of an ending signal (Ctrl-C, SIGTERM, SIGHUP): what the conversation still
// owes is taken in as awaitAnswers would, within the same bounds, and, with `keysBack`, the
// keys typed go back to the terminal's input in order; the replies never do. Calls only
// async-signal-safe functions. Does nothing when no conversation listens.
void endConversationFromSignal(bool keysBack);

}  // namespace host
