#pragma once

#include <string_view>

#include "console/view_event.h"
#include "pc/screen_observer.h"
#include "pc/video_adapter.h"

namespace console {

// A view of the run (terminal, recordings, pictures): told of every change of the screen,
// as the display hardware sees it, and of the run-time's own moments, which the hardware
// knows nothing of: the end of each console call, the start of each pause, the scenes the program
// names, and the view events from outside. Attached once with Runtime::attach. Every notice is
// ignored unless overridden.
class RunObserver : public pc::ScreenObserver {
 public:
  // A console call ended: what it changed on the screen should be shown now.
  virtual void callEnded(const pc::VideoAdapter&) {}
  // The program now waits `ticks` clock ticks with the screen unchanged.
  virtual void pauseBegins(const pc::VideoAdapter&, int /*ticks*/) {}
  // The program begins a part of its run that it names (a scene of an animation): what it
  // shows next is that part's first.
  virtual void sceneBegins(const pc::VideoAdapter&, std::string_view /*name*/) {}
  // A window was resized or uncovered (see ViewEvent); called before callEnded, so that a
  // view repaints at its new size before it shows the call's cells.
  virtual void viewEvent(const pc::VideoAdapter&, const ViewEvent&) {}
};

}  // namespace console
