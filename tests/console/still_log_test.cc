/*
 * Runs a short console session with a StillLog attached to the runtime and checks that waits on an
 * unchanged screen merge into one still.
 */
#include "console/still_log.h"

#include <gtest/gtest.h>

#include "support/test_pc.h"

namespace {

TEST(StillLog, EachWaitOnANewScreenIsAStillAndAWaitOnTheSameScreenLengthensIt) {
  testing_support::TestPc pc;
  console::StillLog log;
  pc.runtime.attach(&log);
  auto& con = pc.runtime.console;
  con.printText("one", false);
  con.pauseSeconds(1);    // 18 ticks
  con.pauseSeconds(0.5);  // 9 more on the same screen
  con.printText("two", false);
  con.pauseSeconds(0.05);  // 1 tick
  pc.runtime.detach(&log);

  ASSERT_EQ(log.stills().size(), 2u);
  EXPECT_EQ(log.stills()[0].startTick, 0);
  EXPECT_EQ(log.stills()[0].endTick, 27);
  // A still starts where the one before it ended: 18 + 9 ticks make 27, and one more makes 28.
  EXPECT_EQ(log.stills()[1].startTick, 27);
  EXPECT_EQ(log.stills()[1].endTick, 28);
  EXPECT_EQ(log.stills()[0].cells[0].ch, 'o');
  // "one" was printed without a line end, so "two" begins in the fourth cell, index 3.
  EXPECT_EQ(log.stills()[1].cells[3].ch, 't');
  EXPECT_EQ(log.ticks(), 28);
  EXPECT_EQ(pc.clock.tickCount(), 28u);
}

}  // namespace
