#pragma once

#include <CLI/CLI.hpp>
#include <string_view>

namespace app {

// The exit status of a wrong command line, for both programs.
inline constexpr int kUsageError = 2;

// The exit status for a command line CLI11 refused: 2 after a message on standard error
// that points to --help, or 0 when --help or --version was asked for (and printed).
int usageExit(const CLI::App& app, const CLI::ParseError& e, std::string_view program);

// `status`, once what went to standard output is known to be written there; otherwise 1
// after "PROGRAM: write error: why" on standard error, as a text written to a full disk or
// a closed pipe must not pass for a success.
int exitAfterOutput(std::string_view program, int status);

}  // namespace app
