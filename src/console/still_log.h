#pragma once

#include <vector>

#include "console/run_observer.h"
#include "pc/video_adapter.h"

namespace console {

// One screen that stood still: the visible page's cells, and the ticks of the program's
// clock it stood from and until.
struct Still {
  pc::VideoAdapter::Page cells{};
  long startTick = 0;
  long endTick = 0;
};

// Records a run as the screens that stood still: each time the program starts waiting, the
// visible page and how long the wait lasts. A wait on a screen equal to the last one
// lengthens that one instead of adding one. The program takes no input while it runs, so a
// run on the virtual clock records every screen at the tick it would stand on the real one;
// the GIF recording and the web page are made from it.
class StillLog : public RunObserver {
 public:
  void pauseBegins(const pc::VideoAdapter& video, int ticks) override;

  const std::vector<Still>& stills() const { return stills_; }
  // The ticks waited so far: where the run now stands on its clock.
  long ticks() const { return ticks_; }

 private:
  std::vector<Still> stills_;
  long ticks_ = 0;
};

}  // namespace console
