// The console services the intro spends its time in, on a stand-in PC with no view.
#include <benchmark/benchmark.h>

#include <string>

#include "console/text.h"
#include "intro/framed_panel.h"
#include "intro/intro_state.h"
#include "support/test_pc.h"

namespace {

using testing_support::TestPc;

// A PC in text mode 0, as the intro sets it up first.
struct TextModePc {
  TextModePc() { pc.runtime.display.setDisplayMode(0, 0, 0); }
  TestPc pc;
  console::TextConsole& console() { return pc.runtime.console; }
};

// A whole screen of spaces, row by row (the way the intro clears its panels).
void printSpaces(benchmark::State& state) {
  TextModePc pc;
  const std::string line = console::spaces(pc::kColumns);
  for (auto _ : state) {
    for (int row = 1; row <= 24; ++row) {
      pc.console().locate(row, 1);
      pc.console().printText(line, false);
    }
  }
  state.SetItemsProcessed(state.iterations() * 24 * pc::kColumns);
}
BENCHMARK(printSpaces);

// Letters, digits, line-drawing characters and a colour change each line.
void printMixedText(benchmark::State& state) {
  TextModePc pc;
  const std::string text = "Welkom bij de diskette: \xC9\xCD\xCD\xBB 1992 \xB0\xB1\xB2\xDB ok!";
  for (auto _ : state) {
    for (int row = 1; row <= 24; ++row) {
      pc.console().setColor(row % 16, row % 8);
      pc.console().locate(row, 5);
      pc.console().printText(text, false);
    }
  }
  state.SetItemsProcessed(state.iterations() * 24 * static_cast<long>(text.size()));
}
BENCHMARK(printMixedText);

// Each line ended at the bottom of rows 1-24 moves them all up one.
void scrollOneLine(benchmark::State& state) {
  TextModePc pc;
  pc.console().locate(24, 1);
  for (auto _ : state) pc.console().printText("scrolled", true);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(scrollOneLine);

// The reveal's big panel with its shadow.
void drawPanel(benchmark::State& state) {
  TextModePc pc;
  intro::Intro intro(pc.pc.runtime);
  for (auto _ : state) intro::drawPanel(intro, "13,69,02,22,11,12,S");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(drawPanel);

}  // namespace
