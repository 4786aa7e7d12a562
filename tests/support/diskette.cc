/*
 * Fills a temporary folder with the diskette's files and lets a test remove them, alter them or
 * put a folder or FIFO in their place.
 */
#include "support/diskette.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/glx_file.h"

namespace testing_support {

Diskette::Diskette(const std::optional<std::string>& nextProgram, const std::string& introText) {
  writeFile(path("K7.ASC"), introText);
  if (nextProgram) writeFile(path("MAIN.GLX"), glxFile(*nextProgram));
}

bool Diskette::handedOver() const {
  return std::filesystem::exists(path("handed-over"));
}

void Diskette::remove(const std::string& name) const {
  std::filesystem::remove(path(name));
}

void Diskette::makeFolder(const std::string& name) const {
  remove(name);
  std::filesystem::create_directory(path(name));
}

void Diskette::makeFifo(const std::string& name) const {
  // mkfifo fails on a name already in use, so the old entry goes first; removing a missing one is
  // no error.
  remove(name);
  ASSERT_EQ(::mkfifo(path(name).c_str(), 0600), 0);
}

void Diskette::writeRepeated(const std::string& name, const std::string& piece,
                             std::size_t count) const {
  std::ofstream out(path(name), std::ios::binary);
  for (std::size_t i = 0; i < count; ++i) out << piece;
}

void Diskette::patchMain(std::size_t at, const std::string& bytes) const {
  std::string file = readFile(path("MAIN.GLX"));
  // Overwrites as many bytes as it inserts, so later offsets hold while the patch ends within the
  // file; a start past the end throws.
  file.replace(at, bytes.size(), bytes);
  writeFile(path("MAIN.GLX"), file);
}

}  // namespace testing_support
