#include "app/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace app {

int exitAfterOutput(std::string_view program, int status) {
  // Standard output is flushed here, at the end, where a failure's reason is still known;
  // the stream is in sync with stdio, so its flush is stdout's.
  errno = 0;
  std::cout.flush();
  int error = errno;
  if (std::fflush(stdout) != 0) error = errno;
  if (!std::ferror(stdout) && std::cout.good()) return status;
  std::cerr << program << ": write error";
  if (error != 0) std::cerr << ": " << std::strerror(error);
  std::cerr << "\n";
  return 1;
}

}  // namespace app
