#include "console/display_modes.h"

#include <gtest/gtest.h>

#include <map>

#include "console/runtime_error.h"
#include "support/error_of.h"
#include "support/test_pc.h"

namespace {

using pc::DisplayClass;
using testing_support::TestPc;

using M = pc::HardwareMode;

constexpr int kRefused = -1;
constexpr int kHgc = static_cast<int>(M::HerculesGraphics);

// The BIOS number of a hardware mode, as the table below lists them.
int number(M mode) {
  return static_cast<int>(mode);
}

using testing_support::errorOf;

// The hardware mode each display mode 0-12 gives from the start-up mode, no colour switch.
TEST(DisplayModeTable, EachClassAcceptsItsModesAndRefusesTheRest) {
  // clang-format off
  const std::map<DisplayClass, std::array<int, 13>> table{
      //                       0  1         2         3..6 refused                     7         8         9         10        11        12
      {DisplayClass::Vga, {2, 5, 6, kRefused, kRefused, kRefused, kRefused, 13, 14, 16, kRefused, 17, 18}},
      {DisplayClass::Mcga, {2, 5, 6, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, 17, kRefused}},
      {DisplayClass::EgaColour, {2, 5, 6, kRefused, kRefused, kRefused, kRefused, 13, 14, 16, kRefused, kRefused, kRefused}},
      {DisplayClass::EgaMono, {7, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, 15, kRefused, kRefused}},
      {DisplayClass::Cga, {2, 5, 6, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused}},
      {DisplayClass::Hercules, {7, kRefused, kHgc, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused}},
      {DisplayClass::Mda, {7, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused}},
  };
  // clang-format on
  for (const auto& [cls, modes] : table) {
    for (int mode = 0; mode <= 12; ++mode) {
      TestPc pc(cls);
      auto& video = pc.machine.video;
      const M before = video.hardwareMode();
      const int error = errorOf([&] { pc.runtime.display.setDisplayMode(mode); });
      const std::string where = std::string(pc::className(cls)) + " mode " + std::to_string(mode);
      if (modes[mode] == kRefused) {
        EXPECT_EQ(error, 5) << where;
        EXPECT_EQ(video.hardwareMode(), before) << where;
      } else {
        EXPECT_EQ(error, 0) << where;
        EXPECT_EQ(number(video.hardwareMode()), modes[mode]) << where;
      }
    }
    TestPc pc(cls);
    for (int mode : {-1, 13, 255}) {
      EXPECT_EQ(errorOf([&] { pc.runtime.display.setDisplayMode(mode); }), 5);
    }
  }
}

TEST(DisplayModeTable, TheColourSwitchAndThe40ColumnRule) {
  struct Case {
    M start;
    int mode;
    std::optional<int> colourSwitch;
    M hardware;
  };
  for (const Case c :
       {Case{M::Text80, 0, 1, M::Text80}, Case{M::Text80, 0, 0, M::Text80Grey},
        Case{M::Text80, 0, std::nullopt, M::Text80Grey}, Case{M::Text40Grey, 0, 0, M::Text40Grey},
        Case{M::Text40Grey, 0, 1, M::Text40}, Case{M::Text40, 0, 0, M::Text40Grey},
        Case{M::Text80, 1, 0, M::Cga320x200}, Case{M::Text80, 1, 1, M::Cga320x200Grey},
        Case{M::Text80, 1, std::nullopt, M::Cga320x200Grey}}) {
    TestPc pc(DisplayClass::Cga);
    pc.machine.video.setHardwareMode(c.start);
    pc.runtime.display.setDisplayMode(c.mode, c.colourSwitch);
    EXPECT_EQ(pc.machine.video.hardwareMode(), c.hardware) << c.start << " " << c.mode;
  }
  TestPc mono(DisplayClass::Mda);
  mono.runtime.display.setDisplayMode(0, 1);
  EXPECT_EQ(mono.machine.video.hardwareMode(), M::MonoText);
}

TEST(DisplayModeTable, PagesBeyondTheModesLastAreRefused) {
  struct Case {
    DisplayClass cls;
    int mode;
    int lastPage;
  };
  for (const Case c : {Case{DisplayClass::Cga, 0, 3}, Case{DisplayClass::Vga, 0, 7},
                       Case{DisplayClass::Mda, 0, 0}, Case{DisplayClass::Vga, 12, 0},
                       Case{DisplayClass::EgaColour, 9, 1}, Case{DisplayClass::Hercules, 2, 1}}) {
    TestPc pc(c.cls);
    pc.runtime.display.setDisplayMode(c.mode, 0, c.lastPage, c.lastPage);
    EXPECT_EQ(pc.machine.video.activePage(), c.lastPage);
    const M before = pc.machine.video.hardwareMode();
    EXPECT_EQ(errorOf([&] { pc.runtime.display.setDisplayMode(c.mode, 0, c.lastPage + 1); }), 5);
    EXPECT_EQ(errorOf([&] { pc.runtime.display.setDisplayMode(c.mode, 0, 0, c.lastPage + 1); }), 5);
    EXPECT_EQ(pc.machine.video.hardwareMode(), before);
  }
}

TEST(DisplayModeSwitch, TheModeInForceKeepsTheScreenAnotherClearsIt) {
  TestPc pc(DisplayClass::Vga);
  auto& video = pc.machine.video;
  auto& con = pc.runtime.console;
  pc.runtime.display.setDisplayMode(0);  // 3 -> 2: cleared
  con.setColor(14, 1);
  con.locate(12, 30);
  con.printText("kept", false);

  pc.runtime.display.setDisplayMode(0, 0, 0);  // mode 2 in force: untouched
  EXPECT_EQ(video.cell(12, 30), (pc::Cell{'k', 0x1E}));
  EXPECT_EQ(con.cursorCol(), 34);
  EXPECT_EQ(con.attribute(), 0x1E);

  EXPECT_EQ(errorOf([&] { pc.runtime.display.setDisplayMode(10); }), 5);  // refused: nothing
  EXPECT_EQ(video.cell(12, 30).ch, 'k');

  pc.runtime.display.setDisplayMode(0, 1);  // 2 -> 3: cleared
  EXPECT_EQ(video.cell(12, 30), (pc::Cell{' ', 0x07}));
  EXPECT_EQ(con.attribute(), 0x07);
  EXPECT_EQ(con.cursorRow(), 1);
  EXPECT_EQ(con.cursorCol(), 1);
  EXPECT_EQ(video.border(), 0);
  EXPECT_FALSE(video.cursorVisible());
}

TEST(WorldWindow, MapsWorldCoordinatesToTheLastPixel) {
  TestPc pc(DisplayClass::Vga);
  auto& d = pc.runtime.display;
  EXPECT_EQ(errorOf([&] { d.setWorldWindow(0, 0, 1, 1, true); }), 5);  // text mode
  EXPECT_EQ(errorOf([&] { d.mapToPhysical(1, console::Axis::X); }), 5);

  d.setDisplayMode(12);
  EXPECT_EQ(d.mapToPhysical(7.5, console::Axis::X), 7.5);  // no window: unchanged
  d.setWorldWindow(0, 0, 1, 1, true);
  EXPECT_EQ(d.mapToPhysical(1, console::Axis::X), 639);
  EXPECT_EQ(d.mapToPhysical(1, console::Axis::Y), 479);
  EXPECT_EQ(d.mapToPhysical(0.5, console::Axis::X), 319.5);
  d.setWorldWindow(0, 0, 1, 1, false);  // y counts up from the bottom row
  EXPECT_EQ(d.mapToPhysical(1, console::Axis::Y), 0);
  EXPECT_EQ(d.mapToPhysical(0, console::Axis::Y), 479);
  d.removeWorldWindow();
  EXPECT_EQ(d.mapToPhysical(1, console::Axis::Y), 1);
  EXPECT_EQ(errorOf([&] { d.setWorldWindow(1, 0, 1, 1, true); }), 5);
  EXPECT_EQ(errorOf([&] { d.setWorldWindow(0, 2, 1, 2, true); }), 5);
}

TEST(LowMemory, TheEquipmentByteCarriesTheVideoBitsAndTheCoprocessor) {
  struct Case {
    DisplayClass cls;
    bool coprocessor;
    int equipment;
  };
  for (const Case c :
       {Case{DisplayClass::Vga, true, 0x03}, Case{DisplayClass::EgaMono, true, 0x03},
        Case{DisplayClass::EgaColour, false, 0x01}, Case{DisplayClass::Mcga, true, 0x23},
        Case{DisplayClass::Cga, true, 0x23}, Case{DisplayClass::Hercules, true, 0x33},
        Case{DisplayClass::Mda, false, 0x31}}) {
    TestPc pc(c.cls, c.coprocessor);
    EXPECT_EQ(pc.runtime.display.peekLowMemory(0, 1040), c.equipment) << pc::className(c.cls);
    EXPECT_EQ(pc.runtime.display.peekLowMemory(0x40, 0x10), c.equipment);
  }
  TestPc pc;
  EXPECT_EQ(pc.runtime.display.peekLowMemory(0x40, 0x49), 3);  // video mode at start
  EXPECT_EQ(pc.runtime.display.peekLowMemory(0xB800, 0), 0);
  EXPECT_EQ(errorOf([&] { pc.runtime.display.peekLowMemory(0, 65536); }), 5);
}

}  // namespace
