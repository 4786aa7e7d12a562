#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

// A broken invariant: libFuzzer takes the abort as a crash and keeps the input.
inline void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace fuzzing
