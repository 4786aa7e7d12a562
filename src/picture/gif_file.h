#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "picture/gif_frame.h"
#include "render/image.h"

struct GifFileType;

namespace picture {

// An animated GIF built in memory frame by frame, played once. Each frame after the first
// stores only the rectangle that differs from the frame before and leaves the rest in
// place, with the unchanged pixels in it transparent when that compresses better
// (chooseFramePixels), which keeps a text screen's animation small. The colour table is
// the palette given, padded to a power of two. A failure closes the GIF; later calls fail
// too.
class GifFile {
 public:
  // A GIF of that size and palette; nullptr and `err` for a bad size or palette.
  static std::unique_ptr<GifFile> create(int width, int height,
                                         const std::vector<render::Rgb>& palette, std::string* err);
  ~GifFile();
  GifFile(const GifFile&) = delete;
  GifFile& operator=(const GifFile&) = delete;

  // The image must have the file's size and use indices of its palette.
  bool addFrame(const render::IndexedImage& image, int delayCentiseconds, std::string* err);
  // The same for several frames in order, their pixels compressed side by side on threads.
  // `compressed` (one entry a frame) may hold frames compressed before, each over the same
  // image before it in the same colour table, which are taken as they are (an entry with
  // codeBits 0 is compressed here and filled in). The image of a frame given compressed may
  // be left empty where the next frame is given compressed too.
  // `effort` is how hard each frame's compression tries (chooseFramePixels).
  bool addFrames(const std::vector<render::IndexedImage>& images,
                 const std::vector<int>& delaysCentiseconds, std::string* err,
                 std::vector<GifFramePixels>* compressed = nullptr,
                 GifEffort effort = GifEffort::Smallest);
  // Ends the GIF and hands over its bytes.
  bool finish(std::vector<std::uint8_t>* bytes, std::string* err);

 private:
  GifFile(int width, int height) : width_(width), height_(height) {}
  bool start(const std::vector<render::Rgb>& palette, std::string* err);
  bool putGraphicsControl(int delayCentiseconds, int transparent, std::string* err);
  bool putImage(const GifFramePixels& frame, std::string* err);
  bool putFrame(const GifFramePixels& frame, int delayCentiseconds, std::string* err);
  bool fail(int gifError, std::string* err);

  std::vector<std::uint8_t> bytes_;
  GifFileType* gif_ = nullptr;
  int width_;
  int height_;
  int tableBits_ = 1;
  std::vector<std::uint8_t> previous_;
};

}  // namespace picture
