/*
 * Compresses palette indices with GIF's LZW. lzwCompress extends the current string pixel by pixel
 * while StringTable knows it, then hands its code to CodeWriter and adds the string with the next
 * pixel under the next free code. Codes widen as the table fills; once it is full it is cleared at
 * once or, if the caller asks for that, when the bits spent per pixel get worse.
 */
#include "picture/gif_lzw.h"

#include <algorithm>

namespace picture {

namespace {

constexpr int kMaxCode = 4095;  // 12-bit codes

// Codes packed least significant bit first, as GIF stores them.
class CodeWriter {
 public:
  // At most 7 bits are pending here, so a 12-bit code takes up 19 of the 32 at most. `code` must
  // fit in `bits`, or it would spill into the next one.
  void put(int code, int bits) {
    pending_ |= static_cast<std::uint32_t>(code) << pendingBits_;
    pendingBits_ += bits;
    written_ += static_cast<std::size_t>(bits);
    while (pendingBits_ >= 8) {
      bytes_.push_back(static_cast<std::uint8_t>(pending_ & 0xFF));
      pending_ >>= 8;
      pendingBits_ -= 8;
    }
  }
  std::size_t bitsWritten() const { return written_; }
  std::vector<std::uint8_t> finish() {
    if (pendingBits_ > 0) bytes_.push_back(static_cast<std::uint8_t>(pending_ & 0xFF));
    return std::move(bytes_);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint32_t pending_ = 0;
  int pendingBits_ = 0;
  std::size_t written_ = 0;
};

// The string table: the code of each string that one more pixel extends a known string to.
class StringTable {
 public:
  // A slot for each pair of code and pixel: 2 MB for 8-bit pixels.
  explicit StringTable(int codeBits)
      : alphabet_(1 << codeBits),
        next_(static_cast<std::size_t>(kMaxCode + 1) * static_cast<std::size_t>(alphabet_)) {}

  // 0: no such string.
  int find(int prefix, int pixel) const { return next_[slot(prefix, pixel)]; }
  // Codes handed out lie above the end code, which leaves 0 free to mean none.
  void add(int prefix, int pixel, int code) {
    next_[slot(prefix, pixel)] = static_cast<std::uint16_t>(code);
  }
  void clear() { std::fill(next_.begin(), next_.end(), 0); }

 private:
  std::size_t slot(int prefix, int pixel) const {
    return static_cast<std::size_t>(prefix) * static_cast<std::size_t>(alphabet_) +
           static_cast<std::size_t>(pixel);
  }
  int alphabet_;
  std::vector<std::uint16_t> next_;
};

}  // namespace

std::vector<std::uint8_t> lzwCompress(const std::vector<std::uint8_t>& pixels, int codeBits,
                                      LzwClear clear) {
  // GIF's smallest code size is 2, even for 1-bit pixels. With it, 4 clears, 5 ends and 6 is the
  // first string.
  codeBits = std::max(codeBits, 2);
  const int clearCode = 1 << codeBits;
  const int endCode = clearCode + 1;
  StringTable table(codeBits);
  CodeWriter out;
  int codeSize = codeBits + 1;
  int lastCode = endCode;  // the highest code in the table
  bool full = false;
  // Bits a pixel before the table filled, and over the current window since.
  std::size_t segmentStartBits = 0, segmentPixels = 0;
  double fullRate = 0;
  std::size_t windowStartBits = 0, windowPixels = 0;
  int windowCodes = 0;

  auto restart = [&] {
    // Still in the old size: the reader narrows its codes only after reading this one.
    out.put(clearCode, codeSize);
    table.clear();
    codeSize = codeBits + 1;
    lastCode = endCode;
    full = false;
    segmentStartBits = out.bitsWritten();
    segmentPixels = 0;
  };

  out.put(clearCode, codeSize);
  segmentStartBits = out.bitsWritten();
  if (pixels.empty()) {
    out.put(endCode, codeSize);
    return out.finish();
  }
  int current = pixels[0];
  std::size_t stringLength = 1;
  // The pass with i at the end writes the last string.
  for (std::size_t i = 1; i <= pixels.size(); ++i) {
    if (i < pixels.size()) {
      const int extended = table.find(current, pixels[i]);
      if (extended != 0) {
        current = extended;
        ++stringLength;
        continue;
      }
    }
    out.put(current, codeSize);
    segmentPixels += stringLength;
    if (i == pixels.size()) break;

    if (!full) {
      table.add(current, pixels[i], ++lastCode);
      // Widened only when the newest code needs it: with 3-bit codes, adding 7 changes nothing,
      // adding 8 goes to 4 bits.
      if (lastCode >= (1 << codeSize) && codeSize < 12) ++codeSize;
      if (lastCode == kMaxCode) {
        if (clear.judgeCodes == 0) {
          restart();
        } else {
          full = true;
          fullRate = static_cast<double>(out.bitsWritten() - segmentStartBits) /
                     static_cast<double>(segmentPixels);
          windowStartBits = out.bitsWritten();
          windowPixels = 0;
          windowCodes = 0;
        }
      }
    } else {
      windowPixels += stringLength;
      if (++windowCodes == clear.judgeCodes) {
        const double rate = static_cast<double>(out.bitsWritten() - windowStartBits) /
                            static_cast<double>(windowPixels);
        // fullRate stays the yardstick for each window. 512 codes of 12 bits that cover 3072
        // pixels cost 2 bits a pixel: above a fullRate of 1.8 the table is dropped.
        if (rate > fullRate) {
          restart();
        } else {
          windowStartBits = out.bitsWritten();
          windowPixels = 0;
          windowCodes = 0;
        }
      }
    }
    // The pixel that broke the string starts the next one, also after a restart.
    current = pixels[i];
    stringLength = 1;
  }
  out.put(endCode, codeSize);
  return out.finish();
}

}  // namespace picture
