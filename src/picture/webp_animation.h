#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "picture/webp_frame.h"
#include "render/image.h"

namespace picture {

// An animated lossless WebP, played once, built in memory frame by frame: each frame is
// encoded by libwebp's own animation encoder as chooseWebpFrame finds smallest, over the
// canvas the frames before left, and the file is put together by libwebp's muxer. Frames
// are given by the moment they start on the animation's clock, in milliseconds; each lasts
// until the next starts, so no rounding adds up. Running out of memory throws
// std::bad_alloc; any other failure closes the animation, and later calls fail too.
class WebpAnimation {
 public:
  // An animation of that size; nullptr and `err` for a bad size.
  static std::unique_ptr<WebpAnimation> create(int width, int height, std::string* err);

  // Adds a frame shown from `startMs` (not before the frame before it) until the next. The
  // image must have the animation's size; its palette gives the colours. Its ways are tried
  // on up to `threads` threads (chooseWebpFrame).
  bool addFrame(const render::IndexedImage& image, int startMs, const WebpEffort& effort,
                std::size_t threads, std::string* err);
  // Ends the animation at `endMs`, the end of the last frame, and hands over its bytes. A
  // last frame that would last no time is kept for a millisecond: a frame of no time is
  // one a WebP player may show for as long as it likes. A single frame makes a still WebP
  // picture (the muxer's rule).
  bool finish(int endMs, std::vector<std::uint8_t>* bytes, std::string* err);

  std::size_t frames() const { return frames_.size(); }

 private:
  struct Placed {
    WebpFrame frame;
    int startMs = 0;
  };
  WebpAnimation(int width, int height) : width_(width), height_(height) {}
  bool fail(const std::string& why, std::string* err);

  int width_;
  int height_;
  ArgbImage canvas_;
  std::vector<Placed> frames_;
  bool failed_ = false;
};

// The moment `tick` of the PC's clock falls on, rounded to the nearest millisecond: frames
// started at these moments each start within half a millisecond of their tick.
int webpMillisecondsAt(long tick);

// The image as opaque ARGB words.
ArgbImage toArgb(const render::IndexedImage& image);

}  // namespace picture
