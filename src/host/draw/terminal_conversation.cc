#include "host/draw/terminal_conversation.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "host/posix/posix_io.h"
#include "host/posix/stop_signals.h"

namespace host {

namespace {

constexpr std::size_t kReadChunk = 16384;

using Clock = std::chrono::steady_clock;

// What an ending signal's handler needs of the one conversation that listens, kept up to
// date after each read with the ending signals blocked, so that the handler never sees it
// half written.
struct SignalLedger {
  volatile sig_atomic_t listening = 0;
  volatile sig_atomic_t owed = 0;  // DA1's answer is still to come
  int inFd = -1;
  long long waitEndNs = 0;     // as waitEnd() says now, on CLOCK_MONOTONIC
  long long longestEndNs = 0;  // the burst plus kLongestAnswerWait
  std::array<char, kInputQueueBytes> keys{};
  std::size_t keysSize = 0;
  // An escape sequence begun and not ended; replies are never longer than this.
  std::array<char, 1024> pending{};
  std::size_t pendingSize = 0;
};
SignalLedger ledger;

long long monotonicNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

long long steadyToMonotonicNs(Clock::time_point at) {
  const auto fromNow = std::chrono::duration_cast<std::chrono::nanoseconds>(at - Clock::now());
  return monotonicNs() + fromNow.count();
}

// The signals that end the run, blocked while the ledger changes.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const DeadlySignal& deadly : deadlySignals()) {
      if (!deadly.fault) sigaddset(&ending, deadly.number);
    }
    ::sigprocmask(SIG_BLOCK, &ending, &old_);
  }
  ~EndingSignalsBlocked() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
  EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

 private:
  sigset_t old_{};
};

void giveBackFromSignal(int fd, const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    int queued = 0;
    if (::ioctl(fd, FIONREAD, &queued) != 0) queued = 0;
    if (static_cast<std::size_t>(std::max(0, queued)) >= kInputQueueBytes) return;
    char c = bytes[i];
    if (::ioctl(fd, TIOCSTI, &c) != 0) return;
  }
}

}  // namespace

bool TerminalConversation::ask(const TerminalQuestions& questions) {
  std::string ignored;
  if (!writeAll(outFd_, queryBurst(questions), &ignored)) return false;
  askedAt_ = Clock::now();
  lastByteAt_ = askedAt_;
  listening_ = true;
  publish();
  return true;
}

// The ledger as the conversation stands now.
void TerminalConversation::publish() {
  const EndingSignalsBlocked blocked;
  ledger.listening = listening_ ? 1 : 0;
  ledger.owed = owed() ? 1 : 0;
  ledger.inFd = inFd_;
  ledger.waitEndNs = steadyToMonotonicNs(waitEnd());
  ledger.longestEndNs = steadyToMonotonicNs(askedAt_ + kLongestAnswerWait);
  ledger.keysSize = std::min(keys_.size(), ledger.keys.size());
  std::copy_n(keys_.data(), ledger.keysSize, ledger.keys.data());
  const std::string_view pending = parser_.pending();
  ledger.pendingSize = std::min(pending.size(), ledger.pending.size());
  std::copy_n(pending.data(), ledger.pendingSize, ledger.pending.data());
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
  if (listening_) publish();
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
  end = std::min(end, askedAt_ + kLongestAnswerWait);
  if (endBegan_ && parser_.heardAny()) end = std::max(end, *endBegan_ + kNextByteAllowance);
  return end;
}

bool TerminalConversation::awaitAnswers() {
  if (!listening_) return false;
  const TerminalReplies before = parser_.replies();
  endBegan_ = Clock::now();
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
  {
    const EndingSignalsBlocked blocked;
    ledger.listening = 0;
    ledger.owed = 0;
  }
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

namespace {

// The bytes an ending signal's handler reads while it waits: what a terminal owes is far
// less; a flood beyond it ends the wait.
std::array<char, 16384> signalBytes;

// Whether the bytes hold DA1's answer; `keysEnd` is set to the end of the bytes that are
// keys, which the replies among them have been taken out of, in place.
bool takeRepliesOut(char* bytes, std::size_t size, std::size_t* keysEnd) {
  bool answered = false;
  std::size_t kept = 0;
  std::size_t i = 0;
  while (i < size) {
    if (bytes[i] != '\x1b') {
      bytes[kept++] = bytes[i++];
      continue;
    }
    std::size_t end = i + 1;
    SequenceShape shape = SequenceShape::Open;
    for (; end <= size; ++end) {
      shape = sequenceShape(std::string_view(bytes + i, end - i));
      if (shape != SequenceShape::Open) break;
    }
    if (shape == SequenceShape::Reply) {
      answered = answered || isDeviceAttributesReply(std::string_view(bytes + i, end - i));
      i = end;
      continue;
    }
    // A key that begins with an escape, or a sequence still open: the escape is a key.
    bytes[kept++] = bytes[i++];
  }
  *keysEnd = kept;
  return answered;
}

}  // namespace

void endConversationFromSignal(bool keysBack) {
  if (ledger.listening == 0) return;
  ledger.listening = 0;
  std::size_t size = std::min(ledger.pendingSize, signalBytes.size());
  for (std::size_t i = 0; i < size; ++i) signalBytes[i] = ledger.pending[i];
  std::size_t keysEnd = 0;
  bool answered = ledger.owed == 0;
  long long waitEnd = ledger.waitEndNs;
  while (!answered && size < signalBytes.size()) {
    const long long left = std::min(waitEnd, ledger.longestEndNs) - monotonicNs();
    if (left <= 0) break;
    pollfd in{ledger.inFd, POLLIN, 0};
    const int ready = ::poll(&in, 1, static_cast<int>(left / 1'000'000) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t got = ::read(ledger.inFd, signalBytes.data() + size, signalBytes.size() - size);
    if (got <= 0) break;
    size += static_cast<std::size_t>(got);
    waitEnd = std::max(
        waitEnd,
        monotonicNs() +
            std::chrono::duration_cast<std::chrono::nanoseconds>(kNextByteAllowance).count());
    std::size_t ignored = 0;
    std::array<char, 16384> scratch;
    for (std::size_t i = 0; i < size; ++i) scratch[i] = signalBytes[i];
    answered = takeRepliesOut(scratch.data(), size, &ignored);
  }
  takeRepliesOut(signalBytes.data(), size, &keysEnd);
  if (!keysBack) return;
  giveBackFromSignal(ledger.inFd, ledger.keys.data(), ledger.keysSize);
  giveBackFromSignal(ledger.inFd, signalBytes.data(), keysEnd);
}

}  // namespace host
