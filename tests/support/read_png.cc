/*
 * Reads a PNG in two independent ways: readHeader walks the raw chunks to learn how the file
 * stores its pixels, then libpng decodes the same bytes to RGB. A decoding error is recorded as a
 * test failure without ending the test, and the caller still gets what the header gave.
 */
#include "support/read_png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <vector>

#include "support/files.h"

namespace testing_support {

namespace {

// Bit depth and colour type follow the signature and the IHDR chunk's length, type, width
// and height; the palette is the PLTE chunk, three bytes a colour.
void readHeader(const std::vector<unsigned char>& bytes, ReadPng& out) {
  // The 8-byte signature and the 25-byte IHDR chunk make 33.
  if (bytes.size() < 33) return;
  out.bitDepth = bytes[24];
  out.colourType = bytes[25];
  for (std::size_t at = 8; at + 8 <= bytes.size();) {
    const std::size_t length =
        std::size_t{bytes[at]} << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
    if (std::equal(bytes.begin() + static_cast<long>(at) + 4,
                   bytes.begin() + static_cast<long>(at) + 8, "PLTE")) {
      out.paletteSize = static_cast<int>(length / 3);
    }
    // Length, type and CRC take 4 bytes each, on top of the data: IHDR at 8 with 13 bytes of data
    // leads to 33.
    at += length + 12;
  }
}

}  // namespace

ReadPng readPngBytes(const std::vector<unsigned char>& bytes, const std::string& name) {
  ReadPng out;
  readHeader(bytes, out);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    ADD_FAILURE() << name << ": " << png.message;
    return out;
  }
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it.
  png.format = PNG_FORMAT_RGB;
  out.image.width = static_cast<int>(png.width);
  out.image.height = static_cast<int>(png.height);
  out.image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, out.image.rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << name << ": " << png.message;
  }
  return out;
}

ReadPng readPng(const std::string& path) {
  const std::string file = readFile(path);
  return readPngBytes(std::vector<unsigned char>(file.begin(), file.end()), path);
}

}  // namespace testing_support
