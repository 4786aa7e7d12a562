#pragma once

#include <optional>

#include "console/still_log.h"
#include "pc/video_adapter.h"

namespace web {

// The page's record of a run on the virtual clock: the still screens and their ticks, so
// that the page can show each one at its time on the real clock, and the screen last
// shown, which stays on the canvas when the run ends.
class StillRecorder : public console::StillLog {
 public:
  void callEnded(const pc::VideoAdapter& video) override { shown_ = video.visiblePage(); }

  // The screen as last shown at the end of a console call (the visible page when no call
  // ended yet): what the user sees when the run ends.
  pc::VideoAdapter::Page lastShown(const pc::VideoAdapter& video) const {
    return shown_ ? *shown_ : video.visiblePage();
  }

 private:
  std::optional<pc::VideoAdapter::Page> shown_;
};

}  // namespace web
