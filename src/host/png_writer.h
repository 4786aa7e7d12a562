#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/screen_render.h"

namespace host {

// The image as the bytes of an 8-bit RGB PNG file. Throws std::runtime_error when libpng
// fails (a malformed image, no memory).
std::vector<std::uint8_t> encodePng(const Image& image);

// Writes the image as a PNG file, replacing `path` only once the whole file is written.
// Throws std::runtime_error (std::system_error for the file) naming the file and the reason.
void writePng(const std::string& path, const Image& image);

}  // namespace host
