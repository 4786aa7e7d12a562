#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/run_observer.h"
#include "host/ask/graphics_mode.h"
#include "host/ask/picture_fit.h"
#include "host/posix/output_sink.h"
#include "render/image.h"
#include "render/picture_style.h"
#include "render/screen_frame.h"

namespace host {

// Shows the stand-in's screen as the adapter's picture in a terminal that draws pixels:
// each screen the program waits on (a still, as the GIF records them) is drawn at the
// window's top-left, one picture pixel a screen pixel, in `mode` (kitty, sixel or iterm).
// kitty gets the first still's whole PNG under one image id, then only the rectangles that
// changed, as PNGs written into the shown image, where it takes such frames
// (`kittyFrames`), otherwise each still's whole PNG under the same id; iterm the whole PNG;
// sixel only the band of text rows that changed since the last still. The window is
// cleared in the terminal's own colours (a style reset first) before the first picture. A terminal
// with synchronized output gets each still between its begin and end, so no half-drawn still is
// shown.
class GraphicsView : public console::RunObserver {
 public:
  GraphicsView(OutputSink& sink, GraphicsMode mode, render::PictureStyle style,
               PixelGeometry window, bool kittyFrames = true);

  // A still: drawn when it differs from the one shown. The first clears the window.
  void pauseBegins(const pc::VideoAdapter& video, int ticks) override;
  // The terminal may show anything now (a continue, a resize): cleared and the still
  // shown drawn again.
  void paintAll(const pc::VideoAdapter& video);
  void resize(const pc::VideoAdapter& video, PixelGeometry window);
  void setSynchronized(bool synchronized) { synchronized_ = synchronized; }
  // The view gives way to another (the cells): what the terminal keeps of the picture
  // apart from the text (kitty's image) is deleted.
  void leave();
  // The run ends: the screen it ended on, when that is not the still shown.
  void finish(const pc::VideoAdapter& video);
  // The first text row below the picture (from 0): where the next program writes.
  int rowBelowPicture() const;
  // The first failure to encode a picture, if any.
  const std::string& failure() const { return failure_; }

 private:
  void show(const render::ScreenFrame& frame, bool whole);
  void showPicture(const render::ScreenFrame& frame, bool whole);
  std::string pngPicture(const render::IndexedImage& image);
  std::string sixelRows(const render::IndexedImage& image, int top, int bottom);
  std::string kittyChanges(const render::IndexedImage& before, const render::IndexedImage& after);
  bool encodePng(const render::IndexedImage& image, std::vector<std::uint8_t>* png);
  void write(const std::string& bytes);

  OutputSink& sink_;
  GraphicsMode mode_;
  render::PictureStyle style_;
  PixelGeometry window_;
  bool kittyFrames_;
  bool cleared_ = false;
  bool synchronized_ = false;
  std::optional<render::ScreenFrame> shownFrame_;
  std::optional<render::IndexedImage> shownPicture_;
  std::string failure_;
};

// The rows [top, bottom) where two pictures of the same size differ in colour, widened to
// whole text rows of `cellHeight` pixels; top == bottom when they do not differ.
struct RowBand {
  int top = 0;
  int bottom = 0;
};
RowBand changedRows(const render::IndexedImage& before, const render::IndexedImage& after,
                    int cellHeight);

// The parts where two pictures of the same size differ: a rectangle for each run of
// changed pixel rows (runs closer than a few rows joined), as narrow as its changes. None
// when the pictures do not differ.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelRect&) const = default;
};
std::vector<PixelRect> changedRectangles(const render::IndexedImage& before,
                                         const render::IndexedImage& after);

// The rectangle of `image`, in its palette.
render::IndexedImage cropImage(const render::IndexedImage& image, const PixelRect& rect);

}  // namespace host
