// Who the terminal is, from the words it and the environment give: XTVERSION's name, DA2,
// STY and TERM, and what its row of the table says it takes.
#include "host/ask/terminal_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds replies directly, without the parser, and leaves every field but the name and DA2 at its
// default, so no other answer can influence the identification.
host::TerminalReplies namedAs(const std::string& version, std::vector<int> da2 = {}) {
  host::TerminalReplies replies;
  replies.version = version;
  replies.secondaryAttributes = std::move(da2);
  return replies;
}

TEST(TerminalTable, EachTerminalIsKnownByItsNameOrItsType) {
  using host::Multiplexer;
  struct Case {
    // The text as XTVERSION gives it, or "" when the terminal stays silent.
    const char* version;
    const char* term;
    bool sty;
    std::vector<int> da2;
    // The table row expected to match, or "" when none does. A terminal without a row gets no
    // extra traits but is still taken to answer queries.
    const char* row;
    bool sixteen, frames, inlineImages;
    Multiplexer multiplexer;
    bool answers;
  };
  // A reported name outweighs TERM: "tmux 3.3a" under TERM "screen" is tmux, and "mlterm(3.9.3)"
  // under "xterm" is mlterm. TERM alone settles it for types such as "mlterm", "tmux-256color" and
  // "vt52", but a silent "xterm-256color" matches no row, as many terminals use that type. GNU
  // screen is found under a plain "xterm" by STY alone or by a DA2 reply starting with 83.
  const Case cases[] = {
      {"XTerm(379)", "xterm", false, {}, "xterm", true, false, false, Multiplexer::None, true},
      {"kitty(0.26.5)",
       "xterm-kitty",
       false,
       {},
       "kitty",
       true,
       true,
       false,
       Multiplexer::None,
       true},
      {"Konsole 22.12.3",
       "xterm-256color",
       false,
       {},
       "Konsole",
       false,
       false,
       false,
       Multiplexer::None,
       true},
      {"mlterm(3.9.3)", "xterm", false, {}, "mlterm", true, false, true, Multiplexer::None, true},
      // mlterm's XTVERSION is silent: its type names it.
      {"", "mlterm", false, {}, "mlterm", true, false, true, Multiplexer::None, true},
      {"WezTerm 20230712-072601-f4abf8fd",
       "xterm-256color",
       false,
       {},
       "WezTerm",
       true,
       false,
       true,
       Multiplexer::None,
       true},
      {"iTerm2 3.5.0",
       "xterm-256color",
       false,
       {},
       "iTerm2",
       false,
       false,
       true,
       Multiplexer::None,
       true},
      {"foot(1.16.2)", "foot", false, {}, "foot", true, false, false, Multiplexer::None, true},
      {"VTE(7402)",
       "xterm-256color",
       false,
       {},
       "VTE",
       true,
       false,
       false,
       Multiplexer::None,
       true},
      {"tmux 3.3a", "screen", false, {}, "tmux", true, false, false, Multiplexer::Tmux, true},
      {"", "tmux-256color", false, {}, "tmux", true, false, false, Multiplexer::Tmux, true},
      {"", "xterm", true, {}, "GNU screen", true, false, false, Multiplexer::Screen, true},
      {"",
       "xterm",
       false,
       {83, 40900, 0},
       "GNU screen",
       true,
       false,
       false,
       Multiplexer::Screen,
       true},
      {"", "vt52", false, {}, "VT52", false, false, false, Multiplexer::None, false},
      {"", "dumb", false, {}, "dumb", false, false, false, Multiplexer::None, false},
      // A name that merely begins like a known one, and no name at all.
      {"xtermish(1)", "xterm", false, {}, "", false, false, false, Multiplexer::None, true},
      {"st(0.9)", "st-256color", false, {}, "", false, false, false, Multiplexer::None, true},
      {"", "xterm-256color", false, {}, "", false, false, false, Multiplexer::None, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " / " + c.term);
    const host::TerminalIdentity id =
        host::identifyTerminal(c.term, c.sty, namedAs(c.version, c.da2));
    EXPECT_EQ(id.row, c.row);
    // The name is the reported text unchanged, even where the row came from elsewhere: a silent
    // tmux has the row "tmux" and an empty name, and "st(0.9)" keeps its name without having a
    // row.
    EXPECT_EQ(id.name, c.version);
    EXPECT_EQ(id.traits.sixteenColours, c.sixteen);
    EXPECT_EQ(id.traits.kittyFrames, c.frames);
    EXPECT_EQ(id.traits.inlineImages, c.inlineImages);
    EXPECT_EQ(id.traits.multiplexer, c.multiplexer);
    // False only for the VT52 and dumb rows, the two types here that must not be sent questions.
    EXPECT_EQ(id.traits.answersQueries, c.answers);
  }
}

}  // namespace
