#pragma once

#include "console/view_event.h"
#include "host/ask/picture_fit.h"
#include "host/draw/graphics_view.h"
#include "host/terminal/terminal_session.h"

namespace host {

// The picture view of the user's own window, which follows the window's events: after a
// resize it takes the window's new pixel size (from `fd`, or from the cell size the
// terminal answered) and draws the still again, after a continue it draws it again.
class WindowPicture : public GraphicsView {
 public:
  WindowPicture(OutputSink& sink, GraphicsMode mode, render::PictureStyle style,
                PixelGeometry window, int fd, int replyCellWidth, int replyCellHeight,
                bool kittyFrames)
      : GraphicsView(sink, mode, style, window, kittyFrames),
        fd_(fd),
        replyCellWidth_(replyCellWidth),
        replyCellHeight_(replyCellHeight) {}

  void viewEvent(const pc::VideoAdapter& video, const console::ViewEvent& event) override {
    if (event.kind == console::ViewEvent::Kind::Resized) {
      resize(video, windowGeometry(fd_, replyCellWidth_, replyCellHeight_));
    } else {
      paintAll(video);
    }
  }

 private:
  int fd_;
  int replyCellWidth_;
  int replyCellHeight_;
};

}  // namespace host
