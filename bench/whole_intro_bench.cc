// The whole intro on the virtual clock, from the mode switch to the hand-over: bare, and
// shown through the terminal view into a buffer at each colour depth.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "host/ask/terminal_type.h"
#include "host/draw/terminal_view.h"
#include "support/files.h"
#include "support/intro_run.h"
#include "support/test_pc.h"

namespace {

using testing_support::TestPc;

void requireHandOver(const testing_support::IntroOutcome& outcome, benchmark::State& state) {
  if (!outcome.handedOver) state.SkipWithError("the intro did not hand over");
}

void wholeIntroNoView(benchmark::State& state) {
  const std::string& text = testing_support::sampleIntroText();
  for (auto _ : state) {
    TestPc pc;
    const auto outcome = testing_support::runWholeIntro(pc, text);
    requireHandOver(outcome, state);
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(wholeIntroNoView)->Unit(benchmark::kMicrosecond);

// Bytes and write calls per run are counters; the time includes building the output.
// With `term` the view writes that type's terminfo strings, otherwise the built-in ANSI ones.
void wholeIntroTerminalView(benchmark::State& state, host::ColourDepth depth,
                            const char* term = nullptr) {
  const std::string& text = testing_support::sampleIntroText();
  double bytes = 0;
  double writes = 0;
  host::TerminalLook look;
  look.styles.depth = depth;
  if (term != nullptr) {
    std::string err;
    const auto type = host::lookUpTerminalType(term, &err);
    if (!type) {
      state.SkipWithError(err.c_str());
      return;
    }
    look.codes = host::TerminalCodes::fromType(*type);
  }
  for (auto _ : state) {
    TestPc pc;
    bench::BufferSink sink;
    host::TerminalView view(sink, look, pc::kRows, pc::kColumns);
    pc.runtime.attach(&view);
    view.paintAll(pc.machine.video);
    const auto outcome = testing_support::runWholeIntro(pc, text);
    pc.runtime.detach(&view);
    requireHandOver(outcome, state);
    bytes = static_cast<double>(sink.buffer.size());
    writes = static_cast<double>(sink.writes);
    benchmark::DoNotOptimize(sink.buffer.data());
  }
  state.counters["bytes"] = bytes;
  state.counters["writes"] = writes;
}
BENCHMARK_CAPTURE(wholeIntroTerminalView, trueColour, host::ColourDepth::TrueColour)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wholeIntroTerminalView, colours256, host::ColourDepth::Colours256)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wholeIntroTerminalView, colours16, host::ColourDepth::Colours16)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wholeIntroTerminalView, monochrome, host::ColourDepth::Monochrome)
    ->Unit(benchmark::kMicrosecond);
// terminfo's strings: xterm-256color's shorter moves on a row (hpa, cub1, cr), vt52's own.
BENCHMARK_CAPTURE(wholeIntroTerminalView, terminfoXterm256, host::ColourDepth::Colours256,
                  "xterm-256color")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wholeIntroTerminalView, terminfoVt52, host::ColourDepth::Monochrome, "vt52")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
