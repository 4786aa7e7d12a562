#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/image.h"

namespace picture {

// An animated GIF played once, its container written by our own code rather than a GIF
// library, for the browser build: the same frames as GifFile's (each storing only the
// rectangle that changed, chooseFramePixels) on the same colour table, one after another
// on one thread.
class GifStream {
 public:
  // Fails (a bad size or palette) with a message in `err`.
  bool start(int width, int height, const std::vector<render::Rgb>& palette, std::string* err);
  // The image must have the stream's size and use indices of its palette.
  bool addFrame(const render::IndexedImage& image, int delayCentiseconds, std::string* err);
  // Ends the GIF and hands over its bytes.
  std::vector<std::uint8_t> finish();

 private:
  void putShort(int value);

  std::vector<std::uint8_t> bytes_;
  int width_ = 0;
  int height_ = 0;
  int tableBits_ = 1;
  std::vector<std::uint8_t> previous_;
};

}  // namespace picture
