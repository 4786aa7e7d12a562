/*
 * Takes both pending requests from the session before acting, so a resize also uses up a repaint
 * waiting beside it.
 */
#include "host/resize_follower.h"

namespace host {

void ResizeFollower::check(const pc::VideoAdapter& video) {
  const bool resized = session_.takeResize();
  const bool continued = session_.takeRepaint();
  if (resized) {
    const WindowSize size = session_.windowSize();
    view_.resize(video, size.rows, size.columns);
  } else if (continued) {
    view_.paintAll(video);
  }
}

}  // namespace host
