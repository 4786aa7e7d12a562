#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/output_file.h"
#include "render/image.h"

namespace host {

// The image as the bytes of the smallest PNG file this encoder finds for it: a palette of
// only the colours used, the fewest bits a pixel that hold them, and of the filter and
// compression choices tried the one that gives the fewest bytes. Fails (a malformed image,
// no memory) with a message in `err`.
bool encodePng(const render::IndexedImage& image, std::vector<std::uint8_t>* png, std::string* err);

// Writes the image as a PNG file to `out` (committed once the whole picture is there).
bool writePng(OutputFile& out, const render::IndexedImage& image, std::string* err);

}  // namespace host
