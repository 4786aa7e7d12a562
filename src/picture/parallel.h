#pragma once

#include <cstddef>
#include <functional>

namespace picture {

// Runs work(0) ... work(count - 1), each on a thread of its own (on the calling thread when
// no thread can be started), and returns when all have ended; an exception one of them
// throws is thrown here, after all have ended.
void runInParallel(std::size_t count, const std::function<void(std::size_t)>& work);

// Runs work(item, worker) for each item below `count` on at most `workers` threads, each
// taking the next item when it is done with one; `worker` (below `workers`) names the
// thread, so that each can keep working memory of its own. Failures as runInParallel's.
void runOnWorkers(std::size_t count, std::size_t workers,
                  const std::function<void(std::size_t, std::size_t)>& work);

// The processors this process may run on (its affinity, which taskset or a container may
// narrow below the machine's), at least one.
std::size_t usableThreads();

}  // namespace picture
