#pragma once

#include <string>

#include "host/output_file.h"
#include "picture/png_encoder.h"
#include "render/image.h"

namespace host {

// Writes the image as a PNG file to `out` (committed once the whole picture is there), its
// image data zlib's best unless asked otherwise: zopfli in this process has no deadline and
// no memory check (the screenshot's runs in a child, see ScreenshotWriter). A picture that
// does not fit in memory leaves nothing and says so (notWrittenForMemory).
bool writePng(OutputFile& out, const render::IndexedImage& image, std::string* err,
              picture::Compression compression = picture::Compression::Zlib);

}  // namespace host
