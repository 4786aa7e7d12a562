#include "picture/png_encoder.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "picture/used_colours.h"

namespace picture {

namespace {

// One way of compressing the image data.
struct PngChoice {
  int filters;   // PNG_FILTER_* mask; more than one bit lets libpng choose a row at a time
  int strategy;  // zlib strategy
  int memLevel;
  int level = Z_BEST_COMPRESSION;
};

struct PngOutput {
  std::vector<std::uint8_t> bytes;
  char error[256] = "";
};

void onPngError(png_structp png, png_const_charp message) {
  auto* out = static_cast<PngOutput*>(png_get_error_ptr(png));
  std::snprintf(out->error, sizeof out->error, "%s", message);
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void onPngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
  try {
    out->bytes.insert(out->bytes.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");  // no C++ exception may cross libpng
  }
}

// PNG allows 1, 2, 4 and 8 bits a palette index.
int bitDepthFor(std::size_t colours) {
  int bits = 1;
  while (bits < 8 && (std::size_t{1} << bits) < colours) bits *= 2;
  return bits;
}

// libpng reports errors by longjmp, so this function holds no object with a destructor.
bool encodeInto(PngOutput& out, const render::IndexedImage& image, const png_color* palette,
                PngChoice choice) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(out.error, sizeof out.error, "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, onPngWrite, nullptr);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, choice.filters);
  png_set_compression_level(png, choice.level);
  png_set_compression_strategy(png, choice.strategy);
  png_set_compression_mem_level(png, choice.memLevel);
  // One IDAT chunk: each further chunk would cost 12 bytes of header and checksum.
  png_set_compression_buffer_size(png, compressBound(static_cast<uLong>(image.pixels.size())) + 64);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), bitDepthFor(image.palette.size()),
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, static_cast<int>(image.palette.size()));
  png_write_info(png, info);
  png_set_packing(png);  // rows are given one index a byte
  for (int y = 0; y < image.height; ++y) {
    png_write_row(
        png, &image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width)]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The filters and zlib settings tried. On a text screen's few colours, packed several
// pixels a byte, rows without a filter compress best (the four single filters won on no
// class, scale or stretch measured); the adaptive choice stays as a guard for other
// pictures. The winning strategy and memory level depend on the picture.
std::vector<PngChoice> choices() {
  std::vector<PngChoice> all;
  for (const int filters : {PNG_FILTER_NONE, PNG_ALL_FILTERS}) {
    for (const int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED}) {
      for (const int memLevel : {8, 9}) all.push_back({filters, strategy, memLevel});
    }
  }
  return all;
}

// zlib's level for the quick encoding: over a whole run of the intro level 2 gives 120 KB
// against level 9's 82 KB. One try of a 720 x 400 still takes a millisecond or two, the
// sixteen of encodePng about a third of a second.
constexpr int kQuickLevel = 2;

bool checkImage(const render::IndexedImage& source, std::string* err) {
  if (source.width <= 0 || source.height <= 0 ||
      source.pixels.size() !=
          static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height) ||
      source.palette.empty() || source.palette.size() > 256) {
    *err = "PNG: the image has no pixels, the wrong number of them or a bad palette";
    return false;
  }
  const std::uint8_t highest = *std::max_element(source.pixels.begin(), source.pixels.end());
  if (highest >= source.palette.size()) {
    *err = "PNG: a pixel outside the palette";
    return false;
  }
  return true;
}

// The image in the colours it uses only, in palette order, checked on the way: one pass
// counts the indices (in four tables, so that neighbouring pixels do not wait on each
// other), one maps them. For the quick encoding, where the order of the palette is not
// worth a second try.
std::optional<render::IndexedImage> usedColoursQuickly(const render::IndexedImage& source,
                                                       std::string* err) {
  if (source.width <= 0 || source.height <= 0 ||
      source.pixels.size() !=
          static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height) ||
      source.palette.empty() || source.palette.size() > 256) {
    *err = "PNG: the image has no pixels, the wrong number of them or a bad palette";
    return std::nullopt;
  }
  constexpr std::size_t kTables = 4;
  std::array<std::array<std::uint32_t, 256>, kTables> counts{};
  const std::uint8_t* pixels = source.pixels.data();
  const std::size_t size = source.pixels.size();
  std::size_t i = 0;
  for (; i + kTables <= size; i += kTables) {
    for (std::size_t t = 0; t < kTables; ++t) ++counts[t][pixels[i + t]];
  }
  for (; i < size; ++i) ++counts[0][pixels[i]];
  std::array<std::uint8_t, 256> newIndex{};
  render::IndexedImage image{source.width, source.height, {}, {}};
  for (std::size_t index = 0; index < 256; ++index) {
    if (counts[0][index] + counts[1][index] + counts[2][index] + counts[3][index] == 0) continue;
    if (index >= source.palette.size()) {
      *err = "PNG: a pixel outside the palette";
      return std::nullopt;
    }
    const render::Rgb colour = source.palette[index];
    auto same = std::find(image.palette.begin(), image.palette.end(), colour);
    if (same == image.palette.end()) same = image.palette.insert(image.palette.end(), colour);
    newIndex[index] = static_cast<std::uint8_t>(same - image.palette.begin());
  }
  image.pixels.resize(size);
  std::transform(source.pixels.begin(), source.pixels.end(), image.pixels.begin(),
                 [&newIndex](std::uint8_t index) { return newIndex[index]; });
  return image;
}

}  // namespace

bool encodePng(const render::IndexedImage& source, std::vector<std::uint8_t>* png,
               std::string* err) {
  if (!checkImage(source, err)) return false;
  // The order of the palette changes the packed bytes, so both the most used first and
  // colour order are tried.
  const render::IndexedImage used = withUsedColoursOnly(source);
  bool found = false;
  for (const auto& image : {used, withPaletteInColourOrder(used)}) {
    std::vector<png_color> palette;
    for (const render::Rgb c : image.palette) palette.push_back({c.r, c.g, c.b});
    for (const PngChoice choice : choices()) {
      PngOutput out;
      if (!encodeInto(out, image, palette.data(), choice)) {
        *err = std::string("PNG: ") + out.error;
        return false;
      }
      if (!found || out.bytes.size() < png->size()) *png = std::move(out.bytes);
      found = true;
    }
  }
  return true;
}

// One try instead of sixteen: the palette of the colours used, rows unfiltered (the best
// on text screens), and zlib's level for speed over size, for a picture that must be ready
// within a clock tick.
bool encodePngQuickly(const render::IndexedImage& source, std::vector<std::uint8_t>* png,
                      std::string* err) {
  const std::optional<render::IndexedImage> image = usedColoursQuickly(source, err);
  if (!image) return false;
  std::vector<png_color> palette;
  for (const render::Rgb c : image->palette) palette.push_back({c.r, c.g, c.b});
  PngOutput out;
  if (!encodeInto(out, *image, palette.data(),
                  {PNG_FILTER_NONE, Z_DEFAULT_STRATEGY, 8, kQuickLevel})) {
    *err = std::string("PNG: ") + out.error;
    return false;
  }
  *png = std::move(out.bytes);
  return true;
}

}  // namespace picture
