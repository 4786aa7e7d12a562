#include "app/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace app {

int usageExit(const CLI::App& app, const CLI::ParseError& e, std::string_view program) {
  if (e.get_exit_code() == 0) return app.exit(e);
  std::cerr << program << ": " << e.what() << "\n"
            << "Try '" << program << " --help' for more information.\n";
  return kUsageError;
}

int exitAfterOutput(std::string_view program, int status) {
  std::cout.flush();
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  if (flushed && !std::ferror(stdout) && std::cout.good()) return status;
  std::cerr << program << ": write error";
  if (!flushed && error != 0) std::cerr << ": " << std::strerror(error);
  std::cerr << "\n";
  return 1;
}

}  // namespace app
