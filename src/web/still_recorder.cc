/*
 * Adds a still only when the screen changed, stamped with the ticks before this pause.
 */
#include "web/still_recorder.h"

namespace web {

void StillRecorder::pauseBegins(const pc::VideoAdapter& video, int ticks) {
  const pc::VideoAdapter::Page& cells = video.visiblePage();
  if (stills_.empty() || stills_.back().cells != cells) stills_.push_back({cells, ticks_});
  ticks_ += ticks;
}

}  // namespace web
