#pragma once

#include <optional>
#include <string>

#include "host/ask/charset.h"
#include "host/ask/colour_depth.h"
#include "host/ask/graphics_mode.h"
#include "host/ask/picture_fit.h"
#include "host/ask/terminal_query.h"
#include "host/ask/terminal_table.h"
#include "host/ask/terminal_type.h"
#include "render/picture_style.h"

namespace host {

// The environment's word on the terminal, read once.
struct TerminalEnvironment {
  std::optional<std::string> term;        // TERM; nothing when unset
  std::optional<std::string> noColour;    // NO_COLOR
  std::optional<std::string> colourTerm;  // COLORTERM
  bool insideScreen = false;              // STY: a window of GNU screen
  Charset charset = Charset::Ascii;       // the one asked for, else the locale's
};

// The environment as this process has it; `asked` overrides the locale's charset.
TerminalEnvironment readTerminalEnvironment(std::optional<Charset> asked);

// The kernel's size of a window (TIOCGWINSZ), the pixels 0 where it does not know them.
// readKernelWindow (terminal_session.h) reads it.
struct KernelWindow {
  int rows = 0;
  int columns = 0;
  int xPixels = 0;
  int yPixels = 0;
};

// What a run asks of the terminal's picture: the protocol (`--graphics`) and the picture.
struct PictureRequest {
  GraphicsMode mode = GraphicsMode::Cells;
  render::PictureSize picture;  // at one picture pixel a pixel of the adapter (scale 1)
  // --scale, from 1 to render::kMaxScale: the scale wanted where it fits; nothing: the
  // largest that fits.
  std::optional<int> scale;
};

// Everything that is known of the user's terminal at one moment: the environment and
// terminfo from the start, the window as the kernel gave it, and the replies so far.
struct TerminalFacts {
  TerminalEnvironment environment;
  std::optional<TerminalType> type;
  std::string typeProblem;  // why there is no type
  KernelWindow window;
  TerminalReplies replies;
  // Whether the terminal's answers are read (standard input is that terminal).
  bool answersReadable = false;
};

// What the rest of the program reads about the terminal, chosen from the facts: how the
// screen is drawn on it. The escape sequences and glyphs for it are made from `type` and
// `charset` by what draws.
struct TerminalProfile {
  std::optional<TerminalType> type;  // nothing: unknown, or TERM unset (why: typeProblem)
  std::string typeProblem;
  bool drawsScreen = false;   // the type addresses the cursor
  bool ansiSequences = true;  // the type takes ANSI sequences
  ColourDepth depth = ColourDepth::Monochrome;
  Charset charset = Charset::Ascii;  // the set the glyphs are written in
  bool boldBrightens = false;
  TerminalIdentity identity;
  PixelGeometry window;  // cell and window pixels, as far as known
  // How the screen is drawn now: Cells, or the picture in a protocol.
  GraphicsMode graphics = GraphicsMode::Cells;
  // Where a picture is drawn: its scale (1 to render::kMaxScale, the one place it is chosen)
  // and its size at that scale.
  int pictureScale = 1;
  render::PictureSize picture;
  // kitty's protocol: changed rectangles are sent as frames; otherwise every still whole.
  bool kittyFrames = false;
  bool synchronizedOutput = false;
  // Lines for standard error once the terminal is given back (the picture not drawn, why).
  std::string notices;
};

// The profile the facts make, for a run that asks `request`.
TerminalProfile profileOf(const TerminalFacts& facts, const PictureRequest& request);

// The questions worth one burst at the start, for a run that asks `request` of a terminal
// of these facts; nothing when none is (a type that takes no ANSI sequence, answers that
// cannot be read, cells where the colours are known).
std::optional<TerminalQuestions> burstQuestions(const TerminalFacts& facts,
                                                const PictureRequest& request);

}  // namespace host
