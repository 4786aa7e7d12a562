#include "host/stop_signals.h"

#include <unistd.h>

namespace host {

namespace {

// _exit may be called in a signal handler, unlike exit, which runs exit handlers and flushes
// stdio. SIGTERM, 15, gives status 143.
extern "C" void exitWithSignalStatus(int signal) {
  ::_exit(128 + signal);
}

// Each entry's saved setting sits at the same index in writeFailureAtStart.
constexpr std::array<int, 2> kWriteFailureSignals{SIGPIPE, SIGXFSZ};
std::array<struct sigaction, kWriteFailureSignals.size()> writeFailureAtStart{};
bool writeFailuresIgnored = false;

}  // namespace

void exitOnEndingSignals() {
  for (const int signal : kEndingSignals) {
    struct sigaction old {};
    ::sigaction(signal, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = exitWithSignalStatus;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

void ignoreWriteFailureSignals() {
  // A second call would save SIG_IGN over the settings found at start, and they could not be
  // restored.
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
