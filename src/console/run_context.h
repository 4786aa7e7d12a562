#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "console/run_observer.h"
#include "console/text.h"
#include "pc/machine.h"

namespace console {

// What every run-time service shares: the machine, the error trap, the text space, the
// program counter that the fatal report names as the failing place, and the observers told
// when a call ends and when a pause begins.
struct RunContext {
  explicit RunContext(pc::Machine& machine)
      : machine(machine), startupHardwareMode(machine.video.hardwareMode()) {}

  // Each service call moves the program counter on; an error's place is the counter of
  // the call that raised it.
  void enterService() { ++programCounter; }

  // Observers are told in the order they were added.
  void addObserver(RunObserver* observer) { observers.push_back(observer); }
  void removeObserver(RunObserver* observer) {
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
  }
  void callEnded() {
    for (auto* o : observers) o->callEnded(machine.video);
  }
  void pauseBegins(int ticks) {
    for (auto* o : observers) o->pauseBegins(machine.video, ticks);
  }

  pc::Machine& machine;
  pc::HardwareMode startupHardwareMode;
  std::uint16_t programCounter = 0;
  bool errorTrapInstalled = false;
  TextSpace textSpace;
  std::vector<RunObserver*> observers;
};

}  // namespace console
