/*
 * Encodes the whole picture in memory first, so a failed encoding, for lack of memory or
 * otherwise, reaches neither the write nor the commit of the output file.
 */
#include "host/png_file.h"

#include <cstdint>
#include <new>
#include <vector>

#include "console/shown_text.h"

namespace host {

bool writePng(OutputFile& out, const render::IndexedImage& image, std::string* err,
              picture::Compression compression) {
  std::vector<std::uint8_t> bytes;
  std::string why;
  bool encoded = false;
  try {
    encoded = picture::encodePng(image, &bytes, &why, compression);
  } catch (const std::bad_alloc&) {
    if (err) *err = notWrittenForMemory(out);
    return false;
  }
  if (!encoded) {
    if (err) *err = console::shownText(out.name()) + ": " + why;
    return false;
  }
  // A failed write skips the commit.
  return out.write(bytes, err) && out.commit(err);
}

}  // namespace host
