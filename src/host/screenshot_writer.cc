#include "host/screenshot_writer.h"

#include "host/png_file.h"

namespace host {

void ScreenshotWriter::callEnded(const pc::VideoAdapter& video) {
  shown_ = render::captureFrame(video);
}

bool ScreenshotWriter::finish(const pc::VideoAdapter& video, std::string* err) {
  const render::ScreenFrame frame = shown_ ? *shown_ : render::captureFrame(video);
  return writePng(out_, render::drawPicture(frame, style_), err);
}

}  // namespace host
