/*
 * Remembers the latest frame shown and makes its PNG either in finish or, when a pause is long
 * enough, ahead of time in an encoder job. A PNG made ahead is written only if its frame equals
 * the final one; otherwise finish draws and encodes the picture itself.
 */
#include "host/screenshot_writer.h"

#include "host/png_file.h"
#include "picture/png_encoder.h"

namespace host {

ScreenshotWriter::ScreenshotWriter(OutputFile& out, render::PictureStyle style, bool encodeInPauses)
    : out_(out), style_(style) {
  if (encodeInPauses) encoder_ = std::make_unique<PauseEncoder>();
}

void ScreenshotWriter::callEnded(const pc::VideoAdapter& video) {
  shown_ = render::captureFrame(video);
}

render::ScreenFrame ScreenshotWriter::lastShown(const pc::VideoAdapter& video) const {
  return shown_ ? *shown_ : render::captureFrame(video);
}

void ScreenshotWriter::pauseBegins(const pc::VideoAdapter& video, int ticks) {
  if (!encoder_ || ticks < kTicksWorthEncodingPng) return;
  const render::ScreenFrame frame = lastShown(video);
  // A frame already handed over is not submitted again, even if its encoding failed.
  if (submitted_ == frame) return;
  submitted_ = frame;
  // The job holds its own copy of the frame, so a later callEnded cannot change what it draws.
  encoder_->submit([this, frame] {
    Encoded encoded{frame, {}};
    std::string why;
    if (picture::encodePng(render::drawPicture(frame, style_), &encoded.png, &why)) {
      encoded_ = std::move(encoded);
    }
  });
}

bool ScreenshotWriter::finish(const pc::VideoAdapter& video, std::string* err) {
  const render::ScreenFrame frame = lastShown(video);
  // The job writes encoded_, so it must be over before the comparison below reads it.
  if (encoder_) encoder_->wait();
  if (encoded_ && encoded_->frame == frame) {
    usedPauseEncoding_ = true;
    return out_.write(encoded_->png, err) && out_.commit(err);
  }
  // Without pauses (a virtual clock) nothing hides zopfli's second or two: zlib's best
  // keeps the time to the hand-over.
  const auto compression = encoder_ ? picture::Compression::Smallest : picture::Compression::Zlib;
  return writePng(out_, render::drawPicture(frame, style_), err, compression);
}

}  // namespace host
