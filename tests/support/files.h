#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace testing_support {

// The bytes of a file; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The text of a file under tests/golden (a golden screen, an intro text fixture).
inline std::string goldenFile(const std::string& name) {
  return readFile(std::string(INTRO_GOLDEN_DIR) + "/" + name);
}

// The sample intro text the diskette ships (examples/K7.ASC), read once.
inline const std::string& sampleIntroText() {
  static const std::string text = [] {
    std::string bytes = readFile(INTRO_SAMPLE_TEXT);
    if (bytes.empty())
      throw std::runtime_error("cannot read the sample intro text " INTRO_SAMPLE_TEXT);
    return bytes;
  }();
  return text;
}

}  // namespace testing_support
