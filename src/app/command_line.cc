#include "app/command_line.h"

#include <iostream>

namespace app {

int usageExit(const CLI::App& app, const CLI::ParseError& e, std::string_view program) {
  if (e.get_exit_code() == 0) return app.exit(e);
  std::cerr << program << ": " << e.what() << "\n"
            << "Try '" << program << " --help' for more information.\n";
  return kUsageError;
}

}  // namespace app
