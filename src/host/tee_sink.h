#pragma once

#include "host/output_sink.h"

namespace host {

// Hands every write to two sinks in turn, e.g. the terminal and a recording of it.
class TeeSink : public OutputSink {
 public:
  TeeSink(OutputSink& first, OutputSink& second) : first_(first), second_(second) {}

  void write(std::string_view bytes) override {
    first_.write(bytes);
    second_.write(bytes);
  }

 private:
  OutputSink& first_;
  OutputSink& second_;
};

}  // namespace host
