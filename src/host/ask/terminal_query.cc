#include "host/ask/terminal_query.h"

#include <algorithm>

namespace host {

namespace {

constexpr char kEsc = '\x1b';
constexpr char kBell = '\x07';
// A 1 x 1 RGB image, queried and never shown: kitty answers with this id and OK.
constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr std::string_view kKittyQueryId = "i=31";
constexpr std::string_view kVersionQuery = "\x1b[>0q";
constexpr std::string_view kCellSizeQuery = "\x1b[16t";
// The largest sixel picture: item 2 (sixel graphics geometry), action 1 (read).
constexpr std::string_view kGraphicsLimitQuery = "\x1b[?2;1;0S";
constexpr std::string_view kSynchronizedOutputQuery = "\x1b[?2026$p";
constexpr std::string_view kSecondaryAttributesQuery = "\x1b[>c";
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
constexpr int kCellSizeReply = 6;
constexpr int kGraphicsGeometryItem = 2;
constexpr int kSynchronizedOutputMode = 2026;
constexpr int kModeSet = 1;
constexpr int kModeReset = 2;
constexpr int kSixelAttribute = 4;
// Longer than any reply asked for: more is a user's typing that merely began like one.
constexpr std::size_t kLongestControlSequence = 64;
constexpr std::size_t kLongestStringReply = 512;
bool isCsiFinal(char c) {
  return c >= 0x40 && c <= 0x7e;
}
bool isCsiMiddle(char c) {
  return c >= 0x20 && c <= 0x3f;
}
bool isIntermediate(char c) {
  return c >= 0x20 && c <= 0x2f;
}
// The escapes that begin a string: DCS, APC, OSC, PM and SOS.
bool beginsString(char c) {
  return c == 'P' || c == '_' || c == ']' || c == '^' || c == 'X';
}

// The numbers of a parameter string such as "62;4;22"; empty parts are skipped.
std::vector<int> numbersOf(std::string_view params) {
  std::vector<int> numbers;
  int value = 0;
  bool any = false;
  for (const char c : params) {
    if (c >= '0' && c <= '9') {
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

// Whether kitty's key list ("i=31,m=0", the part between G and ;) names our query's image:
// each key is compared whole, so image 310 or a key such as xi=31 is not ours.
bool namesOurImage(std::string_view keyList) {
  while (!keyList.empty()) {
    const std::size_t comma = keyList.find(',');
    if (keyList.substr(0, comma) == kKittyQueryId) return true;
    if (comma == std::string_view::npos) break;
    keyList.remove_prefix(comma + 1);
  }
  return false;
}

bool within(int value, int largest) {
  return value >= 1 && value <= largest;
}

// Only printable ASCII of a name the terminal sent.
std::string printable(std::string_view text) {
  std::string kept;
  for (const char c : text) {
    if (c >= 0x20 && c < 0x7f) kept += c;
  }
  return kept;
}

// A complete CSI sequence that a terminal sends as a reply, not one a key sends: it has a
// private marker (? > =), an intermediate byte (a mode report's $), or ends as the device,
// window and status reports do. Keys end in ~, letters for the cursor and function keys,
// u, or M and m with '<' for the mouse.
bool isReplyCsi(std::string_view sequence) {
  const std::string_view params = sequence.substr(2, sequence.size() - 3);
  if (!params.empty() && (params[0] == '?' || params[0] == '>' || params[0] == '=')) return true;
  if (std::any_of(params.begin(), params.end(), isIntermediate)) return true;
  const char final = sequence.back();
  return final == 'c' || final == 't' || final == 'n' || final == 'x' || final == 'y';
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
  if (questions.graphicsLimit) burst += kGraphicsLimitQuery;
  if (questions.synchronizedOutput) burst += kSynchronizedOutputQuery;
  if (questions.secondaryAttributes) burst += kSecondaryAttributesQuery;
  burst += kDeviceAttributesQuery;
  return burst;
}

namespace {

SequenceShape csiShape(std::string_view p) {
  for (std::size_t i = 2; i < p.size(); ++i) {
    if (isCsiMiddle(p[i])) continue;
    if (i == p.size() - 1 && isCsiFinal(p[i])) {
      return isReplyCsi(p) ? SequenceShape::Reply : SequenceShape::NotReply;
    }
    return SequenceShape::NotReply;
  }
  return p.size() > kLongestControlSequence ? SequenceShape::NotReply : SequenceShape::Open;
}

// A string ends with ESC backslash (an OSC also with BEL); an ESC followed by anything
// else ends nothing.
SequenceShape stringShape(std::string_view p) {
  if (p[1] == ']' && p.back() == kBell) return SequenceShape::Reply;
  const std::size_t esc = p.find(kEsc, 2);
  if (esc == std::string_view::npos) {
    return p.size() > kLongestStringReply ? SequenceShape::NotReply : SequenceShape::Open;
  }
  if (esc + 1 == p.size()) return SequenceShape::Open;
  return p[esc + 1] == '\\' && esc + 2 == p.size() ? SequenceShape::Reply : SequenceShape::NotReply;
}

}  // namespace

SequenceShape sequenceShape(std::string_view sequence) {
  if (sequence.size() < 2) return SequenceShape::Open;
  if (sequence[1] == '[') return csiShape(sequence);
  if (beginsString(sequence[1])) return stringShape(sequence);
  // Escape then a key: Alt with a letter, a function key's SS3, Escape pressed twice.
  return SequenceShape::NotReply;
}

bool isDeviceAttributesReply(std::string_view reply) {
  return reply.size() >= 4 && reply[1] == '[' && reply[2] == '?' && reply.back() == 'c';
}

void ReplyParser::takeCsi(std::string_view sequence) {
  const std::string_view params = sequence.substr(2, sequence.size() - 3);
  const char final = sequence.back();
  const char marker = !params.empty() && (params[0] == '?' || params[0] == '>' || params[0] == '=')
                          ? params[0]
                          : '\0';
  const std::vector<int> numbers = numbersOf(params);
  if (isDeviceAttributesReply(sequence)) {
    replies_.answered = true;
    replies_.deviceAttributes = numbers;
  } else if (final == 'c' && marker == '>') {
    replies_.secondaryAttributes = numbers;
  } else if (final == 't' && marker == '\0' && numbers.size() == 3 &&
             numbers[0] == kCellSizeReply) {
    if (within(numbers[1], kLargestCellPixels) && within(numbers[2], kLargestCellPixels)) {
      replies_.cellHeight = numbers[1];
      replies_.cellWidth = numbers[2];
    }
  } else if (final == 'S' && marker == '?' && numbers.size() == 4 &&
             numbers[0] == kGraphicsGeometryItem && numbers[1] == 0) {
    if (within(numbers[2], kLargestPicturePixels) && within(numbers[3], kLargestPicturePixels)) {
      replies_.graphicsWidthLimit = numbers[2];
      replies_.graphicsHeightLimit = numbers[3];
    }
  } else if (final == 'y' && marker == '?' && params.find('$') != std::string_view::npos &&
             numbers.size() == 2 && numbers[0] == kSynchronizedOutputMode) {
    replies_.synchronizedOutput = numbers[1] == kModeSet || numbers[1] == kModeReset;
  }
}

void ReplyParser::take(std::string_view sequence) {
  heardAny_ = true;
  if (sequence[1] == '[') {
    takeCsi(sequence);
    return;
  }
  if (sequence.back() == kBell) return;  // an OSC: nothing of ours
  const std::string_view body = sequence.substr(2, sequence.size() - 4);
  if (sequence[1] == 'P' && body.substr(0, 2) == ">|") {
    replies_.version = printable(body.substr(2));
  } else if (sequence[1] == '_' && body.substr(0, 1) == "G") {
    const std::size_t semicolon = body.find(';');
    if (semicolon != std::string_view::npos && body.substr(semicolon + 1) == "OK" &&
        namesOurImage(body.substr(1, semicolon - 1))) {
      replies_.kittyGraphics = true;
    }
  }
}

void ReplyParser::feed(std::string_view bytes, std::string* keys) {
  // Bytes given back to be read again: those after the escape that began a sequence that
  // turned out to be typed (an escape among them may begin a reply).
  std::string again;
  std::size_t i = 0;
  while (i < bytes.size() || !again.empty()) {
    char c;
    if (!again.empty()) {
      c = again.front();
      again.erase(0, 1);
    } else {
      c = bytes[i++];
    }
    if (pending_.empty()) {
      if (c == kEsc) {
        pending_ = c;
      } else {
        *keys += c;
      }
      continue;
    }
    pending_ += c;
    switch (sequenceShape(pending_)) {
      case SequenceShape::Open:
        break;
      case SequenceShape::Reply:
        take(pending_);
        pending_.clear();
        break;
      case SequenceShape::NotReply: {
        // What came before the next escape was typed; from that escape on, read again.
        const std::size_t next = pending_.find(kEsc, 1);
        keys->append(pending_, 0, next == std::string::npos ? pending_.size() : next);
        if (next != std::string::npos) again.insert(0, pending_, next, std::string::npos);
        pending_.clear();
        break;
      }
    }
  }
}

void ReplyParser::finish(std::string* keys) {
  *keys += pending_;
  pending_.clear();
}

}  // namespace host
