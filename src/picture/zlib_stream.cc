#include "picture/zlib_stream.h"

#include <zlib.h>

extern "C" {
#include <zopfli/blocksplitter.h>
#include <zopfli/deflate.h>
#include <zopfli/squeeze.h>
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
// Large data gets fewer, as zopflipng gives large images fewer, so that it is still done
// within the intro's longest pause: a screen enlarged three times and stretched (1.75 MB)
// takes 1.6 s with 10 passes on 15 threads and 2 s with 15, for a few bytes.
constexpr int kPasses = 15;
constexpr std::size_t kManyPassesUpTo = 1000000;
constexpr int kPassesLarge = 10;
constexpr int kPassesHuge = 5;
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

int passesFor(std::size_t size) {
  if (size <= kManyPassesUpTo) return kPasses;
  return size <= kSplitBytes ? kPassesLarge : kPassesHuge;
}

// Each block as zopfli itself parses one, the blocks side by side on threads of their own:
// the same parse as zopfli's for the whole data, in the time of its largest block.
std::vector<Lz77Store> parseEachBlock(const std::vector<std::uint8_t>& data,
                                      const std::vector<BlockRange>& blocks) {
  ZopfliOptions options;
  ZopfliInitOptions(&options);
  std::vector<Lz77Store> parsed;
  parsed.reserve(blocks.size());
  for (std::size_t b = 0; b < blocks.size(); ++b) parsed.emplace_back(data.data());
  runOnWorkers(blocks.size(), hardwareThreads(), [&](std::size_t b, std::size_t) {
    ZopfliBlockState state;
    ZopfliInitBlockState(&options, blocks[b].start, blocks[b].end, 1, &state);
    ZopfliLZ77Optimal(&state, data.data(), blocks[b].start, blocks[b].end, kPasses,
                      parsed[b].get());
    ZopfliCleanBlockState(&state);
  });
  return parsed;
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

// Block ends as indices into the parse: the first split's, or (when that made three blocks
// or more) where zopfli would cut the finished parse if that costs less.
std::vector<std::size_t> blockEnds(const Lz77Store& parse, const std::vector<std::size_t>& first) {
  if (first.size() < 3) return first;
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

// The data split into blocks as zopfli would, the blocks parsed (small data each as
// zopfli would, large data with each block's search spread over all threads) and written
// by our own writer.
std::vector<std::uint8_t> deflateInParts(const std::vector<std::uint8_t>& data) {
  const std::size_t parts = std::max<std::size_t>(1, (data.size() + kSplitBytes - 1) / kSplitBytes);
  std::vector<std::vector<BlockRange>> partBlocks(parts);
  runInParallel(parts, [&](std::size_t part) {
    partBlocks[part] = blocksOf(data, part * data.size() / parts, (part + 1) * data.size() / parts);
  });
  std::vector<BlockRange> blocks;
  for (const auto& part : partBlocks) blocks.insert(blocks.end(), part.begin(), part.end());
  std::vector<Lz77Store> parsed = data.size() <= kZopfliWholeBytes
                                      ? parseEachBlock(data, blocks)
                                      : parseBlocks(data, blocks, passesFor(data.size()));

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
  const std::vector<std::uint8_t> deflate = deflateInParts(data);
  out.insert(out.end(), deflate.begin(), deflate.end());
  putUint32(out, static_cast<std::uint32_t>(adler32(adler32(0L, nullptr, 0), data.data(),
                                                    static_cast<uInt>(data.size()))));
  return out;
}

}  // namespace picture
