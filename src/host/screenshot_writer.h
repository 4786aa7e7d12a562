#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/run_observer.h"
#include "host/output_file.h"
#include "host/pause_encoder.h"
#include "render/picture_style.h"
#include "render/screen_frame.h"

namespace host {

// Takes a PNG picture of the screen the program finished with. It keeps the frame shown
// at the end of each console call, drawn in the style asked for, so the picture is what the
// user last saw even if the cells change later without being shown. With `encodeInPauses`
// (a run on the real clock) the frame shown at the start of each long pause is encoded
// while the pause runs, and that PNG is written when the run ends on the same frame;
// without it there is no pause to hide zopfli's second or two in, and the image data is
// zlib's at its best level.
class ScreenshotWriter : public console::RunObserver {
 public:
  explicit ScreenshotWriter(OutputFile& out, render::PictureStyle style = {},
                            bool encodeInPauses = false);

  void callEnded(const pc::VideoAdapter& video) override;
  void pauseBegins(const pc::VideoAdapter& video, int ticks) override;

  // Writes the last frame shown, or the adapter's visible page when nothing has been shown
  // yet.
  bool finish(const pc::VideoAdapter& video, std::string* err);
  // Whether finish wrote the PNG encoded during a pause.
  bool usedPauseEncoding() const { return usedPauseEncoding_; }

 private:
  struct Encoded {
    render::ScreenFrame frame;
    std::vector<std::uint8_t> png;
  };

  render::ScreenFrame lastShown(const pc::VideoAdapter& video) const;

  OutputFile& out_;
  render::PictureStyle style_;
  std::optional<render::ScreenFrame> shown_;
  std::optional<render::ScreenFrame> submitted_;
  std::optional<Encoded> encoded_;  // written by the encoder's job, read after its wait()
  bool usedPauseEncoding_ = false;
  // Last, so that it is destroyed first: its job uses the members above.
  std::unique_ptr<PauseEncoder> encoder_;
};

}  // namespace host
