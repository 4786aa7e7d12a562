#pragma once

#include <functional>

#include "console/runtime_error.h"

namespace testing_support {

// The number of the run-time error that `f` raises; 0 when it raises none.
inline int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const console::RuntimeError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace testing_support
