#pragma once

#include <optional>
#include <string>

#include "console/chaining.h"
#include "console/runtime.h"
#include "console/runtime_error.h"
#include "intro/intro_state.h"

namespace intro {

// How a run of the intro ended: MAIN.GLX loaded with the hand-over block, for the caller to
// start in the intro's place, or the run-time error that stopped it with the line the
// run-time reports it with. The report is not yet on the screen: the caller writes it
// there (console/fatal_report.h) when its pictures of the last screen are taken.
struct Ending {
  std::optional<console::NextProgram> next;
  std::optional<console::RuntimeError> error;
  std::string reportLine;

  // The error in words, its detail in brackets: "File not found (K7.ASC)".
  std::string errorText() const;
};

// Plays the whole intro (run_intro.h). Running out of memory is the run-time's error 7.
Ending play(Intro& intro);

// The ending of a run stopped by `error`, also one raised after the intro (a failed start).
Ending stoppedBy(const console::Runtime& runtime, const console::RuntimeError& error);

}  // namespace intro
