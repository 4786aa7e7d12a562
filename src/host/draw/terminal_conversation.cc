#include "host/draw/terminal_conversation.h"

#include <sys/ioctl.h>

#include <algorithm>

#include "host/posix/posix_io.h"

namespace host {

namespace {

constexpr std::size_t kReadChunk = 16384;
// The kernel's input queue of a terminal holds 4096 bytes, one of them kept free: keys
// given back beyond that are dropped without an error, so they are counted as lost.
constexpr int kInputQueueBytes = 4095;

using Clock = std::chrono::steady_clock;

}  // namespace

bool TerminalConversation::ask(const TerminalQuestions& questions) {
  std::string ignored;
  if (!writeAll(outFd_, queryBurst(questions), &ignored)) return false;
  askedAt_ = Clock::now();
  lastByteAt_ = askedAt_;
  listening_ = true;
  return true;
}

// Reads once input is there within `timeoutMs`, then all that is there without waiting.
bool TerminalConversation::readFor(int timeoutMs) {
  const TerminalReplies before = parser_.replies();
  char buffer[kReadChunk];
  int wait = timeoutMs;
  while (listening_) {
    const auto got = readReady(inFd_, buffer, sizeof buffer, wait);
    if (!got) {
      end();  // the terminal went away: nothing more comes
      break;
    }
    if (*got == 0) break;
    lastByteAt_ = Clock::now();
    parser_.feed(std::string_view(buffer, *got), &keys_);
    if (parser_.done() && !toTheEnd_) end();
    wait = 0;
  }
  return !(parser_.replies() == before);
}

bool TerminalConversation::takeWhatCame() {
  return listening_ && readFor(0);
}

// A terminal that has begun a reply, or answered part of the burst, is alive and answers in
// order: its next bytes are waited for, as long as they keep coming.
Clock::time_point TerminalConversation::waitEnd() const {
  Clock::time_point end = askedAt_ + kAnswerAllowance;
  if (parser_.heardAny() || parser_.midSequence()) {
    end = std::max(end, lastByteAt_ + kNextByteAllowance);
  }
  return std::min(end, askedAt_ + kLongestAnswerWait);
}

bool TerminalConversation::awaitAnswers() {
  if (!listening_) return false;
  const TerminalReplies before = parser_.replies();
  readFor(0);
  while (owed()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(waitEnd() - Clock::now());
    if (left.count() <= 0) break;
    readFor(static_cast<int>(left.count()) + 1);
  }
  return !(parser_.replies() == before);
}

// The keys go back in order, as far as the input queue has room beside what waits there.
void TerminalConversation::end() {
  if (!listening_) return;
  listening_ = false;
  parser_.finish(&keys_);
  int queued = 0;
  if (::ioctl(inFd_, FIONREAD, &queued) != 0) queued = 0;
  const std::size_t room = static_cast<std::size_t>(std::max(0, kInputQueueBytes - queued));
  std::size_t given = 0;
  while (given < std::min(room, keys_.size())) {
    char c = keys_[given];
    if (::ioctl(inFd_, TIOCSTI, &c) != 0) break;
    ++given;
  }
  lostKeyBytes_ += keys_.size() - given;
  keys_.clear();
}

}  // namespace host
