#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/image.h"

namespace picture {

// The image as the bytes of a PNG file written without a compression library, for the
// browser build: the same palette as encodePng's (only the colours used, in the order they
// first appear) at the fewest bits a pixel that hold them, unfiltered rows, and the image
// data in deflate's stored blocks, so it reads pixel for pixel as encodePng's picture of
// the same image does, only larger. Fails (a malformed image) with a message in `err`.
bool encodeStoredPng(const render::IndexedImage& image, std::vector<std::uint8_t>* png,
                     std::string* err);

}  // namespace picture
