#include "host/record/webp_recorder.h"

#include <algorithm>
#include <new>
#include <utility>

#include "console/shown_text.h"
#include "host/posix/memory_room.h"
#include "picture/parallel.h"
#include "render/picture_style.h"

namespace host {

namespace {

// The encoder's effort: of the methods and qualities measured on the intro's animations none
// made a file more than a few bytes smaller than this, and method 6 at quality 100 took a
// hundred times as long.
constexpr picture::WebpEffort kEffort{.method = 4, .quality = 100.0f, .tryKeptRuns = true};

// The ways a frame is tried at once: as many as the processors and the memory left hold.
// Fewer than one way's memory left: the WebP cannot be made.
std::size_t threadsFor(const render::PictureSize& size) {
  const std::size_t perWay = picture::webpBytesPerWay(size.width, size.height);
  const std::size_t room = memoryRoom();
  if (room < perWay) throw std::bad_alloc();
  return std::min(picture::usableThreads(), room / perWay);
}

}  // namespace

WebpRecorder::WebpRecorder(OutputFile& out, render::PictureStyle style, bool encodeInPauses)
    : out_(out), style_(style) {
  if (encodeInPauses) encoder_ = std::make_unique<PauseEncoder>();
}

std::vector<WebpRecorder::Frame> WebpRecorder::framesSoFar() const {
  std::vector<Frame> frames;
  frames.reserve(log_.stills().size() + 1);
  for (const console::Still& still : log_.stills())
    frames.push_back({still.cells, still.startTick});
  return frames;
}

void WebpRecorder::encodeFrom(const std::vector<Frame>& frames, pc::DisplayClass displayClass,
                              const picture::WebpEffort& effort) {
  if (!failure_.empty()) return;
  if (!animation_) {
    const render::PictureSize whole = render::pictureSize(displayClass, style_);
    animation_ = picture::WebpAnimation::create(whole.width, whole.height, &failure_);
    if (!animation_) return;
  }
  const render::PictureSize size = render::pictureSize(displayClass, style_);
  for (; encodedFrames_ < frames.size(); ++encodedFrames_) {
    const Frame& frame = frames[encodedFrames_];
    const render::IndexedImage image = render::drawPicture({displayClass, frame.cells}, style_);
    if (!animation_->addFrame(image, picture::webpMillisecondsAt(frame.startTick), effort,
                              threadsFor(size), &failure_)) {
      return;
    }
  }
}

// Running out of memory here loses the WebP, never the run the recorder watches.
void WebpRecorder::pauseBegins(const pc::VideoAdapter& video, int ticks) {
  if (outOfMemory_) return;
  try {
    log_.pauseBegins(video, ticks);
    if (!encoder_) return;
    // On the program's own thread only the long pauses have room for the work.
    if (!encoder_->hasThread() && ticks < kTicksWorthEncodingOnOwnThread) return;
    // The job takes every frame so far: one that replaces a job still waiting to start
    // also encodes that job's frames.
    encoder_->submit([this, frames = framesSoFar(), displayClass = video.displayClass()] {
      if (jobOutOfMemory_) return;
      try {
        encodeFrom(frames, displayClass, kEffort);
      } catch (const std::bad_alloc&) {
        jobOutOfMemory_ = true;
      }
    });
  } catch (const std::bad_alloc&) {
    outOfMemory_ = true;
  }
}

bool WebpRecorder::finish(const pc::VideoAdapter& video, std::string* err) {
  if (outOfMemory_) {
    if (err) *err = notWrittenForMemory(out_);
    return false;
  }
  try {
    if (encoder_) encoder_->wait();
    if (jobOutOfMemory_) {
      if (err) *err = notWrittenForMemory(out_);
      return false;
    }
    std::vector<Frame> frames = framesSoFar();
    if (frames.empty() || frames.back().cells != video.visiblePage()) {
      frames.push_back({video.visiblePage(), log_.ticks()});
    }
    encodeFrom(frames, video.displayClass(), kEffort);
    std::vector<std::uint8_t> bytes;
    if (failure_.empty()) {
      animation_->finish(picture::webpMillisecondsAt(log_.ticks()), &bytes, &failure_);
    }
    if (!failure_.empty()) {
      if (err) *err = console::shownText(out_.name()) + ": " + failure_;
      return false;
    }
    return out_.write(bytes, err) && out_.commit(err);
  } catch (const std::bad_alloc&) {
    if (err) *err = notWrittenForMemory(out_);
    return false;
  }
}

}  // namespace host
