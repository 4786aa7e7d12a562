/*
 * Checks the LZW compressor against giflib, an independent decoder. Test pixels are compressed
 * under several settings for restarting the string table, wrapped in a minimal GIF in memory, and
 * read back through a callback; the result must equal the input. The smallest case is compared
 * with exact bytes instead.
 */
#include "picture/gif_lzw.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using picture::LzwClear;

// The read position giflib carries through UserData; the bytes are borrowed and must outlive the
// decoding.
struct Reader {
  const std::vector<std::uint8_t>* bytes;
  std::size_t at = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* out, int length) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  // Limits the copy to what is left, so a read at the end returns a short count, down to 0,
  // instead of running past the vector.
  const auto n =
      std::min<std::size_t>(static_cast<std::size_t>(length), reader->bytes->size() - reader->at);
  std::memcpy(out, reader->bytes->data() + reader->at, n);
  reader->at += n;
  return static_cast<int>(n);
}

// The codes wrapped in the smallest GIF around them, decoded by giflib.
std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& codes, int width, int height,
                                 int codeBits) {
  const int bits = std::max(codeBits, 1);
  std::vector<std::uint8_t> file{'G', 'I', 'F', '8', '9', 'a'};
  auto word = [&](int v) {
    // GIF stores words low byte first: 300 is 0x012C and becomes 2C 01.
    file.push_back(static_cast<std::uint8_t>(v & 0xFF));
    file.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  word(width);
  word(height);
  // The top bit announces a global colour table and the low three bits hold its size as bits - 1,
  // meaning 2 to the power of bits entries.
  file.insert(file.end(), {static_cast<std::uint8_t>(0x80 | (bits - 1)), 0, 0});
  // Three bytes per entry: 3 << 1 = 6 for two colours, 3 << 8 = 768 for 256. The colours do not
  // matter, since only indices are compared.
  file.insert(file.end(), static_cast<std::size_t>(3 << bits), 0);  // a black colour table
  file.push_back(0x2C);
  word(0);
  word(0);
  word(width);
  word(height);
  file.push_back(0);
  // GIF's minimum code size is 2 even for one-bit pictures, so the compressor must start them with
  // 3-bit codes too.
  file.push_back(static_cast<std::uint8_t>(std::max(codeBits, 2)));
  // GIF data travels in blocks of at most 255 bytes, each after its length byte; the 0 that
  // follows the loop ends them.
  for (std::size_t at = 0; at < codes.size(); at += 255) {
    const std::size_t length = std::min<std::size_t>(255, codes.size() - at);
    file.push_back(static_cast<std::uint8_t>(length));
    file.insert(file.end(), codes.begin() + static_cast<long>(at),
                codes.begin() + static_cast<long>(at + length));
  }
  file.insert(file.end(), {0, 0x3B});

  Reader reader{&file};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, readFromMemory, &error);
  EXPECT_NE(gif, nullptr);
  std::vector<std::uint8_t> pixels;
  // On any failure the pixels stay empty, which the caller's comparison then reports.
  if (gif != nullptr && DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
    const auto& image = gif->SavedImages[0];
    // Copied before DGifCloseFile, which frees the raster.
    pixels.assign(image.RasterBits, image.RasterBits + width * height);
  }
  if (gif != nullptr) DGifCloseFile(gif, &error);
  return pixels;
}

// Noise fills the string table many times over; long runs grow long strings.
std::vector<std::uint8_t> pictureOf(int width, int height, int codeBits, bool noise) {
  // The fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < width * height; ++i) {
    // Without noise the value steps up every 97 pixels, and each 13th pixel is one higher: pixel 0
    // is 1, pixels 1 to 12 are 0, pixel 13 is 1.
    const unsigned value = noise ? random() : static_cast<unsigned>(i / 97 + (i % 13 == 0));
    pixels.push_back(static_cast<std::uint8_t>(value % (1u << codeBits)));
  }
  return pixels;
}

TEST(GifLzw, EveryWayOfRestartingTheTableDecodesToThePixels) {
  for (const int codeBits : {1, 2, 3, 4, 8}) {
    for (const bool noise : {false, true}) {
      const auto pixels = pictureOf(300, 200, codeBits, noise);
      for (const LzwClear clear :
           {picture::kClearWhenFull, LzwClear{16}, LzwClear{512}, LzwClear{4096}}) {
        const auto codes = picture::lzwCompress(pixels, codeBits, clear);
        EXPECT_EQ(decode(codes, 300, 200, codeBits), pixels)
            << "bits " << codeBits << (noise ? " noise" : " runs") << " clear " << clear.judgeCodes;
      }
    }
  }
}

// Packed from the lowest bit up, the codes make 4 + (1 << 3) + (5 << 6) = 332 = 0x014C, low byte
// first.
TEST(GifLzw, AOnePixelPictureIsClearPixelEnd) {
  // Three 3-bit codes (clear 4, pixel 1, end 5) in two bytes, least significant bit first.
  EXPECT_EQ(picture::lzwCompress({1}, 2, picture::kClearWhenFull),
            (std::vector<std::uint8_t>{0x4C, 0x01}));
}

}  // namespace
