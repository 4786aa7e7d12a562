#include "host/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace host {

namespace {

extern "C" void exitWithSignalStatus(int signal) {
  ::_exit(128 + signal);
}

struct sigaction pipeAtStart {};
bool pipeIgnored = false;

}  // namespace

void exitOnStopSignals() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    ::sigaction(signal, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = exitWithSignalStatus;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

void ignoreBrokenPipes() {
  if (pipeIgnored) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  pipeIgnored = ::sigaction(SIGPIPE, &ignore, &pipeAtStart) == 0;
}

void restoreBrokenPipes() {
  if (!pipeIgnored) return;
  ::sigaction(SIGPIPE, &pipeAtStart, nullptr);
  pipeIgnored = false;
}

}  // namespace host
