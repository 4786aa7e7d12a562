/*
 * Translates between graphics modes and their names through one table, and picks a protocol by
 * testing the terminal's abilities in a fixed order of preference.
 */
#include "host/ask/graphics_mode.h"

#include <algorithm>
#include <array>

#include "pc/letter_case.h"

namespace host {

namespace {

struct ModeName {
  GraphicsMode mode;
  std::string_view name;
};

// The row order is the order in which the names are listed. A mode without a row here could not be
// parsed, and graphicsModeName would call it "cells".
constexpr std::array<ModeName, 5> kModeNames{{{GraphicsMode::Auto, "auto"},
                                              {GraphicsMode::Kitty, "kitty"},
                                              {GraphicsMode::Sixel, "sixel"},
                                              {GraphicsMode::Iterm, "iterm"},
                                              {GraphicsMode::Cells, "cells"}}};

}  // namespace

std::vector<std::string> graphicsModeNames() {
  std::vector<std::string> names;
  for (const ModeName& m : kModeNames) names.emplace_back(m.name);
  return names;
}

std::optional<GraphicsMode> parseGraphicsMode(std::string_view name) {
  const std::string low = pc::lowerCase(name);
  for (const ModeName& m : kModeNames) {
    if (m.name == low) return m.mode;
  }
  return std::nullopt;
}

std::string_view graphicsModeName(GraphicsMode mode) {
  for (const ModeName& m : kModeNames) {
    if (m.mode == mode) return m.name;
  }
  return "cells";
}

// Never returns Auto, so the caller gets a mode it can draw with.
GraphicsMode chooseGraphics(const TerminalReplies& replies, const TerminalIdentity& identity) {
  if (identity.traits.multiplexer != Multiplexer::None) return GraphicsMode::Cells;
  if (replies.kittyGraphics) return GraphicsMode::Kitty;
  // Stands before the sixel test, so a terminal with both abilities gets inline images.
  if (identity.traits.inlineImages) return GraphicsMode::Iterm;
  if (replies.hasSixel()) return GraphicsMode::Sixel;
  return GraphicsMode::Cells;
}

}  // namespace host
