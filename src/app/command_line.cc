#include "app/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace app {

int exitAfterOutput(std::string_view program, int status) {
  // Standard output is flushed here, at the end, where a failure's reason is still known;
  // the stream is in sync with stdio, so its flush is stdout's.
  errno = 0;
  std::cout.flush();
  int error = errno;
  if (std::fflush(stdout) != 0) error = errno;
  if (!std::ferror(stdout) && std::cout.good()) return status;
  printError(program, error != 0 ? "write error: " + std::string(std::strerror(error))
                                 : std::string("write error"));
  return 1;
}

void printError(std::string_view program, std::string_view message) {
  std::string lines;
  std::size_t start = 0;
  for (;;) {
    const auto end = message.find('\n', start);
    lines.append(program).append(": ").append(message.substr(start, end - start)).append("\n");
    if (end == std::string_view::npos || end + 1 == message.size()) break;
    start = end + 1;
  }
  // One write, so that lines of another writer do not come between.
  std::cerr << lines << std::flush;
}

}  // namespace app
