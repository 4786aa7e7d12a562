#include "host/draw/graphics_view.h"

#include <algorithm>
#include <new>

#include "host/draw/image_protocols.h"
#include "host/draw/sixel_encoder.h"
#include "host/draw/terminal_codes.h"
#include "picture/png_encoder.h"

namespace host {

namespace {

// The one image a run shows in kitty.
constexpr int kKittyImageId = 1;
// Every terminal that draws pixels takes the ANSI forms. The colours are reset first, so
// that the window around the picture is in the terminal's own background.
constexpr std::string_view kClearScreen = "\x1b[0m\x1b[2J";
// Runs of changed rows closer than this go as one rectangle: each costs a PNG's and an
// escape sequence's hundred bytes or so, about what eight unchanged rows of a part cost.
constexpr int kJoinRows = 8;

bool samePixel(const render::IndexedImage& a, const render::IndexedImage& b, int x, int y) {
  return a.colourAt(x, y) == b.colourAt(x, y);
}

bool rowDiffers(const render::IndexedImage& a, const render::IndexedImage& b, int y) {
  for (int x = 0; x < a.width; ++x) {
    if (!samePixel(a, b, x, y)) return true;
  }
  return false;
}

// Widens [left, right) to the changed pixels of row y.
void widenToChanges(const render::IndexedImage& a, const render::IndexedImage& b, int y, int* left,
                    int* right) {
  int x = 0;
  while (x < *left && samePixel(a, b, x, y)) ++x;
  *left = std::min(*left, x);
  int end = a.width;
  while (end > *right && samePixel(a, b, end - 1, y)) --end;
  *right = std::max(*right, end);
}

}  // namespace

std::vector<PixelRect> changedRectangles(const render::IndexedImage& before,
                                         const render::IndexedImage& after) {
  std::vector<PixelRect> rects;
  int y = 0;
  while (y < after.height) {
    if (!rowDiffers(before, after, y)) {
      ++y;
      continue;
    }
    const int top = y;
    int bottom = y;
    int left = after.width;
    int right = 0;
    for (int row = y; row < after.height && row - bottom < kJoinRows; ++row) {
      if (!rowDiffers(before, after, row)) continue;
      widenToChanges(before, after, row, &left, &right);
      bottom = row + 1;
    }
    rects.push_back({left, top, right - left, bottom - top});
    y = bottom;
  }
  return rects;
}

render::IndexedImage cropImage(const render::IndexedImage& image, const PixelRect& rect) {
  render::IndexedImage part;
  part.width = rect.width;
  part.height = rect.height;
  part.palette = image.palette;
  part.pixels.reserve(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    const auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width + rect.x;
    part.pixels.insert(part.pixels.end(), row, row + rect.width);
  }
  return part;
}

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
                           PixelGeometry window, bool kittyFrames)
    : sink_(sink), mode_(mode), style_(style), window_(window), kittyFrames_(kittyFrames) {}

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

void GraphicsView::leave() {
  if (mode_ == GraphicsMode::Kitty && shownPicture_) write(kittyDeleteImage(kKittyImageId));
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
  const bool sameSize = shownPicture_ && shownPicture_->width == picture.width &&
                        shownPicture_->height == picture.height;
  if (mode_ == GraphicsMode::Sixel) {
    const RowBand band = whole || !shownPicture_
                             ? RowBand{0, picture.height}
                             : changedRows(*shownPicture_, picture, window_.cellHeight);
    if (band.top < band.bottom) out += sixelRows(picture, band.top, band.bottom);
  } else if (mode_ == GraphicsMode::Kitty && kittyFrames_ && !whole && sameSize) {
    out += kittyChanges(*shownPicture_, picture);
  } else {
    out += pngPicture(picture);
  }
  if (synchronized_ && !out.empty()) {
    out = std::string(codes::kBeginUpdate) + out + std::string(codes::kEndUpdate);
  }
  write(out);
  shownFrame_ = frame;
  shownPicture_ = std::move(picture);
}

bool GraphicsView::encodePng(const render::IndexedImage& image, std::vector<std::uint8_t>* png) {
  std::string err;
  if (picture::encodePngQuickly(image, png, &err)) return true;
  if (failure_.empty()) failure_ = err;
  return false;
}

std::string GraphicsView::pngPicture(const render::IndexedImage& image) {
  std::vector<std::uint8_t> png;
  if (!encodePng(image, &png)) return {};
  return codes::cursorPosition(0, 0) +
         (mode_ == GraphicsMode::Kitty ? kittyPicture(png, kKittyImageId) : inlinePicture(png));
}

// The image kitty shows is edited where it changed; the cursor does not take part.
std::string GraphicsView::kittyChanges(const render::IndexedImage& before,
                                       const render::IndexedImage& after) {
  std::string out;
  for (const PixelRect& rect : changedRectangles(before, after)) {
    std::vector<std::uint8_t> png;
    if (!encodePng(cropImage(after, rect), &png)) return out;
    out += kittyFramePart(png, kKittyImageId, rect.x, rect.y, rect.width, rect.height);
  }
  return out;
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
  sink_.write(bytes);
}

}  // namespace host
