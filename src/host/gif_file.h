#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/image.h"

struct GifFileType;

namespace host {

// An animated GIF being written frame by frame, played once. Each frame after the first
// stores only the rectangle that differs from the frame before and leaves the rest in
// place, which keeps a text screen's animation small. The file is built in memory and
// only replaces `path` in close(). Errors throw std::runtime_error naming the file.
class GifFile {
 public:
  GifFile(const std::string& path, int width, int height, const std::vector<render::Rgb>& palette);
  ~GifFile();
  GifFile(const GifFile&) = delete;
  GifFile& operator=(const GifFile&) = delete;

  // The image must have the file's size and use indices of its palette.
  void addFrame(const render::IndexedImage& image, int delayCentiseconds);
  void close();

 private:
  struct Rect {
    int left, top, width, height;
  };
  Rect changedRect(const render::IndexedImage& image) const;
  void putGraphicsControl(int delayCentiseconds);
  void putPixels(const render::IndexedImage& image, Rect rect);
  [[noreturn]] void fail(int gifError);

  std::string path_;
  std::vector<std::uint8_t> bytes_;
  GifFileType* gif_ = nullptr;
  int width_;
  int height_;
  std::vector<std::uint8_t> previous_;
};

}  // namespace host
