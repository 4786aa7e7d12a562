/*
 * Checks how intro::probeDisplay fills the handover block with the best mode, its pixel size and
 * the adapter bits. Each test builds a simulated machine, wraps its runtime in an intro::Intro,
 * probes, and reads state.block. The first test also counts run-time calls through the program
 * counter, so an added or dropped call in the probe fails it even when the results stay right.
 */
#include "intro/probe_display.h"

#include <gtest/gtest.h>

#include "support/test_pc.h"

namespace {

using pc::DisplayClass;
using M = pc::HardwareMode;

TEST(ProbeDisplay, FindsTheBestModeAndItsSizeOnEveryClass) {
  struct Case {
    DisplayClass cls;
    float bestMode;
    // Candidates are tried downwards from 12, so this is 12 minus the best mode: 10 for Cga, whose
    // best is 2.
    int refusals;
    int width, height;
    int adapterBits;
    pc::HardwareMode hardwareModeAfter;
  };
  const Case cases[] = {
      {DisplayClass::Vga, 12, 0, 640, 480, 0, M::Vga640x480},
      {DisplayClass::Mcga, 11, 1, 640, 480, 2, M::Vga640x480Mono},
      {DisplayClass::EgaMono, 10, 2, 640, 350, 0, M::EgaMono640x350},
      {DisplayClass::EgaColour, 9, 3, 640, 350, 0, M::Ega640x350},
      {DisplayClass::Cga, 2, 10, 640, 200, 2, M::Cga640x200},
      {DisplayClass::Hercules, 2, 10, 720, 348, 3, M::HerculesGraphics},
      {DisplayClass::Mda, 0, 12, 0, 0, 3, M::MonoText},
  };
  for (const auto& c : cases) {
    testing_support::TestPc pc(c.cls);
    pc.runtime.display.setDisplayMode(0, 0, 0);
    intro::Intro state(pc.runtime);
    // Read after the mode is set and the state is built, so that only the probe's own calls are
    // counted.
    const auto callsBefore = pc.runtime.context.programCounter;
    intro::probeDisplay(state);
    const auto& b = state.block;
    const char* name = pc::className(c.cls).data();
    EXPECT_EQ(b.bestMode, c.bestMode) << name;
    EXPECT_EQ(b.graphicsWidth, c.width) << name;
    EXPECT_EQ(b.graphicsHeight, c.height) << name;
    EXPECT_EQ(b.adapterBits, c.adapterBits) << name;
    EXPECT_EQ(pc.machine.video.hardwareMode(), c.hardwareModeAfter) << name;
    // Refused modes raise errors during the probe, and its trap must not stay behind to catch
    // later ones.
    EXPECT_FALSE(pc.runtime.context.errorTrapInstalled) << name;
    // One equipment read, a switch per candidate tried, and the four measuring calls
    // (window, two mappings, window removed) unless the best mode is text.
    const int measuring = c.bestMode == 0 ? 0 : 4;
    // Vga makes 1 + 1 + 4 = 6 calls, Cga 1 + 11 + 4 = 16 and Mda 1 + 13 + 0 = 14.
    EXPECT_EQ(pc.runtime.context.programCounter - callsBefore, 1 + (c.refusals + 1) + measuring)
        << name;
  }
}

TEST(ProbeDisplay, AdapterBitsAreBits4And5OfTheEquipmentByteAlone) {
  // 0x26 is 0010 0110 in binary, so bits 5 and 4 are 10, which is 2; 0x4D has only bit 6 set in
  // its upper half and gives 0.
  for (auto [equipment, bits] : {std::pair{0x26, 2}, {0x3D, 3}, {0x4D, 0}, {0x1D, 1}, {0xFF, 3}}) {
    testing_support::TestPc pc;
    pc.machine.lowMemory.setEquipment(static_cast<std::uint16_t>(equipment));
    intro::Intro state(pc.runtime);
    intro::probeDisplay(state);
    EXPECT_EQ(state.block.adapterBits, bits) << equipment;
  }
}

TEST(ProbeDisplay, TextOnlyMachineKeepsTheSizesItStartedWith) {
  testing_support::TestPc pc(DisplayClass::Mda);
  intro::HandoverBlock handedIn;
  // Sizes that no display class has, so finding them unchanged afterwards proves that the probe
  // did not write them.
  handedIn.graphicsWidth = 1234;
  handedIn.graphicsHeight = 567;
  intro::Intro state(pc.runtime, handedIn);
  intro::probeDisplay(state);
  EXPECT_EQ(state.block.bestMode, 0.0f);
  EXPECT_EQ(state.block.graphicsWidth, 1234);
  EXPECT_EQ(state.block.graphicsHeight, 567);
}

}  // namespace
