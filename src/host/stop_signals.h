#pragma once

namespace host {

// Without a terminal to give back, SIGINT, SIGTERM and SIGHUP still end the program with
// status 128 + the signal's number, as they do with one. Signals ignored from the start
// (nohup) stay ignored.
void exitOnStopSignals();

}  // namespace host
