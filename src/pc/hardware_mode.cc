/*
 * Answers questions about display modes, mostly from one constant table searched by mode. The page
 * count starts from the table's figure and is cut down to what the display class's text memory
 * holds. The BIOS number and the hex output come from the enum's own value instead.
 */
#include "pc/hardware_mode.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <ostream>

namespace pc {

namespace {

using M = HardwareMode;

// clang-format off
constexpr std::array<ModeFacts, 15> kModes{{
    // mode                columns  graphics      pages
    {M::Text40Grey,        40, std::nullopt,       8},
    {M::Text40,            40, std::nullopt,       8},
    {M::Text80Grey,        80, std::nullopt,       8},
    {M::Text80,            80, std::nullopt,       8},
    {M::Cga320x200,        40, PixelSize{320, 200}, 1},
    {M::Cga320x200Grey,    40, PixelSize{320, 200}, 1},
    {M::Cga640x200,        80, PixelSize{640, 200}, 1},
    {M::MonoText,          80, std::nullopt,       8},
    {M::Ega320x200,        40, PixelSize{320, 200}, 8},
    {M::Ega640x200,        80, PixelSize{640, 200}, 4},
    {M::EgaMono640x350,    80, PixelSize{640, 350}, 2},
    {M::Ega640x350,        80, PixelSize{640, 350}, 2},
    {M::Vga640x480Mono,    80, PixelSize{640, 480}, 1},
    {M::Vga640x480,        80, PixelSize{640, 480}, 1},
    {M::HerculesGraphics,  80, PixelSize{720, 348}, 2},
}};
// clang-format on

// The video memory that holds the text pages: a text page takes 2 KiB at 40 columns, 4 KiB at 80.
int textMemoryKiB(DisplayClass displayClass) {
  // The default 32 KiB holds 8 pages even at 80 columns (8 x 4), so it never lowers the table's
  // count.
  switch (displayClass) {
    case DisplayClass::Cga:
      return 16;
    case DisplayClass::Mda:
    case DisplayClass::Hercules:
      return 4;
    default:
      return 32;
  }
}

}  // namespace

const ModeFacts& modeFacts(HardwareMode mode) {
  const auto it = std::find_if(kModes.begin(), kModes.end(),
                               [mode](const ModeFacts& facts) { return facts.mode == mode; });
  // Modes come from the table's own names; no other value reaches the adapter.
  assert(it != kModes.end());
  return *it;
}

int pageCount(DisplayClass displayClass, HardwareMode mode) {
  const ModeFacts& facts = modeFacts(mode);
  // Only text pages are limited by memory here; a graphics mode keeps the table's count on every
  // class.
  if (facts.graphics) return facts.pages;
  // 40 columns give 2 and 80 give 4. A CGA thus has min(8, 16 / 4) = 4 pages at 80 columns, an MDA
  // 4 / 4 = 1.
  const int pageKiB = facts.columns / 20;
  return std::min(facts.pages, textMemoryKiB(displayClass) / pageKiB);
}

std::uint8_t biosModeNumber(HardwareMode mode) {
  // The cast below would cut 0x100 down to 0.
  if (mode == HardwareMode::HerculesGraphics) return 7;
  return static_cast<std::uint8_t>(mode);
}

HardwareMode startupHardwareMode(DisplayClass displayClass) {
  return isMonochrome(displayClass) ? HardwareMode::MonoText : HardwareMode::Text80;
}

std::ostream& operator<<(std::ostream& out, HardwareMode mode) {
  // std::hex stays set on a stream, so the caller's flags are restored afterwards.
  const auto flags = out.flags();
  out << "0x" << std::hex << static_cast<int>(mode);
  out.flags(flags);
  return out;
}

}  // namespace pc
