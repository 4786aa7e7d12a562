#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "support/files.h"
#include "support/temp_dir.h"

namespace testing_support {

// A next program that notes it was started (a file "handed-over") and exits 0.
inline constexpr const char* kQuietProgram = "#!/bin/sh\n: > handed-over\nexit 0\n";

// A fresh folder laid out as the intro's diskette, removed with its contents: K7.ASC holds
// `introText`, MAIN.GLX is a GLX file around the script `nextProgram` (none: no MAIN.GLX).
class Diskette {
 public:
  explicit Diskette(const std::optional<std::string>& nextProgram = kQuietProgram,
                    const std::string& introText = sampleIntroText());

  std::string path(const std::string& name) const { return temp_.path(name); }
  const std::string& dir() const { return temp_.dir(); }
  // Whether kQuietProgram (or a script like it) was started.
  bool handedOver() const;

  void remove(const std::string& name) const;
  void makeFolder(const std::string& name) const;
  void makeFifo(const std::string& name) const;
  // Writes `name` from `count` copies of `piece`, so that a huge file is never held in memory
  // here (a forked child would start with this process's memory counted).
  void writeRepeated(const std::string& name, const std::string& piece, std::size_t count) const;
  // Changes bytes of MAIN.GLX in place, from offset `at`.
  void patchMain(std::size_t at, const std::string& bytes) const;

 private:
  TempDir temp_;
};

}  // namespace testing_support
