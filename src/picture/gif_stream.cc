/*
 * Builds a GIF in memory by appending to one byte vector. start writes the signature, the screen
 * size and the global colour table, so it must come before the frames; each addFrame adds a
 * graphics control block, an image descriptor and the compressed pixels, and finish closes the
 * stream and moves the bytes out. previous_ carries the last whole picture from one addFrame to
 * the next, so that chooseFramePixels can compare the two.
 */
#include "picture/gif_stream.h"

#include <algorithm>

#include "picture/gif_frame.h"

namespace picture {

namespace {

constexpr std::size_t kMaxColours = 256;
constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kGraphicsControl = 0xF9;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kGlobalTable = 0x80;
// Disposal "leave the frame in place", in the graphics control's packed byte.
constexpr std::uint8_t kDoNotDispose = 1 << 2;
constexpr std::uint8_t kHasTransparent = 1;
constexpr std::size_t kMaxSubBlock = 255;
// LZW's smallest starting code size in a GIF.
constexpr int kLeastCodeBits = 2;

}  // namespace

// Low byte first, as GIF stores its numbers. Higher bits are dropped, so callers keep the value
// within 0 to 0xFFFF.
void GifStream::putShort(int value) {
  bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
  bytes_.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

bool GifStream::start(int width, int height, const std::vector<render::Rgb>& palette,
                      std::string* err) {
  if (palette.empty() || palette.size() > kMaxColours || width <= 0 || height <= 0 ||
      width > 0xFFFF || height > 0xFFFF) {
    if (err) *err = "GIF: bad picture size or palette";
    return false;
  }
  width_ = width;
  height_ = height;
  tableBits_ = gifTableBits(palette.size());
  const std::string signature = "GIF89a";
  bytes_.assign(signature.begin(), signature.end());
  putShort(width);
  putShort(height);
  // The packed byte holds the table size as one less than its bits: tableBits_ 4 is written as 3,
  // making the byte 0xB3, and 16 colours must then follow.
  const auto bits = static_cast<std::uint8_t>(tableBits_ - 1);
  bytes_.insert(bytes_.end(), {static_cast<std::uint8_t>(kGlobalTable | bits << 4 | bits), 0, 0});
  // A GIF colour table has a power-of-two size; unused entries stay black.
  for (std::size_t i = 0; i < (std::size_t{1} << tableBits_); ++i) {
    const render::Rgb colour = i < palette.size() ? palette[i] : render::Rgb{0, 0, 0};
    bytes_.insert(bytes_.end(), {colour.r, colour.g, colour.b});
  }
  return true;
}

bool GifStream::addFrame(const render::IndexedImage& image, int delayCentiseconds,
                         std::string* err) {
  if (image.width != width_ || image.height != height_) {
    if (err) *err = "GIF: a frame of another size";
    return false;
  }
  const GifFramePixels frame =
      chooseFramePixels(image.pixels, previous_, width_, height_, tableBits_);
  // Each frame has to stay on screen, because the next one may redraw only part of it.
  bytes_.insert(
      bytes_.end(),
      {kExtension, kGraphicsControl, 4,
       static_cast<std::uint8_t>(kDoNotDispose | (frame.transparent >= 0 ? kHasTransparent : 0))});
  putShort(std::clamp(delayCentiseconds, 0, 0xFFFF));
  // A negative index means no transparent colour; the 0 written then is ignored, as the flag above
  // is unset.
  bytes_.insert(bytes_.end(), {static_cast<std::uint8_t>(std::max(0, frame.transparent)), 0});
  bytes_.push_back(kImageSeparator);
  putShort(frame.rect.left);
  putShort(frame.rect.top);
  putShort(frame.rect.width);
  putShort(frame.rect.height);
  bytes_.push_back(0);
  // GIF allows no starting size below 2, even for a two-colour picture.
  bytes_.push_back(static_cast<std::uint8_t>(std::max(kLeastCodeBits, frame.codeBits)));
  // Each piece follows its length byte: 600 bytes go out as 255, 255 and 90. The zero after the
  // loop ends the list.
  for (std::size_t at = 0; at < frame.codes.size(); at += kMaxSubBlock) {
    const std::size_t length = std::min(kMaxSubBlock, frame.codes.size() - at);
    bytes_.push_back(static_cast<std::uint8_t>(length));
    bytes_.insert(bytes_.end(), frame.codes.begin() + static_cast<long>(at),
                  frame.codes.begin() + static_cast<long>(at + length));
  }
  bytes_.push_back(0);
  previous_ = image.pixels;
  return true;
}

std::vector<std::uint8_t> GifStream::finish() {
  bytes_.push_back(kTrailer);
  return std::move(bytes_);
}

}  // namespace picture
