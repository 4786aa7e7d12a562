#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

struct ProcessRun {
  pid_t pid = -1;
  int exitStatus = -1;  // -1 when the process did not exit normally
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

}  // namespace testing_support
