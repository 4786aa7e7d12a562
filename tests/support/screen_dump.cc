#include "support/screen_dump.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "pc/code_page_437.h"
#include "support/files.h"

namespace testing_support {

std::string dumpScreen(const pc::VideoAdapter& video) {
  std::string out;
  for (int row = 1; row <= pc::kRows; ++row) {
    for (int col = 1; col <= pc::kColumns; ++col)
      out += pc::glyphUtf8(video.visibleCell(row, col).ch);
    out += '\n';
  }
  out += '\n';
  for (int row = 1; row <= pc::kRows; ++row) {
    for (int col = 1; col <= pc::kColumns; ++col) {
      // Two digits and the terminating null: attribute 0x1F gives "1F".
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", video.visibleCell(row, col).attr);
      out += hex;
    }
    out += '\n';
  }
  return out;
}

std::string compareGolden(const std::string& name, const std::string& actual) {
  const std::string path = std::string(INTRO_GOLDEN_DIR) + "/" + name + ".txt";
  const char* update = std::getenv("UPDATE_GOLDEN");
  // Only the exact value 1 rewrites the file; with any other value the comparison goes on.
  if (update != nullptr && std::string(update) == "1") {
    writeFile(path, actual);
    return {};
  }
  if (!std::filesystem::exists(path)) {
    return "no golden file " + path + " (run with UPDATE_GOLDEN=1 to write it)";
  }
  const std::string expected = readFile(path);
  if (expected == actual) return {};
  // Name the first line that differs, so the failure can be read without a diff tool.
  std::istringstream a(actual), e(expected);
  std::string la, le;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(a, la));
    const bool moreE = static_cast<bool>(std::getline(e, le));
    if (!moreA && !moreE) break;
    if (la != le || moreA != moreE) {
      return "screen differs from " + path + " at line " + std::to_string(line) +
             "\n  expected: " + le + "\n  actual:   " + la;
    }
  }
  // Reached when the lines all agree and only the final newline differs, as with "a" and "a\n".
  return "screen differs from " + path;
}

}  // namespace testing_support
