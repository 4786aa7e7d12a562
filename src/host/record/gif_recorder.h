#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/still_log.h"
#include "host/output/output_file.h"
#include "host/output/pause_encoder.h"
#include "picture/gif_frame.h"
#include "render/animation_frame.h"
#include "render/image.h"
#include "render/picture_style.h"
#include "render/screen_frame.h"

namespace host {

// The frames of the last GIF encoded, compressed: a frame over the same frame before it in
// the same colour table compresses to the same pixels, so each pause's GIF compresses only
// the frames the pauses before it had not.
class GifFrameCache {
 public:
  // Frame `index` of `frames` as compressed before, or nullptr.
  const picture::GifFramePixels* find(const std::vector<render::AnimationFrame>& frames,
                                      std::size_t index,
                                      const std::vector<render::Rgb>& palette) const;
  void keep(const std::vector<render::AnimationFrame>& frames, std::size_t index,
            const std::vector<render::Rgb>& palette, picture::GifFramePixels pixels);

 private:
  struct Entry {
    pc::VideoAdapter::Page cells;
    std::optional<pc::VideoAdapter::Page> previous;  // none for the first frame
    std::vector<render::Rgb> palette;
    picture::GifFramePixels pixels;
  };
  static std::pair<pc::VideoAdapter::Page, std::optional<pc::VideoAdapter::Page>> keyOf(
      const std::vector<render::AnimationFrame>& frames, std::size_t index);

  std::vector<Entry> entries_;
};

// Records the whole animation as an animated GIF, drawn in the style asked for: a frame each time
// the program starts waiting with the screen unchanged, shown for exactly as long as that
// wait. The delays are rounded on the running time, so their sum is the total waiting time rounded
// once (116 ticks make 637 centiseconds) and no error builds up. A wait on a screen equal
// to the last frame lengthens that frame instead of adding one. With `encodeInPauses` (a
// run on the real clock) the animation so far is encoded while each long pause runs, and
// that GIF is written when the run ends with the same frames.
class GifRecorder : public console::RunObserver {
 public:
  explicit GifRecorder(OutputFile& out, render::PictureStyle style = {},
                       bool encodeInPauses = false);

  void pauseBegins(const pc::VideoAdapter& video, int ticks) override;

  // Writes the file. When the screen now differs from the last frame (or nothing was
  // recorded yet) it ends on that screen, with delay 0: a GIF played once keeps its last
  // frame, so the picture stops on the screen the program finished with. A recording that
  // ran out of memory, then or during the run, is "FILE: not written: out of memory" and
  // leaves nothing.
  bool finish(const pc::VideoAdapter& video, std::string* err);
  // Whether finish wrote the GIF encoded during a pause.
  bool usedPauseEncoding() const { return usedPauseEncoding_; }

  // GIF delays in centiseconds: the time from `startTick` to `endTick` of the program's
  // clock, each end rounded to the nearest centisecond.
  static int delayCentiseconds(long startTick, long endTick);

 private:
  struct Encoded {
    std::vector<render::AnimationFrame> frames;
    std::vector<std::uint8_t> gif;
  };

  picture::GifEffort effort() const;
  // The frames of the GIF if the run ended now on `finalCells`.
  std::vector<render::AnimationFrame> framesEndingOn(const pc::VideoAdapter::Page& finalCells,
                                                     long endTick) const;

  OutputFile& out_;
  render::PictureStyle style_;
  console::StillLog log_;
  GifFrameCache cache_;             // used by the encoder's job, and by finish after its wait()
  std::optional<Encoded> encoded_;  // written by the encoder's job, read after its wait()
  bool usedPauseEncoding_ = false;
  bool outOfMemory_ = false;  // a pause could not be recorded: the animation has a gap
  // Last, so that it is destroyed first: its job uses the members above.
  std::unique_ptr<PauseEncoder> encoder_;
};

}  // namespace host
