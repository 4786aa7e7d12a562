#pragma once

#include <cstddef>

namespace host {

// The bytes this process may still map before an allocation fails: the smaller of its
// address-space limit (RLIMIT_AS, ulimit -v) less its size now and its data limit
// (RLIMIT_DATA) less its data now; SIZE_MAX without a limit.
std::size_t memoryRoom();

}  // namespace host
