/*
 * Decides which hardware mode a display mode number gives, switches to it, and keeps the world
 * window that coordinates are mapped through. hardwareModeFor only decides, from the display class
 * and the mode in force; setDisplayMode acts on its answer once the pages have passed too. Both
 * ways of changing mode go through switchHardwareMode, so the console and the window are reset
 * with the hardware. The window calls need a graphics mode in force.
 */
#include "console/display_modes.h"

#include <algorithm>

#include "console/runtime_error.h"

namespace console {

using pc::DisplayClass;
using pc::HardwareMode;

namespace {

bool isColourGraphicsClass(DisplayClass c) {
  return c == DisplayClass::Cga || c == DisplayClass::Mcga || c == DisplayClass::EgaColour ||
         c == DisplayClass::Vga;
}

bool isEgaColourOrVga(DisplayClass c) {
  return c == DisplayClass::EgaColour || c == DisplayClass::Vga;
}

}  // namespace

std::optional<HardwareMode> hardwareModeFor(DisplayClass c, HardwareMode current, int mode,
                                            std::optional<int> colourSwitch) {
  // An absent switch counts as off here; mode 1 has to look at colourSwitch itself to tell absent
  // from 0.
  const bool colourOn = colourSwitch.value_or(0) != 0;
  const auto onlyIf = [](bool accepted, HardwareMode m) {
    return accepted ? std::optional<HardwareMode>(m) : std::nullopt;
  };
  switch (mode) {
    case 0:
      if (pc::isMonochrome(c)) return HardwareMode::MonoText;
      // Text keeps 40 columns only when a 40-column text mode is in force. Coming from anything
      // else, a 320x200 graphics mode included, gives 80 columns.
      if (current == HardwareMode::Text40Grey || current == HardwareMode::Text40) {
        return colourOn ? HardwareMode::Text40 : HardwareMode::Text40Grey;
      }
      return colourOn ? HardwareMode::Text80 : HardwareMode::Text80Grey;
    case 1:
      if (!isColourGraphicsClass(c)) return std::nullopt;
      // The switch works the other way round from mode 0: absent or non-zero gives grey, and only
      // an explicit 0 gives Cga320x200.
      return (!colourSwitch || colourOn) ? HardwareMode::Cga320x200Grey : HardwareMode::Cga320x200;
    case 2:
      if (c == DisplayClass::Hercules) {
        // The Hercules card reaches its graphics mode only from its own modes.
        return onlyIf(
            current == HardwareMode::MonoText || current == HardwareMode::HerculesGraphics,
            HardwareMode::HerculesGraphics);
      }
      return onlyIf(isColourGraphicsClass(c), HardwareMode::Cga640x200);
    case 7:
      return onlyIf(isEgaColourOrVga(c), HardwareMode::Ega320x200);
    case 8:
      return onlyIf(isEgaColourOrVga(c), HardwareMode::Ega640x200);
    case 9:
      return onlyIf(isEgaColourOrVga(c), HardwareMode::Ega640x350);
    case 10:
      return onlyIf(c == DisplayClass::EgaMono, HardwareMode::EgaMono640x350);
    case 11:
      return onlyIf(c == DisplayClass::Mcga || c == DisplayClass::Vga,
                    HardwareMode::Vga640x480Mono);
    case 12:
      return onlyIf(c == DisplayClass::Vga, HardwareMode::Vga640x480);
    default:
      return std::nullopt;
  }
}

DisplayModes::DisplayModes(RunContext& context, TextConsole& console)
    : context_(context), console_(console) {}

void DisplayModes::setDisplayMode(int mode, std::optional<int> colourSwitch,
                                  std::optional<int> activePage, std::optional<int> visualPage) {
  context_.enterService();
  auto& video = context_.machine.video;
  const auto target =
      hardwareModeFor(video.displayClass(), video.hardwareMode(), mode, colourSwitch);
  if (!target) raise(err::kIllegalFunctionCall, "display mode refused");

  const bool sameMode = *target == video.hardwareMode();
  const int pages = pc::pageCount(video.displayClass(), *target);
  const int active = activePage.value_or(sameMode ? video.activePage() : 0);
  // The visual page follows an active page that was passed; otherwise it stays, or is 0 in a new
  // mode. With active 1 and visual 0 in an unchanged mode, passing active 2 gives 2 and 2, passing
  // neither keeps 1 and 0.
  const int visual = visualPage.value_or(activePage ? active : (sameMode ? video.visualPage() : 0));
  if (active < 0 || active >= pages || visual < 0 || visual >= pages) {
    raise(err::kIllegalFunctionCall, "display page refused");
  }

  // Both checks are behind us, so a refused call has not touched the screen. The mode goes first
  // because the pages were checked against the target mode's page count.
  if (!sameMode) switchHardwareMode(*target);
  video.setPages(active, visual);
  context_.callEnded();
}

void DisplayModes::restoreStartupMode() {
  if (context_.machine.video.hardwareMode() == context_.startupHardwareMode) return;
  switchHardwareMode(context_.startupHardwareMode);
  context_.callEnded();
}

void DisplayModes::switchHardwareMode(HardwareMode hardwareMode) {
  context_.machine.video.setHardwareMode(hardwareMode);
  console_.resetAfterModeChange();
  // A window belongs to the mode it was set in; after a switch mapToPhysical returns values
  // unchanged until a new one is set.
  window_.reset();
}

pc::PixelSize DisplayModes::requireGraphics() {
  const auto size = context_.machine.video.graphicsResolution();
  if (!size) raise(err::kIllegalFunctionCall, "not a graphics mode");
  return *size;
}

void DisplayModes::setWorldWindow(double x1, double y1, double x2, double y2,
                                  bool screenOrientation) {
  context_.enterService();
  requireGraphics();
  // mapToPhysical divides by the width and height of the window, so neither may be zero. The
  // corners may come in either order, as they are sorted below.
  if (x1 == x2 || y1 == y2) raise(err::kIllegalFunctionCall, "empty world window");
  window_ = WorldWindow{std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2),
                        screenOrientation};
}

