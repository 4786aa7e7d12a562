#pragma once

#include <cstdint>

#include "console/text.h"
#include "pc/machine.h"

namespace console {

// What every run-time service shares: the machine, the error trap, the text space and the
// program counter that the fatal report names as the failing place.
struct RunContext {
  explicit RunContext(pc::Machine& machine)
      : machine(machine), startupHardwareMode(machine.video.hardwareMode()) {}

  // Each service call moves the program counter on; an error's place is the counter of
  // the call that raised it.
  void enterService() { ++programCounter; }

  pc::Machine& machine;
  int startupHardwareMode;
  std::uint16_t programCounter = 0;
  bool errorTrapInstalled = false;
  TextSpace textSpace;
};

}  // namespace console
