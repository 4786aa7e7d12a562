#pragma once

namespace pc {

class VideoAdapter;

// Told of every change of the adapter's visible state. Views (terminal, recorder, GIF)
// implement it; the adapter calls it synchronously, in the order the changes happen.
class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;

  // One cell of the visible page changed (row and column from 1).
  virtual void cellChanged(const VideoAdapter& adapter, int row, int col) = 0;
  // Many cells changed at once (mode switch, clear, scroll, page flip): repaint from the cells.
  virtual void screenChanged(const VideoAdapter& adapter) = 0;
  virtual void borderChanged(const VideoAdapter& adapter) = 0;
  virtual void cursorChanged(const VideoAdapter& adapter) = 0;
  // The speaker beeped (character code 7 written).
  virtual void bell(const VideoAdapter&) {}
  // The end of one console call: what changed should now be shown.
  virtual void present(const VideoAdapter& adapter) = 0;
  // The program waits `ticks` clock ticks with the screen standing still.
  virtual void pauseBegins(const VideoAdapter&, int /*ticks*/) {}
};

}  // namespace pc
