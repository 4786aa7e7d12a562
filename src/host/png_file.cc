#include "host/png_file.h"

#include <cstdint>
#include <vector>

#include "console/shown_text.h"

namespace host {

bool writePng(OutputFile& out, const render::IndexedImage& image, std::string* err,
              picture::Compression compression) {
  std::vector<std::uint8_t> bytes;
  std::string why;
  if (!picture::encodePng(image, &bytes, &why, compression)) {
    if (err) *err = console::shownText(out.name()) + ": " + why;
    return false;
  }
  return out.write(bytes, err) && out.commit(err);
}

}  // namespace host
