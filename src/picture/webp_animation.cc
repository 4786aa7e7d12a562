/*
 * Turns palette images into opaque ARGB pictures, encodes each against the picture before it, and
 * keeps the results with their start times until the muxer joins them into one file. Frames must
 * be added in order of start time, because a duration is known only once the next start is. The
 * last image added is kept as the canvas the next frame is compared with. A failure reported
 * through the return value drops the stored frames and makes later calls fail.
 */
#include "picture/webp_animation.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "pc/tick_clock.h"

namespace picture {

namespace {

constexpr int kPlayedOnce = 1;
// Alpha sits in the top byte, so this serves both as the alpha mask for palette colours and as the
// animation's background.
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

struct Mux {
  Mux() : mux(WebPMuxNew()) {
    if (mux == nullptr) throw std::bad_alloc();
  }
  ~Mux() { WebPMuxDelete(mux); }
  Mux(const Mux&) = delete;
  Mux& operator=(const Mux&) = delete;
  WebPMux* mux;
};

// Memory errors leave as an exception before fail() is entered, so only other errors become a
// message.
std::string muxError(WebPMuxError error) {
  if (error == WEBP_MUX_MEMORY_ERROR) throw std::bad_alloc();
  return "the muxer refused the animation (error " + std::to_string(static_cast<int>(error)) + ")";
}

}  // namespace

ArgbImage toArgb(const render::IndexedImage& image) {
  std::uint32_t colours[256];
  // Entries beyond a short palette stay opaque black, so a pixel index there still reads a set
  // colour.
  for (std::uint32_t& c : colours) c = kOpaqueBlack;
  for (std::size_t i = 0; i < image.palette.size() && i < 256; ++i) {
    const render::Rgb c = image.palette[i];
    // Red 0x12, green 0x34, blue 0x56 gives 0xFF123456.
    colours[i] = kOpaqueBlack | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
  }
  ArgbImage out{image.width, image.height, std::vector<std::uint32_t>(image.pixels.size())};
  for (std::size_t i = 0; i < image.pixels.size(); ++i) out.pixels[i] = colours[image.pixels[i]];
  return out;
}

std::unique_ptr<WebpAnimation> WebpAnimation::create(int width, int height, std::string* err) {
  if (width <= 0 || height <= 0 || width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION) {
    if (err) *err = "WebP: bad picture size";
    return nullptr;
  }
  return std::unique_ptr<WebpAnimation>(new WebpAnimation(width, height));
}

bool WebpAnimation::fail(const std::string& why, std::string* err) {
  failed_ = true;
  frames_.clear();
  if (err) *err = "WebP: " + why;
  return false;
}

bool WebpAnimation::addFrame(const render::IndexedImage& image, int startMs,
                             const WebpEffort& effort, std::size_t threads, std::string* err) {
  if (failed_) return fail("the animation has failed before", err);
  if (image.width != width_ || image.height != height_) return fail("a frame of another size", err);
  if (!frames_.empty() && startMs < frames_.back().startMs) {
    return fail("a frame before the one before it", err);
  }
  ArgbImage argb = toArgb(image);
  std::string why;
  auto frame = chooseWebpFrame(argb, frames_.empty() ? nullptr : &canvas_, effort, threads, &why);
  if (!frame) return fail(why, err);
  frames_.push_back({std::move(*frame), startMs});
  // Replaced only once the frame is stored, since the encoding above still compares with the old
  // canvas.
  canvas_ = std::move(argb);
  return true;
}

bool WebpAnimation::finish(int endMs, std::vector<std::uint8_t>* bytes, std::string* err) {
  if (failed_) return fail("the animation has failed before", err);
  if (frames_.empty()) return fail("no frames", err);
  Mux mux;
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    const Placed& placed = frames_[i];
    // Starts 0, 14 and 29 with `endMs` 43 give durations 14, 15 and 14; with `endMs` 29 the last
    // one gets 1.
    const int end =
        i + 1 < frames_.size() ? frames_[i + 1].startMs : std::max(endMs, placed.startMs + 1);
    WebPMuxFrameInfo info;
    std::memset(&info, 0, sizeof info);
    info.bitstream.bytes = placed.frame.bitstream.data();
    info.bitstream.size = placed.frame.bitstream.size();
    info.x_offset = placed.frame.left;
    info.y_offset = placed.frame.top;
    info.duration = end - placed.startMs;
    info.id = WEBP_CHUNK_ANMF;
    // Each frame stays on the canvas, as addFrame assumed when it encoded the next one over it.
    info.dispose_method = WEBP_MUX_DISPOSE_NONE;
    info.blend_method = placed.frame.blend ? WEBP_MUX_BLEND : WEBP_MUX_NO_BLEND;
    // The 0 makes the muxer borrow the bitstream instead of copying it, so `frames_` must stay
    // unchanged until WebPMuxAssemble has run.
    if (const WebPMuxError e = WebPMuxPushFrame(mux.mux, &info, 0); e != WEBP_MUX_OK) {
      return fail(muxError(e), err);
    }
  }
  const WebPMuxAnimParams params{kOpaqueBlack, kPlayedOnce};
  if (const WebPMuxError e = WebPMuxSetAnimationParams(mux.mux, &params); e != WEBP_MUX_OK) {
    return fail(muxError(e), err);
  }
  if (const WebPMuxError e = WebPMuxSetCanvasSize(mux.mux, width_, height_); e != WEBP_MUX_OK) {
    return fail(muxError(e), err);
  }
  WebPData data;
  WebPDataInit(&data);
  if (const WebPMuxError e = WebPMuxAssemble(mux.mux, &data); e != WEBP_MUX_OK) {
    return fail(muxError(e), err);
  }
  // WebPData has no destructor, so the assembled bytes must be released here too when the copy
  // runs out of memory.
  try {
    bytes->assign(data.bytes, data.bytes + data.size);
  } catch (const std::bad_alloc&) {
    WebPDataClear(&data);
    throw;
  }
  WebPDataClear(&data);
  return true;
}

// Halves round away from zero; the result must fit an int, which holds about 24 days of
// milliseconds.
int webpMillisecondsAt(long tick) {
  return static_cast<int>(std::lround(static_cast<double>(tick) * pc::kSecondsPerTick * 1000.0));
}

}  // namespace picture
