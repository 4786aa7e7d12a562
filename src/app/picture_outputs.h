#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/runtime.h"
#include "host/cast_recorder.h"
#include "host/colour_depth.h"
#include "host/gif_recorder.h"
#include "host/screenshot_writer.h"
#include "host/terminal_view.h"
#include "pc/tick_clock.h"
#include "pc/video_adapter.h"
#include "render/picture_style.h"

namespace app {

// Where pictures and recordings of the run go; an empty name: not asked for.
struct PictureFiles {
  std::string screenshot;      // PNG of the finished screen
  std::string gif;             // the whole animation, a frame a pause
  std::string recording;       // asciicast v2 of an 80 x 25 terminal
  render::PictureStyle style;  // how the screenshot and the GIF are drawn
};

// A message for the first file that cannot be written where it is asked for (its folder
// missing or not writable, or a folder of that name); empty when all can.
std::string checkPictureFiles(const PictureFiles& files);

// The screenshot, the GIF and the recording of one run. The recording has a view of its
// own, an 80 x 25 terminal, so it does not depend on the size of the user's window.
class PictureOutputs {
 public:
  // Opens the recording at once (it is written as the run goes); throws when it cannot.
  PictureOutputs(const PictureFiles& files, pc::TickClock& clock, host::ColourDepth depth);

  void attach(console::Runtime& runtime);
  // Writes the pictures and closes the recording, once; returns what failed, a line each.
  std::vector<std::string> finish(const pc::VideoAdapter& video);

 private:
  std::optional<host::ScreenshotWriter> screenshot_;
  std::optional<host::GifRecorder> gif_;
  std::optional<host::CastRecorder> cast_;
  std::optional<host::TerminalView> castView_;
  bool finished_ = false;
};

}  // namespace app
