#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "host/output_sink.h"
#include "pc/tick_clock.h"

namespace host {

// Records a view's terminal output as an asciicast v2 file: a header line, then one output
// event a write, stamped with the program's clock (virtual time in instant runs), so the
// recording replays at the pace the program kept.
class CastRecorder : public OutputSink {
 public:
  // Creates the file and writes the header; throws std::runtime_error when it cannot.
  CastRecorder(const std::string& path, pc::TickClock& clock, int rows, int columns);

  // Adds one event. A failing write never stops the program; finish() reports it.
  void write(std::string_view bytes) override;
  // Flushes and closes the file; throws std::runtime_error when any write failed.
  void finish();

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  void noteError();

  std::string path_;
  pc::TickClock& clock_;
  std::unique_ptr<std::FILE, FileCloser> file_;
  double lastTime_ = 0.0;
  int error_ = 0;
};

}  // namespace host
