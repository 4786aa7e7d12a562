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

constexpr std::array<ModeName, 5> kModeNames{{{GraphicsMode::Auto, "auto"},
                                              {GraphicsMode::Kitty, "kitty"},
                                              {GraphicsMode::Sixel, "sixel"},
                                              {GraphicsMode::Iterm, "iterm"},
                                              {GraphicsMode::Cells, "cells"}}};

// XTVERSION names (their start, any letter case) of terminals that show inline images.
constexpr std::array<std::string_view, 3> kInlineImageTerminals{"iterm2", "wezterm", "mlterm"};
// Multiplexers: what they pass on of pictures is not what the terminal outside shows.
constexpr std::array<std::string_view, 2> kMultiplexers{"tmux", "screen"};

template <std::size_t N>
bool startsWithAny(const std::string& text, const std::array<std::string_view, N>& starts) {
  return std::any_of(starts.begin(), starts.end(),
                     [&](std::string_view s) { return text.compare(0, s.size(), s) == 0; });
}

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

GraphicsMode chooseGraphics(const TerminalReplies& replies, std::string_view term) {
  const std::string version = pc::lowerCase(replies.version);
  const std::string type = pc::lowerCase(term);
  if (startsWithAny(version, kMultiplexers) || startsWithAny(type, kMultiplexers)) {
    return GraphicsMode::Cells;
  }
  if (replies.kittyGraphics) return GraphicsMode::Kitty;
  if (startsWithAny(version, kInlineImageTerminals)) return GraphicsMode::Iterm;
  if (version.empty() && type.compare(0, 6, "mlterm") == 0) return GraphicsMode::Iterm;
  if (replies.hasSixel()) return GraphicsMode::Sixel;
  return GraphicsMode::Cells;
}

}  // namespace host
