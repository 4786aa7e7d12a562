#pragma once

#include <optional>
#include <string>

#include "console/run_observer.h"
#include "host/screen_render.h"

namespace host {

// Takes a PNG picture of the screen the program finished with. It keeps the frame shown
// at the end of each console call, so the picture is what the user last saw even if the
// cells change later without being shown.
class ScreenshotWriter : public console::RunObserver {
 public:
  explicit ScreenshotWriter(std::string path);

  void callEnded(const pc::VideoAdapter& video) override;

  // Writes the last frame shown, or the adapter's visible page when nothing has been shown
  // yet. Throws std::runtime_error when the file cannot be written.
  void finish(const pc::VideoAdapter& video);

 private:
  std::string path_;
  std::optional<ScreenFrame> shown_;
};

}  // namespace host
