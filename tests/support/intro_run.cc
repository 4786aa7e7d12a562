/*
 * Plays the intro to its end on a test PC and turns the result into plain values a test can
 * compare, with the pauses gathered by an observer attached for the run.
 */
#include "support/intro_run.h"

#include "intro/play.h"
#include "support/glx_file.h"

namespace testing_support {

std::string sampleMainGlx() {
  return glxFile("#!/bin/sh\nexit 0\n");
}

IntroOutcome runWholeIntro(TestPc& pc, const std::optional<std::string>& k7) {
  if (k7) pc.disk.put("K7.ASC", *k7);
  pc.disk.put("MAIN.GLX", sampleMainGlx());
  PauseLog log;
  pc.runtime.attach(&log);
  intro::Intro state(pc.runtime);
  IntroOutcome outcome;
  const intro::Ending ending = intro::play(state);
  if (ending.next) {
    outcome.handedOver = true;
    outcome.started = Started{ending.next->fileName, pc.loader.lastImage(), ending.next->handover};
  } else {
    outcome.error = ending.error->number();
    outcome.reportLine = ending.reportLine;
  }
  // The log is a local object, so the runtime must let go of it before this function returns.
  pc.runtime.detach(&log);
  outcome.pauses = log.pauses;
  return outcome;
}

}  // namespace testing_support
