#include "picture/zlib_stream.h"

#include <zlib.h>

extern "C" {
#include <zopfli/blocksplitter.h>
#include <zopfli/deflate.h>
}

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "picture/deflate_parse.h"
#include "picture/deflate_writer.h"
#include "picture/parallel.h"

namespace picture {

namespace {

// Zopfli's passes over the data: more find a little more, in time that grows with them.
// Data larger than one split (a picture enlarged four times) gets fewer, as zopflipng
// gives large images, so that it is still done within the intro's longest pause.
constexpr int kPasses = 15;
constexpr int kPassesLarge = 5;
constexpr int kDynamicHuffman = 2;
// At most this much is split into blocks at once: splitting weighs every place to cut,
// in time that grows faster than the data. Zopfli itself splits a million bytes at a
// time; twice that leaves every picture up to three times enlarged in one split, and
// each forced cut costs some bytes.
constexpr std::size_t kSplitBytes = 2000000;
// Window size 32 KiB, deflate, the strongest level; the check bits make it a multiple of 31.
constexpr std::uint8_t kZlibHeader[2] = {0x78, 0xDA};

void putUint32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::vector<std::uint8_t> owned(unsigned char* bytes, std::size_t size) {
  std::unique_ptr<unsigned char, decltype(&std::free)> hold(bytes, &std::free);
  return std::vector<std::uint8_t>(bytes, bytes + size);
}

// Small data in one go, by zopfli itself.
std::vector<std::uint8_t> deflateWhole(const std::vector<std::uint8_t>& data) {
  ZopfliOptions options;
  ZopfliInitOptions(&options);
  options.numiterations = kPasses;
  unsigned char bitPointer = 0;
  unsigned char* out = nullptr;
  size_t size = 0;
  ZopfliDeflatePart(&options, kDynamicHuffman, 1, data.data(), 0, data.size(), &bitPointer, &out,
                    &size);
  return owned(out, size);
}

// Where zopfli would cut [start, end) into blocks, judged on a quick parse.
std::vector<BlockRange> blocksOf(const std::vector<std::uint8_t>& data, std::size_t start,
                                 std::size_t end) {
  ZopfliOptions options;
  ZopfliInitOptions(&options);
  size_t* points = nullptr;
  size_t count = 0;
  ZopfliBlockSplit(&options, data.data(), start, end, options.blocksplittingmax, &points, &count);
  std::unique_ptr<size_t, decltype(&std::free)> hold(points, &std::free);
  std::vector<BlockRange> blocks;
  std::size_t from = start;
  for (std::size_t i = 0; i < count; ++i) {
    blocks.push_back({from, points[i]});
    from = points[i];
  }
  blocks.push_back({from, end});
  return blocks;
}

// Block ends as indices into the parse: the first split's, or where zopfli would cut the
// finished parse if that costs less.
std::vector<std::size_t> blockEnds(const Lz77Store& parse, const std::vector<std::size_t>& first) {
  auto cost = [&parse](const std::vector<std::size_t>& ends) {
    double bits = 0;
    std::size_t from = 0;
    for (const std::size_t end : ends) {
      bits += ZopfliCalculateBlockSizeAutoType(parse.get(), from, end);
      from = end;
    }
    return bits;
  };
  ZopfliOptions options;
  ZopfliInitOptions(&options);
  size_t* points = nullptr;
  size_t count = 0;
  ZopfliBlockSplitLZ77(&options, parse.get(), options.blocksplittingmax, &points, &count);
  std::unique_ptr<size_t, decltype(&std::free)> hold(points, &std::free);
  std::vector<std::size_t> second(points, points + count);
  second.push_back(parse.size());
  return cost(second) < cost(first) ? second : first;
}

// Large data: split into blocks as zopfli would, each block parsed by all threads at
// once, the blocks written by our own writer.
std::vector<std::uint8_t> deflateInParts(const std::vector<std::uint8_t>& data) {
  const std::size_t parts = (data.size() + kSplitBytes - 1) / kSplitBytes;
  std::vector<std::vector<BlockRange>> partBlocks(parts);
  runInParallel(parts, [&](std::size_t part) {
    partBlocks[part] = blocksOf(data, part * data.size() / parts, (part + 1) * data.size() / parts);
  });
  std::vector<BlockRange> blocks;
  for (const auto& part : partBlocks) blocks.insert(blocks.end(), part.begin(), part.end());
  std::vector<Lz77Store> parsed =
      parseBlocks(data, blocks, data.size() > kSplitBytes ? kPassesLarge : kPasses);

  BitWriter out;
  std::size_t block = 0;
  for (std::size_t part = 0; part < parts; ++part) {
    Lz77Store whole(data.data());
    std::vector<std::size_t> ends;
    for (std::size_t b = 0; b < partBlocks[part].size(); ++b, ++block) {
      whole.append(parsed[block]);
      ends.push_back(whole.size());
    }
    ends = blockEnds(whole, ends);
    std::size_t from = 0;
    for (const std::size_t end : ends) {
      writeBlock(*whole.get(), from, end, part + 1 == parts && end == whole.size(), out);
      from = end;
    }
  }
  return out.take();
}

}  // namespace

std::vector<std::uint8_t> zopfliZlibStream(const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out(std::begin(kZlibHeader), std::end(kZlibHeader));
  const std::vector<std::uint8_t> deflate =
      data.size() > kZopfliWholeBytes ? deflateInParts(data) : deflateWhole(data);
  out.insert(out.end(), deflate.begin(), deflate.end());
  putUint32(out, static_cast<std::uint32_t>(adler32(adler32(0L, nullptr, 0), data.data(),
                                                    static_cast<uInt>(data.size()))));
  return out;
}

}  // namespace picture
