#include "pc/hardware_mode.h"

#include <gtest/gtest.h>

#include "pc/low_memory.h"
#include "pc/tick_clock.h"
#include "pc/video_adapter.h"

namespace {

using pc::DisplayClass;
using M = pc::HardwareMode;

TEST(HardwareMode, PagesAreWhatTheAdaptersMemoryHolds) {
  const struct {
    DisplayClass cls;
    M mode;
    int pages;
  } cases[] = {
      {DisplayClass::Cga, M::Text80, 4},
      {DisplayClass::Cga, M::Text40Grey, 8},
      {DisplayClass::Cga, M::Cga320x200, 1},
      {DisplayClass::Cga, M::Cga640x200, 1},
      {DisplayClass::Mcga, M::Text80Grey, 8},
      {DisplayClass::Mcga, M::Vga640x480Mono, 1},
      {DisplayClass::Vga, M::Text80, 8},
      {DisplayClass::Vga, M::Ega320x200, 8},
      {DisplayClass::Vga, M::Vga640x480, 1},
      {DisplayClass::EgaColour, M::Ega640x200, 4},
      {DisplayClass::EgaColour, M::Ega640x350, 2},
      {DisplayClass::EgaMono, M::MonoText, 8},
      {DisplayClass::EgaMono, M::EgaMono640x350, 2},
      {DisplayClass::Mda, M::MonoText, 1},
      {DisplayClass::Hercules, M::MonoText, 1},
      {DisplayClass::Hercules, M::HerculesGraphics, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pc::pageCount(c.cls, c.mode), c.pages) << pc::className(c.cls) << " " << c.mode;
  }
}

// What a program reads of the mode at 0040:0049 and 0040:004A, and the adapter's own view.
TEST(HardwareMode, TheBiosDataAreaNamesTheModeAndItsColumns) {
  const struct {
    M mode;
    int biosNumber;
    int columns;
    int width;  // 0: a text mode
  } cases[] = {
      {M::Text40Grey, 0, 40, 0},         {M::Text40, 1, 40, 0},
      {M::Text80Grey, 2, 80, 0},         {M::Text80, 3, 80, 0},
      {M::Cga320x200, 4, 40, 320},       {M::Cga320x200Grey, 5, 40, 320},
      {M::Cga640x200, 6, 80, 640},       {M::MonoText, 7, 80, 0},
      {M::Ega320x200, 13, 40, 320},      {M::Ega640x200, 14, 80, 640},
      {M::EgaMono640x350, 15, 80, 640},  {M::Ega640x350, 16, 80, 640},
      {M::Vga640x480Mono, 17, 80, 640},  {M::Vga640x480, 18, 80, 640},
      {M::HerculesGraphics, 7, 80, 720},  // the card's BIOS leaves the text mode's number
  };
  for (const auto& c : cases) {
    pc::VideoAdapter video(DisplayClass::Vga);
    pc::VirtualClock clock;
    const pc::LowMemory memory(video, clock, 0);
    video.setHardwareMode(c.mode);
    EXPECT_EQ(memory.readByte(pc::bios::kVideoMode), c.biosNumber) << c.mode;
    EXPECT_EQ(memory.readByte(pc::bios::kScreenColumns), c.columns) << c.mode;
    EXPECT_EQ(video.isTextMode(), c.width == 0) << c.mode;
    EXPECT_EQ(video.graphicsResolution().value_or(pc::PixelSize{}).width, c.width) << c.mode;
  }
}

// The cursor of each page at 0040:0050 as a column byte, then a row byte, counted from 0; the
// tick count at 0040:006C low byte first; the equipment word's coprocessor bit.
TEST(LowMemory, TheCursorTheTicksAndTheEquipmentAsTheBiosKeepsThem) {
  pc::VideoAdapter video(DisplayClass::Vga);
  pc::VirtualClock clock;
  for (int i = 0; i < 0x1234; ++i) clock.waitForNextTick();
  const pc::LowMemory memory(video, clock, pc::equipmentWord(DisplayClass::Vga, true));
  video.setCursorPosition(7, 30);  // row 7, column 30
  EXPECT_EQ(memory.readByte(0x450), 29);
  EXPECT_EQ(memory.readByte(0x451), 6);
  EXPECT_EQ(memory.readByte(0x452), 0);  // page 1 is not the active page
  EXPECT_EQ(memory.readByte(0x46C), 0x34);
  EXPECT_EQ(memory.readByte(0x46D), 0x12);
  EXPECT_EQ(memory.readByte(0x46E), 0);
  EXPECT_EQ(memory.readByte(0x410) & 0x02, 0x02);
  EXPECT_EQ(memory.readByte(0x410) & 0x01, 0x01);  // a diskette drive
  const pc::LowMemory without(video, clock, pc::equipmentWord(DisplayClass::Vga, false));
  EXPECT_EQ(without.readByte(0x410) & 0x02, 0);
}

}  // namespace
