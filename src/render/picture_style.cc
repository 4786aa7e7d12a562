/*
 * Shapes a rasterised frame for output by repeating whole rows and pixels, so no new colours arise
 * and the palette is carried over unchanged. drawPicture() stretches first and enlarges second;
 * pictureSize() works out the same dimensions from the geometry without drawing.
 */
#include "render/picture_style.h"

#include <algorithm>

#include "render/rasterizer.h"
#include "render/text_geometry.h"

namespace render {

namespace {

IndexedImage blankLike(const IndexedImage& image, int width, int height) {
  IndexedImage out{width, height, {}, image.palette};
  out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  return out;
}

const std::uint8_t* rowOf(const IndexedImage& image, int y) {
  return &image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width)];
}

std::uint8_t* rowOf(IndexedImage& image, int y) {
  return &image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width)];
}

}  // namespace

int aspectHeight(int width) {
  return width * 3 / 4;
}

int rowSource(int y, int height, int newHeight) {
  // Multiplies before dividing to keep the fraction until the end: row 3 of 540 from 400 is 1200 /
  // 540, row 2. For y below newHeight the result stays below height.
  return static_cast<int>(static_cast<long>(y) * height / newHeight);
}

IndexedImage stretchToAspect(const IndexedImage& image) {
  IndexedImage out = blankLike(image, image.width, aspectHeight(image.width));
  for (int y = 0; y < out.height; ++y) {
    const std::uint8_t* from = rowOf(image, rowSource(y, image.height, out.height));
    std::copy(from, from + image.width, rowOf(out, y));
  }
  return out;
}

IndexedImage scaleUp(const IndexedImage& image, int factor) {
  if (factor <= 1) return image;
  IndexedImage out = blankLike(image, image.width * factor, image.height * factor);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* from = rowOf(image, y);
    std::uint8_t* to = rowOf(out, y * factor);
    for (int x = 0; x < image.width; ++x) {
      std::fill_n(to + x * factor, factor, from[x]);
    }
    // The first row of the block is complete by now, so the others are plain copies of it.
    for (int copy = 1; copy < factor; ++copy) {
      std::copy(to, to + out.width, rowOf(out, y * factor + copy));
    }
  }
  return out;
}

IndexedImage drawPicture(const ScreenFrame& frame, const PictureStyle& style) {
  IndexedImage image = rasterizeFrame(frame, style.monitor);
  if (style.aspect) image = stretchToAspect(image);
  return scaleUp(image, std::clamp(style.scale, 1, kMaxScale));
}

// Must follow the steps of drawPicture(), including the clamp: a 720 x 350 class with aspect and
// scale 2 gives 1440 x 1080.
PictureSize pictureSize(pc::DisplayClass displayClass, const PictureStyle& style) {
  const TextGeometry& geometry = textGeometry(displayClass);
  const int width = geometry.pictureWidth();
  const int height = style.aspect ? aspectHeight(width) : geometry.pictureHeight();
  const int scale = std::clamp(style.scale, 1, kMaxScale);
  return {width * scale, height * scale};
}

}  // namespace render
