#include "picture/gif_frame.h"

#include <algorithm>
#include <array>
#include <span>

#include "picture/gif_lzw.h"

namespace picture {

namespace {

std::size_t at(const GifRect& rect, int width, int x, int y) {
  return static_cast<std::size_t>(rect.top + y) * static_cast<std::size_t>(width) +
         static_cast<std::size_t>(rect.left + x);
}

}  // namespace

GifRect changedRect(const std::vector<std::uint8_t>& image,
                    const std::vector<std::uint8_t>& previous, int width, int height) {
  if (previous.empty()) return {0, 0, width, height};
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x);
      if (image[i] == previous[i]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {0, 0, 1, 1};
  return {left, top, right - left + 1, bottom - top + 1};
}

int gifTableBits(std::size_t colours) {
  int bits = 1;
  while (bits < 8 && (std::size_t{1} << bits) < colours) ++bits;
  return bits;
}

namespace {

// The changed rectangle's pixels, which of them are unchanged, and which indices the
// changed ones use.
struct RectPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::vector<bool> unchanged;
  std::array<bool, 256> changedUses{};
};

RectPixels cut(const std::vector<std::uint8_t>& image, const std::vector<std::uint8_t>& previous,
               int width, const GifRect& r) {
  RectPixels out{r.width, r.height, {}, {}, {}};
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      const std::size_t i = at(r, width, x, y);
      const bool same = !previous.empty() && image[i] == previous[i];
      out.pixels.push_back(image[i]);
      out.unchanged.push_back(same);
      if (!same) out.changedUses[image[i]] = true;
    }
  }
  return out;
}

// The bits a pixel of the compressor's codes: enough for the highest index the pixels
// use, which can be fewer than the colour table's.
int codeBitsFor(const std::vector<std::uint8_t>& pixels) {
  const auto highest = pixels.empty() ? 0 : *std::max_element(pixels.begin(), pixels.end());
  return gifTableBits(static_cast<std::size_t>(highest) + 1);
}

// Every unchanged pixel as the transparent index.
std::vector<std::uint8_t> allUnchangedTransparent(const RectPixels& rect,
                                                  std::uint8_t transparent) {
  std::vector<std::uint8_t> pixels = rect.pixels;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (rect.unchanged[i]) pixels[i] = transparent;
  }
  return pixels;
}

// Each run of unchanged pixels transparent, unless the run of the pixel's own colour that
// starts there is longer: then that run keeps its colour.
std::vector<std::uint8_t> unchangedByLongerRun(const RectPixels& rect, std::uint8_t transparent) {
  const std::size_t n = rect.pixels.size();
  std::vector<std::uint8_t> pixels = rect.pixels;
  for (std::size_t i = 0; i < n;) {
    if (!rect.unchanged[i]) {
      ++i;
      continue;
    }
    std::size_t same = i, colour = i;
    while (same < n && rect.unchanged[same]) ++same;
    while (colour < n && rect.pixels[colour] == rect.pixels[i]) ++colour;
    if (colour >= same) {
      i = colour;
      continue;
    }
    std::fill(pixels.begin() + static_cast<long>(i), pixels.begin() + static_cast<long>(same),
              transparent);
    i = same;
  }
  return pixels;
}

// The ways of restarting the string table each frame is compressed with: at once, or when
// the full table does worse over a short or a long window (the long one is smallest on
// enlarged pictures).
constexpr LzwClear kClearChoices[] = {kClearWhenFull, LzwClear{512}, LzwClear{4096}};

// The one a quick choice takes: the smallest on enlarged pictures, the ones that are slow.
constexpr LzwClear kQuickClear = LzwClear{4096};

class Chooser {
 public:
  Chooser(GifRect where, GifEffort effort) : best_{where, -1, 0, {}}, effort_(effort) {}

  // Compresses the pixels with each way of restarting the string table (one, quickly);
  // keeps the smallest.
  void consider(const std::vector<std::uint8_t>& pixels, int transparent) {
    const int bits = codeBitsFor(pixels);
    const std::span<const LzwClear> clears = effort_ == GifEffort::Quick
                                                 ? std::span<const LzwClear>(&kQuickClear, 1)
                                                 : std::span<const LzwClear>(kClearChoices);
    for (const LzwClear clear : clears) {
      std::vector<std::uint8_t> codes = lzwCompress(pixels, bits, clear);
      if (!best_.codes.empty() && codes.size() >= best_.codes.size()) continue;
      best_.codes = std::move(codes);
      best_.transparent = transparent;
      best_.codeBits = bits;
    }
  }

  GifFramePixels take() { return std::move(best_); }

 private:
  GifFramePixels best_;
  GifEffort effort_;
};

}  // namespace

GifFramePixels chooseFramePixels(const std::vector<std::uint8_t>& image,
                                 const std::vector<std::uint8_t>& previous, int width, int height,
                                 int tableBits, GifEffort effort) {
  const GifRect where = changedRect(image, previous, width, height);
  const RectPixels rect = cut(image, previous, width, where);
  Chooser chooser(where, effort);
  chooser.consider(rect.pixels, -1);
  if (previous.empty()) return chooser.take();
  // The lowest indices keep the code size small.
  const int transparentTries = effort == GifEffort::Quick ? 1 : 2;
  int tried = 0;
  for (int t = 0; t < (1 << tableBits) && tried < transparentTries; ++t) {
    if (rect.changedUses[static_cast<std::size_t>(t)]) continue;
    chooser.consider(unchangedByLongerRun(rect, static_cast<std::uint8_t>(t)), t);
    chooser.consider(allUnchangedTransparent(rect, static_cast<std::uint8_t>(t)), t);
    ++tried;
  }
  return chooser.take();
}

}  // namespace picture
