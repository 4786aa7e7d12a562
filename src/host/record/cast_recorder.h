#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/run_observer.h"
#include "host/output/output_file.h"
#include "host/posix/output_sink.h"
#include "pc/tick_clock.h"

namespace host {

// Records a view's terminal output as an asciicast v2 file: a header line, then one output
// event a write, stamped with the program's clock (virtual time in instant runs), so the
// recording replays at the pace the program kept. Attached to the run, it also marks where
// each of the program's scenes begins: a marker event ("m") labelled with the scene's name,
// at the time of the scene's first output event, just before it.
class CastRecorder : public OutputSink, public console::RunObserver {
 public:
  // Writes the header to `out`, its TERM `term`: the terminal type whose codes the
  // recorded bytes use. nullptr and `err` when it cannot.
  static std::unique_ptr<CastRecorder> start(OutputFile& out, pc::TickClock& clock, int rows,
                                             int columns, std::string_view term, std::string* err);

  // Adds one event. A failing write never stops the program: the first failure is kept
  // and finish() reports it.
  void write(std::string_view bytes) override;
  // The next output event, or the end, starts the scene `name`.
  void sceneBegins(const pc::VideoAdapter& video, std::string_view name) override;
  // Ends the recording and commits the file; false with the first failure in `err`.
  bool finish(std::string* err);

 private:
  CastRecorder(OutputFile& out, pc::TickClock& clock) : out_(out), clock_(clock) {}
  void put(const std::string& line);
  // The marker events of the scenes that begin with an event at `time`.
  void putMarks(double time);

  OutputFile& out_;
  pc::TickClock& clock_;
  double lastTime_ = 0.0;
  std::vector<std::string> pendingScenes_;
  std::string failure_;
  bool finished_ = false;
};

// The bytes as a quoted JSON string. Valid UTF-8 passes through unchanged; quotes and
// backslashes are escaped, control bytes (below 0x20, and 0x7F) become \u00XX, and each
// byte that is not part of valid UTF-8 becomes U+FFFD, so the result is always valid JSON.
std::string jsonString(std::string_view bytes);

}  // namespace host
