/*
 * Turns an attribute byte into ink, by bit fields for colour and through the decoded style for
 * monochrome.
 */
#include "render/cell_ink.h"

#include "render/monitor.h"
#include "render/mono_attribute.h"

namespace render {

namespace {

CellInk monoInk(std::uint8_t attr) {
  const MonoStyle style = decodeMonoAttribute(attr);
  if (style.hidden) return {kMonoDark, kMonoDark, false, style.blink};
  if (style.reverse) return {kMonoDark, kMonoNormal, false, style.blink};
  return {style.bright ? kMonoBright : kMonoNormal, kMonoDark, style.underline, style.blink};
}

}  // namespace

CellInk cellInk(std::uint8_t attr, bool monochrome) {
  if (monochrome) return monoInk(attr);
  // 0x9E gives foreground 14, background 1 and blink.
  return {attr & 0x0F, (attr >> 4) & 0x07, false, (attr & 0x80) != 0};
}

}  // namespace render
