#include "picture/zlib_stream.h"

#include <zlib.h>
#include <zopfli/deflate.h>
#include <zopfli/zopfli.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "picture/big_endian.h"
#include "picture/parallel.h"

namespace picture {

namespace {

// Window size 32 KiB, deflate, the strongest level; the check bits make it a multiple of 31.
constexpr std::uint8_t kZlibHeader[2] = {0x78, 0xDA};
// zopfli chooses each block's type itself.
constexpr int kAnyBlockType = 2;

ZopfliOptions optionsWith(int passes) {
  ZopfliOptions options;
  ZopfliInitOptions(&options);
  options.numiterations = passes;
  return options;
}

// Bytes zopfli allocated with malloc, freed with free.
using ZopfliBytes = std::unique_ptr<unsigned char, decltype(&std::free)>;

// One piece's deflate blocks as zopfli wrote them: whole bytes, and the bits used of the
// last one (0: all eight).
struct PieceBits {
  std::vector<std::uint8_t> bytes;
  unsigned lastBits = 0;
};

PieceBits deflatePiece(const ZopfliOptions& options, const std::vector<std::uint8_t>& data,
                       std::size_t start, std::size_t end, bool final) {
  unsigned char bitPointer = 0;
  unsigned char* out = nullptr;
  size_t size = 0;
  ZopfliDeflatePart(&options, kAnyBlockType, final ? 1 : 0, data.data(), start, end, &bitPointer,
                    &out, &size);
  ZopfliBytes hold(out, &std::free);
  if (out == nullptr && size != 0) throw std::bad_alloc();
  return {std::vector<std::uint8_t>(out, out + size), bitPointer};
}

// Appends a piece's bits where the stream's last byte left off (deflate's bits run from
// the low end of each byte).
class BitStream {
 public:
  void append(const PieceBits& piece) {
    const std::size_t count = piece.bytes.size();
    for (std::size_t i = 0; i < count; ++i) {
      const bool last = i + 1 == count;
      putBits(piece.bytes[i], last && piece.lastBits != 0 ? piece.lastBits : 8);
    }
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  void putBits(std::uint8_t value, unsigned count) {
    if (used_ == 0) {
      bytes_.push_back(value);
    } else {
      bytes_.back() |= static_cast<std::uint8_t>(value << used_);
      if (used_ + count > 8) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 - used_)));
    }
    used_ = (used_ + count) % 8;
  }

  std::vector<std::uint8_t> bytes_;
  unsigned used_ = 0;  // bits used of the last byte, 0: it is full
};

std::vector<std::uint8_t> wholeStream(const std::vector<std::uint8_t>& data, int passes) {
  const ZopfliOptions options = optionsWith(passes);
  unsigned char* out = nullptr;
  size_t size = 0;
  ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB, data.data(), data.size(), &out, &size);
  ZopfliBytes hold(out, &std::free);
  if (out == nullptr) throw std::bad_alloc();
  return std::vector<std::uint8_t>(out, out + size);
}

std::vector<std::uint8_t> piecedStream(const std::vector<std::uint8_t>& data,
                                       const ZopfliEffort& effort) {
  const ZopfliOptions options = optionsWith(effort.passes);
  const std::size_t pieceBytes = std::max<std::size_t>(1, effort.pieceBytes);
  const std::size_t pieces = (data.size() + pieceBytes - 1) / pieceBytes;
  std::vector<PieceBits> parts(pieces);
  runOnWorkers(pieces, effort.threads, [&](std::size_t piece, std::size_t) {
    const std::size_t start = piece * pieceBytes;
    const std::size_t end = std::min(data.size(), start + pieceBytes);
    parts[piece] = deflatePiece(options, data, start, end, piece + 1 == pieces);
  });
  BitStream stream;
  stream.bytes().assign(std::begin(kZlibHeader), std::end(kZlibHeader));
  for (const PieceBits& part : parts) stream.append(part);
  std::vector<std::uint8_t> out = std::move(stream.bytes());
  putBigEndian32(out, static_cast<std::uint32_t>(adler32(adler32(0L, nullptr, 0), data.data(),
                                                         static_cast<uInt>(data.size()))));
  return out;
}

}  // namespace

std::vector<std::uint8_t> zopfliZlibStream(const std::vector<std::uint8_t>& data,
                                           const ZopfliEffort& effort) {
  if (data.size() <= kZopfliWholeBytes) return wholeStream(data, effort.passes);
  return piecedStream(data, effort);
}

std::vector<std::uint8_t> zlibStream(const std::vector<std::uint8_t>& data, int level) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<std::uint8_t> out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level) != Z_OK) {
    throw std::bad_alloc();
  }
  out.resize(size);
  return out;
}

}  // namespace picture
