#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/run_observer.h"
#include "intro/intro_state.h"
#include "support/test_pc.h"

namespace testing_support {

// Records each pause's length in ticks, in order.
class PauseLog : public console::RunObserver {
 public:
  void pauseBegins(const pc::VideoAdapter&, int ticks) override { pauses.push_back(ticks); }

  std::vector<int> pauses;
};

// A well-formed MAIN.GLX with a small script payload.
std::string sampleMainGlx();

// The next program the intro loaded to start in its place.
struct Started {
  std::string name;
  std::string image;
  pc::HandoverBytes handover;
};

struct IntroOutcome {
  std::vector<int> pauses;
  bool handedOver = false;   // the intro ended with MAIN.GLX loaded to start
  std::optional<int> error;  // the run-time error that ended the run instead
  std::string reportLine;    // and the line the run-time reports it with
  std::optional<Started> started;
};

// Runs the whole intro on `pc` with the given K7.ASC (none: the file is missing) and a
// valid MAIN.GLX on the diskette.
IntroOutcome runWholeIntro(TestPc& pc, const std::optional<std::string>& k7);

}  // namespace testing_support
