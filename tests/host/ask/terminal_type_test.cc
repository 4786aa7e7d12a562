#include "host/ask/terminal_type.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TypeCase {
  const char* term;
  bool addressesCursor;
  int colours;
  bool lineDrawing;
  bool bold;
};

// Types from Debian's terminfo database, as a user's TERM names them.
TEST(TerminalType, ComesFromTerminfo) {
  const TypeCase cases[] = {
      {"dumb", false, 0, false, false},
      {"vt100", true, 0, true, true},
      {"linux", true, 8, true, true},
      {"xterm", true, 8, true, true},
      {"xterm-256color", true, 256, true, true},
      {"wy50", true, 0, true, false},  // a standout mode, but no bold one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    std::string err;
    const auto type = host::lookUpTerminalType(c.term, &err);
    ASSERT_TRUE(type.has_value()) << err;
    EXPECT_EQ(type->addressesCursor, c.addressesCursor);
    EXPECT_EQ(type->colours, c.colours);
    EXPECT_EQ(!type->lineDrawingPairs.empty(), c.lineDrawing);
    EXPECT_EQ(!type->enterLineDrawing.empty(), c.lineDrawing);
    EXPECT_EQ(!type->exitLineDrawing.empty(), c.lineDrawing);
    EXPECT_EQ(type->bold, c.bold);
  }
}

TEST(TerminalType, CapabilitiesComeWithoutTheirPadding) {
  std::string err;
  const auto vt100 = host::lookUpTerminalType("vt100", &err);
  ASSERT_TRUE(vt100.has_value()) << err;
  // vt100's bold mode is padded in terminfo ($<2>); the shifts are SO and SI.
  EXPECT_TRUE(vt100->bold);
  EXPECT_EQ(vt100->enterLineDrawing, "\x0e");
  EXPECT_EQ(vt100->exitLineDrawing, "\x0f");
  const auto xterm = host::lookUpTerminalType("xterm", &err);
  ASSERT_TRUE(xterm.has_value()) << err;
  EXPECT_EQ(xterm->enterLineDrawing, "\x1b(0");
  // An NCR terminal pads its shifts by 90 ms ($<90>): the shifts themselves are SO and SI.
  const auto ncr = host::lookUpTerminalType("NCRVT100WPP", &err);
  ASSERT_TRUE(ncr.has_value()) << err;
  EXPECT_EQ(ncr->enterLineDrawing, "\x0e");
  EXPECT_EQ(ncr->exitLineDrawing, "\x0f");
}

TEST(TerminalType, UnsetEmptyAndUnknownTypesAreNoneWithTheReason) {
  std::string err;
  EXPECT_FALSE(host::lookUpTerminalType(nullptr, &err).has_value());
  EXPECT_EQ(err, "TERM is not set");
  EXPECT_FALSE(host::lookUpTerminalType("", &err).has_value());
  EXPECT_EQ(err, "TERM is not set");
  EXPECT_FALSE(host::lookUpTerminalType("no-such-terminal", &err).has_value());
  EXPECT_EQ(err, "the terminal type 'no-such-terminal' is not in the terminfo database");
}

}  // namespace
