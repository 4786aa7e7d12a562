#include "support/intro_run.h"

#include <fstream>
#include <sstream>

#include "console/glx_format.h"
#include "console/runtime_error.h"
#include "intro/run_intro.h"

namespace testing_support {

std::string sampleMainGlx() {
  const std::string payload = "#!/bin/sh\nexit 0\n";
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(payload.data()),
                                            payload.size());
  console::GlxHeader header;
  header.compatibility = console::kGlxCompatibilityWord;
  header.payloadLength = static_cast<std::uint32_t>(payload.size());
  header.payloadCrc = console::crc32Of(bytes);
  const auto head = console::encodeGlxHeader(header);
  return std::string(head.begin(), head.end()) + payload;
}

IntroOutcome runWholeIntro(TestPc& pc, const std::optional<std::string>& k7) {
  if (k7) pc.disk.put("K7.ASC", *k7);
  pc.disk.put("MAIN.GLX", sampleMainGlx());
  PauseLog log;
  pc.runtime.addObserver(&log);
  intro::Intro state(pc.runtime);
  IntroOutcome outcome;
  try {
    const console::NextProgram next = intro::runIntro(state);
    outcome.handedOver = true;
    outcome.started = Started{next.fileName, pc.loader.lastImage(), next.handover};
  } catch (const console::RuntimeError& e) {
    outcome.error = e.number();
  }
  pc.runtime.removeObserver(&log);
  outcome.pauses = log.pauses;
  return outcome;
}

std::string goldenFile(const std::string& name) {
  std::ifstream in(std::string(INTRO_GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace testing_support
