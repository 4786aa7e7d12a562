#pragma once

#include <vector>

#include "render/image.h"
#include "render/monitor.h"
#include "render/screen_frame.h"

namespace render {

// The palette of a class's pictures: the 16 PC colours, or the three levels of the
// monochrome monitor.
std::vector<Rgb> screenPalette(pc::DisplayClass displayClass, Monitor monitor);

// Paints the frame at the class's own text-mode geometry (textGeometry): each cell's glyph
// from the class's ROM font in its colours, blinking cells in their visible phase, and on
// monochrome classes the underline on the cell's bottom pixel row.
IndexedImage rasterizeFrame(const ScreenFrame& frame, Monitor monitor = Monitor::Green);

}  // namespace render
