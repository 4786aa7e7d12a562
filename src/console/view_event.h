#pragma once

#include <optional>

namespace console {

// Something outside the stand-in machine that its views must follow: the window a view
// shows the screen in has a new size, or the program was continued after a stop and the
// window may show anything now.
struct ViewEvent {
  enum class Kind { Resized, Repaint };
  Kind kind = Kind::Repaint;
  // The window's new size (Resized only).
  int rows = 0;
  int columns = 0;
};

// Where view events wait until the run-time hands them on. A host queues them as they
// happen (from a signal handler, say); the run-time takes them at one point of its run,
// RunContext::handleEvents, at the end of each console call and each time a pause wakes.
class ViewEventSource {
 public:
  virtual ~ViewEventSource() = default;
  // Called when a pause wakes, before the events are taken: a host reads what came from
  // outside meanwhile (a terminal's answers, say), which may change how it shows the screen.
  virtual void takeNews() {}
  // The oldest event not yet taken, if any.
  virtual std::optional<ViewEvent> nextEvent() = 0;
};

}  // namespace console
