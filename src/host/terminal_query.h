#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Which questions one query burst asks. DA1 is always asked last: every VT-like terminal
// answers it, and in order, so its reply ends the wait.
struct TerminalQuestions {
  bool kittyGraphics = false;  // kitty's graphics protocol: a query of a 1 x 1 image
  bool version = false;        // XTVERSION: the terminal's name and version
  bool cellSize = false;       // the size of a character cell in pixels
  bool graphicsLimit = false;  // XTSMGRAPHICS: the largest sixel picture the terminal shows
  bool synchronizedOutput = false;  // DECRQM 2026: whether updates can be drawn whole
};

// What a terminal answered.
struct TerminalReplies {
  bool kittyGraphics = false;  // kitty's graphics query was answered OK
  std::string version;         // XTVERSION's text, such as "kitty(0.26.5)"; empty: none
  int cellWidth = 0;           // pixels; 0: not answered
  int cellHeight = 0;
  int graphicsWidthLimit = 0;  // XTSMGRAPHICS's largest sixel picture, pixels; 0: no answer
  int graphicsHeightLimit = 0;
  bool synchronizedOutput = false;  // DECRQM 2026 answered as set or reset: the mode is known
  bool answered = false;              // the DA1 reply came
  std::vector<int> deviceAttributes;  // its parameters after the '?'
  bool operator==(const TerminalReplies&) const = default;

  bool hasSixel() const;
};

// The bytes of one burst of questions, DA1 last.
std::string queryBurst(const TerminalQuestions& questions);

// Splits what a terminal sends back into the replies to the burst and everything else:
// the keys the user typed meanwhile, kept in order for the next program. Bytes may come in
// any pieces; an incomplete sequence waits for the next piece.
class ReplyParser {
 public:
  // Takes the next bytes read; appends the bytes that are not replies to `keys`.
  void feed(std::string_view bytes, std::string* keys);
  // No more bytes will come: an incomplete sequence was typed, not answered.
  void finish(std::string* keys);
  // The DA1 reply came: every reply before it came too.
  bool done() const { return replies_.answered; }
  const TerminalReplies& replies() const { return replies_; }

 private:
  // How far `pending_` goes: still open, a complete reply, or not a reply at all.
  enum class Shape { Open, Reply, NotReply };
  Shape shape() const;
  void take(std::string_view sequence);

  std::string pending_;  // an escape sequence begun but not yet complete
  TerminalReplies replies_;
};

// Asks the terminal on `outFd` the questions and reads its answers from `inFd` (a terminal
// with echo and line editing off) until the DA1 reply, or `timeoutMs` after the burst.
// The keys read among the replies are given back to the terminal's input (TIOCSTI) so the
// next program still reads them; `lostKeys` counts those the kernel did not take back.
TerminalReplies queryTerminal(int inFd, int outFd, const TerminalQuestions& questions,
                              int timeoutMs, int* lostKeys);

}  // namespace host
