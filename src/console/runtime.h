#pragma once

#include <string_view>

#include "console/chaining.h"
#include "console/display_modes.h"
#include "console/dos_files.h"
#include "console/run_context.h"
#include "console/text_console.h"
#include "pc/machine.h"
#include "pc/program_loader.h"

namespace console {

// The run-time a program runs on: the text console, display modes, files, the error trap
// and chaining, all on one stand-in machine.
class Runtime {
 public:
  explicit Runtime(pc::Machine& machine)
      : context(machine), console(context), display(context, console), files(context) {}

  void attach(RunObserver* observer) { context.attach(observer); }
  void detach(RunObserver* observer) { context.detach(observer); }
  // Events from outside (a window resized, ...) come from `source` from now on.
  void takeEventsFrom(ViewEventSource* source) { context.events = source; }

  // Tells the views that the part of the run named `name` begins (RunObserver::sceneBegins).
  void beginScene(std::string_view name) { context.sceneBegins(name); }

  // Loads the next program (see console::chainTo); the caller starts it.
  NextProgram chainTo(std::string_view name, const pc::HandoverBytes& handover);

  RunContext context;
  TextConsole console;
  DisplayModes display;
  DosFiles files;
};

}  // namespace console
