/*
 * Turns a band of rows from a palette image into sixel text with libsixel. The palette is
 * flattened to RGB bytes and the rows are copied out, then libsixel hands its output piece by
 * piece to appendOutput(), which adds it to the caller's string.
 */
#include "host/draw/sixel_encoder.h"

#include <sixel.h>

#include <vector>

namespace host {

namespace {

int appendOutput(char* data, int size, void* priv) {
  static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
  return 0;
}

// Owns libsixel's two objects for one picture.
struct SixelObjects {
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  // Runs on every return, also when creating the first object failed and the second is still null.
  ~SixelObjects() {
    if (output != nullptr) sixel_output_unref(output);
    if (dither != nullptr) sixel_dither_unref(dither);
  }
};

}  // namespace

bool encodeSixel(const render::IndexedImage& image, int top, int bottom, std::string* sixel,
                 std::string* err) {
  // Checked before the string is cleared, so bad arguments leave it as it was; a later failure
  // leaves it empty or holding part of a picture.
  if (top < 0 || bottom > image.height || top >= bottom || image.palette.empty() ||
      image.palette.size() > 256) {
    *err = "sixel: no rows to draw or a bad palette";
    return false;
  }
  std::vector<unsigned char> palette;
  for (const render::Rgb c : image.palette) palette.insert(palette.end(), {c.r, c.g, c.b});
  const auto rowBytes = static_cast<std::size_t>(image.width);
  // One byte a pixel: at width 640, row 16 starts at byte 10240.
  std::vector<unsigned char> pixels(image.pixels.begin() + static_cast<long>(top * rowBytes),
                                    image.pixels.begin() + static_cast<long>(bottom * rowBytes));

  sixel->clear();
  SixelObjects sx;
  if (SIXEL_FAILED(sixel_output_new(&sx.output, appendOutput, sixel, nullptr)) ||
      SIXEL_FAILED(sixel_dither_new(&sx.dither, static_cast<int>(image.palette.size()), nullptr))) {
    *err = "sixel: out of memory";
    return false;
  }
  // Control sequences are written in their 7-bit forms, starting with ESC, not as single bytes
  // above 127.
  sixel_output_set_8bit_availability(sx.output, 0);
  sixel_output_set_palette_type(sx.output, SIXEL_PALETTETYPE_RGB);
  sixel_output_set_encode_policy(sx.output, SIXEL_ENCODEPOLICY_SIZE);
  sixel_dither_set_palette(sx.dither, palette.data());
  sixel_dither_set_pixelformat(sx.dither, SIXEL_PIXELFORMAT_PAL8);
  sixel_dither_set_diffusion_type(sx.dither, SIXEL_DIFFUSE_NONE);
  if (SIXEL_FAILED(
          sixel_encode(pixels.data(), image.width, bottom - top, 8, sx.dither, sx.output))) {
    *err = "sixel: the picture could not be encoded";
    return false;
  }
  return true;
}

}  // namespace host
