#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/image.h"

namespace host {

// The image as the bytes of the smallest PNG file this encoder finds for it: a palette of
// only the colours used, the fewest bits a pixel that hold them, and of the filter and
// compression choices tried the one that gives the fewest bytes. Fails (a malformed image,
// no memory) with a message in `err`.
bool encodePng(const render::IndexedImage& image, std::vector<std::uint8_t>* png, std::string* err);

// Writes the image as a PNG file, replacing `path` only once the whole file is written.
// Throws std::runtime_error (std::system_error for the file) naming the file and the reason.
void writePng(const std::string& path, const render::IndexedImage& image);

}  // namespace host
