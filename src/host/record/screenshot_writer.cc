#include "host/record/screenshot_writer.h"

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "console/shown_text.h"
#include "host/posix/memory_room.h"
#include "pc/tick_clock.h"
#include "picture/parallel.h"
#include "picture/png_encoder.h"
#include "picture/zlib_stream.h"
#include "picture/zopfli_plan.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// What the end of a zopfli run takes before its file is ready (the stream through the
// pipe, the PNG put together), kept free at the end of the pause.
constexpr double kFinishingSeconds = 0.1;
// The most the hand-over waits for a job that is ending (a zopfli being stopped, its
// child reaped).
constexpr std::chrono::milliseconds kMostWaitAtEnd{10};

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double secondsUntil(Clock::time_point deadline) {
  return std::chrono::duration<double>(deadline - Clock::now()).count();
}

}  // namespace

ScreenshotWriter::ScreenshotWriter(OutputFile& out, render::PictureStyle style, bool encodeInPauses,
                                   std::size_t processorsLeft)
    : out_(out), style_(style), processorsLeft_(processorsLeft) {
  if (encodeInPauses) encoder_ = std::make_unique<PauseEncoder>();
}

void ScreenshotWriter::callEnded(const pc::VideoAdapter& video) {
  shown_ = render::captureFrame(video);
}

render::ScreenFrame ScreenshotWriter::lastShown(const pc::VideoAdapter& video) const {
  return shown_ ? *shown_ : render::captureFrame(video);
}

// A job that cannot be queued for lack of memory leaves the picture to the end of the
// run, and the run goes on.
void ScreenshotWriter::pauseBegins(const pc::VideoAdapter& video, int ticks) {
  if (!encoder_ || ticks < kTicksWorthEncodingPng) return;
  try {
    submitEncoding(video, ticks);
  } catch (const std::bad_alloc&) {
  }
}

void ScreenshotWriter::submitEncoding(const pc::VideoAdapter& video, int ticks) {
  const render::ScreenFrame frame = lastShown(video);
  const Deadline deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(ticks * pc::kSecondsPerTick));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (submitted_ == frame) return;
    submitted_ = frame;
    // The frame being compressed is no longer the last one shown.
    if (child_) child_->stop();
  }
  encoder_->submit([this, frame, deadline] { encode(frame, deadline); });
}

void ScreenshotWriter::publish(Encoded encoded) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!encoded_ || !(encoded_->frame == encoded.frame) ||
      encoded.png.size() < encoded_->png.size()) {
    encoded_ = std::move(encoded);
  }
}

// zlib's best first, so that a file is ready within the pause whatever follows; then
// zopfli's where the pause, the processors and the memory leave room for a pass or more.
void ScreenshotWriter::encode(const render::ScreenFrame& frame, Deadline deadline) {
  picture::PngDraft draft;
  std::string why;
  if (!picture::draftPng(render::drawPicture(frame, style_), &draft, &why)) return;
  publish({frame, picture::pngFileOf(draft, draft.compressed), false});
  // The machine's speed now, other work included: zlib once more over the same rows, a
  // hundredth of what zopfli will take.
  const Clock::time_point start = Clock::now();
  picture::zlibStream(draft.rows);
  const double zlibSeconds = secondsSince(start);

  const std::size_t usable = picture::usableThreads();
  const picture::ZopfliBudget budget{secondsUntil(deadline) - kFinishingSeconds,
                                     usable > processorsLeft_ ? usable - processorsLeft_ : 1,
                                     memoryRoom(),
                                     picture::slownessOf(draft.rows.size(), zlibSeconds)};
  const std::optional<picture::ZopfliEffort> effort =
      picture::planZopfli(draft.rows.size(), budget);
  if (!effort) return;
  CompressionChild child;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (finished_ || !(submitted_ == frame)) return;
    if (!child.start(draft.rows, *effort, secondsUntil(deadline) - kFinishingSeconds)) return;
    child_ = &child;
  }
  std::optional<std::vector<std::uint8_t>> stream = child.collect();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    child_ = nullptr;
  }
  if (stream && stream->size() < draft.compressed.size()) {
    publish({frame, picture::pngFileOf(draft, *stream), true});
  }
}

// No pause hides zopfli's second or two here: zlib's best keeps the hand-over on time.
bool ScreenshotWriter::writeAtEnd(const render::ScreenFrame& frame, std::string* err) {
  render::IndexedImage image;
  try {
    image = render::drawPicture(frame, style_);
  } catch (const std::bad_alloc&) {
    if (err) *err = notWrittenForMemory(out_);
    return false;
  }
  return writePng(out_, image, err);
}

bool ScreenshotWriter::finish(const pc::VideoAdapter& video, std::string* err) {
  const render::ScreenFrame frame = lastShown(video);
  std::optional<Encoded> ready;
  if (encoder_) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
      if (child_) child_->stop();
    }
    encoder_->waitFor(kMostWaitAtEnd);
    std::lock_guard<std::mutex> lock(mutex_);
    if (encoded_ && encoded_->frame == frame) ready = std::move(encoded_);
  }
  if (!ready) return writeAtEnd(frame, err);
  usedPauseEncoding_ = true;
  usedZopfli_ = ready->zopfli;
  return out_.write(ready->png, err) && out_.commit(err);
}

bool writePng(OutputFile& out, const render::IndexedImage& image, std::string* err,
              picture::Compression compression) {
  std::vector<std::uint8_t> bytes;
  std::string why;
  bool encoded = false;
  try {
    encoded = picture::encodePng(image, &bytes, &why, compression);
  } catch (const std::bad_alloc&) {
    if (err) *err = notWrittenForMemory(out);
    return false;
  }
  if (!encoded) {
    if (err) *err = console::shownText(out.name()) + ": " + why;
    return false;
  }
  return out.write(bytes, err) && out.commit(err);
}

}  // namespace host
