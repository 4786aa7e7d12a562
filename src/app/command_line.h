#pragma once

#include <string_view>

namespace app {

// The exit status of a wrong command line, for both programs.
inline constexpr int kUsageError = 2;

// `status`, once what went to standard output is known to be written there; otherwise 1
// after "PROGRAM: write error: why" on standard error, as a text written to a full disk or
// a closed pipe must not pass for a success.
int exitAfterOutput(std::string_view program, int status);

// Writes `message` on standard error, each of its lines after "PROGRAM: ", so that every
// line there says which program wrote it, whatever else writes to the same place.
void printError(std::string_view program, std::string_view message);

}  // namespace app
