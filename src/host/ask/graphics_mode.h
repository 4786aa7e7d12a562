#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ask/terminal_query.h"
#include "host/ask/terminal_table.h"

namespace host {

// How the stand-in's screen reaches the terminal: as cells of text, or as the adapter's
// picture in one of the terminals' image protocols.
enum class GraphicsMode { Auto, Kitty, Sixel, Iterm, Cells };

// The names `--graphics` takes, in the order shown.
std::vector<std::string> graphicsModeNames();
std::optional<GraphicsMode> parseGraphicsMode(std::string_view name);
std::string_view graphicsModeName(GraphicsMode mode);

// The protocol the replies and the terminal's identity point to: a multiplexer gets cells
// whatever the terminal outside it can do; then kitty's protocol where its query was
// answered, inline images where the terminal is one that shows them, sixel where DA1
// offers it.
GraphicsMode chooseGraphics(const TerminalReplies& replies, const TerminalIdentity& identity);

}  // namespace host
