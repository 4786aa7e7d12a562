#include "host/screenshot_writer.h"

#include "host/png_writer.h"

namespace host {

ScreenshotWriter::ScreenshotWriter(std::string path, render::PictureStyle style)
    : path_(std::move(path)), style_(style) {}

void ScreenshotWriter::callEnded(const pc::VideoAdapter& video) {
  shown_ = render::captureFrame(video);
}

void ScreenshotWriter::finish(const pc::VideoAdapter& video) {
  const render::ScreenFrame frame = shown_ ? *shown_ : render::captureFrame(video);
  writePng(path_, render::drawPicture(frame, style_));
}

}  // namespace host
