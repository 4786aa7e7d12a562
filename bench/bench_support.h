#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/posix/output_sink.h"

namespace bench {

// Keeps what a view writes, and counts the bytes and the write calls.
class BufferSink : public host::OutputSink {
 public:
  void write(std::string_view bytes) override {
    buffer.append(bytes);
    ++writes;
  }

  std::string buffer;
  std::size_t writes = 0;
};

}  // namespace bench
