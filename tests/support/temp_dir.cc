/*
 * Makes a uniquely named directory for a test, lists it by sorted name and deletes it with the
 * object.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "intro-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
}

TempDir::~TempDir() {
  // With an error_code, a failed removal is not thrown out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::vector<std::string> TempDir::names() const {
  std::vector<std::string> all;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    all.push_back(entry.path().filename().string());
  }
  std::sort(all.begin(), all.end());
  return all;
}

}  // namespace testing_support
