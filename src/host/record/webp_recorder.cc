#include "host/record/webp_recorder.h"

#include <algorithm>
#include <new>
#include <utility>

#include "console/shown_text.h"
#include "host/posix/memory_room.h"
#include "pc/tick_clock.h"
#include "picture/parallel.h"
#include "render/picture_style.h"

namespace host {

namespace {

// The share of the time left in a pause that the frames still to encode may take: the
// rest is room for a busier machine than the frames before measured.
constexpr double kShareOfPause = 0.5;

// The ways a frame is tried at once: as many as the processors (at most `processors`, 0:
// no bound) and the memory left hold. Fewer than one way's memory left: the WebP cannot be
// made.
std::size_t threadsFor(const render::PictureSize& size, std::size_t processors) {
  const std::size_t perWay = picture::webpBytesPerWay(size.width, size.height);
  const std::size_t room = memoryRoom();
  if (room < perWay) throw std::bad_alloc();
  const std::size_t usable = picture::usableThreads();
  return std::min(processors == 0 ? usable : std::min(processors, usable), room / perWay);
}

// The share of the screen's cells in the rectangle of those that differ from `before`.
double changedShare(const pc::VideoAdapter::Page& cells, const pc::VideoAdapter::Page& before) {
  int top = pc::kRows, bottom = -1, left = pc::kColumns, right = -1;
  for (int row = 0; row < pc::kRows; ++row) {
    for (int col = 0; col < pc::kColumns; ++col) {
      const std::size_t at = static_cast<std::size_t>(row * pc::kColumns + col);
      if (cells[at] == before[at]) continue;
      top = std::min(top, row);
      bottom = std::max(bottom, row);
      left = std::min(left, col);
      right = std::max(right, col);
    }
  }
  if (bottom < 0) return 0;
  return static_cast<double>((bottom + 1 - top) * (right + 1 - left)) /
         static_cast<double>(pc::kRows * pc::kColumns);
}

}  // namespace

WebpRecorder::WebpRecorder(OutputFile& out, render::PictureStyle style, bool encodeInPauses,
                           std::size_t processors)
    : out_(out), style_(style), processors_(processors) {
  if (encodeInPauses) encoder_ = std::make_unique<PauseEncoder>();
}

std::vector<WebpRecorder::Frame> WebpRecorder::framesSoFar() const {
  std::vector<Frame> frames;
  frames.reserve(log_.stills().size() + 1);
  for (const console::Still& still : log_.stills()) {
    const double share = frames.empty() ? 1.0 : changedShare(still.cells, frames.back().cells);
    frames.push_back({still.cells, still.startTick, share});
  }
  return frames;
}

void WebpRecorder::encodeFrom(const std::vector<Frame>& frames, pc::DisplayClass displayClass,
                              std::optional<Clock::time_point> deadline) {
  if (!failure_.empty()) return;
  const render::PictureSize size = render::pictureSize(displayClass, style_);
  if (!animation_) {
    animation_ = picture::WebpAnimation::create(size.width, size.height, &failure_);
    if (!animation_) return;
  }
  const double picturePixels = static_cast<double>(size.width) * size.height;
  for (; encodedFrames_ < frames.size(); ++encodedFrames_) {
    const Frame& frame = frames[encodedFrames_];
    const std::size_t threads = threadsFor(size, processors_);
    const double pixels = frame.changedShare * picturePixels;
    const Clock::time_point start = Clock::now();
    picture::WebpEffort effort = picture::kWebpSmallest;
    if (deadline) {
      const Clock::time_point latest{Clock::duration(latestDeadline_.load())};
      const double left =
          std::chrono::duration<double>(std::max(*deadline, latest) - start).count();
      const double frameSeconds =
          kShareOfPause * std::max(0.0, left) / static_cast<double>(frames.size() - encodedFrames_);
      effort = picture::planWebpEffort(frameSeconds, pixels, pace_, threads);
    }
    const render::IndexedImage image = render::drawPicture({displayClass, frame.cells}, style_);
    if (!animation_->addFrame(image, picture::webpMillisecondsAt(frame.startTick), effort, threads,
                              &failure_)) {
      return;
    }
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    pace_ = picture::webpPaceOf(effort, pixels, took, threads);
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
    // also encodes that job's frames, by the end of this pause.
    const auto pause = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(ticks * pc::kSecondsPerTick));
    const Clock::time_point deadline = Clock::now() + pause;
    latestDeadline_.store(deadline.time_since_epoch().count());
    encoder_->submit([this, frames = framesSoFar(), displayClass = video.displayClass(), deadline] {
      if (jobOutOfMemory_) return;
      try {
        encodeFrom(frames, displayClass, deadline);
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
      const double share =
          frames.empty() ? 1.0 : changedShare(video.visiblePage(), frames.back().cells);
      frames.push_back({video.visiblePage(), log_.ticks(), share});
    }
    // On the real clock what is left is encoded now, as fast as the pace allows; without
    // pauses, as small as can be.
    std::optional<Clock::time_point> deadline;
    if (encoder_) deadline = Clock::now();
    encodeFrom(frames, video.displayClass(), deadline);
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
