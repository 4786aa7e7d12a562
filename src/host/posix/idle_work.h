#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace host {

// Work that the program's own thread does while it waits for the real clock, for a part of
// the program that could start no thread of its own (a process limit of none, say): the
// clock runs what waits here before it sleeps, so the work still fills the pauses rather
// than the time after them. Each owner has at most one job waiting; a newer one replaces
// it.
class IdleWork {
 public:
  void post(const void* owner, std::function<void()> job);
  // Drops the owner's job, if one waits.
  void cancel(const void* owner);
  // Runs the owner's job now, if one waits.
  void runNow(const void* owner);
  // Runs every job waiting, oldest first; whether any ran.
  bool runWaiting();

 private:
  struct Job {
    const void* owner;
    std::function<void()> work;
  };
  std::function<void()> take(const void* owner);

  std::mutex mutex_;
  std::vector<Job> jobs_;
};

// The program's one queue, which the real clock runs.
IdleWork& idleWork();

}  // namespace host
