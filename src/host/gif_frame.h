#pragma once

#include <cstdint>
#include <vector>

namespace host {

struct GifRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const GifRect&) const = default;
};

// What one frame of an animated GIF stores: a rectangle of the picture, its pixels row by
// row, the index that stands for "leave the pixel as it was" (-1: none), and the bits a
// pixel its compressed codes start from: those of the highest index it uses, so a frame
// that uses only the first 4 colours of a 16-colour table is compressed as 2-bit pixels.
struct GifFramePixels {
  GifRect rect;
  std::vector<std::uint8_t> pixels;
  int transparent = -1;
  int codeBits = 0;
};

// The smallest way to store `image` over `previous` (both width x height indices into a
// colour table of 2^tableBits entries; `previous` empty for the first frame). Only the
// rectangle of the pixels that changed is stored; of the ways tried, the one whose
// compressed pixels take the fewest bytes wins: every pixel as it is; or, with each index
// no changed pixel uses as the transparent one, every unchanged pixel transparent, or
// each unchanged pixel transparent or not as the compressor's strings run longer.
GifFramePixels chooseFramePixels(const std::vector<std::uint8_t>& image,
                                 const std::vector<std::uint8_t>& previous, int width, int height,
                                 int tableBits);

// The bits a pixel of a GIF colour table that holds `colours` entries: 1 to 8.
int gifTableBits(std::size_t colours);

// The bounding box of the pixels that differ; the whole picture when there is no previous
// one, one pixel when nothing changed (a frame must hold some pixels).
GifRect changedRect(const std::vector<std::uint8_t>& image,
                    const std::vector<std::uint8_t>& previous, int width, int height);

// The bytes giflib's compressor makes of these pixels, whose indices are below 2^bits.
std::size_t compressedSize(const std::vector<std::uint8_t>& pixels, int width, int height,
                           int bits);

}  // namespace host
