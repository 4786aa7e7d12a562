#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/still_log.h"
#include "host/output/output_file.h"
#include "host/output/pause_encoder.h"
#include "picture/webp_animation.h"
#include "picture/webp_plan.h"
#include "render/picture_style.h"

namespace host {

// Records the whole animation as an animated lossless WebP, drawn in the style asked for,
// with the frames of the GIF recording: one each time the program starts waiting with the
// screen unchanged, and the screen the run finished with when it differs from the last.
// Each frame starts at its tick rounded to the millisecond (picture::webpMillisecondsAt), so
// every frame starts within half a millisecond of its tick and the whole lasts its ticks'
// time rounded once. The encoder is fed one frame at a time in order, so with
// `encodeInPauses` (a run on the real clock) each frame is encoded in the pause it
// shows, and what is left when the run ends is the end of the file.
class WebpRecorder : public console::RunObserver {
 public:
  // `processors`: the most its ways may take at once (0: all there are); a screenshot
  // encoded in the same pauses leaves it one.
  explicit WebpRecorder(OutputFile& out, render::PictureStyle style = {},
                        bool encodeInPauses = false, std::size_t processors = 0);

  void pauseBegins(const pc::VideoAdapter& video, int ticks) override;

  // Writes the file, ending it on the screen the run finished with. A recording that ran
  // out of memory, then or during the run, is "FILE: not written: out of memory" and leaves
  // nothing.
  bool finish(const pc::VideoAdapter& video, std::string* err);

 private:
  using Clock = std::chrono::steady_clock;
  struct Frame {
    pc::VideoAdapter::Page cells{};
    long startTick = 0;
    double changedShare = 1;  // of the picture, about: the cells that changed over the last
  };

  // Encodes the frames not yet in the animation, by `deadline` where there is one (nothing:
  // the smallest file, whatever the time); throws std::bad_alloc. The encoder's job runs
  // it during the run, and finish after that job's end.
  void encodeFrom(const std::vector<Frame>& frames, pc::DisplayClass displayClass,
                  std::optional<Clock::time_point> deadline);
  std::vector<Frame> framesSoFar() const;

  OutputFile& out_;
  render::PictureStyle style_;
  std::size_t processors_;
  console::StillLog log_;
  // Written by the encoder's job, and by finish after its wait().
  std::unique_ptr<picture::WebpAnimation> animation_;
  std::size_t encodedFrames_ = 0;
  picture::WebpPace pace_;
  // The end of the newest pause, which a job begun in an earlier one may use too: set by
  // pauseBegins, read by the encoder's job.
  std::atomic<Clock::rep> latestDeadline_{0};
  std::string failure_;  // the animation failed: why
  bool jobOutOfMemory_ = false;
  bool outOfMemory_ = false;  // a pause could not be recorded: the animation has a gap
  // Last, so that it is destroyed first: its job uses the members above.
  std::unique_ptr<PauseEncoder> encoder_;
};

}  // namespace host
