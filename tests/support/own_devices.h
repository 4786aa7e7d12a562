#pragma once

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace testing_support {

// `argv` run where the system's device names (/dev/null, /dev/zero, /dev/full, /dev/tty,
// /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd) lead to devices made for this run alone: in
// a mount namespace of its own, whose /dev is a fresh tmpfs. A program that replaced one of
// them replaces only the run's, and the run's standard error then ends with a line that
// says so. An ordinary user may replace nothing in the system's /dev, so for one `argv` is
// returned as it is.
std::vector<std::string> withOwnDevices(const std::vector<std::string>& argv);

// A character device like the system's `name` ("null", "zero" or "full") that a test may
// hand the code in this process: made in `dir` when this process may make devices (root),
// otherwise the system's, which an ordinary user cannot replace.
std::string ownDevice(const TempDir& dir, const std::string& name);

}  // namespace testing_support
