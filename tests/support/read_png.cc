#include "support/read_png.h"

#include <gtest/gtest.h>
#include <png.h>

namespace testing_support {

ReadPng readPng(const std::string& path) {
  ReadPng out;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    ADD_FAILURE() << path << ": " << png.message;
    return out;
  }
  out.storedAsRgb8 = png.format == PNG_FORMAT_RGB && (png.flags & PNG_IMAGE_FLAG_16BIT_sRGB) == 0;
  png.format = PNG_FORMAT_RGB;
  out.image.width = static_cast<int>(png.width);
  out.image.height = static_cast<int>(png.height);
  out.image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, out.image.rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << path << ": " << png.message;
  }
  return out;
}

}  // namespace testing_support
