#pragma once

#include <chrono>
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
  const TerminalReplies& replies() const { return replies_; }

 private:
  // How far `pending_` goes: still open, a complete reply, or not a reply at all.
  enum class Shape { Open, Reply, NotReply };
  Shape shape() const;
  Shape csiShape() const;
  Shape stringShape() const;
  void take(std::string_view sequence);
  void takeCsi(std::string_view sequence);

  std::string pending_;  // an escape sequence begun but not yet complete
  TerminalReplies replies_;
  bool heardAny_ = false;
};

// The most one look at the terminal's input reads (see TerminalConversation::takeWhatCame).
inline constexpr std::size_t kLongestTake = 65536;
// The kernel's input queue of a terminal holds 4096 bytes, one of them kept free: no more
// keys than this can be given back.
inline constexpr std::size_t kInputQueueBytes = 4095;

// The conversation with the user's terminal while the intro runs: the burst is sent once,
// and the replies are read whenever they come, without ever waiting for them, until the
// last one is in. Only then, or at the end, are the keys read among them given back to the
// terminal's input (TIOCSTI), in order, so the next program reads them; the replies never
// are. The terminal's input is read only while a reply is owed.
class TerminalConversation {
 public:
  // `inFd` is the terminal with echo and line editing off; `outFd` the same terminal.
  TerminalConversation(int inFd, int outFd) : inFd_(inFd), outFd_(outFd) {}

  // Sends the burst; from now on replies are owed until DA1's comes.
  bool ask(const TerminalQuestions& questions);
  // Whether a reply is still owed: the terminal's input is read only then.
  bool listening() const { return listening_; }
  // The descriptor to wake on while listening, -1 otherwise.
  int wakeDescriptor() const { return listening_ ? inFd_ : -1; }
  // Reads what has come, without waiting, at most kLongestTake bytes, so that a terminal
  // that sends without end never holds the run up. Whether the replies changed.
  bool takeWhatCame();
  // The end of the run: a reply still owed gets its last chance (see the .cc), then
  // listening stops whatever came. Whether the replies changed.
  bool lastChance();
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
  void stopListening();
  void giveKeysBack();

  int inFd_;
  int outFd_;
  bool listening_ = false;
  std::chrono::steady_clock::time_point askedAt_{};
  ReplyParser parser_;
  // The keys typed so far, at most as many as the terminal's input can take back; those
  // past that are only counted in lostKeyBytes_.
  std::string keys_;
  std::size_t lostKeyBytes_ = 0;
  int refusal_ = 0;
};

}  // namespace host
