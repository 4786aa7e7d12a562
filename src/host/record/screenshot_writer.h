#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "console/run_observer.h"
#include "host/output/output_file.h"
#include "host/output/pause_encoder.h"
#include "host/record/compression_child.h"
#include "picture/png_encoder.h"
#include "render/image.h"
#include "render/picture_style.h"
#include "render/screen_frame.h"

namespace host {

// Takes a PNG picture of the screen the program finished with. It keeps the frame shown
// at the end of each console call, drawn in the style asked for, so the picture is what the
// user last saw even if the cells change later without being shown.
//
// With `encodeInPauses` (a run on the real clock) the frame shown at the start of each long
// pause is encoded while the pause runs: first with zlib's best, in a few tens of
// milliseconds, then by zopfli in a child process with as many passes as the rest of the
// pause, the processors the process may use and its memory limit leave room for (none:
// zlib's stream is kept). When the run ends on that frame, the smallest file ready is written at
// once; a zopfli still at work is stopped. Without pauses the image data is zlib's best.
class ScreenshotWriter : public console::RunObserver {
 public:
  // `processorsLeft` are kept free of zopfli for other work of the pauses (a GIF's).
  explicit ScreenshotWriter(OutputFile& out, render::PictureStyle style = {},
                            bool encodeInPauses = false, std::size_t processorsLeft = 0);

  void callEnded(const pc::VideoAdapter& video) override;
  void pauseBegins(const pc::VideoAdapter& video, int ticks) override;

  // Writes the last frame shown, or the adapter's visible page when nothing has been shown
  // yet. A picture that does not fit in memory is "FILE: not written: out of memory",
  // and nothing of it is left.
  bool finish(const pc::VideoAdapter& video, std::string* err);
  // Returns when the work of the pauses so far has ended, for a caller that lets a pause
  // run its course.
  void waitForEncoding() {
    if (encoder_) encoder_->wait();
  }
  // Whether finish wrote a PNG encoded during a pause, and whether its image data was
  // zopfli's.
  bool usedPauseEncoding() const { return usedPauseEncoding_; }
  bool usedZopfli() const { return usedZopfli_; }

 private:
  struct Encoded {
    render::ScreenFrame frame;
    std::vector<std::uint8_t> png;
    bool zopfli = false;
  };
  using Deadline = std::chrono::steady_clock::time_point;

  render::ScreenFrame lastShown(const pc::VideoAdapter& video) const;
  void submitEncoding(const pc::VideoAdapter& video, int ticks);
  void encode(const render::ScreenFrame& frame, Deadline deadline);
  void publish(Encoded encoded);
  bool writeAtEnd(const render::ScreenFrame& frame, std::string* err);

  OutputFile& out_;
  render::PictureStyle style_;
  std::size_t processorsLeft_;
  std::optional<render::ScreenFrame> shown_;
  std::optional<render::ScreenFrame> submitted_;
  std::mutex mutex_;                   // guards submitted_, encoded_, child_ and finished_
  std::optional<Encoded> encoded_;     // the smallest file ready for the frame submitted last
  CompressionChild* child_ = nullptr;  // the job's zopfli, while it runs
  bool finished_ = false;
  bool usedPauseEncoding_ = false;
  bool usedZopfli_ = false;
  // Last, so that it is destroyed first: its job uses the members above.
  std::unique_ptr<PauseEncoder> encoder_;
};

// Writes the image as a PNG file to `out` (committed once the whole picture is there), its
// image data zlib's best unless asked otherwise: zopfli in this process has no deadline and
// no memory check (the screenshot's runs in a child, see ScreenshotWriter). A picture that
// does not fit in memory leaves nothing and says so (notWrittenForMemory).
bool writePng(OutputFile& out, const render::IndexedImage& image, std::string* err,
              picture::Compression compression = picture::Compression::Zlib);

}  // namespace host
