#include "host/draw/terminal_codes.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "host/draw/escape_writer.h"
#include "support/terminfo_type.h"

namespace {

using host::TerminalCodes;
using host::TerminalColour;
using Attribute = TerminalCodes::Attribute;

TerminalCodes codesOf(const char* term) {
  std::string err;
  const std::optional<host::TerminalType> type = host::lookUpTerminalType(term, &err);
  EXPECT_TRUE(type.has_value()) << err;
  return TerminalCodes::fromType(type.value_or(host::TerminalType{}));
}

// TERMINFO set for the scope of one test.
class TerminfoDatabase {
 public:
  explicit TerminfoDatabase(const std::string& dir) {
    if (const char* old = ::getenv("TERMINFO")) old_ = old;
    ::setenv("TERMINFO", dir.c_str(), 1);
  }
  ~TerminfoDatabase() {
    if (old_) {
      ::setenv("TERMINFO", old_->c_str(), 1);
    } else {
      ::unsetenv("TERMINFO");
    }
  }

 private:
  std::optional<std::string> old_;
};

TEST(TerminalCodes, AnAnsiTypeGetsItsStringsInTheShortestForms) {
  const TerminalCodes xterm = codesOf("xterm-256color");
  EXPECT_TRUE(xterm.ansiSequences());
  EXPECT_EQ(xterm.cursorTo(0, 0), "\x1b[H");  // terminfo's form would be ESC [ 1 ; 1 H
  EXPECT_EQ(xterm.cursorTo(2, 0), "\x1b[3H");
  EXPECT_EQ(xterm.cursorTo(2, 5), "\x1b[3;6H");
  EXPECT_EQ(xterm.forward(1), "\x1b[C");
  EXPECT_EQ(xterm.forward(12), "\x1b[12C");
  EXPECT_EQ(xterm.back(1), "\b");
  EXPECT_EQ(xterm.back(2), "\b\b");
  EXPECT_EQ(xterm.back(7), "\x1b[7D");
  EXPECT_EQ(xterm.toColumn(9), "\x1b[10G");
  EXPECT_EQ(xterm.carriageReturn(), "\r");
  EXPECT_EQ(xterm.clear(), "\x1b[H\x1b[2J");
  EXPECT_TRUE(xterm.clearHomes());
  EXPECT_EQ(xterm.hideCursor(), "\x1b[?25l");
  EXPECT_EQ(xterm.showCursor(), "\x1b[?12l\x1b[?25h");
  EXPECT_EQ(xterm.autowrapOff(), "\x1b[?7l");
  EXPECT_EQ(xterm.autowrapOn(), "\x1b[?7h");
  // sgr0 without its shift out of the line-drawing set, which the writer keeps itself.
  EXPECT_EQ(xterm.resetStyle(), "\x1b[m");
  EXPECT_EQ(xterm.attributeOn(Attribute::Underline), "\x1b[4m");
  EXPECT_EQ(xterm.attributeOff(Attribute::Bold), "\x1b[22m");
  EXPECT_EQ(xterm.colour(TerminalColour::palette(1), false), "\x1b[31m");
  EXPECT_EQ(xterm.colour(TerminalColour::palette(12), true), "\x1b[104m");
  EXPECT_EQ(xterm.colour(TerminalColour::palette(203), false), "\x1b[38;5;203m");
  EXPECT_EQ(xterm.colour(TerminalColour{}, true), "\x1b[49m");
}

TEST(TerminalCodes, ColoursBeyondTheTypesCountAreWrittenInTheirAnsiForms) {
  // xterm's setaf knows 8 colours: it would make 9 into ESC [ 3 9 m, the default colour.
  const TerminalCodes xterm = codesOf("xterm");
  EXPECT_EQ(xterm.colour(TerminalColour::palette(3), false), "\x1b[33m");
  EXPECT_EQ(xterm.colour(TerminalColour::palette(9), false), "\x1b[91m");
  EXPECT_EQ(xterm.colour(TerminalColour::direct({170, 85, 0}), true), "\x1b[48;2;170;85;0m");
}

TEST(TerminalCodes, Vt52GetsItsOwnAddressingAndClearAndNoAnsiAtAll) {
  const TerminalCodes vt52 = codesOf("vt52");
  EXPECT_FALSE(vt52.ansiSequences());
  EXPECT_EQ(vt52.cursorTo(0, 0), "\x1bY  ");
  EXPECT_EQ(vt52.cursorTo(5, 10), "\x1bY%*");  // row and column plus 32
  EXPECT_EQ(vt52.clear(), "\x1bH\x1bJ");
  EXPECT_EQ(vt52.forward(1),
            "\x1b"
            "C");
  EXPECT_EQ(vt52.forward(3),
            "\x1b"
            "C\x1b"
            "C\x1b"
            "C");
  EXPECT_EQ(vt52.back(1),
            "\x1b"
            "D");
  EXPECT_EQ(vt52.toColumn(4), "");
  // No way to hide the cursor, no autowrap to turn off (vt52 has no automatic margins), no
  // attributes, no colours.
  EXPECT_EQ(vt52.hideCursor(), "");
  EXPECT_EQ(vt52.autowrapOff(), "");
  EXPECT_EQ(vt52.resetStyle(), "");
  EXPECT_EQ(vt52.attributeOn(Attribute::Bold), "");
  EXPECT_EQ(vt52.colour(TerminalColour::palette(1), false), "");
}

TEST(TerminalCodes, AnAnsiTypeWithoutAutowrapStringsGetsTheDecMode) {
  // tmux's own types have no smam and rmam.
  const TerminalCodes tmux = codesOf("tmux-256color");
  EXPECT_EQ(tmux.autowrapOff(), "\x1b[?7l");
  EXPECT_EQ(tmux.autowrapOn(), "\x1b[?7h");
  // vt100 has no colours: attributes are turned off by a reset, its rmul (a reset) is not
  // taken for turning the underline off alone.
  const TerminalCodes vt100 = codesOf("vt100");
  EXPECT_EQ(vt100.attributeOff(Attribute::Bold), "");
  EXPECT_EQ(vt100.attributeOff(Attribute::Underline), "");
  EXPECT_EQ(vt100.resetStyle(), "\x1b[m");
}

TEST(TerminalCodes, ATypeWithOddStringsGetsItsOwn) {
  const testing_support::TerminfoType odd(testing_support::kOddTerminfoSource);
  ASSERT_TRUE(odd.ok()) << odd.error();
  const TerminfoDatabase database(odd.dir());
  const TerminalCodes codes = codesOf("odd");
  EXPECT_FALSE(codes.ansiSequences());
  EXPECT_EQ(codes.cursorTo(1, 2), "\x1b=!\"");
  EXPECT_EQ(codes.forward(1), "\x1b>");
  EXPECT_EQ(codes.forward(2), "\x1b>2.");  // as long as twice cuf1
  EXPECT_EQ(codes.forward(9), "\x1b>9.");
  EXPECT_EQ(codes.back(1), "\x1b<");
  EXPECT_EQ(codes.toColumn(40), "\x1b_40.");
  EXPECT_EQ(codes.clear(), "\x1b*");
  EXPECT_EQ(codes.hideCursor(), "\x1b~0");
  EXPECT_EQ(codes.showCursor(), "\x1b~1");
  EXPECT_EQ(codes.autowrapOff(), "\x1b&0");
  EXPECT_EQ(codes.autowrapOn(), "\x1b&1");
  EXPECT_EQ(codes.resetStyle(), "\x1b\"0");
  EXPECT_EQ(codes.attributeOn(Attribute::Reverse), "\x1b\"r");
  EXPECT_EQ(codes.attributeOff(Attribute::Underline), "\x1b\"U");
  EXPECT_EQ(codes.attributeOff(Attribute::Bold), "");
  EXPECT_EQ(codes.colour(TerminalColour::palette(6), true), "\x1b!6B");
  EXPECT_EQ(codes.colour(TerminalColour{}, false), "");

  // Written: styles switch with the type's strings, one by one; what cannot be turned off
  // alone is reset and set again. The row shown holds nothing known: no glyph is written
  // again instead of a move.
  std::string err;
  const auto type = host::lookUpTerminalType("odd", &err);
  ASSERT_TRUE(type.has_value()) << err;
  host::EscapeWriter writer(codes, host::GlyphSet::lineDrawing(*type), 80);
  writer.takeTerminal();
  writer.clearScreen();
  const std::vector<host::TerminalCell> row(80);
  const host::TerminalStyle plain{.fg = TerminalColour::palette(7),
                                  .bg = TerminalColour::palette(0)};
  host::TerminalStyle bold = plain;
  bold.bold = true;
  bold.underline = true;
  writer.setStyle(bold);
  writer.writeGlyph(0xC4);  // a rule, from the line-drawing set
  writer.moveTo(0, 3, row);
  bold.underline = false;
  writer.setStyle(bold);
  writer.writeGlyph('u');
  writer.moveTo(3, 4, row);
  writer.setStyle(plain);
  writer.writeGlyph('p');
  EXPECT_EQ(writer.take(),
            "\x1b&0\x1b~0\x1b\"0\x1b*"            // autowrap off, cursor hidden, clear
            "\x1b\"b\x1b\"u\x1b!7F\x1b!0B\x1b(q"  // bold and underline on, colours
            "\x1b>2.\x1b\"U\x1b)u"                // two right, underline off
            // Bold off only by a reset, after which the character set is not trusted.
            "\x1b=#$\x1b\"0\x1b!7F\x1b!0B\x1b)p");
}

}  // namespace
