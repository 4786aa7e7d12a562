#include "host/screenshot_writer.h"

#include "host/png_writer.h"

namespace host {

ScreenshotWriter::ScreenshotWriter(std::string path) : path_(std::move(path)) {}

void ScreenshotWriter::callEnded(const pc::VideoAdapter& video) {
  shown_ = captureFrame(video);
}

void ScreenshotWriter::finish(const pc::VideoAdapter& video) {
  const ScreenFrame frame = shown_ ? *shown_ : captureFrame(video);
  writePng(path_, toRgb(rasterizeFrame(frame)));
}

}  // namespace host
