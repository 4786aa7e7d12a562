#pragma once

#include <CLI/CLI.hpp>

#include "render/picture_style.h"

namespace app {

// --monitor, --aspect and --scale: how the screenshot and the GIF are drawn.
void addPictureStyleOptions(CLI::App& app, render::PictureStyle& style);

}  // namespace app
