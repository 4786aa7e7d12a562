#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/runtime.h"
#include "host/ask/colour_depth.h"
#include "host/draw/terminal_view.h"
#include "host/output/output_file.h"
#include "host/record/cast_recorder.h"
#include "host/record/gif_recorder.h"
#include "host/record/screenshot_writer.h"
#include "host/record/webp_recorder.h"
#include "pc/tick_clock.h"
#include "pc/video_adapter.h"
#include "render/picture_style.h"

namespace app {

// Where pictures and recordings of the run go; nothing: not asked for. "-" is standard
// output.
struct PictureFiles {
  std::optional<std::string> screenshot;  // PNG of the finished screen
  std::optional<std::string> gif;         // the whole animation, a frame a pause
  std::optional<std::string> webp;        // the same animation as a lossless WebP
  std::optional<std::string> recording;   // asciicast v2 of an 80 x 25 terminal
  render::PictureStyle style;             // how the screenshot and the animations are drawn
  bool standardOutputClosed = false;      // it was closed when the intro started
  // Encode the pictures while the program pauses (on the real clock), so that the hand-over
  // keeps its tick; on the virtual clock nothing pauses, and they are encoded at the end.
  bool encodeInPauses = false;
};

// How a run ends: by handing over to the next program, or by a run-time error.
enum class RunEnding { HandOver, Error };

// The screenshot, the animations and the recording of one run. The recording has a view of its
// own, an 80 x 25 terminal, so it does not depend on the size of the user's window.
class PictureOutputs {
 public:
  // Opens every file asked for (creating it where it can be) so that one that cannot be
  // written stops the run before anything is shown; nullptr and `err` naming the option and
  // the reason. Two outputs to one file, and an output onto one of the diskette's files or
  // the program, are refused too.
  static std::unique_ptr<PictureOutputs> open(const PictureFiles& files, pc::TickClock& clock,
                                              std::string* err);

  // One of the files is standard output, so the screen must not be drawn there.
  bool usesStandardOutput() const { return usesStandardOutput_; }
  // Starts following the run; `depth` is the recording's colour depth, which its header
  // names (its monochrome classes in the --monitor phosphor's colours unless the depth has
  // none). False and `err` when the recording's header cannot be written.
  bool attach(console::Runtime& runtime, host::ColourDepth depth, std::string* err);
  // Writes the pictures and closes the recording, once; `ending` is how the run ends.
  // False with a line for each file that failed in `err`.
  bool finish(const pc::VideoAdapter& video, RunEnding ending, std::string* err);

 private:
  PictureOutputs() = default;
  void endRecording();

  std::unique_ptr<host::OutputFile> screenshotFile_, gifFile_, webpFile_, castFile_;
  std::optional<host::ScreenshotWriter> screenshot_;
  std::optional<host::GifRecorder> gif_;
  std::optional<host::WebpRecorder> webp_;
  std::unique_ptr<host::CastRecorder> cast_;
  std::optional<host::TerminalView> castView_;
  // The recording draws the monochrome classes in the phosphor the pictures use.
  render::Monitor phosphor_ = render::Monitor::Green;
  pc::TickClock* clock_ = nullptr;
  bool usesStandardOutput_ = false;
  bool finished_ = false;
};

}  // namespace app
