/*
 * Tells multiplexers and terminal types apart from the replies, the environment and terminfo's
 * facts. The functions keep no state, so each answer depends on the arguments alone; a multiplexer
 * found by the first rule can be handed to the last.
 */
#include "host/ask/terminal_rules.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "host/ask/colour_depth.h"

namespace host {

namespace {

constexpr int kScreenTypeNumber = 83;
constexpr int kManyColours = 256;

// Only `text` is lowered, so `word` must be given in lower case. This is a prefix test: "tmux 3.4"
// matches "tmux".
bool beginsWithWord(std::string_view text, std::string_view word) {
  return text.size() >= word.size() &&
         std::equal(word.begin(), word.end(), text.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

Multiplexer multiplexerOf(bool stySet, const TerminalReplies& replies) {
  // Asked before STY, because a tmux started inside a screen window inherits STY and would
  // otherwise pass for screen.
  if (beginsWithWord(replies.version, "tmux")) return Multiplexer::Tmux;
  if (stySet || beginsWithWord(replies.version, "screen")) return Multiplexer::Screen;
  const std::vector<int>& da2 = replies.secondaryAttributes;
  if (!da2.empty() && da2.front() == kScreenTypeNumber) return Multiplexer::Screen;
  return Multiplexer::None;
}

bool takesStringQueries(const TerminalType& type) {
  return type.xtermExtensions || type.directColour || type.colours >= kManyColours;
}

bool showsOnlySevenBits(const TerminalType& type, bool ansiSequences) {
  return type.addressesCursor && !ansiSequences;
}

bool hasSixteenColours(std::string_view name, Multiplexer multiplexer) {
  return multiplexer == Multiplexer::Screen || namesSixteenColours(name);
}

}  // namespace host
