/*
 * Builds a gapless timeline from the pauses, each starting at the tick where the one before ended.
 */
#include "console/still_log.h"

namespace console {

void StillLog::pauseBegins(const pc::VideoAdapter& video, int ticks) {
  const long end = ticks_ + ticks;
  const pc::VideoAdapter::Page& cells = video.visiblePage();
  // The emptiness test guards back(). Waits of 5 and then 3 ticks on equal cells leave one still
  // from 0 to 8.
  if (!stills_.empty() && stills_.back().cells == cells) {
    stills_.back().endTick = end;
  } else {
    stills_.push_back({cells, ticks_, end});
  }
  ticks_ = end;
}

}  // namespace console
