#include "host/ask/terminal_table.h"

#include <algorithm>
#include <array>
#include <vector>

#include "pc/letter_case.h"

namespace host {

namespace {

// One terminal: how it names itself, how its types begin, and what it takes.
struct TerminalRow {
  std::string_view row;
  std::string_view versionWord;  // XTVERSION's word before the version; empty: silent
  std::string_view typePrefix;   // TERM's start for this terminal; empty: none of its own
  TerminalTraits traits;
};

constexpr TerminalTraits kSixteen{.sixteenColours = true};

constexpr std::array<TerminalRow, 12> kTerminals{{
    {"kitty", "kitty", "xterm-kitty", {.sixteenColours = true, .kittyFrames = true}},
    // Konsole 22.12 answers kitty's query and shows whole images, but not frames.
    {"Konsole", "konsole", "konsole", {}},
    {"xterm", "xterm", "", kSixteen},
    {"mlterm", "mlterm", "mlterm", {.sixteenColours = true, .inlineImages = true}},
    {"WezTerm", "wezterm", "wezterm", {.sixteenColours = true, .inlineImages = true}},
    {"iTerm2", "iterm2", "", {.inlineImages = true}},
    {"foot", "foot", "foot", kSixteen},
    {"VTE", "vte", "vte", kSixteen},
    {"tmux", "tmux", "tmux", {.sixteenColours = true, .multiplexer = Multiplexer::Tmux}},
    {"GNU screen",
     "screen",
     "screen",
     {.sixteenColours = true, .multiplexer = Multiplexer::Screen}},
    // Types that answer no query: asking them costs a wait for nothing.
    {"VT52", "", "vt52", {.answersQueries = false}},
    {"dumb", "", "dumb", {.answersQueries = false}},
}};

constexpr std::string_view kScreenRow = "GNU screen";
constexpr int kScreenTypeNumber = 83;

TerminalIdentity identityOf(const TerminalRow& row, std::string name) {
  return {std::string(row.row), std::move(name), row.traits};
}

const TerminalRow& rowNamed(std::string_view name) {
  return *std::find_if(kTerminals.begin(), kTerminals.end(),
                       [&](const TerminalRow& r) { return r.row == name; });
}

bool startsWith(std::string_view text, std::string_view start) {
  return !start.empty() && text.substr(0, start.size()) == start;
}

}  // namespace

TerminalIdentity identifyTerminal(std::string_view term, bool insideScreen,
                                  const TerminalReplies& replies) {
  const std::string& name = replies.version;
  const std::string word = pc::lowerCase(name.substr(0, name.find_first_of(" (")));
  for (const TerminalRow& row : kTerminals) {
    if (!row.versionWord.empty() && word == row.versionWord) return identityOf(row, name);
  }
  const std::vector<int>& da2 = replies.secondaryAttributes;
  if (insideScreen || (!da2.empty() && da2.front() == kScreenTypeNumber)) {
    return identityOf(rowNamed(kScreenRow), name);
  }
  if (name.empty()) {
    const std::string type = pc::lowerCase(term);
    for (const TerminalRow& row : kTerminals) {
      if (startsWith(type, row.typePrefix)) return identityOf(row, name);
    }
  }
  return {{}, name, {}};
}

}  // namespace host
