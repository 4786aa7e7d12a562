#pragma once

#include <optional>
#include <string>

#include "console/run_observer.h"
#include "host/graphics_mode.h"
#include "host/output_sink.h"
#include "host/picture_fit.h"
#include "render/image.h"
#include "render/picture_style.h"
#include "render/screen_frame.h"

namespace host {

// Shows the stand-in's screen as the adapter's picture in a terminal that draws pixels:
// each screen the program waits on (a still, as the GIF records them) is drawn at the
// window's top-left, one picture pixel a screen pixel, in `mode` (kitty, sixel or iterm).
// kitty gets the whole PNG under one image id, so the new still replaces the old; iterm
// the whole PNG; sixel only the band of text rows that changed since the last still.
class GraphicsView : public console::RunObserver {
 public:
  GraphicsView(OutputSink& sink, GraphicsMode mode, render::PictureStyle style,
               PixelGeometry window);

  // A still: drawn when it differs from the one shown. The first clears the window.
  void pauseBegins(const pc::VideoAdapter& video, int ticks) override;
  // The terminal may show anything now (a continue, a resize): cleared and the still
  // shown drawn again.
  void paintAll(const pc::VideoAdapter& video);
  void resize(const pc::VideoAdapter& video, PixelGeometry window);
  // The run ends: the screen it ended on, when that is not the still shown.
  void finish(const pc::VideoAdapter& video);
  // The first text row below the picture (from 0): where the next program writes.
  int rowBelowPicture() const;
  // The bytes written so far, and the first failure to encode a picture, if any.
  long long bytesWritten() const { return bytes_; }
  const std::string& failure() const { return failure_; }

 private:
  void show(const render::ScreenFrame& frame, bool whole);
  void showPicture(const render::ScreenFrame& frame, bool whole);
  std::string pngPicture(const render::IndexedImage& image);
  std::string sixelRows(const render::IndexedImage& image, int top, int bottom);
  void write(const std::string& bytes);

  OutputSink& sink_;
  GraphicsMode mode_;
  render::PictureStyle style_;
  PixelGeometry window_;
  bool cleared_ = false;
  std::optional<render::ScreenFrame> shownFrame_;
  std::optional<render::IndexedImage> shownPicture_;
  long long bytes_ = 0;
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

}  // namespace host
