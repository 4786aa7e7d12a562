// Arbitrary bytes as a panel's layout text, drawn over the title screen.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/runtime_error.h"
#include "fuzz_check.h"
#include "intro/framed_panel.h"
#include "intro/title_screen.h"
#include "screen_bounds_check.h"
#include "support/test_pc.h"

namespace {

using fuzzing::require;

// A field is two characters: "-9" is the least it can say, "99" the most.
void checkField(float value) {
  require(std::isfinite(value) && value >= -9 && value <= 99, "panel field out of its range");
}

void checkLayout(std::string_view layout) {
  const intro::PanelLayout p = intro::readPanelLayout(layout);
  for (float v : {p.x1, p.x2, p.y1, p.y2, p.fg, p.bg}) checkField(v);
  require(p.shadow == (!layout.empty() && layout.back() == 'S'),
          "shadow flag not from the last byte");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view layout(reinterpret_cast<const char*>(data), size);
  checkLayout(layout);

  testing_support::TestPc pc;
  intro::Intro intro(pc.runtime);
  fuzzing::ScreenBoundsCheck check(pc.runtime);
  intro::drawTitleScreen(intro);
  try {
    intro::drawPanel(intro, layout);
  } catch (const console::RuntimeError& e) {
    // A frame off the screen or a colour out of range stops the drawing, as it should.
    require(e.number() == console::err::kIllegalFunctionCall,
            "unexpected run-time error from a panel");
  }
  fuzzing::checkConsole(pc.runtime.console, pc.machine.video);
  return 0;
}
