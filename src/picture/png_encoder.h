#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/image.h"

namespace picture {

// The image as the bytes of a PNG file: a palette of only the colours used, in the order
// they first appear, the fewest bits a pixel that hold them, each row unfiltered or, where
// that compresses better, as the difference to the row above it repeats, and the image
// data as small as zopfli gets it with all its passes (about a second for a text screen;
// enlarged pictures in pieces on the machine's threads). Fails (a malformed image) with a message
// in `err`; throws std::bad_alloc when the memory runs out, for the caller to report.
//
// With `Compression::Zlib` the image data is zlib's at its best level instead: about a tenth
// larger, in a few tens of milliseconds, for a picture that has no pause to be encoded in.
enum class Compression { Smallest, Zlib };

// A picture as it is stored, before its image data is final: its palette in stored order,
// its filtered rows, and those rows as zlib's best compresses them. A smaller stream of the
// same rows (zopfli's) can take their place before the file is made.
struct PngDraft {
  render::IndexedImage image;
  int bitDepth = 1;
  std::vector<std::uint8_t> rows;
  std::vector<std::uint8_t> compressed;
};

// The draft of `image`; false and `err` for a malformed image. Throws std::bad_alloc.
bool draftPng(const render::IndexedImage& image, PngDraft* draft, std::string* err);
// The PNG file of a draft, its image data `compressed` (a zlib stream of draft.rows).
std::vector<std::uint8_t> pngFileOf(const PngDraft& draft,
                                    const std::vector<std::uint8_t>& compressed);

bool encodePng(const render::IndexedImage& image, std::vector<std::uint8_t>* png, std::string* err,
               Compression compression = Compression::Smallest);

// The same picture in one quick try (for the terminal, where it must be ready within a
// clock tick): unfiltered rows at a quick zlib level, about half again as large, many
// times faster.
bool encodePngQuickly(const render::IndexedImage& image, std::vector<std::uint8_t>* png,
                      std::string* err);

}  // namespace picture
