#include "host/record/gif_recorder.h"

#include <algorithm>
#include <new>

#include "console/shown_text.h"
#include "host/posix/memory_room.h"
#include "picture/gif_delay.h"
#include "picture/gif_file.h"
#include "picture/parallel.h"
#include "picture/used_colours.h"
#include "render/rasterizer.h"

namespace host {

namespace {

// The screens of one display class drawn in `style` as the bytes of an animated GIF played
// once. Its colour table holds only the colours some frame shows, the colours later frames
// change pixels to first: those frames store little more than their changes. Fails (no
// frames) with a message in `err`; throws std::bad_alloc. `effort`: how hard each frame's
// compression tries.
bool encodeAnimation(pc::DisplayClass displayClass, const render::PictureStyle& style,
                     const std::vector<render::AnimationFrame>& frames,
                     std::vector<std::uint8_t>* gif, std::string* err, GifFrameCache& cache,
                     picture::GifEffort effort) {
  if (frames.empty()) {
    if (err) *err = "GIF: no frames";
    return false;
  }
  const render::PictureSize size = render::pictureSize(displayClass, style);
  // Stretching and enlarging add no colours, so they are counted on the plain frames.
  picture::UsedColours used(render::screenPalette(displayClass, style.monitor));
  for (const render::AnimationFrame& frame : frames) {
    used.countFrame(render::rasterizeFrame({displayClass, frame.cells}, style.monitor));
  }
  auto file = picture::GifFile::create(size.width, size.height, used.palette(), err);
  if (file == nullptr) return false;
  // The frames are drawn and compressed on the process's threads, a few at a time: a
  // picture enlarged four times is 6 MB, and no more than these are held at once, nor more
  // than the memory left holds (a frame drawn, remapped and tried compressed in a few ways,
  // on a thread's stack of its own).
  constexpr std::size_t kMostFramesAtOnce = 8;
  constexpr std::size_t kPicturesHeldPerFrame = 4;
  constexpr std::size_t kThreadStack = 8 * 1024 * 1024;
  const std::size_t perFrame = kPicturesHeldPerFrame * static_cast<std::size_t>(size.width) *
                                   static_cast<std::size_t>(size.height) +
                               kThreadStack;
  const std::size_t batch = std::max<std::size_t>(
      1, std::min({kMostFramesAtOnce, picture::usableThreads(), memoryRoom() / perFrame}));
  for (std::size_t first = 0; first < frames.size(); first += batch) {
    const std::size_t count = std::min(batch, frames.size() - first);
    std::vector<render::IndexedImage> images(count);
    std::vector<int> delays(count);
    std::vector<picture::GifFramePixels> compressed(count);
    for (std::size_t i = 0; i < count; ++i) {
      if (const auto* known = cache.find(frames, first + i, used.palette())) compressed[i] = *known;
    }
    // A frame is drawn to be compressed, or to be what the next frame is compared with.
    auto mustDraw = [&](std::size_t index) {
      const bool next = index + 1 < frames.size() &&
                        (index + 1 >= first + count ? !cache.find(frames, index + 1, used.palette())
                                                    : compressed[index + 1 - first].codeBits == 0);
      return compressed[index - first].codeBits == 0 || next;
    };
    picture::runInParallel(count, [&](std::size_t i) {
      const render::AnimationFrame& frame = frames[first + i];
      delays[i] = frame.delayCentiseconds;
      if (!mustDraw(first + i)) return;
      images[i] = used.remap(render::drawPicture({displayClass, frame.cells}, style));
    });
    if (!file->addFrames(images, delays, err, &compressed, effort)) return false;
    for (std::size_t i = 0; i < count; ++i) {
      cache.keep(frames, first + i, used.palette(), std::move(compressed[i]));
    }
  }
  return file->finish(gif, err);
}

}  // namespace

const picture::GifFramePixels* GifFrameCache::find(
    const std::vector<render::AnimationFrame>& frames, std::size_t index,
    const std::vector<render::Rgb>& palette) const {
  const auto& [key, previous] = keyOf(frames, index);
  for (const Entry& entry : entries_) {
    if (entry.cells == key && entry.previous == previous && entry.palette == palette) {
      return &entry.pixels;
    }
  }
  return nullptr;
}

void GifFrameCache::keep(const std::vector<render::AnimationFrame>& frames, std::size_t index,
                         const std::vector<render::Rgb>& palette, picture::GifFramePixels pixels) {
  if (find(frames, index, palette)) return;
  const auto& [key, previous] = keyOf(frames, index);
  // Frames compressed in another colour table can no longer be taken.
  if (!entries_.empty() && entries_.back().palette != palette) entries_.clear();
  entries_.push_back({key, previous, palette, std::move(pixels)});
}

std::pair<pc::VideoAdapter::Page, std::optional<pc::VideoAdapter::Page>> GifFrameCache::keyOf(
    const std::vector<render::AnimationFrame>& frames, std::size_t index) {
  if (index == 0) return {frames[0].cells, std::nullopt};
  return {frames[index].cells, frames[index - 1].cells};
}

int GifRecorder::delayCentiseconds(long startTick, long endTick) {
  return picture::gifDelayCentiseconds(startTick, endTick);
}

GifRecorder::GifRecorder(OutputFile& out, render::PictureStyle style, bool encodeInPauses)
    : out_(out), style_(style) {
  if (encodeInPauses) encoder_ = std::make_unique<PauseEncoder>();
}

std::vector<render::AnimationFrame> GifRecorder::framesEndingOn(
    const pc::VideoAdapter::Page& finalCells, long endTick) const {
  std::vector<render::AnimationFrame> frames;
  for (const console::Still& still : log_.stills()) {
    frames.push_back({still.cells, delayCentiseconds(still.startTick, still.endTick)});
  }
  if (log_.stills().empty() || log_.stills().back().cells != finalCells) {
    frames.push_back({finalCells, delayCentiseconds(endTick, endTick)});
  }
  return frames;
}

// Running out of memory here loses the GIF, never the run the recorder watches.
void GifRecorder::pauseBegins(const pc::VideoAdapter& video, int ticks) {
  if (outOfMemory_) return;
  try {
    log_.pauseBegins(video, ticks);
    if (!encoder_) return;
    if (ticks < (encoder_->hasThread() ? kTicksWorthEncodingGif : kTicksWorthEncodingOnOwnThread)) {
      return;
    }
    // The screen does not change during the pause: if nothing follows, the GIF ends on it.
    std::vector<render::AnimationFrame> frames = framesEndingOn(video.visiblePage(), log_.ticks());
    const pc::DisplayClass displayClass = video.displayClass();
    encoder_->submit([this, frames = std::move(frames), displayClass] {
      Encoded encoded{frames, {}};
      std::string why;
      if (encodeAnimation(displayClass, style_, frames, &encoded.gif, &why, cache_, effort())) {
        encoded_ = std::move(encoded);
      }
    });
  } catch (const std::bad_alloc&) {
    outOfMemory_ = true;
  }
}

// On the program's own thread (no other to be had) the frames get the quick choice: one
// processor must do in a pause what all of them do otherwise.
picture::GifEffort GifRecorder::effort() const {
  return encoder_ && !encoder_->hasThread() ? picture::GifEffort::Quick
                                            : picture::GifEffort::Smallest;
}

bool GifRecorder::finish(const pc::VideoAdapter& video, std::string* err) {
  if (outOfMemory_) {
    if (err) *err = notWrittenForMemory(out_);
    return false;
  }
  try {
    const std::vector<render::AnimationFrame> frames =
        framesEndingOn(video.visiblePage(), log_.ticks());
    if (encoder_) encoder_->wait();
    if (encoded_ && encoded_->frames == frames) {
      usedPauseEncoding_ = true;
      return out_.write(encoded_->gif, err) && out_.commit(err);
    }
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!encodeAnimation(video.displayClass(), style_, frames, &bytes, &why, cache_, effort())) {
      if (err) *err = console::shownText(out_.name()) + ": " + why;
      return false;
    }
    return out_.write(bytes, err) && out_.commit(err);
  } catch (const std::bad_alloc&) {
    if (err) *err = notWrittenForMemory(out_);
    return false;
  }
}

}  // namespace host
