#include "host/gif_recorder.h"

#include "console/shown_text.h"
#include "picture/gif_animation.h"
#include "picture/gif_delay.h"

namespace host {

int GifRecorder::delayCentiseconds(long startTick, long endTick) {
  return picture::gifDelayCentiseconds(startTick, endTick);
}

GifRecorder::GifRecorder(OutputFile& out, render::PictureStyle style, bool encodeInPauses)
    : out_(out), style_(style) {
  if (encodeInPauses) encoder_ = std::make_unique<PauseEncoder>();
}

std::vector<picture::AnimationFrame> GifRecorder::framesEndingOn(
    const pc::VideoAdapter::Page& finalCells, long endTick) const {
  std::vector<picture::AnimationFrame> frames;
  for (const console::Still& still : log_.stills()) {
    frames.push_back({still.cells, delayCentiseconds(still.startTick, still.endTick)});
  }
  if (log_.stills().empty() || log_.stills().back().cells != finalCells) {
    frames.push_back({finalCells, delayCentiseconds(endTick, endTick)});
  }
  return frames;
}

void GifRecorder::pauseBegins(const pc::VideoAdapter& video, int ticks) {
  log_.pauseBegins(video, ticks);
  if (!encoder_ || ticks < kTicksWorthEncodingGif) return;
  // The screen stands still for the whole pause: if nothing follows, the GIF ends on it.
  std::vector<picture::AnimationFrame> frames = framesEndingOn(video.visiblePage(), log_.ticks());
  const pc::DisplayClass displayClass = video.displayClass();
  // The job holds its own frames and display class, so it reads neither log_ nor video.
  encoder_->submit([this, frames = std::move(frames), displayClass] {
    Encoded encoded{frames, {}};
    std::string why;
    // A failed encoding leaves encoded_ as it was; finish compares the frames before using it, and
    // encodes again if they differ.
    if (picture::encodeAnimation(displayClass, style_, frames, &encoded.gif, &why)) {
      encoded_ = std::move(encoded);
    }
  });
}

bool GifRecorder::finish(const pc::VideoAdapter& video, std::string* err) {
  const std::vector<picture::AnimationFrame> frames =
      framesEndingOn(video.visiblePage(), log_.ticks());
  if (encoder_) encoder_->wait();
  if (encoded_ && encoded_->frames == frames) {
    usedPauseEncoding_ = true;
    return out_.write(encoded_->gif, err) && out_.commit(err);
  }
  std::vector<std::uint8_t> bytes;
  std::string why;
  if (!picture::encodeAnimation(video.displayClass(), style_, frames, &bytes, &why)) {
    if (err) *err = console::shownText(out_.name()) + ": " + why;
    return false;
  }
  return out_.write(bytes, err) && out_.commit(err);
}

}  // namespace host
