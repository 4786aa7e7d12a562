/*
 * Shares numbered items among threads through one atomic counter: a worker that finishes early
 * simply takes the next number, so uneven items need no planning. The calling thread works too,
 * and with a single worker no thread is started.
 */
#include "picture/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace picture {

void runInParallel(std::size_t count, const std::function<void(std::size_t)>& work) {
  runOnWorkers(count, count, [&work](std::size_t item, std::size_t) { work(item); });
}

void runOnWorkers(std::size_t count, std::size_t workers,
                  const std::function<void(std::size_t, std::size_t)>& work) {
  workers = std::max<std::size_t>(1, std::min(workers, count));
  // One slot an item, written only by the worker that took it, so no lock is needed; the lowest
  // failed item is the one rethrown.
  std::vector<std::exception_ptr> failures(count);
  std::atomic<std::size_t> next{0};
  auto drain = [&](std::size_t worker) {
    for (std::size_t item = next++; item < count; item = next++) {
      try {
        work(item, worker);
      } catch (...) {
        failures[item] = std::current_exception();
      }
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (std::size_t worker = 1; worker < workers; ++worker) {
    try {
      threads.emplace_back(drain, worker);
    } catch (const std::system_error&) {
      break;
    }
  }
  // The calling thread is worker 0: it takes what the others leave, all of it when none
  // could be started.
  drain(0);
  // The threads use this function's locals, so they must end before anything is thrown.
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

std::size_t usableThreads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
}

}  // namespace picture
