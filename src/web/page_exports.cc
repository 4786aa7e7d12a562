// The functions the page's script calls: run the intro, then fetch its screens (as cells),
// their times, their words and how the run ended; draw cells, and encode them as the
// program's PNG and GIF. One run is kept at a time; the pointers handed out stay valid
// until the next call that draws, encodes or runs.
#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <new>
#include <optional>
#include <string>

#include "intro/handover_block.h"
#include "intro/reading_copy.h"
#include "picture/gif_delay.h"
#include "picture/png_image_data.h"
#include "picture/stored_png.h"
#include "web/page_gif.h"
#include "web/page_picture.h"
#include "web/page_run.h"
#include "web/screen_words.h"

namespace {

// A screen's cells as the script holds them: character and attribute byte, cell by cell.
constexpr std::size_t kCellBytes = 2 * pc::kRows * pc::kColumns;

struct PageState {
  web::PageRun run;
  web::RgbaPicture picture;
  std::vector<std::uint8_t> encoded;
  picture::PngImageData pngParts;  // the last introPngRows's, for introPngWith
  std::array<double, 6> fields{};
  std::array<std::uint8_t, kCellBytes> cellBytes{};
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

pc::VideoAdapter::Page cellsFrom(const std::uint8_t* bytes) {
  pc::VideoAdapter::Page cells{};
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = {bytes[2 * i], bytes[2 * i + 1]};
  return cells;
}

render::PictureStyle styleOf(int aspect, const char* monitor) {
  render::PictureStyle style;
  style.aspect = aspect != 0;
  style.monitor = render::parseMonitorName(monitor).value_or(render::Monitor::Green);
  return style;
}

pc::DisplayClass classOf(const char* name) {
  return pc::parseClassName(name).value_or(pc::DisplayClass::Vga);
}

}  // namespace

extern "C" {

// Plays the intro on the virtual clock with `length` bytes at `text` as K7.ASC: the built-in
// sample when `text` is null and `length` 0; a text too large for the browser's memory when
// `text` is null and `length` negative, or when the page has no memory to hold the text's
// copy. 0: it handed over; 1: a run-time error ended it; -1: no display class of that name.
EMSCRIPTEN_KEEPALIVE int introRun(const char* className, const std::uint8_t* text, int length) {
  const auto displayClass = pc::parseClassName(className);
  if (!displayClass) return -1;
  auto& state = page();
  state.run = {};
  try {
    std::optional<std::string> introText;
    if (text)
      introText.emplace(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
    else if (length == 0)
      introText.emplace(web::sampleIntroText());
    state.run = web::runOnPage(*displayClass, std::move(introText));
  } catch (const std::bad_alloc&) {
    state.run = web::runOnPage(*displayClass, std::nullopt);
  }
  return state.run.handover ? 0 : 1;
}

EMSCRIPTEN_KEEPALIVE int introStillCount() {
  return static_cast<int>(page().run.stills.size());
}
EMSCRIPTEN_KEEPALIVE int introStillTick(int i) {
  return static_cast<int>(screenAt(i).startTick);
}
EMSCRIPTEN_KEEPALIVE int introStillEndTick(int i) {
  return static_cast<int>(screenAt(i).endTick);
}
EMSCRIPTEN_KEEPALIVE int introEndTick() {
  return static_cast<int>(page().run.end.startTick);
}

// 1 when the run ended on a screen other than its last still (or had none).
EMSCRIPTEN_KEEPALIVE int introEndDiffers() {
  const auto& run = page().run;
  return run.stills.empty() || run.stills.back().cells != run.end.cells;
}

// Screen i's cells (see screenAt), kCellBytes bytes.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* introScreenCells(int i) {
  auto& state = page();
  const auto& cells = screenAt(i).cells;
  for (std::size_t c = 0; c < cells.size(); ++c) {
    state.cellBytes[2 * c] = cells[c].ch;
    state.cellBytes[2 * c + 1] = cells[c].attr;
  }
  return state.cellBytes.data();
}

// The words of screens 0 to i as a reader has read them once screen i is shown (see
// web::screenWords), in UTF-8, each line ended by a line feed.
EMSCRIPTEN_KEEPALIVE const char* introScreenWords(int i) {
  const auto& run = page().run;
  intro::ReadingCopy copy;
  const std::size_t shown = std::min(static_cast<std::size_t>(std::max(i, 0)), run.stills.size());
  for (std::size_t s = 0; s < shown; ++s) copy.see(run.stills[s].cells);
  copy.see(screenAt(i).cells);
  auto& words = page().words;
  words.clear();
  for (const auto& line : web::screenWords(copy)) words += line + '\n';
  return words.c_str();
}

// Draws the cells as the class's adapter showed them as RGBA, stretched to 4:3 when
// `aspect` is 1, monochrome classes on the monitor named (green when unknown); its size is
// introPictureWidth x introPictureHeight.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* introDraw(const char* className, const std::uint8_t* cells,
                                                   int aspect, const char* monitor) {
  auto& state = page();
  state.picture = web::drawScreen(classOf(className), cellsFrom(cells), styleOf(aspect, monitor));
  return state.picture.rgba.data();
}
EMSCRIPTEN_KEEPALIVE int introPictureWidth() {
  return page().picture.size.width;
}
EMSCRIPTEN_KEEPALIVE int introPictureHeight() {
  return page().picture.size.height;
}

// The cells' picture as the program's --screenshot: a PNG of introEncodedLength bytes, or
// null when it cannot be made.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* introPng(const char* className, const std::uint8_t* cells,
                                                  int aspect, const char* monitor) {
  auto& state = page();
  state.encoded.clear();
  try {
    const render::IndexedImage image =
        render::drawPicture({classOf(className), cellsFrom(cells)}, styleOf(aspect, monitor));
    if (!picture::encodeStoredPng(image, &state.encoded, nullptr)) return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return state.encoded.data();
}

// The same picture's PNG image data before compression, for the browser to deflate: its
// rows (introEncodedLength bytes) each after its filter byte; null when it cannot be made.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* introPngRows(const char* className,
                                                      const std::uint8_t* cells, int aspect,
                                                      const char* monitor) {
  auto& state = page();
  state.encoded.clear();
  try {
    const render::IndexedImage image =
        render::drawPicture({classOf(className), cellsFrom(cells)}, styleOf(aspect, monitor));
    if (!picture::pngImageDataOf(image, &state.pngParts, nullptr)) return nullptr;
    state.encoded = state.pngParts.rows;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return state.encoded.data();
}

// The PNG of the last introPngRows with `length` bytes at `zlib` as its image data (a
// zlib stream of those rows): introEncodedLength bytes, or null when it cannot be made.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* introPngWith(const std::uint8_t* zlib, int length) {
  auto& state = page();
  state.encoded.clear();
  try {
    state.encoded = picture::pngFileWith(state.pngParts,
                                         std::vector<std::uint8_t>(zlib, zlib + length));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return state.encoded.data();
}

// `count` screens (kCellBytes each at `cells`), screen i shown from starts[i] to ends[i]
// of the PC's clock, as the program's --gif: introEncodedLength bytes, or null when it
// cannot be made.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* introGif(const char* className, int aspect,
                                                  const char* monitor, int count,
                                                  const std::uint8_t* cells, const int* starts,
                                                  const int* ends) {
  auto& state = page();
  state.encoded.clear();
  try {
    std::vector<render::AnimationFrame> frames;
    for (int i = 0; i < count; ++i) {
      frames.push_back({cellsFrom(cells + static_cast<std::size_t>(i) * kCellBytes),
                        picture::gifDelayCentiseconds(starts[i], ends[i])});
    }
    if (!web::encodeGif(classOf(className), styleOf(aspect, monitor), frames, &state.encoded,
                        nullptr))
      return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return state.encoded.data();
}
EMSCRIPTEN_KEEPALIVE int introEncodedLength() {
  return static_cast<int>(page().encoded.size());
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
