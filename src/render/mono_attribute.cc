/*
 * Splits a monochrome attribute byte into style flags.
 */
#include "render/mono_attribute.h"

namespace render {

MonoStyle decodeMonoAttribute(std::uint8_t attr) {
  MonoStyle style;
  style.blink = (attr & 0x80) != 0;
  style.bright = (attr & 0x08) != 0;
  // Leaves out blink and bright, so 0x88 still counts as hidden.
  const int colours = attr & 0x77;
  if (colours == 0x00) {
    style.hidden = true;
  } else if (colours == 0x70) {
    style.reverse = true;
  } else if ((attr & 0x07) == 1) {
    style.underline = true;
  }
  return style;
}

}  // namespace render
