#pragma once

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace testing_support {

// The programs of this build, as the end-to-end tests start them.
inline const std::string kIntro = INTRO_BINARY_DIR "/intro";
inline const std::string kGlx = INTRO_BINARY_DIR "/glx";
inline const std::string kNextProgram = INTRO_BINARY_DIR "/examples/next_program";

// A next program that reads what the intro left on the terminal's input, without echo and
// line by line, up to a line END, into the file `typed`; it makes `ready` first.
constexpr const char* kSavingProgram =
    "#!/bin/sh\nstty -icanon -echo\n: > ready\nsed -n '/^END$/q;p' > typed\n";

// The program's path as the shell would find it on PATH, or empty.
inline std::string findInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace testing_support
