#pragma once

namespace host {

// Without a terminal to give back, SIGINT, SIGTERM and SIGHUP still end the program with
// status 128 + the signal's number, as they do with one. Signals ignored from the start
// (nohup) stay ignored.
void exitOnStopSignals();

// A reader that went away must not end the program by SIGPIPE: writes then fail, and the
// program ends as it documents. The setting found at start goes back before the next
// program starts, so that it inherits what the intro inherited.
void ignoreBrokenPipes();
void restoreBrokenPipes();

}  // namespace host
