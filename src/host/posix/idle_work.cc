/*
 * Jobs wait in one list under one mutex, and none runs while it is held: each is moved out of the
 * list first, then called on the thread that asked. post adds at the back and runWaiting takes
 * from the front, which keeps the oldest first.
 */
#include "host/posix/idle_work.h"

#include <algorithm>
#include <utility>

namespace host {

void IdleWork::post(const void* owner, std::function<void()> job) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A replaced job loses its place: with owners 1 and 2 waiting, a new post for 1 leaves 2, 1.
  jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(),
                             [owner](const Job& waiting) { return waiting.owner == owner; }),
              jobs_.end());
  jobs_.push_back({owner, std::move(job)});
}

std::function<void()> IdleWork::take(const void* owner) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = std::find_if(jobs_.begin(), jobs_.end(),
                                  [owner](const Job& waiting) { return waiting.owner == owner; });
  if (found == jobs_.end()) return nullptr;
  std::function<void()> work = std::move(found->work);
  jobs_.erase(found);
  return work;
}

void IdleWork::cancel(const void* owner) {
  take(owner);
}

void IdleWork::runNow(const void* owner) {
  if (std::function<void()> work = take(owner)) work();
}

// Taken one at a time and run without the lock, so that a job may post or cancel.
bool IdleWork::runWaiting() {
  bool ran = false;
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Checked afresh each round, so a job posted by a running one still runs in this call.
      if (jobs_.empty()) return ran;
      work = std::move(jobs_.front().work);
      jobs_.erase(jobs_.begin());
    }
    work();
    ran = true;
  }
}

IdleWork& idleWork() {
  static IdleWork queue;
  return queue;
}

}  // namespace host
