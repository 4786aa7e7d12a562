#pragma once

#include <cstdint>
#include <vector>

namespace picture {

struct GifRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const GifRect&) const = default;
};

// What one frame of an animated GIF stores: a rectangle of the picture, the index that
// stands for "leave the pixel as it was" (-1: none), the bits a pixel its compressed codes
// start from (those of the highest index it uses, so a frame that uses only the first 4
// colours of a 16-colour table is compressed as 2-bit pixels), and its pixels, row by row,
// compressed (lzwCompress).
struct GifFramePixels {
  GifRect rect;
  int transparent = -1;
  int codeBits = 0;
  std::vector<std::uint8_t> codes;
};

// The smallest way to store `image` over `previous` (both width x height indices into a
// colour table of 2^tableBits entries; `previous` empty for the first frame). Only the
// rectangle of the pixels that changed is stored; of the ways tried, the one whose
// compressed pixels take the fewest bytes is kept: every pixel as it is, or, with one of
// the two lowest indices no changed pixel uses as the transparent one (higher ones were
// never smallest on any class, scale or stretch measured), every unchanged pixel transparent, or
// only the runs of unchanged pixels that are longer than the run of the colour they start; each
// compressed with each way of restarting the string table that was ever smallest
// (gif_frame.cc).
// How hard that choice tries: every way (the smallest file), or a few (a fifth of the work,
// for an encoder with one processor and a pause to finish in): one way of restarting the
// string table, and one transparent index.
enum class GifEffort { Smallest, Quick };

GifFramePixels chooseFramePixels(const std::vector<std::uint8_t>& image,
                                 const std::vector<std::uint8_t>& previous, int width, int height,
                                 int tableBits, GifEffort effort = GifEffort::Smallest);

// The bits a pixel of a GIF colour table that holds `colours` entries: 1 to 8.
int gifTableBits(std::size_t colours);

// The bounding box of the pixels that differ; the whole picture when there is no previous
// one, one pixel when nothing changed (a frame must hold some pixels).
GifRect changedRect(const std::vector<std::uint8_t>& image,
                    const std::vector<std::uint8_t>& previous, int width, int height);

}  // namespace picture
