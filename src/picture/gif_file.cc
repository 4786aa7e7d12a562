#include "picture/gif_file.h"

#include <gif_lib.h>

#include <algorithm>
#include <string>
#include <utility>

#include "picture/parallel.h"

namespace picture {

namespace {

constexpr std::size_t kMaxColours = 256;

// A GIF colour table has a power-of-two size; unused entries stay black.
ColorMapObject* makeColourMap(const std::vector<render::Rgb>& palette) {
  // Doubles from 2, the smallest table: 5 colours give 8 entries. GifMakeMapObject refuses a size
  // that is no power of two.
  int size = 2;
  while (size < static_cast<int>(palette.size())) size *= 2;
  std::vector<GifColorType> colours(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < palette.size(); ++i) {
    colours[i] = GifColorType{palette[i].r, palette[i].g, palette[i].b};
  }
  return GifMakeMapObject(size, colours.data());
}

// giflib compares the count returned with `length`; 0 makes the write fail.
int onGifWrite(GifFileType* gif, const GifByteType* data, int length) {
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
  // giflib keeps this pointer to bytes_ as UserData for its callback, so the object must not move;
  // it lives behind a unique_ptr and cannot be copied.
  gif_ = EGifOpen(&bytes_, onGifWrite, &error);
  if (gif_ == nullptr) return fail(error, err);
  EGifSetGifVersion(gif_, true);  // GIF89a, for the frame delays
  ColorMapObject* map = makeColourMap(palette);
  if (map == nullptr) return fail(E_GIF_ERR_NOT_ENOUGH_MEM, err);
  // The table's size in bits: 5 colours, padded to 8 entries, give 3.
  tableBits_ = map->BitsPerPixel;
  const int result = EGifPutScreenDesc(gif_, width_, height_, tableBits_, 0, map);
  // giflib works on its own copy of the map, so this one is freed whether the call succeeded or
  // not.
  GifFreeMapObject(map);
  if (result == GIF_ERROR) return fail(gif_->Error, err);
  return true;
}

GifFile::~GifFile() {
  // Closing still writes into bytes_, which outlives this body.
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

bool GifFile::addFrame(const render::IndexedImage& image, int delayCentiseconds, std::string* err) {
  if (gif_ == nullptr) return fail(E_GIF_ERR_NOT_WRITEABLE, err);
  // Refused before anything is written: the GIF stays open and previous_ unchanged.
  if (image.width != width_ || image.height != height_) {
    if (err) *err = "GIF: a frame of another size";
    return false;
  }
  if (!putFrame(chooseFramePixels(image.pixels, previous_, width_, height_, tableBits_),
                delayCentiseconds, err)) {
    return false;
  }
  previous_ = image.pixels;
  return true;
}

bool GifFile::addFrames(const std::vector<render::IndexedImage>& images,
                        const std::vector<int>& delaysCentiseconds, std::string* err,
                        std::vector<GifFramePixels>* compressed, GifEffort effort) {
  if (gif_ == nullptr) return fail(E_GIF_ERR_NOT_WRITEABLE, err);
  for (std::size_t i = 0; i < images.size(); ++i) {
    // A frame compressed before need not be drawn, unless the next one is compared with it.
    const bool known = compressed && i < compressed->size() && (*compressed)[i].codeBits != 0;
    if (known && images[i].pixels.empty()) continue;
    if (images[i].width != width_ || images[i].height != height_) {
      if (err) *err = "GIF: a frame of another size";
      return false;
    }
  }
  // Each frame's pixels depend only on it and the frame before, all known here.
  std::vector<GifFramePixels> own(images.size());
  std::vector<GifFramePixels>& frames = compressed ? *compressed : own;
  frames.resize(images.size());
  runInParallel(images.size(), [&](std::size_t i) {
    if (frames[i].codeBits != 0) return;
    const std::vector<std::uint8_t>& previous = i == 0 ? previous_ : images[i - 1].pixels;
    frames[i] = chooseFramePixels(images[i].pixels, previous, width_, height_, tableBits_, effort);
  });
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (!putFrame(frames[i], delaysCentiseconds[i], err)) return false;
  }
  if (!images.empty()) previous_ = images.back().pixels;
  return true;
}

bool GifFile::putFrame(const GifFramePixels& frame, int delayCentiseconds, std::string* err) {
  return putGraphicsControl(delayCentiseconds, frame.transparent, err) && putImage(frame, err);
}

bool GifFile::finish(std::vector<std::uint8_t>* bytes, std::string* err) {
  if (gif_ == nullptr) return fail(E_GIF_ERR_NOT_WRITEABLE, err);
  int error = 0;
  // Taken out of gif_ first, so that neither fail nor the destructor closes it again. Closing
  // writes the GIF's last byte, so bytes_ is moved out only afterwards.
  GifFileType* gif = std::exchange(gif_, nullptr);
  if (EGifCloseFile(gif, &error) == GIF_ERROR) return fail(error, err);
  *bytes = std::move(bytes_);
  return true;
}

bool GifFile::putGraphicsControl(int delayCentiseconds, int transparent, std::string* err) {
  GraphicsControlBlock control{};
  // The next frame leaves out unchanged pixels, so this one has to stay on the screen.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delayCentiseconds;
  control.TransparentColor = transparent < 0 ? NO_TRANSPARENT_COLOR : transparent;
  GifByteType bytes[4];
  const auto length = EGifGCBToExtension(&control, bytes);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), bytes) ==
      GIF_ERROR) {
    return fail(gif_->Error, err);
  }
  return true;
}

bool GifFile::putImage(const GifFramePixels& frame, std::string* err) {
  // giflib writes the code size from the bits of the file's colour table; for this frame
  // the table claims only the bits its pixels need.
  gif_->SColorMap->BitsPerPixel = frame.codeBits;
  const GifRect& r = frame.rect;
  const int result = EGifPutImageDesc(gif_, r.left, r.top, r.width, r.height, false, nullptr);
  // Put back before the result is looked at: the next frame sets its own bits, but the table
  // itself still has tableBits_.
  gif_->SColorMap->BitsPerPixel = tableBits_;
  if (result == GIF_ERROR) return fail(gif_->Error, err);
  // The codes are compressed already: they go out in data blocks of up to 255 bytes, each
  // after its length byte, then the empty block.
  GifByteType block[256];
  // 600 bytes go out as blocks of 255, 255 and 90.
  for (std::size_t at = 0; at < frame.codes.size(); at += 255) {
    const std::size_t length = std::min<std::size_t>(255, frame.codes.size() - at);
    block[0] = static_cast<GifByteType>(length);
    std::copy_n(frame.codes.begin() + static_cast<long>(at), length, block + 1);
    if (EGifPutCodeNext(gif_, block) == GIF_ERROR) return fail(gif_->Error, err);
  }
  if (EGifPutCodeNext(gif_, nullptr) == GIF_ERROR) return fail(gif_->Error, err);
  return true;
}

bool GifFile::fail(int gifError, std::string* err) {
  // A failed GIF is closed at once; later calls fail.
  if (gif_ != nullptr) EGifCloseFile(std::exchange(gif_, nullptr), nullptr);
  // Null for a code giflib does not know.
  const char* reason = GifErrorString(gifError);
  if (err) *err = std::string("GIF: ") + (reason ? reason : "cannot build the picture");
  return false;
}

}  // namespace picture
