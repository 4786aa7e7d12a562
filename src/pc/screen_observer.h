#pragma once

namespace pc {

class VideoAdapter;

// Told of every change of the adapter's visible state. Views (terminal, recorder, GIF)
// implement what they need; the adapter calls it synchronously, in the order the changes
// happen. Every notice is ignored unless overridden.
class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;

  // One cell of the visible page changed (row and column from 1).
  virtual void cellChanged(const VideoAdapter&, int /*row*/, int /*col*/) {}
  // Many cells changed at once (mode switch, clear, scroll, page flip): repaint from the cells.
  virtual void screenChanged(const VideoAdapter&) {}
  virtual void borderChanged(const VideoAdapter&) {}
  virtual void cursorChanged(const VideoAdapter&) {}
  // The speaker beeped (character code 7 written).
  virtual void bell(const VideoAdapter&) {}
};

}  // namespace pc
