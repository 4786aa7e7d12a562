#include "picture/png_encoder.h"

#include <algorithm>
#include <array>
#include <optional>

#include "picture/parallel.h"
#include "picture/png_file.h"
#include "picture/used_colours.h"
#include "picture/zlib_stream.h"

namespace picture {

namespace {

// PNG's row filters that help packed palette rows: none, and the difference to the row above.
constexpr std::uint8_t kFilterNone = 0;
constexpr std::uint8_t kFilterUp = 2;

// One row's pixels packed `bitDepth` bits each, leftmost pixel in the high bits.
void packRow(const std::uint8_t* pixels, int width, int bitDepth, std::uint8_t* row) {
  if (bitDepth == 8) {
    std::copy_n(pixels, width, row);
    return;
  }
  unsigned bits = 0;
  int filled = 0;
  for (int x = 0; x < width; ++x) {
    bits = bits << bitDepth | pixels[x];
    filled += bitDepth;
    if (filled == 8) {
      *row++ = static_cast<std::uint8_t>(bits);
      bits = 0;
      filled = 0;
    }
  }
  if (filled != 0) *row = static_cast<std::uint8_t>(bits << (8 - filled));
}

// The rows packed `bitDepth` bits a pixel, each after its filter byte: none, or with
// kFilterUp the difference to the row above where the row repeats it (a row of zeros).
std::vector<std::uint8_t> scanlines(const render::IndexedImage& image, int bitDepth,
                                    std::uint8_t filter) {
  const std::size_t stride = (static_cast<std::size_t>(image.width) * bitDepth + 7) / 8;
  const auto height = static_cast<std::size_t>(image.height);
  std::vector<std::uint8_t> out((stride + 1) * height, 0);
  // The row above as packed, before any filter took it to zeros.
  std::vector<std::uint8_t> above(stride);
  std::vector<std::uint8_t> packed(stride);
  for (std::size_t y = 0; y < height; ++y) {
    packRow(&image.pixels[y * static_cast<std::size_t>(image.width)], image.width, bitDepth,
            packed.data());
    std::uint8_t* row = &out[y * (stride + 1)];
    if (filter == kFilterUp && y > 0 && packed == above) {
      row[0] = kFilterUp;  // the difference to the row above: zeros, as the vector holds
    } else {
      std::copy(packed.begin(), packed.end(), row + 1);
    }
    above.swap(packed);
  }
  return out;
}

// zlib's level for the quick encoding: over a whole run of the intro level 2 gives 120 KB
// against level 9's 82 KB. One try of a 720 x 400 still takes a millisecond or two;
// encodePng's zopfli about a second.
constexpr int kQuickLevel = 2;

bool wellFormed(const render::IndexedImage& image, std::string* err) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() !=
          static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) ||
      image.palette.empty() || image.palette.size() > 256) {
    *err = "PNG: the image has no pixels, the wrong number of them or a bad palette";
    return false;
  }
  for (const std::uint8_t index : image.pixels) {
    if (index >= image.palette.size()) {
      *err = "PNG: a pixel outside the palette";
      return false;
    }
  }
  return true;
}

// The picture as stored: its palette order and, for each row, no filter or the difference
// to the row above where the row repeats it.
PngDraft storedPicture(render::IndexedImage image, int bitDepth) {
  // zlib picks the filter: it ranks those two as zopfli does, in a fraction of the time.
  constexpr std::uint8_t kFilters[] = {kFilterNone, kFilterUp};
  std::vector<std::uint8_t> rows[2];
  std::vector<std::uint8_t> compressed[2];
  runInParallel(2, [&](std::size_t i) {
    rows[i] = scanlines(image, bitDepth, kFilters[i]);
    compressed[i] = zlibStream(rows[i]);
  });
  const std::size_t best = compressed[1].size() < compressed[0].size() ? 1 : 0;
  return {std::move(image), bitDepth, std::move(rows[best]), std::move(compressed[best])};
}

// The palette in the order the colours appear: of the orders tried (the most used first,
// colour order, this one) none compressed better by more than a few bytes, and each try
// costs a whole compression.
render::IndexedImage inStoredOrder(const render::IndexedImage& source) {
  return withPaletteInOrderOfAppearance(withUsedColoursOnly(source));
}

PngDraft draftOf(const render::IndexedImage& source) {
  render::IndexedImage image = inStoredOrder(source);
  const int bitDepth = paletteBitDepth(image.palette.size());
  return storedPicture(std::move(image), bitDepth);
}

std::vector<std::uint8_t> storedPng(const render::IndexedImage& source, Compression compression) {
  const PngDraft draft = draftOf(source);
  // The zlib stream that chose the filter is zlib's best already.
  if (compression == Compression::Zlib) return pngFileOf(draft, draft.compressed);
  ZopfliEffort effort;
  effort.threads = usableThreads();
  return pngFileOf(draft, zopfliZlibStream(draft.rows, effort));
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

// Unfiltered rows at a quick zlib level: what a text screen compresses best with, found
// without trying.
bool quickPng(const render::IndexedImage& source, std::vector<std::uint8_t>* png,
              std::string* err) {
  const std::optional<render::IndexedImage> image = usedColoursQuickly(source, err);
  if (!image) return false;
  const int bitDepth = paletteBitDepth(image->palette.size());
  const PngDraft draft{*image, bitDepth, scanlines(*image, bitDepth, kFilterNone), {}};
  *png = pngFileOf(draft, zlibStream(draft.rows, kQuickLevel));
  return true;
}

}  // namespace

bool draftPng(const render::IndexedImage& image, PngDraft* draft, std::string* err) {
  if (!wellFormed(image, err)) return false;
  *draft = draftOf(image);
  return true;
}

std::vector<std::uint8_t> pngFileOf(const PngDraft& draft,
                                    const std::vector<std::uint8_t>& compressed) {
  return palettePngFile(draft.image, draft.bitDepth, compressed);
}

bool encodePng(const render::IndexedImage& image, std::vector<std::uint8_t>* png, std::string* err,
               Compression compression) {
  if (!wellFormed(image, err)) return false;
  *png = storedPng(image, compression);
  return true;
}

bool encodePngQuickly(const render::IndexedImage& image, std::vector<std::uint8_t>* png,
                      std::string* err) {
  try {
    return quickPng(image, png, err);
  } catch (const std::bad_alloc&) {
    *err = "PNG: out of memory";
    return false;
  }
}

}  // namespace picture
