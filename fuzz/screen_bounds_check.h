#pragma once

#include "console/run_observer.h"
#include "console/runtime.h"
#include "console/text_console.h"
#include "pc/screen_observer.h"
#include "pc/video_adapter.h"

namespace fuzzing {

// After any console call: the console's cursor is on the screen and is the adapter's, and
// a wrap is pending only at the end of row 24 or 25.
void checkConsole(const console::TextConsole& con, const pc::VideoAdapter& video);

// Watches an adapter while a target runs: every changed cell and every cursor position
// the adapter reports must lie on the 80 x 25 screen, and at the end of each console call
// the console must pass checkConsole. Registers itself for its lifetime.
class ScreenBoundsCheck : public console::RunObserver {
 public:
  explicit ScreenBoundsCheck(console::Runtime& runtime);
  ~ScreenBoundsCheck() override;
  ScreenBoundsCheck(const ScreenBoundsCheck&) = delete;
  ScreenBoundsCheck& operator=(const ScreenBoundsCheck&) = delete;

  void cellChanged(const pc::VideoAdapter& adapter, int row, int col) override;
  void cursorChanged(const pc::VideoAdapter& adapter) override;
  void callEnded(const pc::VideoAdapter& adapter) override;

 private:
  console::Runtime& runtime_;
};

}  // namespace fuzzing
