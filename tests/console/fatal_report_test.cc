/*
 * Pins the text of the line that reports a fatal error, where and in what colour it lands on the
 * screen, and how a trap keeps an error from becoming fatal. fatalReportLine only builds the text
 * and writeFatalReport puts it on the screen, while reportFatalError also sets the start-up
 * display mode, which can wipe the report. withErrorTrap runs a handler instead and then repeats
 * the body.
 */
#include "console/fatal_report.h"

#include <gtest/gtest.h>

#include "console/error_trap.h"
#include "support/screen_dump.h"
#include "support/test_pc.h"

namespace {

using testing_support::TestPc;

// A minus sign takes the place of the space before the number, so -2 gives "Error-2". Number 258
// shows no place, while 203 still shows its 0.
TEST(FatalReport, TheLineHasTwoSpacesBeforeAtAndNoPlaceFrom256) {
  EXPECT_EQ(console::fatalReportLine(53, 7), "Error 53  at pgm-ctr: 7 ");
  EXPECT_EQ(console::fatalReportLine(5, 1234), "Error 5  at pgm-ctr: 1234 ");
  EXPECT_EQ(console::fatalReportLine(203, 0), "Error 203  at pgm-ctr: 0 ");
  EXPECT_EQ(console::fatalReportLine(258, 99), "Error 258 ");
  EXPECT_EQ(console::fatalReportLine(-2, 3), "Error-2  at pgm-ctr: 3 ");
}

TEST(FatalReport, WrittenAfterALineEndInAttribute7AndFilesClosed) {
  TestPc pc(pc::DisplayClass::Mda);  // mode 7 throughout: nothing clears the report
  pc.disk.put("X.TXT", "x");
  auto& rt = pc.runtime;
  rt.console.setColor(14, 1);
  rt.console.locate(10, 40);
  rt.files.openInput(1, "X.TXT");
  const std::string line = console::reportFatalError(rt, console::RuntimeError(53));
  EXPECT_EQ(line.rfind("Error 53  at pgm-ctr: ", 0), 0u);
  // The cursor stood on row 10, so the line end puts the report on row 11 from column 1. Attribute
  // 0x07 shows that the 0x1E made by colours 14 and 1 is not used.
  EXPECT_EQ(pc.machine.video.cell(11, 1), (pc::Cell{'E', 0x07}));
  EXPECT_EQ(pc.machine.video.cell(11, static_cast<int>(line.size())), (pc::Cell{' ', 0x07}));
  EXPECT_EQ(rt.files.openCount(), 0);
}

TEST(FatalReport, TheStartUpModeIsSetAgainWhichClearsTheScreen) {
  TestPc pc(pc::DisplayClass::Vga);
  auto& rt = pc.runtime;
  rt.display.setDisplayMode(0);  // hardware mode 2, not the start-up 3
  console::reportFatalError(rt, console::RuntimeError(5));
  EXPECT_EQ(pc.machine.video.hardwareMode(), pc::HardwareMode::Text80);
  // Row 2 is where the report would stand: the next test, which does not set the mode again, finds
  // an E there.
  EXPECT_EQ(pc.machine.video.cell(2, 1), (pc::Cell{' ', 0x07}));
}

TEST(FatalReport, WrittenWithoutTheStartUpModeItStaysOnTheScreen) {
  TestPc pc(pc::DisplayClass::Vga);
  auto& rt = pc.runtime;
  rt.display.setDisplayMode(0);
  const std::string line = console::writeFatalReport(rt, console::RuntimeError(5));
  EXPECT_EQ(pc.machine.video.hardwareMode(), pc::HardwareMode::Text80Grey);
  EXPECT_EQ(pc.machine.video.cell(2, 1), (pc::Cell{'E', 0x07}));
  EXPECT_EQ(line.rfind("Error 5  at pgm-ctr: ", 0), 0u);
}

TEST(FatalReport, ThePlaceIsTheFailingCallsProgramCounter) {
  TestPc pc;
  auto& rt = pc.runtime;
  rt.console.locate(1, 1);
  rt.console.locate(1, 1);
  try {
    rt.console.locate(0, 0);
    FAIL() << "locate(0, 0) did not raise an error";
  } catch (const console::RuntimeError& e) {
    // Two calls succeed and the third fails, so the place is 3.
    EXPECT_EQ(console::reportFatalError(rt, e), "Error 5  at pgm-ctr: 3 ");
  }
}

TEST(ErrorTrap, AnErrorRunsTheHandlerAndResumesTheBody) {
  TestPc pc;
  int tries = 0;
  int handled = 0;
  console::withErrorTrap(
      pc.runtime.context,
      [&] {
        // The body starts again from its top after each handled error: tries 1 and 2 raise, try 3
        // returns, so the handler runs twice.
        ++tries;
        if (tries < 3) console::raise(5);
      },
      [&] { ++handled; });
  EXPECT_EQ(tries, 3);
  EXPECT_EQ(handled, 2);
  EXPECT_FALSE(pc.runtime.context.errorTrapInstalled);
}

TEST(ErrorTrap, ErrorsAfterTheTrapWasRemovedAndInTheHandlerAreFatal) {
  TestPc pc;
  auto& context = pc.runtime.context;
  EXPECT_THROW(console::withErrorTrap(
                   context,
                   [&] {
                     context.errorTrapInstalled = false;  // as chaining does once the file is open
                     console::raise(203);
                   },
                   [] { FAIL() << "the handler must not run"; }),
               console::RuntimeError);
  // The trap is still installed here, but error 6 comes from the handler itself and must leave the
  // call rather than start the handler again.
  EXPECT_THROW(console::withErrorTrap(
                   context, [] { console::raise(5); }, [] { console::raise(6); }),
               console::RuntimeError);
}

}  // namespace
