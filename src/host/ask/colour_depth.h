#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/ask/terminal_type.h"
#include "render/pc_palette.h"

namespace host {

// How many colours the terminal shows, and so how PC colours are written to it.
enum class ColourDepth { TrueColour, Colours256, Colours16, Colours8, Monochrome };

// The xterm 256-colour palette entry (16-255) nearest to `rgb`.
int nearestXterm256(render::Rgb rgb);
// The ANSI colour number (red = 1, green = 2, blue = 4) of a PC colour's low three bits
// (blue = 1, green = 2, red = 4).
int ansiColourNumber(int pcColour);

// The depth for a terminal of type `type` and these environment values (null when unset):
// none with NO_COLOR, terminfo's colour count otherwise, raised to 24-bit colour by
// COLORTERM=truecolor or 24bit on a type that addresses the cursor, and from eight to
// sixteen colours when `sixteenColours` (the terminal is one that has them, so TERM=xterm
// gets bright colours, not bold, in xterm itself).
ColourDepth colourDepthFor(const char* noColor, const char* colorTerm, const TerminalType& type,
                           bool sixteenColours = false);
// Pictures and recordings made without a terminal: exact colours unless NO_COLOR asks for none.
ColourDepth exactColourDepth(const char* noColor);

}  // namespace host
