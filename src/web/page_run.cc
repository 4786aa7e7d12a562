#include "web/page_run.h"

#include "console/fatal_report.h"
#include "console/glx_format.h"
#include "console/runtime.h"
#include "intro/play.h"
#include "pc/crc32.h"
#include "web/page_disk.h"
#include "web/page_loader.h"
#include "web/still_recorder.h"

namespace web {

namespace {

// MAIN.GLX for the page: a valid program file for this run-time, so the run reads and
// checks it as the program does before it chains. Its payload is only a note: the page's
// loader takes any payload, and the page itself takes over with the hand-over block.
std::string pageMainGlx() {
  const std::string payload = "The web page takes over here: the hand-over block goes to it.\n";
  const auto bytes =
      std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size());
  const auto header = console::encodeGlxHeader(
      console::glxHeaderFor(static_cast<std::uint32_t>(payload.size()), pc::crc32Of(bytes), false));
  return std::string(header.begin(), header.end()) + payload;
}

}  // namespace

PageRun runOnPage(pc::DisplayClass displayClass, std::optional<std::string> introText) {
  pc::VirtualClock clock;
  PageDisk disk;
  if (introText)
    disk.put("K7.ASC", std::move(*introText));
  else
    disk.putUnheld("K7.ASC");
  disk.put("MAIN.GLX", pageMainGlx());
  PageLoader loader;
  pc::Machine machine(displayClass, clock, disk, loader);
  console::Runtime runtime(machine);
  StillRecorder recorder;
  runtime.attach(&recorder);
  intro::Intro state(runtime);

  PageRun run;
  const intro::Ending ending = intro::play(state);
  if (ending.next) {
    run.handover = ending.next->handover;
  } else {
    run.errorNumber = ending.error->number();
    // The page keeps the report on the screen it was written on.
    console::writeFatalReport(runtime, *ending.error);
    run.reportLine = ending.reportLine;
    run.errorText = ending.errorText();
  }
  run.stills = recorder.stills();
  run.end = {recorder.lastShown(machine.video), recorder.ticks(), recorder.ticks()};
  runtime.detach(&recorder);
  return run;
}

}  // namespace web
