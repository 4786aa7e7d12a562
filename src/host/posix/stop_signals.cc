/*
 * Sets how the process meets signals that would end it. exitOnEndingSignals walks the list from
 * deadlySignals and gives those that are no fault a handler that exits with a status. The
 * write-failure signals are handled apart from that list: ignoreWriteFailureSignals saves the
 * actions it replaces in file-level state, and restoreWriteFailureSignals puts them back from
 * there.
 */
#include "host/posix/stop_signals.h"

#include <unistd.h>

#include <array>

namespace host {

namespace {

// Uses _exit because exit may not be called from a signal handler; no atexit handler runs and no
// stdio buffer is flushed. SIGTERM, 15, gives status 143.
extern "C" void exitWithSignalStatus(int signal) {
  ::_exit(128 + signal);
}

constexpr std::array<int, 2> kWriteFailureSignals{SIGPIPE, SIGXFSZ};
std::array<struct sigaction, kWriteFailureSignals.size()> writeFailureAtStart{};
bool writeFailuresIgnored = false;

// SIGPIPE and SIGXFSZ are left out: they are ignored while the intro runs (see
// ignoreWriteFailureSignals).
std::vector<DeadlySignal> listDeadlySignals() {
  std::vector<DeadlySignal> list{
      {SIGINT, false},    {SIGTERM, false},   {SIGHUP, false},  {SIGUSR1, false}, {SIGUSR2, false},
      {SIGALRM, false},   {SIGVTALRM, false}, {SIGPROF, false}, {SIGPWR, false},  {SIGIO, false},
      {SIGSTKFLT, false}, {SIGQUIT, false},   {SIGXCPU, false}, {SIGABRT, true},  {SIGSEGV, true},
      {SIGBUS, true},     {SIGFPE, true},     {SIGILL, true},   {SIGSYS, true},   {SIGTRAP, true},
  };
  // Added in a loop because glibc settles these bounds only at run time.
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) list.push_back({signal, false});
  return list;
}

}  // namespace

const std::vector<DeadlySignal>& deadlySignals() {
  static const std::vector<DeadlySignal> list = listDeadlySignals();
  return list;
}

void exitOnEndingSignals() {
  for (const DeadlySignal& deadly : deadlySignals()) {
    if (deadly.fault) continue;
    struct sigaction old {};
    ::sigaction(deadly.number, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = exitWithSignalStatus;
    sigemptyset(&action.sa_mask);
    ::sigaction(deadly.number, &action, nullptr);
  }
}

void ignoreWriteFailureSignals() {
  // A second pass would save SIG_IGN as the setting found at start, and the restore would then
  // leave the signals ignored.
  if (writeFailuresIgnored) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (std::size_t i = 0; i < kWriteFailureSignals.size(); ++i) {
    ::sigaction(kWriteFailureSignals[i], &ignore, &writeFailureAtStart[i]);
  }
  writeFailuresIgnored = true;
}

void restoreWriteFailureSignals() {
  if (!writeFailuresIgnored) return;
  for (std::size_t i = 0; i < kWriteFailureSignals.size(); ++i) {
    ::sigaction(kWriteFailureSignals[i], &writeFailureAtStart[i], nullptr);
  }
  writeFailuresIgnored = false;
}

}  // namespace host
