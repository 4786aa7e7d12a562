#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "render/pc_palette.h"

namespace render {

// The phosphor of the monochrome monitor a picture of a monochrome class is drawn on.
enum class Monitor { Green, Amber, White };

// The option name of a monitor ("green", "amber", "white") and back.
std::string_view monitorName(Monitor monitor);
std::optional<Monitor> parseMonitorName(std::string_view name);

// A monochrome screen shows three levels: dark, normal and bright. Their indices in the
// palette of a monochrome picture:
inline constexpr int kMonoDark = 0;
inline constexpr int kMonoNormal = 1;
inline constexpr int kMonoBright = 2;

// The three levels on each monitor. Dark is black on all of them; normal is two thirds of
// bright, as the PC's own normal and bright colours are.
//   green  normal 0x00AA00  bright 0x55FF55  (the PC palette's green and light green)
//   amber  normal 0xAA7500  bright 0xFFB000
//   white  normal 0xAAAAAA  bright 0xFFFFFF  (the PC palette's light grey and white)
const std::array<Rgb, 3>& monochromeLevels(Monitor monitor);

}  // namespace render
