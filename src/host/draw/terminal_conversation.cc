#include "host/draw/terminal_conversation.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/posix/posix_io.h"

namespace host {

namespace {

constexpr std::size_t kReadChunk = 16384;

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

// Reads once input is there within `timeoutMs`, then what is there without waiting, up to
// kLongestTake bytes in all.
bool TerminalConversation::readFor(int timeoutMs) {
  const TerminalReplies before = parser_.replies();
  char buffer[kReadChunk];
  int wait = timeoutMs;
  std::size_t taken = 0;
  std::string keys;
  while (listening_ && taken < kLongestTake) {
    const auto got = readReady(inFd_, buffer, std::min(sizeof buffer, kLongestTake - taken), wait);
    if (!got) {
      end();  // the terminal went away: nothing more comes
      break;
    }
    if (*got == 0) break;
    taken += *got;
    lastByteAt_ = Clock::now();
    keys.clear();
    parser_.feed(std::string_view(buffer, *got), &keys);
    keep(keys);
    if (parser_.done() && !toTheEnd_) end();
    wait = 0;
  }
  return !(parser_.replies() == before);
}

// Keys past what the terminal's input can take back are counted, not kept.
void TerminalConversation::keep(std::string_view keys) {
  const std::size_t room = kInputQueueBytes - std::min(kInputQueueBytes, keys_.size());
  const std::size_t kept = std::min(room, keys.size());
  keys_.append(keys.substr(0, kept));
  lostKeyBytes_ += keys.size() - kept;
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

void TerminalConversation::end() {
  if (!listening_) return;
  listening_ = false;
  std::string rest;
  parser_.finish(&rest);
  keep(rest);
  giveKeysBack();
}

// The keys go back in order, as far as the input queue has room beside what waits there.
// The queue is looked at before each key: a paste still arriving fills it meanwhile, and a
// key given back to a full queue is dropped without an error. Nobody reads the queue
// meanwhile, so once full it stays full.
void TerminalConversation::giveKeysBack() {
  std::size_t given = 0;
  for (; given < keys_.size(); ++given) {
    int queued = 0;
    if (::ioctl(inFd_, FIONREAD, &queued) != 0) queued = 0;
    if (static_cast<std::size_t>(std::max(0, queued)) >= kInputQueueBytes) break;
    char c = keys_[given];
    if (::ioctl(inFd_, TIOCSTI, &c) != 0) {
      refusal_ = errno;
      break;
    }
  }
  lostKeyBytes_ += keys_.size() - given;
  keys_.clear();
}

std::string TerminalConversation::lostKeysNotice() const {
  if (lostKeyBytes_ == 0) return {};
  const std::string lost = "intro: " + std::to_string(lostKeyBytes_) +
                           " bytes typed while the terminal was asked what it is could not be "
                           "kept for the next program";
  if (refusal_ != 0) {
    return lost +
           " (the kernel refused to give them back to the terminal: " + std::strerror(refusal_) +
           ")\n";
  }
  return lost + " (the terminal's input holds 4 KiB)\n";
}

}  // namespace host
