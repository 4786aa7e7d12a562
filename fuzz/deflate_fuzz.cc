// Arbitrary bytes through the PNG's zlib streams: zopfli's over the whole, zopfli's in
// pieces whose size the input picks (joined at any bit), and zlib's; each must inflate to
// the bytes themselves.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "picture/zlib_stream.h"

namespace {

using fuzzing::require;

bool inflatesTo(const std::vector<std::uint8_t>& stream, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out(data.size() + 1);
  uLongf length = static_cast<uLongf>(out.size());
  const int result =
      uncompress(out.data(), &length, stream.data(), static_cast<uLong>(stream.size()));
  out.resize(length);
  return result == Z_OK && out == data;
}

// The whole-screen path is taken up to kZopfliWholeBytes; the fuzzer's inputs are far
// smaller, so the pieced path is reached by data repeated past that size.
std::vector<std::uint8_t> pastWhole(const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> repeated;
  if (data.empty()) return repeated;
  while (repeated.size() <= picture::kZopfliWholeBytes) {
    repeated.insert(repeated.end(), data.begin(), data.end());
  }
  return repeated;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::vector<std::uint8_t> data(bytes, bytes + size);
  require(inflatesTo(picture::zopfliZlibStream(data, {1, 1, 1}), data), "whole stream");
  require(inflatesTo(picture::zlibStream(data), data), "zlib stream");
  const std::vector<std::uint8_t> pieced = pastWhole(data);
  if (!pieced.empty()) {
    const std::size_t pieceBytes = 1000 + bytes[0] * 4001u;
    require(inflatesTo(picture::zopfliZlibStream(pieced, {1, pieceBytes, 2}), pieced),
            "pieced stream");
  }
  return 0;
}
