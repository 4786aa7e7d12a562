#pragma once

#include <string_view>

#include "host/output_sink.h"

namespace host {

// Output to a file descriptor, normally the terminal. When the terminal goes away (hung
// up, closed pipe) the sink goes quiet instead of failing, so the program runs to its end.
class FdSink : public OutputSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}

  void write(std::string_view bytes) override;
  bool broken() const { return broken_; }
  int fd() const { return fd_; }

 private:
  int fd_;
  bool broken_ = false;
};

}  // namespace host
