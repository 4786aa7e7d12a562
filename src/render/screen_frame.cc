/*
 * Snapshots the adapter's class and visible page into one ScreenFrame.
 */
#include "render/screen_frame.h"

namespace render {

ScreenFrame captureFrame(const pc::VideoAdapter& video) {
  return {video.displayClass(), video.visiblePage()};
}

}  // namespace render
