#pragma once

#include <string>

#include "console/runtime.h"
#include "console/runtime_error.h"

namespace console {

// The report line: "Error", the number, and for numbers below 256 " at pgm-ctr:" and the
// place; each number as a space (or "-"), its digits and a space.
std::string fatalReportLine(int number, int place);

// Ends a run on an untrapped error as the run-time does: the report line on the screen in
// attribute 7 after a line end, every file closed, the start-up hardware mode set again if
// another is in force. Returns the line, for the host to repeat where the user sees it.
std::string reportFatalError(Runtime& runtime, const RuntimeError& error);

// The same up to the start-up mode: the line on the screen and every file closed, for a view
// that keeps the screen with the report on it (the web page) rather than handing the
// display back.
std::string writeFatalReport(Runtime& runtime, const RuntimeError& error);

}  // namespace console
