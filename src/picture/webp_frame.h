#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace picture {

// A picture as 32-bit ARGB words (alpha in the top byte), rows top to bottom: libwebp's own
// layout.
struct ArgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  bool operator==(const ArgbImage&) const = default;
};

// How hard libwebp's lossless encoder works on a frame: its method (0 fast to 6 slow) and
// its quality, which for lossless pictures is effort too (0 to 100); and whether the ways
// of leaving unchanged pixels transparent are tried one by one (kWebpWays encodings, about
// 1 % smaller on the intro's screens) or only the encoder's own.
struct WebpEffort {
  int method = 4;
  float quality = 100.0f;
  bool tryKeptRuns = true;
  bool operator==(const WebpEffort&) const = default;
};

// The encodings of a frame that tries the ways of keeping unchanged runs.
inline constexpr std::size_t kWebpWays = 7;

// One frame of an animated WebP as it is stored: its picture as libwebp's encoder wrote it
// (a VP8L bitstream, with its chunk), where that goes on the canvas, and whether its
// transparent pixels leave the canvas before them showing (blend) or clear it.
struct WebpFrame {
  std::vector<std::uint8_t> bitstream;
  int left = 0;
  int top = 0;
  bool blend = false;
};

// The smallest way found to store `image` over `previous` (the canvas the frame before
// left, of the same size; nullptr for the first frame). Only the rectangle that changed is
// encoded, by libwebp's animation encoder, which picks the smallest of its own ways: the
// rectangle whole, or every unchanged pixel transparent, or the whole canvas. Where a text
// changes, leaving every unchanged pixel transparent breaks up the glyphs, and storing them
// all stores what did not change; so the encoder is also handed the rectangle with a
// previous canvas that differs in the unchanged runs of a row shorter than each of a few
// lengths, between two changed pixels: it then stores those runs as they are and leaves the
// rest transparent. The ways are tried on up to `threads` threads at once; the smallest is kept.
// Fails with a message in `err`; throws std::bad_alloc.
std::optional<WebpFrame> chooseWebpFrame(const ArgbImage& image, const ArgbImage* previous,
                                         const WebpEffort& effort, std::size_t threads,
                                         std::string* err);

// The memory one way of encoding a frame of `width` x `height` takes at most, as measured on
// the intro's frames with some room: the encoder's copies of the canvas and its lossless
// coder's tables, about 40 bytes a pixel, and a thread's stack.
std::size_t webpBytesPerWay(int width, int height);

}  // namespace picture
