#include "host/resize_follower.h"

namespace host {

void ResizeFollower::check(const pc::VideoAdapter& video) {
  if (!session_.takeResize()) return;
  const WindowSize size = session_.windowSize();
  view_.resize(video, size.rows, size.columns);
}

}  // namespace host
