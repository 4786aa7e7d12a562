#pragma once

#include <string>

#include "host/output_file.h"
#include "picture/png_encoder.h"
#include "render/image.h"

namespace host {

// Writes the image as a PNG file to `out` (committed once the whole picture is there). A
// picture that does not fit in memory leaves nothing and says so (notWrittenForMemory).
bool writePng(OutputFile& out, const render::IndexedImage& image, std::string* err,
              picture::Compression compression = picture::Compression::Smallest);

}  // namespace host
