#pragma once

#include <optional>

#include "console/run_context.h"
#include "console/text_console.h"

namespace console {

enum class Axis { X, Y };

// The hardware mode that a display mode number gives on a display class, with the
// hardware mode now in force; nothing when the class refuses it. `colourSwitch` as passed.
std::optional<pc::HardwareMode> hardwareModeFor(pc::DisplayClass displayClass,
                                                pc::HardwareMode currentHardwareMode, int mode,
                                                std::optional<int> colourSwitch);

// Display mode switching, the world window of the graphics modes, and low memory.
class DisplayModes {
 public:
  DisplayModes(RunContext& context, TextConsole& console);

  // Refused modes and pages are error 5 and change nothing. The hardware mode in force is
  // kept without touching the screen; another one clears it.
  void setDisplayMode(int mode, std::optional<int> colourSwitch = std::nullopt,
                      std::optional<int> activePage = std::nullopt,
                      std::optional<int> visualPage = std::nullopt);
  // Sets the hardware mode the machine started in, if another is in force.
  void restoreStartupMode();

  void setWorldWindow(double x1, double y1, double x2, double y2, bool screenOrientation);
  void removeWorldWindow();
  double mapToPhysical(double value, Axis axis);

  int peekLowMemory(int segment, int offset);

 private:
  struct WorldWindow {
    double xMin, xMax, yMin, yMax;
    bool screenOrientation;
  };
  void switchHardwareMode(pc::HardwareMode hardwareMode);
  pc::PixelSize requireGraphics();

  RunContext& context_;
  TextConsole& console_;
  std::optional<WorldWindow> window_;
};

}  // namespace console
