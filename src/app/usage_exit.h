#pragma once

// Only the options files include this: CLI11's header alone takes seconds to compile.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string_view>

#include "app/command_line.h"

namespace app {

// The exit status for a command line CLI11 refused: 2 after a message on standard error
// that points to --help, or 0 when --help or --version was asked for (and printed).
inline int usageExit(const CLI::App& app, const CLI::ParseError& e, std::string_view program) {
  if (e.get_exit_code() == 0) return app.exit(e);
  std::cerr << program << ": " << e.what() << "\n"
            << "Try '" << program << " --help' for more information.\n";
  return kUsageError;
}

}  // namespace app
