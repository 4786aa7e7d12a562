/*
 * Turns the 16 PC colours into SGR parameters for the depth a terminal can show, and picks that
 * depth from the environment and terminfo. colourParams hands each colour to the function for its
 * depth; the results are bare parameters, without the escape or the final "m". Palette colours are
 * sent exactly in true colour, matched to the nearest entry for 256 colours, and renumbered for 16
 * and 8.
 */
#include "host/colour_depth.h"

#include <array>
#include <string_view>

namespace host {

namespace {

constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};
constexpr int kFirstCube = 16;
constexpr int kFirstGrey = 232;
constexpr int kGreySteps = 24;

// Valid for 16 to 255 only. Greys run from 8 (232) to 238 (255). In the cube, 208 gives n = 192,
// so levels 5, 2 and 0: red 255, green 135, blue 0.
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

std::string trueColourParams(int colour, bool background) {
  const render::Rgb rgb = render::kPcPalette[colour & 15];
  return std::string(background ? "48;2;" : "38;2;") + std::to_string(rgb.r) + ";" +
         std::to_string(rgb.g) + ";" + std::to_string(rgb.b);
}

// Entries 0 to 15 are left out, since terminals let users redefine them. On a tie the lower index
// stays, as only a strictly smaller distance replaces it.
int nearestXterm256(render::Rgb rgb) {
  int best = kFirstCube;
  for (int i = kFirstCube; i < kFirstGrey + kGreySteps; ++i) {
    if (distance(xterm256Rgb(i), rgb) < distance(xterm256Rgb(best), rgb)) best = i;
  }
  return best;
}

std::string colours256Params(int colour, bool background) {
  // The search runs over 240 entries; a view asks for these at every change of colour.
  static const std::array<int, 16> nearest = [] {
    std::array<int, 16> table{};
    for (int c = 0; c < 16; ++c) table[c] = nearestXterm256(render::kPcPalette[c]);
    return table;
  }();
  return std::string(background ? "48;5;" : "38;5;") + std::to_string(nearest[colour & 15]);
}

// The PC keeps blue in bit 0 and red in bit 2, ANSI the reverse, so the two swap and green stays:
// 1 becomes 4, 6 becomes 3. The bright bit is dropped.
int ansiColourNumber(int pcColour) {
  return ((pcColour & 1) << 2) | (pcColour & 2) | ((pcColour & 4) >> 2);
}

std::string colours16Params(int colour, bool background) {
  const bool bright = (colour & 8) != 0;
  // Bright colours have ranges of their own: colour 12 (bright red) gives 90 + 1 = 91, or 101 as a
  // background.
  const int base = background ? (bright ? 100 : 40) : (bright ? 90 : 30);
  return std::to_string(base + ansiColourNumber(colour));
}

// Brightness is lost here: 12 and 4 both give 31.
std::string colours8Params(int colour, bool background) {
  return std::to_string((background ? 40 : 30) + ansiColourNumber(colour & 7));
}

std::string colourParams(ColourDepth depth, int colour, bool background) {
  switch (depth) {
    case ColourDepth::TrueColour:
      return trueColourParams(colour, background);
    case ColourDepth::Colours256:
      return colours256Params(colour, background);
    case ColourDepth::Colours16:
      return colours16Params(colour, background);
    case ColourDepth::Colours8:
      return colours8Params(colour, background);
    case ColourDepth::Monochrome:
      break;
  }
  return {};
}

ColourDepth colourDepthFor(const char* noColor, const char* colorTerm, const TerminalType& type) {
  // Comes first, so it overrides even a COLORTERM that promises true colour.
  if (isSet(noColor)) return ColourDepth::Monochrome;
  // COLORTERM is ignored for a type without cursor addressing, whose depth then comes from
  // terminfo's count.
  if (colorTerm != nullptr && type.addressesCursor) {
    const std::string_view value(colorTerm);
    if (value == "truecolor" || value == "24bit") return ColourDepth::TrueColour;
  }
  if (type.colours >= 256) return ColourDepth::Colours256;
  if (type.colours >= 16) return ColourDepth::Colours16;
  if (type.colours >= 8) return ColourDepth::Colours8;
  return ColourDepth::Monochrome;
}

ColourDepth exactColourDepth(const char* noColor) {
  return isSet(noColor) ? ColourDepth::Monochrome : ColourDepth::TrueColour;
}

}  // namespace host
