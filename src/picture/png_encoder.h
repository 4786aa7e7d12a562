#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/image.h"

namespace picture {

// The image as the bytes of the smallest PNG file this encoder finds for it: a palette of
// only the colours used, the fewest bits a pixel that hold them, and of the filter and
// compression choices tried the one that gives the fewest bytes. Fails (a malformed image,
// no memory) with a message in `err`.
bool encodePng(const render::IndexedImage& image, std::vector<std::uint8_t>* png, std::string* err);

// The same picture in one quick try (for the terminal, where it must be ready within a
// clock tick): about half again as large, many times faster.
bool encodePngQuickly(const render::IndexedImage& image, std::vector<std::uint8_t>* png,
                      std::string* err);

}  // namespace picture
