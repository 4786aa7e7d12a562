#pragma once

#include <signal.h>

#include <array>

namespace host {

// The signals that end the program (their default action ends a process), each with exit
// status 128 + its number, as a shell reports a program that a signal ended: Ctrl-C and
// Ctrl-\ typed, the terminal gone, kill, timers and CPU limits run out, a power failure.
inline constexpr std::array<int, 11> kEndingSignals{SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                                    SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                                    SIGPROF, SIGXCPU, SIGPWR};

// Without a terminal to give back, the ending signals still end the program with status
// 128 + the signal's number, as they do with one. Signals ignored from the start (nohup)
// stay ignored.
void exitOnEndingSignals();

// A reader that went away (SIGPIPE) or a file-size limit reached (SIGXFSZ) must not end the
// program: the write fails instead (EPIPE, EFBIG) and the program reports it as it
// documents. The settings found at start go back before the next program starts, so that
// it inherits what the intro inherited.
void ignoreWriteFailureSignals();
void restoreWriteFailureSignals();

}  // namespace host
