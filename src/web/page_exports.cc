// The functions the page's script calls: run the intro, then fetch its screens, their times
// and how the run ended. One run is kept at a time; the pointers handed out stay valid
// until the next call that draws or runs.
#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "intro/handover_block.h"
#include "web/page_picture.h"
#include "web/page_run.h"
#include "web/screen_words.h"

namespace {

struct PageState {
  pc::DisplayClass displayClass = pc::DisplayClass::Vga;
  web::PageRun run;
  web::RgbaPicture picture;
  std::array<double, 6> fields{};
  std::string classNames;
  std::string words;
};

PageState& page() {
  static PageState state;
  return state;
}

// The chooser's order: the best adapter first, the oldest last.
constexpr std::array kClasses{pc::DisplayClass::Vga,       pc::DisplayClass::Mcga,
                              pc::DisplayClass::EgaColour, pc::DisplayClass::EgaMono,
                              pc::DisplayClass::Cga,       pc::DisplayClass::Hercules,
                              pc::DisplayClass::Mda};

// Screen i of the run: a still, or the end screen for i == the number of stills.
const console::Still& screenAt(int i) {
  const auto& run = page().run;
  if (i >= 0 && static_cast<std::size_t>(i) < run.stills.size()) return run.stills[i];
  return run.end;
}

}  // namespace

extern "C" {

// Plays the intro on the virtual clock with `length` bytes at `text` as K7.ASC: the built-in
// sample when `text` is null and `length` 0; a text too large for the browser's memory when
// `text` is null and `length` negative. 0: it handed over; 1: a run-time error ended it;
// -1: no display class of that name.
EMSCRIPTEN_KEEPALIVE int introRun(const char* className, const std::uint8_t* text, int length) {
  const auto displayClass = pc::parseClassName(className);
  if (!displayClass) return -1;
  std::optional<std::string> introText;
  if (text)
    introText.emplace(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
  else if (length == 0)
    introText.emplace(web::sampleIntroText());
  auto& state = page();
  state.displayClass = *displayClass;
  state.run = web::runOnPage(*displayClass, std::move(introText));
  return state.run.handover ? 0 : 1;
}

EMSCRIPTEN_KEEPALIVE int introStillCount() {
  return static_cast<int>(page().run.stills.size());
}
EMSCRIPTEN_KEEPALIVE int introStillTick(int i) {
  return static_cast<int>(screenAt(i).startTick);
}
EMSCRIPTEN_KEEPALIVE int introEndTick() {
  return static_cast<int>(page().run.end.startTick);
}

// 1 when the run ended on a screen other than its last still (or had none).
EMSCRIPTEN_KEEPALIVE int introEndDiffers() {
  const auto& run = page().run;
  return run.stills.empty() || run.stills.back().cells != run.end.cells;
}

// Draws screen i (see screenAt) as RGBA, stretched to 4:3 when `aspect` is 1, monochrome
// classes on the monitor named (green when unknown); its size is introPictureWidth x
// introPictureHeight.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* introDraw(int i, int aspect, const char* monitor) {
  auto& state = page();
  render::PictureStyle style;
  style.aspect = aspect != 0;
  style.monitor = render::parseMonitorName(monitor).value_or(render::Monitor::Green);
  state.picture = web::drawScreen(state.displayClass, screenAt(i).cells, style);
  return state.picture.rgba.data();
}

// The words screen i shows (see web::screenWords), in UTF-8, one line each, each ended by a
// line feed.
EMSCRIPTEN_KEEPALIVE const char* introScreenWords(int i) {
  auto& words = page().words;
  words.clear();
  for (const auto& line : web::screenWords(screenAt(i).cells)) words += line + '\n';
  return words.c_str();
}
EMSCRIPTEN_KEEPALIVE int introPictureWidth() {
  return page().picture.size.width;
}
EMSCRIPTEN_KEEPALIVE int introPictureHeight() {
  return page().picture.size.height;
}

// The 14 hand-over bytes, or null after an error.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* introHandover() {
  const auto& handover = page().run.handover;
  return handover ? handover->data() : nullptr;
}

// The block's fields, decoded as the next program reads them: graphicsWidth,
// graphicsHeight, bestMode, adapterBits, presetA, presetB.
EMSCRIPTEN_KEEPALIVE const double* introHandoverFields() {
  auto& state = page();
  state.fields = {};
  if (state.run.handover) {
    const auto block = intro::HandoverBlock::fromBytes(*state.run.handover);
    state.fields = {
        static_cast<double>(block.graphicsWidth), static_cast<double>(block.graphicsHeight),
        static_cast<double>(block.bestMode),      static_cast<double>(block.adapterBits),
        static_cast<double>(block.presetA),       static_cast<double>(block.presetB)};
  }
  return state.fields.data();
}

EMSCRIPTEN_KEEPALIVE int introErrorNumber() {
  return page().run.errorNumber;
}
EMSCRIPTEN_KEEPALIVE const char* introReportLine() {
  return page().run.reportLine.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* introErrorText() {
  return page().run.errorText.c_str();
}

// 1 when `name` is a monitor's name ("green", "amber", "white").
EMSCRIPTEN_KEEPALIVE int introIsMonitor(const char* name) {
  return render::parseMonitorName(name) ? 1 : 0;
}

// The display classes' names, space-separated, in the chooser's order.
EMSCRIPTEN_KEEPALIVE const char* introClassNames() {
  auto& names = page().classNames;
  if (names.empty()) {
    for (const auto displayClass : kClasses) {
      if (!names.empty()) names += ' ';
      names += pc::className(displayClass);
    }
  }
  return names.c_str();
}

}  // extern "C"
