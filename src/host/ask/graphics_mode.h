#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ask/terminal_query.h"

namespace host {

// How the stand-in's screen reaches the terminal: as cells of text, or as the adapter's
// picture in one of the terminals' image protocols.
enum class GraphicsMode { Auto, Kitty, Sixel, Iterm, Cells };

// The names `--graphics` takes, in the order shown.
std::vector<std::string> graphicsModeNames();
std::optional<GraphicsMode> parseGraphicsMode(std::string_view name);
std::string_view graphicsModeName(GraphicsMode mode);

// The protocol the replies point to. `term` is TERM: a terminal multiplexer (tmux,
// screen) gets cells whatever the terminal outside it can do, and an mlterm, whose
// XTVERSION is silent, is known by its own terminal type.
GraphicsMode chooseGraphics(const TerminalReplies& replies, std::string_view term);

}  // namespace host
