#pragma once

#include "pc/video_adapter.h"

namespace console {

// Told of the run-time's own moments, which the display hardware knows nothing of: the end
// of each console call and the start of each pause. Views that show the screen as the
// program goes (terminal, recordings, pictures) implement what they need; every notice is
// ignored unless overridden.
class RunObserver {
 public:
  virtual ~RunObserver() = default;

  // A console call ended: what it changed on the screen should be shown now.
  virtual void callEnded(const pc::VideoAdapter&) {}
  // The program now waits `ticks` clock ticks with the screen standing still.
  virtual void pauseBegins(const pc::VideoAdapter&, int /*ticks*/) {}
};

}  // namespace console
