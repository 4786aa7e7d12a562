#pragma once

#include "pc/video_adapter.h"
#include "render/image.h"
#include "render/picture_style.h"

namespace testing_support {

// The adapter's visible page as the picture writers draw it, in RGB.
inline render::Image screenPicture(const pc::VideoAdapter& video,
                                   const render::PictureStyle& style = {}) {
  return render::toRgb(render::drawPicture(render::captureFrame(video), style));
}

}  // namespace testing_support
