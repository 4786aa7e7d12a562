#include "support/intro_run.h"

#include "console/runtime_error.h"
#include "intro/run_intro.h"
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
  try {
    const console::NextProgram next = intro::runIntro(state);
    outcome.handedOver = true;
    outcome.started = Started{next.fileName, pc.loader.lastImage(), next.handover};
  } catch (const console::RuntimeError& e) {
    outcome.error = e.number();
  }
  pc.runtime.detach(&log);
  outcome.pauses = log.pauses;
  return outcome;
}

}  // namespace testing_support
