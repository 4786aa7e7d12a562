#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Which questions one query burst asks. DA1 is always asked last: every VT-like terminal
// answers it, and in order, so its reply is the last one owed.
struct TerminalQuestions {
  bool kittyGraphics = false;        // kitty's graphics protocol: a query of a 1 x 1 image
  bool version = false;              // XTVERSION: the terminal's name and version
  bool cellSize = false;             // the size of a character cell in pixels
  bool graphicsLimit = false;        // XTSMGRAPHICS: the largest sixel picture the terminal shows
  bool synchronizedOutput = false;   // DECRQM 2026: whether updates can be drawn whole
  bool secondaryAttributes = false;  // DA2: the terminal's type number (GNU screen's is 83)
  bool operator==(const TerminalQuestions&) const = default;
};

// The largest numbers a reply may carry: a cell is at most this many pixels wide or high,
// a picture at most this many pixels. A reply beyond them is not taken.
inline constexpr int kLargestCellPixels = 1000;
inline constexpr int kLargestPicturePixels = 100000;

// What a terminal answered.
struct TerminalReplies {
  bool kittyGraphics = false;  // kitty's graphics query was answered OK
  std::string version;         // XTVERSION's text, such as "kitty(0.26.5)"; empty: none
  int cellWidth = 0;           // pixels; 0: not answered
  int cellHeight = 0;
  int graphicsWidthLimit = 0;  // XTSMGRAPHICS's largest sixel picture, pixels; 0: no answer
  int graphicsHeightLimit = 0;
  bool synchronizedOutput = false;       // DECRQM 2026 answered as set or reset: the mode is known
  bool answered = false;                 // the DA1 reply came
  std::vector<int> deviceAttributes;     // its parameters after the '?'
  std::vector<int> secondaryAttributes;  // DA2's parameters after the '>'; empty: none came
  bool operator==(const TerminalReplies&) const = default;

  bool hasSixel() const;
};

// The bytes of one burst of questions, DA1 last.
std::string queryBurst(const TerminalQuestions& questions);

// How far an escape sequence begun (`sequence` starts with ESC) goes: still open, a complete
// reply as a terminal sends it, or not a reply at all (a key). Allocates nothing, so that a
// signal handler may use it.
enum class SequenceShape { Open, Reply, NotReply };
SequenceShape sequenceShape(std::string_view sequence);

// Whether `reply` (a complete reply) is DA1's answer, the last one a burst is owed.
bool isDeviceAttributesReply(std::string_view reply);

// Splits what a terminal sends back into the replies to the burst and everything else:
// the keys the user typed meanwhile, kept in order for the next program. Every reply a
// terminal sends (DA1, DA2, XTVERSION, kitty's, the window reports, mode reports, any OSC,
// DCS or APC string) is taken out, whether it was asked or not; keys (arrows, function
// keys, mouse reports, Alt with a key) stay keys. Bytes may come in any pieces; an
// incomplete sequence waits for the next piece.
class ReplyParser {
 public:
  // Takes the next bytes read; appends the bytes that are not replies to `keys`.
  void feed(std::string_view bytes, std::string* keys);
  // No more bytes will come: an incomplete sequence was typed, not answered.
  void finish(std::string* keys);
  // The DA1 reply came: every reply before it came too.
  bool done() const { return replies_.answered; }
  // Some reply came, of whatever kind: the terminal answers.
  bool heardAny() const { return heardAny_; }
  // An escape sequence has begun and not ended: the rest of a reply may be on its way.
  bool midSequence() const { return !pending_.empty(); }
  // That sequence's bytes so far.
  std::string_view pending() const { return pending_; }
  const TerminalReplies& replies() const { return replies_; }

 private:
  void take(std::string_view sequence);
  void takeCsi(std::string_view sequence);

  std::string pending_;  // an escape sequence begun but not yet complete
  TerminalReplies replies_;
  bool heardAny_ = false;
};

}  // namespace host
