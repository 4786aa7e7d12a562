#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct ProcessRun {
  pid_t pid = -1;
  int exitStatus = -1;  // -1 when the process did not exit normally
  int signal = 0;       // the signal that ended it, 0 when none did
  std::string out;
  std::string err;
};

// Runs `argv` (argv[0] a path) in folder `dir` and waits for it. Standard input is
// `input`, standard output and error are kept in files, so none is a terminal; the
// environment is this process's without GLX_HANDOVER, plus `extraEnv`. The child also
// inherits one stray descriptor, not marked close-on-exec, so that one can see what a
// program lets through to the programs it starts.
ProcessRun runProcess(const std::vector<std::string>& argv, const std::string& dir,
                      const std::vector<std::string>& extraEnv = {}, const std::string& input = "");

// As runProcess, but standard input is a pipe whose writing end `feed` is handed while the
// program runs, on this thread; the end is closed when `feed` returns. SIGPIPE is ignored
// here meanwhile, so that a write after the program stopped reading fails with EPIPE.
ProcessRun runWithInputPipe(const std::vector<std::string>& argv, const std::string& dir,
                            const std::function<void(int)>& feed,
                            const std::vector<std::string>& extraEnv = {});

// As runProcess with empty input, but standard output is a pipe, and so is standard error
// when `errorToo` (the same pipe, as after 2>&1). When `readerGone`, the pipe's reading end
// is closed before the program starts, so that every write to it fails with EPIPE;
// otherwise `out` is what came through the pipe.
ProcessRun runWithOutputPipe(const std::vector<std::string>& argv, const std::string& dir,
                             bool readerGone, bool errorToo = false);

}  // namespace testing_support
