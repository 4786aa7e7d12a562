#pragma once

#include <optional>
#include <vector>

#include "console/run_observer.h"
#include "pc/video_adapter.h"

namespace web {

// One screen the program left standing, from the tick it was first shown.
struct Still {
  pc::VideoAdapter::Page cells{};
  long startTick = 0;
};

// Records a run on the virtual clock as the screens that stood still and the ticks they
// stood from, so that the page can show each one at its time on the real clock. A pause
// on a screen equal to the last one lengthens that one. The intro takes no input, so the
// record is the whole run.
class StillRecorder : public console::RunObserver {
 public:
  void callEnded(const pc::VideoAdapter& video) override { shown_ = video.visiblePage(); }
  void pauseBegins(const pc::VideoAdapter& video, int ticks) override;

  const std::vector<Still>& stills() const { return stills_; }
  // The ticks waited so far: where the run now stands on its clock.
  long ticks() const { return ticks_; }
  // The screen as last shown at the end of a console call (the visible page when no call
  // ended yet): what the user sees when the run ends.
  pc::VideoAdapter::Page lastShown(const pc::VideoAdapter& video) const {
    return shown_ ? *shown_ : video.visiblePage();
  }

 private:
  std::vector<Still> stills_;
  std::optional<pc::VideoAdapter::Page> shown_;
  long ticks_ = 0;
};

}  // namespace web
