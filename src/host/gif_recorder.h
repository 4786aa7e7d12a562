#pragma once

#include <string>
#include <vector>

#include "console/still_log.h"
#include "host/output_file.h"
#include "render/picture_style.h"
#include "render/screen_frame.h"

namespace host {

// Records the whole animation as an animated GIF, drawn in the style asked for: a frame each time
// the program starts waiting with the screen standing still, shown for exactly as long as that
// wait. The delays are rounded on the running time, so their sum is the total waiting time rounded
// once (116 ticks make 637 centiseconds) and no error builds up. A wait on a screen equal
// to the last frame lengthens that frame instead of adding one.
class GifRecorder : public console::RunObserver {
 public:
  explicit GifRecorder(OutputFile& out, render::PictureStyle style = {})
      : out_(out), style_(style) {}

  void pauseBegins(const pc::VideoAdapter& video, int ticks) override {
    log_.pauseBegins(video, ticks);
  }

  // Writes the file. When the screen now differs from the last frame (or nothing was
  // recorded yet) it ends on that screen, with delay 0: a GIF played once keeps its last
  // frame, so the picture stops on the screen the program finished with.
  bool finish(const pc::VideoAdapter& video, std::string* err);

  // GIF delays in centiseconds: the time from `startTick` to `endTick` of the program's
  // clock, each end rounded to the nearest centisecond.
  static int delayCentiseconds(long startTick, long endTick);

 private:
  OutputFile& out_;
  render::PictureStyle style_;
  console::StillLog log_;
};

}  // namespace host
