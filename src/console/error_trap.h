#pragma once

#include "console/run_context.h"
#include "console/runtime_error.h"

namespace console {

// The run-time's error trap as a scope. setErrorTrap installs it; a run-time error raised
// while it is installed abandons the operation and runs the handler, which ends with
// resumeAt: `body` runs again from its start, the resume point. The trap is removed when
// the body completes. An error raised after something removed the trap (chaining does) is
// fatal and passes on; so is an error raised by the handler itself.
template <typename Body, typename Handler>
void withErrorTrap(RunContext& context, Body&& body, Handler&& handler) {
  context.errorTrapInstalled = true;  // setErrorTrap(handler)
  for (;;) {
    try {
      body();
      break;
    } catch (const RuntimeError&) {
      if (!context.errorTrapInstalled) throw;
      context.errorTrapInstalled = false;  // an error inside the handler is fatal
      handler();
      context.errorTrapInstalled = true;  // resumeAt(body)
    }
  }
  context.errorTrapInstalled = false;  // setErrorTrap() with no handler
}

}  // namespace console
