#pragma once

#include "console/view_event.h"
#include "host/draw/terminal_view.h"

namespace host {

// The terminal view of the user's own window, which follows the window's events: a
// resized window is repainted at its new size, an uncovered one (after a stop) whole. A
// view of a terminal of its own (a recording's) keeps its size and ignores them.
class WindowView : public TerminalView {
 public:
  using TerminalView::TerminalView;

  void viewEvent(const pc::VideoAdapter& video, const console::ViewEvent& event) override {
    if (event.kind == console::ViewEvent::Kind::Resized) {
      resize(video, event.rows, event.columns);
    } else {
      paintAll(video);
    }
  }
};

}  // namespace host
