#pragma once

namespace app {

// The exit status of a wrong command line, for both programs.
inline constexpr int kUsageError = 2;

}  // namespace app
