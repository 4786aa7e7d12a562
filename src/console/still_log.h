#pragma once

#include <vector>

#include "console/run_observer.h"
#include "pc/video_adapter.h"

namespace console {

// One screen the program waited on: the visible page's cells, and the ticks of the
// program's clock at which it was first and last shown.
struct Still {
  pc::VideoAdapter::Page cells{};
  long startTick = 0;
  long endTick = 0;
};

// Records a run as its still screens: each time the program starts waiting, the visible
// page and how long the wait lasts. A wait on a screen equal to the last one lengthens that
// one instead of adding one. The program takes no input while it runs, so a run on the
// virtual clock records every screen at the tick the real clock would show it; the GIF
// recording and the web page are made from it.
class StillLog : public RunObserver {
 public:
  void pauseBegins(const pc::VideoAdapter& video, int ticks) override;

  const std::vector<Still>& stills() const { return stills_; }
  // The ticks waited so far: the run's position on its clock.
  long ticks() const { return ticks_; }

 private:
  std::vector<Still> stills_;
  long ticks_ = 0;
};

}  // namespace console
