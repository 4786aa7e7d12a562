// The whole intro on the virtual clock shown as the adapter's picture into a buffer, in
// each protocol, and the steps one still costs: drawing the picture, its quick PNG (beside
// the screenshot's smallest one), its sixel.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "host/draw/graphics_view.h"
#include "host/draw/sixel_encoder.h"
#include "picture/png_encoder.h"
#include "render/picture_style.h"
#include "support/files.h"
#include "support/intro_run.h"
#include "support/test_pc.h"

namespace {

using testing_support::TestPc;

const host::PixelGeometry kWindow = host::pixelGeometry(40, 100, 0, 0, 10, 19);

void wholeIntroPictures(benchmark::State& state, host::GraphicsMode mode) {
  const std::string& text = testing_support::sampleIntroText();
  double bytes = 0;
  for (auto _ : state) {
    TestPc pc;
    bench::BufferSink sink;
    host::GraphicsView view(sink, mode, {}, kWindow);
    pc.runtime.attach(&view);
    const auto outcome = testing_support::runWholeIntro(pc, text);
    view.finish(pc.machine.video);
    pc.runtime.detach(&view);
    if (!outcome.handedOver) state.SkipWithError("the intro did not hand over");
    bytes = static_cast<double>(sink.buffer.size());
    benchmark::DoNotOptimize(sink.buffer.data());
  }
  state.counters["bytes"] = bytes;
}
BENCHMARK_CAPTURE(wholeIntroPictures, kitty, host::GraphicsMode::Kitty)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeIntroPictures, sixel, host::GraphicsMode::Sixel)
    ->Unit(benchmark::kMillisecond);

// The finished screen, the most detailed still.
render::ScreenFrame finishedFrame() {
  TestPc pc;
  testing_support::runWholeIntro(pc, testing_support::sampleIntroText());
  return render::captureFrame(pc.machine.video);
}

void drawStill(benchmark::State& state) {
  const render::ScreenFrame frame = finishedFrame();
  for (auto _ : state) benchmark::DoNotOptimize(render::drawPicture(frame, {}));
}
BENCHMARK(drawStill)->Unit(benchmark::kMicrosecond);

void quickPngOfStill(benchmark::State& state) {
  const render::IndexedImage picture = render::drawPicture(finishedFrame(), {});
  std::vector<std::uint8_t> png;
  std::string err;
  for (auto _ : state) picture::encodePngQuickly(picture, &png, &err);
  state.counters["bytes"] = static_cast<double>(png.size());
}
BENCHMARK(quickPngOfStill)->Unit(benchmark::kMicrosecond);

// The screenshot's PNG of the same still, compressed by zopfli, for comparison.
void smallestPngOfStill(benchmark::State& state) {
  const render::IndexedImage picture = render::drawPicture(finishedFrame(), {});
  std::vector<std::uint8_t> png;
  std::string err;
  for (auto _ : state) picture::encodePng(picture, &png, &err);
  state.counters["bytes"] = static_cast<double>(png.size());
}
BENCHMARK(smallestPngOfStill)->Unit(benchmark::kMicrosecond);

void sixelOfStill(benchmark::State& state) {
  const render::IndexedImage picture = render::drawPicture(finishedFrame(), {});
  std::string sixel;
  std::string err;
  for (auto _ : state) host::encodeSixel(picture, 0, picture.height, &sixel, &err);
  state.counters["bytes"] = static_cast<double>(sixel.size());
}
BENCHMARK(sixelOfStill)->Unit(benchmark::kMicrosecond);

}  // namespace
