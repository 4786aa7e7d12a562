#include "host/graphics_view.h"

#include <algorithm>
#include <new>

#include "host/image_protocols.h"
#include "host/sixel_encoder.h"
#include "host/terminal_codes.h"
#include "picture/png_encoder.h"

namespace host {

namespace {

// The one image a run shows in kitty.
constexpr int kKittyImageId = 1;
// Every terminal that draws pixels takes the ANSI forms.
constexpr std::string_view kClearScreen = "\x1b[2J";

bool rowDiffers(const render::IndexedImage& a, const render::IndexedImage& b, int y) {
  for (int x = 0; x < a.width; ++x) {
    if (!(a.colourAt(x, y) == b.colourAt(x, y))) return true;
  }
  return false;
}

}  // namespace

RowBand changedRows(const render::IndexedImage& before, const render::IndexedImage& after,
                    int cellHeight) {
  if (before.width != after.width || before.height != after.height) return {0, after.height};
  int top = 0;
  while (top < after.height && !rowDiffers(before, after, top)) ++top;
  if (top == after.height) return {after.height, after.height};
  int bottom = after.height;
  while (bottom > top && !rowDiffers(before, after, bottom - 1)) --bottom;
  const int cell = std::max(1, cellHeight);
  top = top / cell * cell;
  bottom = std::min(after.height, (bottom + cell - 1) / cell * cell);
  return {top, bottom};
}

GraphicsView::GraphicsView(OutputSink& sink, GraphicsMode mode, render::PictureStyle style,
                           PixelGeometry window)
    : sink_(sink), mode_(mode), style_(style), window_(window) {}

void GraphicsView::pauseBegins(const pc::VideoAdapter& video, int) {
  const render::ScreenFrame frame = render::captureFrame(video);
  if (shownFrame_ && *shownFrame_ == frame) return;
  show(frame, false);
}

// The still shown is drawn again, not the cells as they are now: a repaint in the middle
// of a console call shows the screen that stood.
void GraphicsView::paintAll(const pc::VideoAdapter&) {
  cleared_ = false;
  if (shownFrame_) {
    show(*shownFrame_, true);
  } else {
    write(std::string(kClearScreen));
    cleared_ = true;
  }
}

void GraphicsView::resize(const pc::VideoAdapter& video, PixelGeometry window) {
  if (window.known()) window_ = window;
  paintAll(video);
}

void GraphicsView::finish(const pc::VideoAdapter& video) {
  pauseBegins(video, 0);
}

int GraphicsView::rowBelowPicture() const {
  const render::PictureSize size =
      shownPicture_ ? render::PictureSize{shownPicture_->width, shownPicture_->height}
                    : render::PictureSize{};
  return rowsCovered(size.height, window_);
}

// The clear, when it is due, and the picture go out in one write.
void GraphicsView::show(const render::ScreenFrame& frame, bool whole) {
  try {
    showPicture(frame, whole);
  } catch (const std::bad_alloc&) {
    // The terminal keeps what it shows; the run goes on.
    if (failure_.empty()) failure_ = "terminal picture: out of memory";
  }
}

void GraphicsView::showPicture(const render::ScreenFrame& frame, bool whole) {
  std::string out;
  if (!cleared_) {
    out = std::string(kClearScreen);
    cleared_ = true;
    whole = true;
  }
  render::IndexedImage picture = render::drawPicture(frame, style_);
  if (mode_ == GraphicsMode::Sixel) {
    const RowBand band = whole || !shownPicture_
                             ? RowBand{0, picture.height}
                             : changedRows(*shownPicture_, picture, window_.cellHeight);
    if (band.top < band.bottom) out += sixelRows(picture, band.top, band.bottom);
  } else {
    out += pngPicture(picture);
  }
  write(out);
  shownFrame_ = frame;
  shownPicture_ = std::move(picture);
}

std::string GraphicsView::pngPicture(const render::IndexedImage& image) {
  std::vector<std::uint8_t> png;
  std::string err;
  if (!picture::encodePngQuickly(image, &png, &err)) {
    if (failure_.empty()) failure_ = err;
    return {};
  }
  return codes::cursorPosition(0, 0) +
         (mode_ == GraphicsMode::Kitty ? kittyPicture(png, kKittyImageId) : inlinePicture(png));
}

// A sixel picture starts at the cursor's cell, so the band starts on a text row.
std::string GraphicsView::sixelRows(const render::IndexedImage& image, int top, int bottom) {
  std::string sixel;
  std::string err;
  if (!encodeSixel(image, top, bottom, &sixel, &err)) {
    if (failure_.empty()) failure_ = err;
    return {};
  }
  return codes::cursorPosition(top / std::max(1, window_.cellHeight), 0) + sixel;
}

void GraphicsView::write(const std::string& bytes) {
  if (bytes.empty()) return;
  bytes_ += static_cast<long long>(bytes.size());
  sink_.write(bytes);
}

}  // namespace host
