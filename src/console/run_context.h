#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/run_observer.h"
#include "console/text.h"
#include "console/view_event.h"
#include "pc/machine.h"

namespace console {

// What every run-time service shares: the machine, the error trap, the text space, the
// program counter that the fatal report names as the failing place, the views attached to
// the run, and where events from outside wait for them.
struct RunContext {
  explicit RunContext(pc::Machine& machine)
      : machine(machine), startupHardwareMode(machine.video.hardwareMode()) {}

  // Each service call moves the program counter on; an error's place is the counter of
  // the call that raised it.
  void enterService() { ++programCounter; }

  // A view follows the screen's changes and the run-time's moments from now on.
  void attach(RunObserver* observer) {
    observers.push_back(observer);
    machine.video.addObserver(observer);
  }
  void detach(RunObserver* observer) {
    machine.video.removeObserver(observer);
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
  }

  // The one point where events from outside reach the views: each queued event goes to
  // every view, before the end of the call or the rest of the pause is handled. What came
  // from outside is read only when a pause wakes (`inPause`): a host whose input floods
  // costs the drawing between pauses nothing, and the pause's end keeps its tick.
  void handleEvents(bool inPause) {
    if (events == nullptr) return;
    if (inPause) events->takeNews();
    while (const auto event = events->nextEvent()) {
      for (auto* o : observers) o->viewEvent(machine.video, *event);
    }
  }
  void callEnded() {
    handleEvents(false);
    for (auto* o : observers) o->callEnded(machine.video);
  }
  void pauseBegins(int ticks) {
    for (auto* o : observers) o->pauseBegins(machine.video, ticks);
  }
  void sceneBegins(std::string_view name) {
    for (auto* o : observers) o->sceneBegins(machine.video, name);
  }

  pc::Machine& machine;
  pc::HardwareMode startupHardwareMode;
  std::uint16_t programCounter = 0;
  bool errorTrapInstalled = false;
  TextSpace textSpace;
  std::vector<RunObserver*> observers;
  ViewEventSource* events = nullptr;
};

}  // namespace console
