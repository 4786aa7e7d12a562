#pragma once

#include <string_view>

namespace host {

// Where a view's terminal bytes go: the terminal itself, a recording, a buffer in a test.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // One chunk of output, everything one console call changed, in one piece.
  virtual void write(std::string_view bytes) = 0;
};

}  // namespace host
