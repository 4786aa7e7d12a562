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

  void addObserver(RunObserver* observer) { context.addObserver(observer); }
  void removeObserver(RunObserver* observer) { context.removeObserver(observer); }

  // Loads the next program (see console::chainTo); the caller starts it.
  NextProgram chainTo(std::string_view name, const pc::HandoverBytes& handover);

  RunContext context;
  TextConsole console;
  DisplayModes display;
  DosFiles files;
};

}  // namespace console
