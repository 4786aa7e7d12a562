// Arbitrary bytes through the PNG's deflate: the whole stream, and our own parse of the
// bytes cut into blocks where the input says, each block written by our writer; both must
// inflate to the bytes themselves.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "picture/deflate_parse.h"
#include "picture/deflate_writer.h"
#include "picture/zlib_stream.h"

namespace {

using fuzzing::require;

bool inflatesTo(const std::vector<std::uint8_t>& stream, const std::vector<std::uint8_t>& data,
                bool raw) {
  z_stream z{};
  if (inflateInit2(&z, raw ? -15 : 15) != Z_OK) return false;
  std::vector<std::uint8_t> out(data.size() + 1);
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&z, Z_FINISH);
  const std::size_t produced = out.size() - z.avail_out;
  inflateEnd(&z);
  out.resize(produced);
  return result == Z_STREAM_END && out == data;
}

// Block ends from the first byte: up to four blocks at places the next bytes pick.
std::vector<picture::BlockRange> blocksFrom(const std::vector<std::uint8_t>& data) {
  std::vector<picture::BlockRange> blocks;
  const std::size_t cuts = data.empty() ? 0 : data[0] % 4;
  std::size_t from = 0;
  for (std::size_t i = 1; i <= cuts && i < data.size(); ++i) {
    const std::size_t to = from + data[i] * (data.size() - from) / 256;
    if (to <= from) continue;
    blocks.push_back({from, to});
    from = to;
  }
  blocks.push_back({from, data.size()});
  return blocks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::vector<std::uint8_t> data(bytes, bytes + size);
  require(inflatesTo(picture::zopfliZlibStream(data), data, false), "zlib stream round trip");

  const std::vector<picture::BlockRange> blocks = blocksFrom(data);
  const std::vector<picture::Lz77Store> parsed = picture::parseBlocks(data, blocks, 1, 2);
  require(parsed.size() == blocks.size(), "a parse for each block");
  picture::BitWriter out;
  for (std::size_t b = 0; b < parsed.size(); ++b) {
    picture::writeBlock(*parsed[b].get(), 0, parsed[b].size(), b + 1 == parsed.size(), out);
  }
  require(inflatesTo(out.take(), data, true), "our parse and blocks round trip");
  return 0;
}
