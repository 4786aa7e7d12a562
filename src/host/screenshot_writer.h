#pragma once

#include <optional>
#include <string>

#include "console/run_observer.h"
#include "host/output_file.h"
#include "render/picture_style.h"
#include "render/screen_frame.h"

namespace host {

// Takes a PNG picture of the screen the program finished with. It keeps the frame shown
// at the end of each console call, drawn in the style asked for, so the picture is what the
// user last saw even if the cells change later without being shown.
class ScreenshotWriter : public console::RunObserver {
 public:
  explicit ScreenshotWriter(OutputFile& out, render::PictureStyle style = {})
      : out_(out), style_(style) {}

  void callEnded(const pc::VideoAdapter& video) override;

  // Writes the last frame shown, or the adapter's visible page when nothing has been shown
  // yet.
  bool finish(const pc::VideoAdapter& video, std::string* err);

 private:
  OutputFile& out_;
  render::PictureStyle style_;
  std::optional<render::ScreenFrame> shown_;
};

}  // namespace host
