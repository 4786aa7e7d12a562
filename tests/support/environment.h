#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The environment a test starts a program with: this process's, without GLX_HANDOVER (a
// program the test starts is not chained to), without the variables named in `dropped`,
// then `extra` ("NAME=value" each), which also replaces any variable of the same name; a
// name alone ("NAME") leaves the variable unset.
std::vector<std::string> environmentFor(const std::vector<std::string>& extra,
                                        const std::vector<std::string>& dropped = {});

}  // namespace testing_support
