#include "picture/webp_frame.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "picture/parallel.h"

namespace picture {

namespace {

// The unchanged runs shorter than these, between two changes of their row, are stored as
// they are; 0 is the encoder's own way. Each of them was the smallest on some frame of
// the intro's.
constexpr int kKeptRunLengths[kWebpWays] = {0, 2, 4, 8, 16, 64, INT_MAX};

// The part of a picture a frame stores. WebP frames start on even pixels.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

Rect changedRect(const ArgbImage& image, const ArgbImage* previous) {
  if (previous == nullptr) return {0, 0, image.width, image.height};
  int left = image.width, top = image.height, right = -1, bottom = -1;
  for (int y = 0; y < image.height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
    for (int x = 0; x < image.width; ++x) {
      if (image.pixels[row + static_cast<std::size_t>(x)] ==
          previous->pixels[row + static_cast<std::size_t>(x)]) {
        continue;
      }
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {0, 0, 1, 1};  // a frame holds at least one pixel
  left &= ~1;
  top &= ~1;
  return {left, top, right + 1 - left, bottom + 1 - top};
}

ArgbImage crop(const ArgbImage& image, const Rect& r) {
  ArgbImage out{r.width, r.height, {}};
  out.pixels.reserve(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
  for (int y = r.top; y < r.top + r.height; ++y) {
    const auto from = image.pixels.begin() + static_cast<long>(y) * image.width + r.left;
    out.pixels.insert(out.pixels.end(), from, from + r.width);
  }
  return out;
}

// `previous` changed in each run of pixels equal to `image` that is shorter than `length`
// and has a changed pixel on both sides in its row, so that the encoder stores it.
ArgbImage keepingRuns(const ArgbImage& image, const ArgbImage& previous, int length) {
  ArgbImage out = previous;
  if (length == 0) return out;
  for (int y = 0; y < image.height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
    const std::uint32_t* now = image.pixels.data() + row;
    const std::uint32_t* before = previous.pixels.data() + row;
    int x = 0;
    while (x < image.width && now[x] == before[x]) ++x;  // before the row's first change
    while (x < image.width) {
      if (now[x] != before[x]) {
        ++x;
        continue;
      }
      int end = x;
      while (end < image.width && now[end] == before[end]) ++end;
      if (end < image.width && end - x < length) {
        for (int k = x; k < end; ++k) out.pixels[row + static_cast<std::size_t>(k)] ^= 0x010101u;
      }
      x = end;
    }
  }
  return out;
}

class Picture {
 public:
  explicit Picture(const ArgbImage& image) {
    if (!WebPPictureInit(&picture_)) throw std::bad_alloc();
    picture_.use_argb = 1;
    picture_.width = image.width;
    picture_.height = image.height;
    if (!WebPPictureAlloc(&picture_)) throw std::bad_alloc();
    for (int y = 0; y < image.height; ++y) {
      std::memcpy(
          picture_.argb +
              static_cast<std::size_t>(y) * static_cast<std::size_t>(picture_.argb_stride),
          image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width),
          static_cast<std::size_t>(image.width) * sizeof(std::uint32_t));
    }
  }
  ~Picture() { WebPPictureFree(&picture_); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  WebPPicture* get() { return &picture_; }

 private:
  WebPPicture picture_{};
};

struct Encoder {
  explicit Encoder(int width, int height) {
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) throw std::bad_alloc();
    options.minimize_size = 1;
    options.allow_mixed = 0;
    encoder = WebPAnimEncoderNew(width, height, &options);
    if (encoder == nullptr) throw std::bad_alloc();
  }
  ~Encoder() { WebPAnimEncoderDelete(encoder); }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  WebPAnimEncoder* encoder;
};

struct Mux {
  ~Mux() { WebPMuxDelete(mux); }
  WebPMux* mux = nullptr;
};

struct FrameInfo {
  FrameInfo() { std::memset(&info, 0, sizeof info); }
  ~FrameInfo() { WebPDataClear(&info.bitstream); }
  FrameInfo(const FrameInfo&) = delete;
  FrameInfo& operator=(const FrameInfo&) = delete;
  WebPMuxFrameInfo info;
};

bool lossless(WebPConfig* config, int method, float quality) {
  if (!WebPConfigInit(config)) return false;
  config->lossless = 1;
  config->method = method;
  config->quality = quality;
  return WebPValidateConfig(config) != 0;
}

void add(WebPAnimEncoder* encoder, const ArgbImage& image, int timestamp,
         const WebPConfig& config) {
  Picture picture(image);
  if (!WebPAnimEncoderAdd(encoder, picture.get(), timestamp, &config)) {
    throw std::bad_alloc();  // the image and the settings are checked: only memory fails
  }
}

// `image` encoded by the animation encoder over `canvas` (none: as a first frame); nothing
// when the frame it made needs `canvas` cleared first, which the real canvas is not, or
// when `image` equals `canvas`.
std::optional<WebpFrame> encodeOver(const ArgbImage& image, const ArgbImage* canvas,
                                    const WebPConfig& config) {
  Encoder encoder(image.width, image.height);
  int timestamp = 0;
  if (canvas != nullptr) {
    // Only the canvas this frame is laid over: encoded as fast as can be, and dropped.
    WebPConfig fastest;
    if (!lossless(&fastest, 0, 0.0f)) throw std::bad_alloc();
    add(encoder.encoder, *canvas, timestamp++, fastest);
  }
  add(encoder.encoder, image, timestamp++, config);
  if (!WebPAnimEncoderAdd(encoder.encoder, nullptr, timestamp, nullptr)) throw std::bad_alloc();
  WebPData data;
  WebPDataInit(&data);
  if (!WebPAnimEncoderAssemble(encoder.encoder, &data)) throw std::bad_alloc();
  Mux mux;
  mux.mux = WebPMuxCreate(&data, 1);
  WebPDataClear(&data);
  if (mux.mux == nullptr) throw std::bad_alloc();
  // An encoder merges a frame equal to the one before into it: then there is no second.
  FrameInfo frame;
  if (WebPMuxGetFrame(mux.mux, canvas ? 2 : 1, &frame.info) != WEBP_MUX_OK) return std::nullopt;
  if (canvas != nullptr) {
    FrameInfo first;
    if (WebPMuxGetFrame(mux.mux, 1, &first.info) != WEBP_MUX_OK) return std::nullopt;
    if (first.info.dispose_method != WEBP_MUX_DISPOSE_NONE) return std::nullopt;
  }
  WebpFrame out;
  out.left = frame.info.x_offset;
  out.top = frame.info.y_offset;
  out.blend = frame.info.blend_method == WEBP_MUX_BLEND;
  out.bitstream.assign(frame.info.bitstream.bytes,
                       frame.info.bitstream.bytes + frame.info.bitstream.size);
  return out;
}

}  // namespace

std::size_t webpBytesPerWay(int width, int height) {
  constexpr std::size_t kBytesPerPixel = 64;
  constexpr std::size_t kThreadStack = 8 * 1024 * 1024;
  return kBytesPerPixel * static_cast<std::size_t>(width) * static_cast<std::size_t>(height) +
         kThreadStack;
}

std::optional<WebpFrame> chooseWebpFrame(const ArgbImage& image, const ArgbImage* previous,
                                         const WebpEffort& effort, std::size_t threads,
                                         std::string* err) {
  WebPConfig config;
  if (!lossless(&config, effort.method, effort.quality)) {
    if (err) *err = "WebP: effort out of range";
    return std::nullopt;
  }
  const Rect rect = changedRect(image, previous);
  const ArgbImage part = crop(image, rect);
  if (previous == nullptr) {
    std::optional<WebpFrame> first = encodeOver(part, nullptr, config);
    if (first) first->blend = false;
    return first;
  }
  const ArgbImage before = crop(*previous, rect);
  const std::size_t ways = effort.tryKeptRuns ? std::size(kKeptRunLengths) : 1;
  std::vector<std::optional<WebpFrame>> tried(ways);
  runOnWorkers(ways, std::max<std::size_t>(1, threads), [&](std::size_t i, std::size_t) {
    const ArgbImage canvas = keepingRuns(part, before, kKeptRunLengths[i]);
    tried[i] = encodeOver(part, &canvas, config);
  });
  std::optional<WebpFrame> best;
  for (auto& way : tried) {
    if (way && (!best || way->bitstream.size() < best->bitstream.size())) best = std::move(way);
  }
  // Every way needed the canvas cleared: the rectangle as a picture of its own covers it.
  if (!best) {
    best = encodeOver(part, nullptr, config);
    if (best) best->blend = false;
  }
  best->left += rect.left;
  best->top += rect.top;
  return best;
}

}  // namespace picture
