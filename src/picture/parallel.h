#pragma once

#include <cstddef>
#include <functional>

namespace picture {

// Runs work(0) ... work(count - 1), each on a thread of its own (on the calling thread when
// no thread can be started), and returns when all have ended; an exception one of them
// throws is thrown here, after all have ended.
void runInParallel(std::size_t count, const std::function<void(std::size_t)>& work);

}  // namespace picture
