#pragma once

#include <string_view>

#include "host/posix/output_sink.h"

namespace host {

// Output to a file descriptor, normally the terminal. A terminal that goes away (hung up,
// a closed pipe) is not a failure of the program: from then on the sink drops what it is
// given, so that the program runs to its end and hands over as it would have.
class FdSink : public OutputSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}

  void write(std::string_view bytes) override;
  int fd() const { return fd_; }

 private:
  int fd_;
  bool gone_ = false;
};

}  // namespace host
