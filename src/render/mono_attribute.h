#pragma once

#include <cstdint>

namespace render {

// How a monochrome adapter shows an attribute byte.
struct MonoStyle {
  bool hidden = false;     // (attr & 0x77) == 0x00: nothing shows
  bool reverse = false;    // (attr & 0x77) == 0x70: dark on bright
  bool underline = false;  // foreground & 7 == 1
  bool bright = false;     // foreground bit 3
  bool blink = false;      // bit 7
  bool operator==(const MonoStyle&) const = default;
};

MonoStyle decodeMonoAttribute(std::uint8_t attr);

}  // namespace render
