#pragma once

// Only the options files include this: CLI11's header alone takes seconds to compile.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "console/shown_text.h"

namespace app {

// The exit status for a command line CLI11 refused: 2 after a message on standard error
// that points to --help, or 0 when --help or --version was asked for (and printed).
inline int usageExit(const CLI::App& app, const CLI::ParseError& e, std::string_view program) {
  if (e.get_name() == "CallForVersion") {
    // Without a flush of its own: exitAfterOutput's flush then tells why a write failed.
    std::cout << e.what() << "\n";
    return 0;
  }
  if (e.get_exit_code() == 0) return app.exit(e);
  std::string why = e.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
    // In the order given, without the "--" that only ends the options.
    std::string words;
    int count = 0;
    bool separator = true;
    for (const auto& word : app.remaining(true)) {
      if (word == "--" && separator) {
        separator = false;
        continue;
      }
      words += " " + word;
      ++count;
    }
    why = std::string(count == 1 ? "The following argument was" : "The following arguments were") +
          " not expected:" + words;
  }
  // The words may be file names from a folder's listing: shown escaped.
  printError(program, console::shownText(why) + "\nTry '" + std::string(program) +
                          " --help' for more information.");
  return kUsageError;
}

}  // namespace app
