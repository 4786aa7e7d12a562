#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>

#include "pc/display_class.h"

namespace pc {

struct PixelSize {
  int width = 0;
  int height = 0;
};

// A mode of the display hardware, valued as its video BIOS mode number. The Hercules card's
// graphics mode has no BIOS number; its value is above 0xFF.
enum class HardwareMode : std::uint16_t {
  Text40Grey = 0x00,  // 40 x 25 text, colour burst off
  Text40 = 0x01,
  Text80Grey = 0x02,  // 80 x 25 text, colour burst off
  Text80 = 0x03,
  Cga320x200 = 0x04,
  Cga320x200Grey = 0x05,
  Cga640x200 = 0x06,
  MonoText = 0x07,  // 80 x 25 text on a monochrome monitor
  Ega320x200 = 0x0D,
  Ega640x200 = 0x0E,
  EgaMono640x350 = 0x0F,
  Ega640x350 = 0x10,
  Vga640x480Mono = 0x11,
  Vga640x480 = 0x12,
  HerculesGraphics = 0x100,
};

// What the hardware does in a mode.
struct ModeFacts {
  HardwareMode mode;
  // Character columns: of the text, or in a graphics mode those the BIOS counts (0040:004A).
  int columns;
  // The pixel size of a graphics mode; nothing in a text mode.
  std::optional<PixelSize> graphics;
  // Display pages in the mode with all of an EGA's or VGA's video memory.
  int pages;
};

// The facts of every hardware mode.
const ModeFacts& modeFacts(HardwareMode mode);

inline bool isTextMode(HardwareMode mode) {
  return !modeFacts(mode).graphics;
}

// Display pages of a mode on a class (page 0 always exists).
int pageCount(DisplayClass displayClass, HardwareMode mode);

// The mode number the BIOS keeps at 0040:0049; the Hercules graphics mode leaves the text
// mode's 7 there.
std::uint8_t biosModeNumber(HardwareMode mode);

// The hardware mode the adapter is in when the machine starts: colour 80 x 25 text on the
// colour classes, monochrome text on the others.
HardwareMode startupHardwareMode(DisplayClass displayClass);

// Writes the BIOS mode number in hex (0x12), for messages and test output.
std::ostream& operator<<(std::ostream& out, HardwareMode mode);

}  // namespace pc
