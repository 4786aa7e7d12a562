#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/posix/output_sink.h"

namespace testing_support {

// An output that keeps what it is given: all of it, and each write on its own.
struct StringSink : host::OutputSink {
  void write(std::string_view bytes) override {
    all += bytes;
    writes.emplace_back(bytes);
  }
  std::string all;
  std::vector<std::string> writes;
};

}  // namespace testing_support
