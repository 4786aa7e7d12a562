#include "host/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace host {

namespace {

extern "C" void exitWithSignalStatus(int signal) { ::_exit(128 + signal); }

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

}  // namespace host
