#include "host/draw/terminal_style.h"

#include <span>

namespace host {

namespace {

// The colour of text shown on the border of a colour screen (never seen: border cells are
// blanks).
constexpr int kBorderForeground = 7;
constexpr int kBrightBit = 8;

int distance(render::Rgb a, render::Rgb b) {
  const int dr = a.r - b.r;
  const int dg = a.g - b.g;
  const int db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// The terminal's 16-colour index of a PC colour: ANSI bit order, bright as 8-15.
int ansiIndex(int pcColour) {
  return ansiColourNumber(pcColour) | (pcColour & kBrightBit);
}

}  // namespace

int nearestPcColour(render::Rgb rgb) {
  int best = 0;
  for (int i = 1; i < static_cast<int>(render::kPcPalette.size()); ++i) {
    if (distance(render::kPcPalette[i], rgb) < distance(render::kPcPalette[best], rgb)) best = i;
  }
  return best;
}

StyleMap::StyleMap(StyleRules rules) : rules_(rules) {
  for (std::size_t i = 0; i < pcColours_.size(); ++i) pcColours_[i] = colour(render::kPcPalette[i]);
  if (!rules_.phosphor) return;
  const auto& levels = render::monochromeLevels(*rules_.phosphor);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    levelColours_[i] = colour(levels[i]);
    brightLevels_[i] = (nearestPcColour(levels[i]) & kBrightBit) != 0;
  }
}

bool StyleMap::inAttributesOnly(bool monochrome) const {
  if (rules_.depth == ColourDepth::Monochrome) return true;
  return monochrome && !rules_.phosphor;
}

TerminalColour StyleMap::colour(render::Rgb rgb) const {
  switch (rules_.depth) {
    case ColourDepth::TrueColour:
      return TerminalColour::direct(rgb);
    case ColourDepth::Colours256:
      return TerminalColour::palette(nearestXterm256(rgb));
    case ColourDepth::Colours16:
      return TerminalColour::palette(ansiIndex(nearestPcColour(rgb)));
    case ColourDepth::Colours8:
      return TerminalColour::palette(ansiIndex(nearestPcColour(rgb)) & 7);
    case ColourDepth::Monochrome:
      break;
  }
  return {};
}

// Eight colours have no bright ones: a bright foreground becomes bold, where that
// brightens, and its dark colour.
TerminalStyle StyleMap::colourStyle(const render::CellInk& ink, bool monochrome) const {
  const auto& colours = monochrome ? std::span<const TerminalColour>(levelColours_)
                                   : std::span<const TerminalColour>(pcColours_);
  TerminalStyle style{.fg = colours[static_cast<std::size_t>(ink.foreground)],
                      .bg = colours[static_cast<std::size_t>(ink.background)],
                      .underline = ink.underline,
                      .blink = ink.blink};
  if (rules_.depth == ColourDepth::Colours8 && rules_.boldBrightens) {
    style.bold = monochrome ? brightLevels_[static_cast<std::size_t>(ink.foreground)]
                            : (ink.foreground & kBrightBit) != 0;
  }
  return style;
}

TerminalCell StyleMap::cell(std::uint8_t ch, std::uint8_t attr, bool monochrome) const {
  const bool attributesOnly = inAttributesOnly(monochrome);
  // Without colours the attribute means what it means to a monochrome adapter.
  const render::CellInk ink = render::cellInk(attr, monochrome || attributesOnly);
  if (!attributesOnly) return {ch, colourStyle(ink, monochrome), true};
  const bool hidden = ink.foreground == render::kMonoDark && ink.background == render::kMonoDark;
  if (hidden) return {' ', TerminalStyle{}, true};
  return {ch,
          TerminalStyle{.bold = ink.foreground == render::kMonoBright,
                        .underline = ink.underline,
                        .blink = ink.blink,
                        .reverse = ink.background == render::kMonoNormal},
          true};
}

TerminalCell StyleMap::border(int borderColour, bool monochrome) const {
  if (inAttributesOnly(monochrome)) return {' ', TerminalStyle{}, true};
  if (monochrome) {
    // A monochrome monitor shows no border: its dark level all round.
    return {' ', colourStyle({render::kMonoNormal, render::kMonoDark}, true), true};
  }
  return {' ',
          TerminalStyle{.fg = pcColours_[kBorderForeground],
                        .bg = pcColours_[static_cast<std::size_t>(borderColour & 15)]},
          true};
}

}  // namespace host