void DisplayModes::removeWorldWindow() {
  context_.enterService();
  requireGraphics();
  window_.reset();
}

double DisplayModes::mapToPhysical(double value, Axis axis) {
  context_.enterService();
  const auto size = requireGraphics();
  if (!window_) return value;
  const auto& w = *window_;
  // The window's edges fall on the first and last pixel, hence size - 1: with x from 0 to 10 on
  // 320 columns, 5 gives 5 * 319 / 10 = 159.5. The result is neither rounded nor clipped.
  if (axis == Axis::X) return (value - w.xMin) * (size.width - 1) / (w.xMax - w.xMin);
  const double lastRow = size.height - 1;
  if (w.screenOrientation) return (value - w.yMin) * lastRow / (w.yMax - w.yMin);
  // Without screenOrientation y grows upwards: with y from 0 to 10 on 200 rows, 10 gives row 0 and
  // 0 gives row 199.
  return (w.yMax - value) * lastRow / (w.yMax - w.yMin);
}

int DisplayModes::peekLowMemory(int segment, int offset) {
  context_.enterService();
  if (segment < 0 || segment > 0xFFFF || offset < 0 || offset > 0xFFFF) {
    raise(err::kIllegalFunctionCall, "address out of range");
  }
  // Real-mode addressing: segment 0xB800 with offset 0x10 is 0xB8010. The largest sum, 0x10FFEF,
  // lies above 1 MB and is passed on without wrapping.
  const auto address =
      static_cast<std::uint32_t>(segment) * 16 + static_cast<std::uint32_t>(offset);
  return context_.machine.lowMemory.readByte(address);
}

}  // namespace console
