#pragma once

#include <memory>
#include <string>

#include "host/output/output_file.h"
#include "support/temp_dir.h"

namespace testing_support {

// A picture or recording named `name` in a temporary folder of its own, opened as the
// intro opens its outputs. Throws when it cannot be opened, which fails the test.
class TempOutput {
 public:
  explicit TempOutput(const std::string& name);

  host::OutputFile& file() { return *file_; }
  // Where the file is, to read it back once written.
  std::string path() const { return dir_.path(name_); }

 private:
  TempDir dir_;
  std::string name_;
  std::unique_ptr<host::OutputFile> file_;
};

}  // namespace testing_support
