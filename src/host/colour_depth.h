#pragma once

#include <optional>
#include <string>

#include "render/pc_palette.h"

namespace host {

// How many colours the terminal shows, and so how PC colours are written to it.
enum class ColourDepth { TrueColour, Colours256, Colours16, Monochrome };

// SGR parameters selecting PC colour `colour` (0-15) as foreground or background, one
// function a depth. Monochrome has no colours.
std::string trueColourParams(int colour, bool background);
std::string colours256Params(int colour, bool background);
std::string colours16Params(int colour, bool background);
std::string colourParams(ColourDepth depth, int colour, bool background);

// The xterm 256-colour palette entry (16-255) nearest to `rgb`.
int nearestXterm256(render::Rgb rgb);
// The ANSI colour number (red = 1, green = 2, blue = 4) of a PC colour's low three bits
// (blue = 1, green = 2, red = 4).
int ansiColourNumber(int pcColour);

// The depth for these environment values (null when unset) and the terminfo colour count
// of TERM (nothing when terminfo does not know TERM).
ColourDepth colourDepthFor(const char* noColor, const char* colorTerm, const char* term,
                           std::optional<int> terminfoColours);
// The same, asking the terminfo database about `term`.
ColourDepth detectColourDepth(const char* noColor, const char* colorTerm, const char* term);

}  // namespace host
