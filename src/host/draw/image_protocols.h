#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The escape sequences that put a PNG picture on a terminal at the cursor, which stays
// where it is only where the protocol allows it (kitty); the others move it below.

// kitty's graphics protocol: the PNG (f=100) as image `imageId`, placement 1, sent in the
// protocol's chunks. A picture sent again under the same id and placement replaces the
// one shown, so the terminal holds one image.
std::string kittyPicture(const std::vector<std::uint8_t>& png, int imageId);

// A part of image `imageId`'s picture replaced: the PNG's pixels overwrite the shown frame
// (kitty's frame 1, edited in place) from pixel `x`, `y`, `width` x `height` of them, and
// the placement shows the new pixels at once.
std::string kittyFramePart(const std::vector<std::uint8_t>& png, int imageId, int x, int y,
                           int width, int height);

// Image `imageId` deleted with its placements and its data, so that the window shows the
// text under it again.
std::string kittyDeleteImage(int imageId);

// The inline images of OSC 1337 (File=inline=1), shown at the picture's own size.
std::string inlinePicture(const std::vector<std::uint8_t>& png);

// Standard base64 with padding.
std::string base64(const std::vector<std::uint8_t>& bytes);

}  // namespace host
