#include "picture/zlib_stream.h"

#include <zlib.h>
#include <zopfli/deflate.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "picture/parallel.h"

namespace picture {

namespace {

// Zopfli's passes over the data: more find a little more, in time that grows with them.
// Enlarged pictures are long runs of repeated rows, which more passes barely shorten.
constexpr int kZopfliIterations = 15;
constexpr int kZopfliIterationsLarge = 2;
constexpr std::size_t kLargeBytes = 256 * 1024;
constexpr int kDynamicHuffman = 2;
// Window size 32 KiB, deflate, the strongest level; the check bits make it a multiple of 31.
constexpr std::uint8_t kZlibHeader[2] = {0x78, 0xDA};

// One band's deflate blocks: bits from the first byte's lowest bit on.
struct Bits {
  std::vector<std::uint8_t> bytes;
  std::size_t count = 0;
};

Bits deflateBand(const std::vector<std::uint8_t>& data, std::size_t start, std::size_t end,
                 bool final, int iterations) {
  ZopfliOptions options;
  ZopfliInitOptions(&options);
  options.numiterations = iterations;
  unsigned char bitPointer = 0;
  unsigned char* out = nullptr;
  size_t size = 0;
  ZopfliDeflatePart(&options, kDynamicHuffman, final ? 1 : 0, data.data(), start, end, &bitPointer,
                    &out, &size);
  std::unique_ptr<unsigned char, decltype(&std::free)> owned(out, &std::free);
  Bits bits{std::vector<std::uint8_t>(out, out + size), 0};
  bits.count = bitPointer == 0 ? size * 8 : (size - 1) * 8 + bitPointer;
  return bits;
}

// Appends `bits` after the `count` bits already in `out`.
void appendBits(std::vector<std::uint8_t>& out, std::size_t& count, const Bits& bits) {
  for (std::size_t i = 0; i < bits.count; ++i) {
    const int bit = (bits.bytes[i / 8] >> (i % 8)) & 1;
    if (count % 8 == 0) out.push_back(0);
    out.back() = static_cast<std::uint8_t>(out.back() | bit << (count % 8));
    ++count;
  }
}

void putUint32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

std::vector<std::uint8_t> zopfliZlibStream(const std::vector<std::uint8_t>& data) {
  const std::size_t bands =
      std::max<std::size_t>(1, (data.size() + kZopfliBandBytes - 1) / kZopfliBandBytes);
  const int iterations = data.size() > kLargeBytes ? kZopfliIterationsLarge : kZopfliIterations;
  std::vector<Bits> parts(bands);
  auto compress = [&](std::size_t band) {
    const std::size_t start = band * data.size() / bands;
    const std::size_t end = (band + 1) * data.size() / bands;
    parts[band] = deflateBand(data, start, end, band + 1 == bands, iterations);
  };
  if (bands == 1) {
    compress(0);
  } else {
    runInParallel(bands, compress);
  }
  std::vector<std::uint8_t> out(std::begin(kZlibHeader), std::end(kZlibHeader));
  std::vector<std::uint8_t> deflate;
  std::size_t count = 0;
  for (const Bits& part : parts) appendBits(deflate, count, part);
  out.insert(out.end(), deflate.begin(), deflate.end());
  putUint32(out, static_cast<std::uint32_t>(adler32(adler32(0L, nullptr, 0), data.data(),
                                                    static_cast<uInt>(data.size()))));
  return out;
}

}  // namespace picture
