#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "host/ask/colour_depth.h"
#include "render/cell_ink.h"
#include "render/monitor.h"
#include "render/pc_palette.h"

namespace host {

// A colour as a terminal is told it: its default colour, an entry of its own palette
// (0-7 the ANSI colours, 8-15 their bright forms, 16-255 the xterm cube and greys), or a
// 24-bit colour.
struct TerminalColour {
  enum class Kind : std::uint8_t { Default, Palette, Direct };
  Kind kind = Kind::Default;
  int index = 0;             // Palette
  render::Rgb rgb{0, 0, 0};  // Direct
  bool operator==(const TerminalColour&) const = default;

  static TerminalColour palette(int index) { return {Kind::Palette, index, {0, 0, 0}}; }
  static TerminalColour direct(render::Rgb rgb) { return {Kind::Direct, 0, rgb}; }
};

// What a terminal cell is drawn with.
struct TerminalStyle {
  TerminalColour fg{};
  TerminalColour bg{};
  bool bold = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const TerminalStyle&) const = default;
};

// One cell as the terminal shows it: a PC character code in a style; `known` false where
// the terminal may show anything.
struct TerminalCell {
  std::uint8_t ch = ' ';
  TerminalStyle style{};
  bool known = false;
  bool operator==(const TerminalCell&) const = default;
};

// How PC attributes become terminal styles on one terminal.
struct StyleRules {
  ColourDepth depth = ColourDepth::TrueColour;
  // With eight colours a bright foreground is shown bold (the type has a bold mode that
  // brightens), otherwise as its dark colour.
  bool boldBrightens = true;
  // Monochrome classes on a terminal with colours are drawn in this phosphor's levels;
  // nothing: in attributes alone (bold, underline, reverse), as on a monochrome terminal.
  std::optional<render::Monitor> phosphor{};
};

// The attribute-to-style mapping of one terminal: one small function a colour depth, the
// attribute itself decoded by render::cellInk as the pictures decode it.
class StyleMap {
 public:
  explicit StyleMap(StyleRules rules = {});

  const StyleRules& rules() const { return rules_; }

  // The cell with `ch` and `attr` on a display that is `monochrome` or not. A hidden cell
  // shown in attributes alone is a blank in the terminal's default style.
  TerminalCell cell(std::uint8_t ch, std::uint8_t attr, bool monochrome) const;
  // A window cell outside the 80 x 25 screen: the border colour on a colour monitor, the
  // monitor's dark level (or the default) on a monochrome one.
  TerminalCell border(int borderColour, bool monochrome) const;

 private:
  // Whether colours are written at all for this display.
  bool inAttributesOnly(bool monochrome) const;
  TerminalStyle colourStyle(const render::CellInk& ink, bool monochrome) const;
  TerminalColour colour(render::Rgb rgb) const;

  StyleRules rules_;
  // The terminal colours of the 16 PC colours and of the phosphor's three levels, found
  // once: a search of the 256-colour palette costs too much for every cell.
  std::array<TerminalColour, 16> pcColours_{};
  std::array<TerminalColour, 3> levelColours_{};
  std::array<bool, 3> brightLevels_{};
};

// The PC palette entry (0-15) nearest to `rgb`.
int nearestPcColour(render::Rgb rgb);

}  // namespace host
