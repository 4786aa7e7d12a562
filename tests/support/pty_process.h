#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// How a process ended, and what it cost.
struct ProcessEnd {
  int exitStatus = -1;    // -1 when it did not exit normally
  int signal = 0;         // the signal that ended it, 0 when none did
  bool timedOut = false;  // still running at the time limit, so killed
  long maxRssKiB = 0;     // from wait4's resource usage
};

struct PtyOptions {
  // Added to this process's environment, which loses GLX_HANDOVER, TERM, COLORTERM,
  // NO_COLOR and the locale variables first; TERM is xterm-256color and LC_ALL C.UTF-8
  // unless given here. A name without a value leaves that variable unset.
  std::vector<std::string> extraEnv;
  int rows = 25;
  int columns = 80;
  // The process starts with SIGHUP ignored, as under nohup.
  bool ignoreHangup = false;
};

// A program on its own pseudo-terminal: standard input and output are the terminal (it is
// the program's controlling terminal), standard error is kept in a file. This side keeps
// the terminal's own end open too, so that its settings can be read after the program ended.
// The state letter of process `pid` in /proc (R running, S sleeping, T stopped, ...).
char processState(pid_t pid);

class PtyProcess {
 public:
  PtyProcess(const std::vector<std::string>& argv, const std::string& dir,
             const PtyOptions& options = {});
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Collects what the program writes for `seconds`, or until it ends.
  void runFor(double seconds);
  // Collects what the program has written so far: a read of the terminal waits for the
  // bytes the kernel still has on their way, so nothing written before this call is missed.
  void collectWritten() { drain(); }
  // Collects what the program writes until `done` holds (it is asked again after each
  // read), the program ends, or waitLimit(`limitSeconds`) passes; whether `done` came to
  // hold. Tests wait for a state this way, so a slow machine only makes them slower.
  bool runUntil(const std::function<bool()>& done, double limitSeconds = 60);
  // Keys typed on the terminal.
  void type(std::string_view keys);
  // How many bytes typed on the terminal the program has not read yet.
  int unreadInput() const;
  // As many of `bytes` as the terminal takes now, without waiting (a paste that the
  // program reads while it runs); how many it took.
  std::size_t offer(std::string_view bytes);
  void sendSignal(int signal);
  // The window gets a new size; the program is told by SIGWINCH.
  void resize(int rows, int columns);
  // The terminal goes away: its controlling side is closed.
  void hangUp();
  // Collects output until the program ends; at waitLimit(`limitSeconds`) it is killed.
  ProcessEnd wait(double limitSeconds = 120);

  // Everything the program wrote to the terminal so far.
  const std::string& output() const { return output_; }
  std::string errorOutput() const;
  // The terminal's settings as they are now.
  termios settings() const;

 private:
  void collect(double seconds);
  void drain();
  bool reap(int options);

  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  int errFd_ = -1;
  bool ended_ = false;
  ProcessEnd end_;
  std::string output_;
};

}  // namespace testing_support
