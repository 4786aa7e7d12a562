#pragma once

#include <optional>
#include <string>

#include "host/terminal_type.h"
#include "render/pc_palette.h"

namespace host {

// How many colours the terminal shows, and so how PC colours are written to it.
enum class ColourDepth { TrueColour, Colours256, Colours16, Colours8, Monochrome };

// SGR parameters selecting PC colour `colour` (0-15) as foreground or background, one
// function a depth. Eight colours have no bright ones (a view shows a bright foreground as
// bold where the type has it); monochrome has no colours.
std::string trueColourParams(int colour, bool background);
std::string colours256Params(int colour, bool background);
std::string colours16Params(int colour, bool background);
std::string colours8Params(int colour, bool background);
std::string colourParams(ColourDepth depth, int colour, bool background);

// The xterm 256-colour palette entry (16-255) nearest to `rgb`.
int nearestXterm256(render::Rgb rgb);
// The ANSI colour number (red = 1, green = 2, blue = 4) of a PC colour's low three bits
// (blue = 1, green = 2, red = 4).
int ansiColourNumber(int pcColour);

// The depth for a terminal of type `type` and these environment values (null when unset):
// none with NO_COLOR, terminfo's colour count otherwise, raised to 24-bit colour by
// COLORTERM=truecolor or 24bit on a type that addresses the cursor.
ColourDepth colourDepthFor(const char* noColor, const char* colorTerm, const TerminalType& type);
// Pictures and recordings made without a terminal: exact colours unless NO_COLOR asks for none.
ColourDepth exactColourDepth(const char* noColor);

}  // namespace host
