/*
 * Asks the terminal what it supports in one burst of escape sequences, then sorts the returning
 * bytes into answers and typed keys. queryTerminal writes the burst, polls under one deadline and
 * passes each chunk to a ReplyParser, which classifies the pending sequence again after every
 * byte. Complete replies fill a TerminalReplies, and everything else is collected in arrival
 * order. When the device attributes reply comes, time runs out or input fails, the parser is
 * flushed first and the collected keys are then pushed back into the terminal's input.
 */
#include "host/terminal_query.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "host/posix_io.h"

namespace host {

namespace {

constexpr char kEsc = '\x1b';
// A 1 x 1 RGB image, queried and never shown: kitty answers with this id and OK.
constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr std::string_view kKittyQueryId = "i=31";
constexpr std::string_view kVersionQuery = "\x1b[>0q";
constexpr std::string_view kCellSizeQuery = "\x1b[16t";
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
constexpr int kCellSizeReply = 6;
constexpr int kSixelAttribute = 4;
// Longer than any reply asked for: more is a user's typing that merely began like one.
constexpr std::size_t kLongestControlSequence = 64;
constexpr std::size_t kLongestStringReply = 512;
constexpr std::size_t kReadChunk = 256;

bool isCsiFinal(char c) {
  return c >= 0x40 && c <= 0x7e;
}
bool isCsiMiddle(char c) {
  return c >= 0x20 && c <= 0x3f;
}

// The numbers of a parameter string such as "62;4;22"; empty parts are skipped.
std::vector<int> numbersOf(std::string_view params) {
  std::vector<int> numbers;
  int value = 0;
  bool any = false;
  for (const char c : params) {
    if (c >= '0' && c <= '9') {
      // The cap keeps a long run of digits from overflowing int: value * 10 + 9 is at most
      // 10000009.
      value = std::min(value * 10 + (c - '0'), 1000000);
      any = true;
    } else if (c == ';') {
      if (any) numbers.push_back(value);
      value = 0;
      any = false;
    }
  }
  if (any) numbers.push_back(value);
  return numbers;
}

// Only printable ASCII of a name the terminal sent.
std::string printable(std::string_view text) {
  std::string kept;
  for (const char c : text) {
    // Bytes from 0x80 up are dropped whether char is signed or not: they are negative or above
    // 0x7e.
    if (c >= 0x20 && c < 0x7f) kept += c;
  }
  return kept;
}

// Needs at least ESC, '[' and a final byte, which shape() has checked. For ESC [6;16;8t the
// parameters are "6;16;8".
bool isReplyCsi(std::string_view sequence) {
  const std::string_view params = sequence.substr(2, sequence.size() - 3);
  const char final = sequence.back();
  if (final == 'c') return !params.empty() && params.front() == '?';
  if (final == 't') {
    const std::vector<int> numbers = numbersOf(params);
    // take() indexes numbers 1 and 2 without a check of its own, so exactly three are required
    // here.
    return params.find_first_of("?>") == std::string_view::npos && numbers.size() == 3 &&
           numbers[0] == kCellSizeReply;
  }
  return false;
}

}  // namespace

bool TerminalReplies::hasSixel() const {
  return std::find(deviceAttributes.begin(), deviceAttributes.end(), kSixelAttribute) !=
         deviceAttributes.end();
}

std::string queryBurst(const TerminalQuestions& questions) {
  std::string burst;
  if (questions.kittyGraphics) burst += kKittyQuery;
  if (questions.version) burst += kVersionQuery;
  if (questions.cellSize) burst += kCellSizeQuery;
  burst += kDeviceAttributesQuery;
  return burst;
}

ReplyParser::Shape ReplyParser::shape() const {
  const std::string_view p = pending_;
  if (p.size() < 2) return Shape::Open;
  if (p[1] == '[') {
    for (std::size_t i = 2; i < p.size(); ++i) {
      if (isCsiMiddle(p[i])) continue;
      // feed() asks after each byte, so a final byte is seen while it is still the last one.
      if (i == p.size() - 1 && isCsiFinal(p[i])) {
        return isReplyCsi(p) ? Shape::Reply : Shape::NotReply;
      }
      return Shape::NotReply;
    }
    return p.size() > kLongestControlSequence ? Shape::NotReply : Shape::Open;
  }
  if (p[1] == '_' || p[1] == 'P') {
    // A string ends with ESC backslash; an ESC followed by anything else ends nothing.
    const std::size_t esc = p.find(kEsc, 2);
    if (esc == std::string_view::npos) {
      return p.size() > kLongestStringReply ? Shape::NotReply : Shape::Open;
    }
    // The ESC may be the first half of the terminator, so the next byte decides.
    if (esc + 1 == p.size()) return Shape::Open;
    // Any terminated string counts as a reply, even one take() does not recognise: it is then
    // dropped, not handed on as keys.
    return p[esc + 1] == '\\' && esc + 2 == p.size() ? Shape::Reply : Shape::NotReply;
  }
  // Escape then a key: Alt with a letter, a function key's SS3, Escape pressed twice.
  return Shape::NotReply;
}

// Call only with a sequence shape() called a Reply: the fixed offsets below rely on its checks.
void ReplyParser::take(std::string_view sequence) {
  if (sequence[1] == '[') {
    const std::string_view params = sequence.substr(2, sequence.size() - 3);
    if (sequence.back() == 'c') {
      replies_.answered = true;
      // Skips the '?', so ESC [?62;4;22c gives 62, 4 and 22, and the 4 makes hasSixel() true.
      replies_.deviceAttributes = numbersOf(params.substr(1));
    } else {
      const std::vector<int> numbers = numbersOf(params);
      // Height comes before width: 6;16;8 means cells 16 pixels high and 8 wide.
      replies_.cellHeight = numbers[1];
      replies_.cellWidth = numbers[2];
    }
    return;
  }
  // Cuts the two-byte introducer and the two-byte terminator; the shortest string, four bytes,
  // leaves an empty body.
  const std::string_view body = sequence.substr(2, sequence.size() - 4);
  if (sequence[1] == 'P' && body.substr(0, 2) == ">|") {
    replies_.version = printable(body.substr(2));
  } else if (sequence[1] == '_' && body.substr(0, 1) == "G") {
    const std::size_t semicolon = body.find(';');
    if (semicolon != std::string_view::npos && body.substr(semicolon + 1) == "OK" &&
        body.substr(1, semicolon - 1).find(kKittyQueryId) != std::string_view::npos) {
      replies_.kittyGraphics = true;
    }
  }
}

void ReplyParser::feed(std::string_view bytes, std::string* keys) {
  for (const char c : bytes) {
    if (pending_.empty()) {
      if (c == kEsc) {
        pending_ = c;
      } else {
        *keys += c;
      }
      continue;
    }
    pending_ += c;
    switch (shape()) {
      case Shape::Open:
        break;
      case Shape::Reply:
        take(pending_);
        pending_.clear();
        break;
      case Shape::NotReply:
        // An escape that ended it may begin a reply; what came before it was typed.
        if (c == kEsc) {
          // After ESC ESC, the first goes to the keys and the second stays pending, so a reply
          // right behind a typed Escape is still recognised.
          keys->append(pending_, 0, pending_.size() - 1);
          pending_ = c;
        } else {
          *keys += pending_;
          pending_.clear();
        }
        break;
    }
  }
}

void ReplyParser::finish(std::string* keys) {
  *keys += pending_;
  pending_.clear();
}

namespace {

int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  // Clamped at zero because a negative timeout would make poll wait without limit once the
  // deadline has passed.
  return static_cast<int>(std::max<long long>(0, left.count()));
}

// Puts the keys back into the terminal's input queue, in order; the number not taken.
int giveKeysBack(int inFd, const std::string& keys) {
  int lost = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    char c = keys[i];
    if (::ioctl(inFd, TIOCSTI, &c) != 0) {
      // The ioctl takes one byte at a time, and stopping at the first refusal leaves no gap in
      // what was typed. If the third of five bytes is refused, 3 are lost.
      lost = static_cast<int>(keys.size() - i);
      break;
    }
  }
  return lost;
}

}  // namespace

TerminalReplies queryTerminal(int inFd, int outFd, const TerminalQuestions& questions,
                              int timeoutMs, int* lostKeys) {
  *lostKeys = 0;
  std::string ignored;
  if (!writeAll(outFd, queryBurst(questions), &ignored)) return {};
  // Fixed once, so interrupted polls and replies arriving in pieces do not extend the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  ReplyParser parser;
  std::string keys;
  char buffer[kReadChunk];
  while (!parser.done()) {
    pollfd in{inFd, POLLIN, 0};
    const int ready = ::poll(&in, 1, millisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (in.revents & POLLIN) == 0) break;
    const ssize_t got = ::read(inFd, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) break;
    // The whole chunk is parsed even when the last reply sits in its middle, so keys read behind
    // that reply are kept too.
    parser.feed(std::string_view(buffer, static_cast<std::size_t>(got)), &keys);
  }
  // Has to come before the keys are given back, or a half-typed sequence would be missing from
  // them. Giving back waits until the loop is over, since bytes pushed earlier would be read here
  // again.
  parser.finish(&keys);
  *lostKeys = giveKeysBack(inFd, keys);
  return parser.replies();
}

}  // namespace host
