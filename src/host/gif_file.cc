/*
 * Builds an animated GIF in memory through giflib, which hands its output piece by piece to
 * onGifWrite to append to bytes_. create opens the encoder and writes the header and palette,
 * addFrame then runs once a frame, and finish closes the encoder and gives the bytes away.
 * previous_ carries the last frame's pixels from one addFrame to the next, so that a later frame
 * stores just the rectangle that changed. A null gif_ means finished or failed, and addFrame and
 * finish then return false.
 */
#include "host/gif_file.h"

#include <gif_lib.h>

#include <algorithm>
#include <string>
#include <utility>

namespace host {

namespace {

constexpr std::size_t kMaxColours = 256;

// A GIF colour table has a power-of-two size; unused entries stay black.
ColorMapObject* makeColourMap(const std::vector<render::Rgb>& palette) {
  // Doubles from 2 until the palette fits: 5 colours give a table of 8, which is 3 bits a pixel.
  int size = 2;
  while (size < static_cast<int>(palette.size())) size *= 2;
  std::vector<GifColorType> colours(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < palette.size(); ++i) {
    colours[i] = GifColorType{palette[i].r, palette[i].g, palette[i].b};
  }
  return GifMakeMapObject(size, colours.data());
}

int onGifWrite(GifFileType* gif, const GifByteType* data, int length) {
  // UserData is the pointer start gave to EGifOpen, so bytes_ must stay at one address while the
  // encoder is open.
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  try {
    bytes->insert(bytes->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    return 0;  // giflib reports a failed write; no C++ exception may cross it
  }
  return length;
}

}  // namespace

std::unique_ptr<GifFile> GifFile::create(int width, int height,
                                         const std::vector<render::Rgb>& palette,
                                         std::string* err) {
  if (palette.empty() || palette.size() > kMaxColours || width <= 0 || height <= 0) {
    if (err) *err = "GIF: bad picture size or palette";
    return nullptr;
  }
  std::unique_ptr<GifFile> gif(new GifFile(width, height));
  if (!gif->start(palette, err)) return nullptr;
  return gif;
}

bool GifFile::start(const std::vector<render::Rgb>& palette, std::string* err) {
  int error = 0;
  gif_ = EGifOpen(&bytes_, onGifWrite, &error);
  if (gif_ == nullptr) return fail(error, err);
  EGifSetGifVersion(gif_, true);  // GIF89a, for the frame delays
  ColorMapObject* map = makeColourMap(palette);
  if (map == nullptr) return fail(E_GIF_ERR_NOT_ENOUGH_MEM, err);
  const int result = EGifPutScreenDesc(gif_, width_, height_, map->BitsPerPixel, 0, map);
  // giflib keeps its own copy of the map, so this one is freed whether or not the call worked, and
  // before fail can return.
  GifFreeMapObject(map);
  if (result == GIF_ERROR) return fail(gif_->Error, err);
  return true;
}

GifFile::~GifFile() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

bool GifFile::addFrame(const render::IndexedImage& image, int delayCentiseconds, std::string* err) {
  if (gif_ == nullptr) return fail(E_GIF_ERR_NOT_WRITEABLE, err);
  if (image.width != width_ || image.height != height_) {
    if (err) *err = "GIF: a frame of another size";
    return false;
  }
  const Rect rect = changedRect(image);
  if (!putGraphicsControl(delayCentiseconds, err)) return false;
  if (EGifPutImageDesc(gif_, rect.left, rect.top, rect.width, rect.height, false, nullptr) ==
      GIF_ERROR) {
    return fail(gif_->Error, err);
  }
  if (!putPixels(image, rect, err)) return false;
  // Kept only once the whole frame is written, as the next frame's rectangle is measured against
  // it.
  previous_ = image.pixels;
  return true;
}

bool GifFile::finish(std::vector<std::uint8_t>* bytes, std::string* err) {
  if (gif_ == nullptr) return fail(E_GIF_ERR_NOT_WRITEABLE, err);
  int error = 0;
  // gif_ is cleared before the close, since giflib frees the handle and the destructor must not
  // close it again.
  GifFileType* gif = std::exchange(gif_, nullptr);
  // Closing writes the GIF's trailer, so bytes_ is complete only after this.
  if (EGifCloseFile(gif, &error) == GIF_ERROR) return fail(error, err);
  *bytes = std::move(bytes_);
  return true;
}

// The bounding box of the pixels that differ from the previous frame; the whole picture
// for the first frame, one pixel when nothing changed (a frame must hold some pixels).
GifFile::Rect GifFile::changedRect(const render::IndexedImage& image) const {
  if (previous_.empty()) return {0, 0, width_, height_};
  // The box starts inside out, so the first differing pixel sets all four sides, and right stays
  // -1 if none differs. Changes at (3,2) and (5,4) give left 3, top 2, width 3, height 3.
  int left = width_, top = height_, right = -1, bottom = -1;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const auto i = static_cast<std::size_t>(y * width_ + x);
      if (image.pixels[i] == previous_[i]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {0, 0, 1, 1};
  return {left, top, right - left + 1, bottom - top + 1};
}

bool GifFile::putGraphicsControl(int delayCentiseconds, std::string* err) {
  GraphicsControlBlock control{};
  // A frame stays in place under the next one, which is what lets a later frame carry only its
  // changed rectangle.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delayCentiseconds;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType bytes[4];
  const auto length = EGifGCBToExtension(&control, bytes);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), bytes) ==
      GIF_ERROR) {
    return fail(gif_->Error, err);
  }
  return true;
}

bool GifFile::putPixels(const render::IndexedImage& image, Rect rect, std::string* err) {
  // giflib masks the line in place, so it gets a copy.
  std::vector<GifPixelType> line(static_cast<std::size_t>(rect.width));
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const auto* row = &image.pixels[static_cast<std::size_t>(y * width_ + rect.left)];
    std::copy(row, row + rect.width, line.begin());
    if (EGifPutLine(gif_, line.data(), rect.width) == GIF_ERROR) return fail(gif_->Error, err);
  }
  return true;
}

// Callers pass gif_->Error by value, so the code is read before the handle that holds it is freed
// here.
bool GifFile::fail(int gifError, std::string* err) {
  // A failed GIF is closed at once; later calls fail.
  if (gif_ != nullptr) EGifCloseFile(std::exchange(gif_, nullptr), nullptr);
  const char* reason = GifErrorString(gifError);
  if (err) *err = std::string("GIF: ") + (reason ? reason : "cannot build the picture");
  return false;
}

}  // namespace host
