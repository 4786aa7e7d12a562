// ncurses_peer: the reference for the terminal view's output. It plays the whole intro on
// the virtual clock, as the tests do, and shows it through ncurses the way a careful curses
// program would: each changed cell moved to and written with its colour pair and
// attributes, and one refresh() at the end of each console call that changed cells.
//
// Usage: ncurses_peer INTRO_TEXT_FILE truecolour|256|16
// Run it with TERM=xterm-direct, xterm-256color or xterm-16color and a UTF-8 locale.
#include <array>
#include <clocale>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>

#include "console/run_observer.h"
#include "curses_screen.h"
#include "host/ask/colour_depth.h"
#include "pc/code_page_437.h"
#include "render/pc_palette.h"
#include "support/files.h"
#include "support/intro_run.h"
#include "support/test_pc.h"

namespace {

enum class PeerDepth { TrueColour, Colours256, Colours16 };

std::optional<PeerDepth> parseDepth(std::string_view name) {
  if (name == "truecolour") return PeerDepth::TrueColour;
  if (name == "256") return PeerDepth::Colours256;
  if (name == "16") return PeerDepth::Colours16;
  return std::nullopt;
}

// The colour count terminfo must report for the depth.
int coloursNeeded(PeerDepth depth) {
  switch (depth) {
    case PeerDepth::TrueColour:
      return 0x1000000;
    case PeerDepth::Colours256:
      return 256;
    case PeerDepth::Colours16:
      return 16;
  }
  return 0;
}

// The curses colour number of PC colour 0-15 at this depth.
int cursesColour(PeerDepth depth, int pcColour) {
  const render::Rgb rgb = render::kPcPalette[pcColour & 15];
  switch (depth) {
    case PeerDepth::TrueColour:
      // Direct colour: the number is the RGB value itself.
      return (rgb.r << 16) | (rgb.g << 8) | rgb.b;
    case PeerDepth::Colours256:
      return host::nearestXterm256(rgb);
    case PeerDepth::Colours16:
      return host::ansiColourNumber(pcColour) + (pcColour & 8);
  }
  return 0;
}

// Decodes one UTF-8 glyph of code page 437 into the wide character curses stores.
wchar_t wideGlyph(std::uint8_t code) {
  const std::string_view utf8 = pc::glyphUtf8(code);
  std::mbstate_t state{};
  wchar_t wide = L' ';
  if (std::mbrtowc(&wide, utf8.data(), utf8.size(), &state) > utf8.size()) return L'?';
  return wide;
}

// Shows the stand-in's visible page through curses, cell by cell.
class CursesObserver : public console::RunObserver {
 public:
  CursesObserver(bench::CursesScreen& screen, PeerDepth depth) : screen_(screen) {
    for (int code = 0; code < 256; ++code) {
      glyphs_[code] = wideGlyph(static_cast<std::uint8_t>(code));
    }
    for (int colour = 0; colour < 16; ++colour) colours_[colour] = cursesColour(depth, colour);
  }

  void cellChanged(const pc::VideoAdapter& video, int row, int col) override {
    drawCell(video, row, col);
    changed_ = true;
  }
  void screenChanged(const pc::VideoAdapter& video) override {
    for (int row = 1; row <= pc::kRows; ++row) {
      for (int col = 1; col <= pc::kColumns; ++col) drawCell(video, row, col);
    }
    changed_ = true;
  }
  void callEnded(const pc::VideoAdapter&) override {
    if (!changed_) return;
    screen_.refresh();
    changed_ = false;
  }

 private:
  void drawCell(const pc::VideoAdapter& video, int row, int col) {
    const pc::Cell cell = video.visibleCell(row, col);
    screen_.put(row - 1, col - 1, glyphs_[cell.ch], colours_[cell.attr & 15],
                colours_[(cell.attr >> 4) & 7], cell.attr >= 0x80);
  }

  bench::CursesScreen& screen_;
  std::array<wchar_t, 256> glyphs_{};
  std::array<int, 16> colours_{};
  bool changed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const auto depth = argc == 3 ? parseDepth(argv[2]) : std::nullopt;
  if (!depth) {
    std::fprintf(stderr, "usage: ncurses_peer INTRO_TEXT_FILE truecolour|256|16\n");
    return 2;
  }
  const std::string text = testing_support::readFile(argv[1]);
  // Wide curses writes UTF-8 only in a UTF-8 locale.
  std::setlocale(LC_ALL, "");
  testing_support::IntroOutcome outcome;
  int colours = 0;
  {
    bench::CursesScreen screen;
    colours = bench::CursesScreen::colourCount();
    testing_support::TestPc pc;
    CursesObserver observer(screen, *depth);
    pc.runtime.attach(&observer);
    outcome = testing_support::runWholeIntro(pc, text);
    pc.runtime.detach(&observer);
  }
  if (colours < coloursNeeded(*depth)) {
    std::fprintf(stderr, "ncurses_peer: TERM has %d colours, fewer than the %d needed\n", colours,
                 coloursNeeded(*depth));
    return 1;
  }
  return outcome.handedOver ? 0 : 1;
}
