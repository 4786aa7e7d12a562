/*
 * Encodes an RGB image as a PNG in memory with libpng, then writes the finished bytes to a file.
 * The path form encodes before it opens its file, so a picture that cannot be encoded leaves the
 * file step unreached. The libpng callbacks share one PngOutput for bytes and error text. A
 * failure travels as a longjmp up to encodeInto, and from encodePng on as an exception.
 */
#include "host/png_writer.h"

#include <png.h>

#include <cstdio>
#include <stdexcept>

#include "host/atomic_file.h"

namespace host {

namespace {

struct PngOutput {
  std::vector<std::uint8_t> bytes;
  char error[256] = "";
};

void onPngError(png_structp png, png_const_charp message) {
  auto* out = static_cast<PngOutput*>(png_get_error_ptr(png));
  std::snprintf(out->error, sizeof out->error, "%s", message);
  // An error callback must not return to libpng; this jump lands at the setjmp in encodeInto,
  // which frees the structs.
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void onPngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
  try {
    out->bytes.insert(out->bytes.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");  // no C++ exception may cross libpng
  }
}

// libpng reports errors by longjmp, so this function holds no object with a destructor.
bool encodeInto(PngOutput& out, const Image& image) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Covers a failure of either creation, since the destroy call accepts a null struct.
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(out.error, sizeof out.error, "out of memory");
    return false;
  }
  // setjmp gives 0 on the direct call and 1 after onPngError jumps, so the encoding calls have to
  // come after it.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, onPngWrite, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    // Rows are packed at 3 bytes a pixel without padding: at width 10, row 2 starts at byte 60.
    png_write_row(png, &image.rgb[static_cast<std::size_t>(y * image.width * 3)]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<std::uint8_t> encodePng(const Image& image) {
  // encodeInto indexes the pixels unchecked and relies on this exact size: a 10 x 4 image must
  // hold 120 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<std::size_t>(image.width * image.height * 3)) {
    throw std::runtime_error("PNG: the image has no pixels or the wrong number of them");
  }
  PngOutput out;
  if (!encodeInto(out, image)) throw std::runtime_error(std::string("PNG: ") + out.error);
  return std::move(out.bytes);
}

void writePng(const std::string& path, const Image& image) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = encodePng(image);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
  AtomicFile file(path);
  file.write(bytes);
  file.commit();
}

}  // namespace host
