/*
 * Opens the named file in its own temporary directory, throwing with the reason if that fails.
 */
#include "support/temp_output.h"

#include <stdexcept>

namespace testing_support {

TempOutput::TempOutput(const std::string& name) : name_(name) {
  std::string err;
  file_ = host::OutputFile::open(path(), &err);
  if (!file_) throw std::runtime_error("cannot open a test output: " + err);
}

}  // namespace testing_support
