// Arbitrary bytes as what a terminal sends back after the query burst, some of it typed by
// the user: every byte is either part of a reply or kept as a key, in order, and how the
// bytes are cut into reads changes nothing, and no number a terminal sends is taken out of
// range.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "host/ask/terminal_query.h"

namespace {

using fuzzing::require;

// The keys and replies of `bytes` fed in pieces of `piece` bytes (0: all at once).
struct Parsed {
  std::string keys;
  host::TerminalReplies replies;
  bool done = false;
};

Parsed parse(std::string_view bytes, std::size_t piece) {
  host::ReplyParser parser;
  Parsed out;
  if (piece == 0) piece = bytes.size() + 1;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    parser.feed(bytes.substr(at, piece), &out.keys);
  }
  parser.finish(&out.keys);
  out.replies = parser.replies();
  out.done = parser.done();
  return out;
}

// Whether `keys` is `bytes` with some bytes left out, the rest in order.
bool isSubsequence(std::string_view keys, std::string_view bytes) {
  std::size_t k = 0;
  for (std::size_t i = 0; i < bytes.size() && k < keys.size(); ++i) {
    if (bytes[i] == keys[k]) ++k;
  }
  return k == keys.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the size of the reads.
  const std::size_t piece = data[0] % 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const Parsed whole = parse(bytes, 0);
  const Parsed pieces = parse(bytes, piece);
  require(whole.keys == pieces.keys, "the keys depend on how the bytes were read");
  require(whole.replies == pieces.replies, "the replies depend on how the bytes were read");
  require(isSubsequence(whole.keys, bytes), "a key that was not typed, or out of order");
  require(whole.done == whole.replies.answered, "done without the DA1 reply");
  require(whole.keys.size() <= bytes.size(), "more keys than bytes");
  // A terminal's numbers are taken only within range, whatever it sent.
  const host::TerminalReplies& r = whole.replies;
  require(r.cellWidth >= 0 && r.cellWidth <= host::kLargestCellPixels, "a cell width out of range");
  require(r.cellHeight >= 0 && r.cellHeight <= host::kLargestCellPixels,
          "a cell height out of range");
  require((r.cellWidth == 0) == (r.cellHeight == 0), "half a cell size");
  require(r.graphicsWidthLimit >= 0 && r.graphicsWidthLimit <= host::kLargestPicturePixels,
          "a picture width limit out of range");
  require(r.graphicsHeightLimit >= 0 && r.graphicsHeightLimit <= host::kLargestPicturePixels,
          "a picture height limit out of range");
  return 0;
}
