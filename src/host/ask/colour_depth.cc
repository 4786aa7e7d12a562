/*
 * Settles how many colours to write with and turns PC colours into the numbers a terminal takes.
 * The depth comes from a chain of tests in which the first match wins; the nearest palette entry
 * comes from comparing squared RGB distances.
 */
#include "host/ask/colour_depth.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace host {

namespace {

constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};
constexpr int kFirstCube = 16;
constexpr int kFirstGrey = 232;
constexpr int kGreySteps = 24;

// Takes 16 to 255 only. Index 196 gives n = 180, whose base-6 digits 5, 0, 0 pick the colour 255,
// 0, 0; the greys run from 8 at 232 to 238 at 255.
render::Rgb xterm256Rgb(int index) {
  if (index >= kFirstGrey) {
    const auto level = static_cast<std::uint8_t>(8 + 10 * (index - kFirstGrey));
    return {level, level, level};
  }
  const int n = index - kFirstCube;
  return {static_cast<std::uint8_t>(kCubeLevels[n / 36]),
          static_cast<std::uint8_t>(kCubeLevels[n / 6 % 6]),
          static_cast<std::uint8_t>(kCubeLevels[n % 6])};
}

int distance(render::Rgb a, render::Rgb b) {
  const int dr = a.r - b.r;
  const int dg = a.g - b.g;
  const int db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

bool isSet(const char* value) {
  return value != nullptr && *value != '\0';
}

}  // namespace

int nearestXterm256(render::Rgb rgb) {
  int best = kFirstCube;
  for (int i = kFirstCube; i < kFirstGrey + kGreySteps; ++i) {
    // The strict comparison keeps the lowest index on a tie.
    if (distance(xterm256Rgb(i), rgb) < distance(xterm256Rgb(best), rgb)) best = i;
  }
  return best;
}

int ansiColourNumber(int pcColour) {
  // Bits 0 and 2 change places and bit 1 stays: 6 becomes 3, and 12 becomes 1 because the bright
  // bit is dropped.
  return ((pcColour & 1) << 2) | (pcColour & 2) | ((pcColour & 4) >> 2);
}

ColourDepth colourDepthFor(const char* noColor, const char* colorTerm, const TerminalType& type,
                           bool sixteenColours) {
  // Comes first so that NO_COLOR beats COLORTERM; an empty value counts as unset.
  if (isSet(noColor)) return ColourDepth::Monochrome;
  if (colorTerm != nullptr && type.addressesCursor) {
    const std::string_view value(colorTerm);
    if (value == "truecolor" || value == "24bit") return ColourDepth::TrueColour;
  }
  if (type.colours >= 256) return ColourDepth::Colours256;
  if (type.colours >= 16) return ColourDepth::Colours16;
  if (type.colours >= 8) {
    return sixteenColours ? ColourDepth::Colours16 : ColourDepth::Colours8;
  }
  return ColourDepth::Monochrome;
}

ColourDepth exactColourDepth(const char* noColor) {
  return isSet(noColor) ? ColourDepth::Monochrome : ColourDepth::TrueColour;
}

}  // namespace host
