#pragma once

#include <signal.h>

#include <vector>

namespace host {

// A signal whose default action ends the process.
struct DeadlySignal {
  int number;
  // A fault (abort, a bad address or instruction, ...), made by the program or sent by
  // kill: after the terminal is given back it is raised again with its default action, so
  // that the core dump it asks for is made and the process ends by it. Every other one
  // ends the program with status 128 + its number, as a shell reports it (Ctrl-\ and a
  // CPU limit too, though their default action would dump core).
  bool fault;
};

// Every signal that ends the program and can be caught: those typed (Ctrl-C, Ctrl-\), the
// terminal gone, kill and the user's signals, timers and CPU and file limits run out, a
// power failure, I/O ready, a coprocessor stack fault, each real-time signal, and the
// core-dumping faults (abort, a bad address, a bad instruction, ...), raised by the
// program or sent by kill. SIGKILL and SIGSTOP cannot be caught, so they are not here.
// The real-time signals the C library keeps for its own threads are left out too.
const std::vector<DeadlySignal>& deadlySignals();

// Without a terminal to give back, a deadly signal that is no fault ends the program with
// status 128 + its number, as it does with one; the faults keep their own action. Signals ignored
// from the start (nohup) stay ignored.
void exitOnEndingSignals();

// A reader that went away (SIGPIPE) or a file-size limit reached (SIGXFSZ) must not end the
// program: the write fails instead (EPIPE, EFBIG) and the program reports it as it
// documents. The settings found at start go back before the next program starts, so that
// it inherits what the intro inherited.
void ignoreWriteFailureSignals();
void restoreWriteFailureSignals();

}  // namespace host
