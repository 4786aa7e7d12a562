#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "render/image.h"

namespace picture {

// The colours that images of one palette use. Counted over one picture or over all frames
// of an animation, it gives the palette of only those colours, each colour once, the most
// used first (the most changed to first, where changes are counted), and the images with their
// pixels moved to it: files of them need the fewest bits a pixel.
class UsedColours {
 public:
  explicit UsedColours(std::vector<render::Rgb> palette);

  // Adds the image's pixels to the count; it must use the palette given.
  void count(const render::IndexedImage& image);
  // Adds the pixels of `image` that differ from `previous` (the same size and palette) to
  // a count that ranks before the plain one.
  void countChanges(const render::IndexedImage& image, const render::IndexedImage& previous);
  // Adds an animation's next frame: its pixels, and those that differ from the frame
  // counted this way before it.
  void countFrame(render::IndexedImage frame);

  const std::vector<render::Rgb>& palette();
  // The image on palette(); it must use the palette given and only colours counted.
  render::IndexedImage remap(const render::IndexedImage& image);

 private:
  void settle();

  std::vector<render::Rgb> full_;
  std::array<std::size_t, 256> counts_{};
  std::array<std::size_t, 256> changeCounts_{};
  render::IndexedImage lastFrame_;
  bool settled_ = false;
  std::vector<render::Rgb> used_;
  std::array<std::uint8_t, 256> newIndex_{};
};

// The image on a palette of only the colours its pixels use, the most used first.
render::IndexedImage withUsedColoursOnly(const render::IndexedImage& image);

// The same picture with its palette in the order the colours first appear, row by row.
render::IndexedImage withPaletteInOrderOfAppearance(const render::IndexedImage& image);

}  // namespace picture
