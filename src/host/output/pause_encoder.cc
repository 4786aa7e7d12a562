#include "host/output/pause_encoder.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <system_error>
#include <utility>

#include "host/posix/idle_work.h"
#include "host/posix/memory_room.h"

namespace host {

namespace {

constexpr int kEncodingNiceness = 10;
// Blocks from this size up are the system's own pages, given back as soon as they are
// freed. By default the C library raises the bound to the largest block freed (up to
// 32 MiB) and keeps as much free memory in each thread's heap, where malloc_trim does not
// reach: the pictures' tens of megabytes would stay until the hand-over and make its exec
// tear them down.
constexpr int kOwnPagesFrom = 256 * 1024;

}  // namespace

PauseEncoder::PauseEncoder() {
  ::mallopt(M_MMAP_THRESHOLD, kOwnPagesFrom);
  // Under a memory limit every thread shares one heap: each further heap reserves 64 MiB of
  // address space, which the limit counts as taken.
  if (memoryRoom() != SIZE_MAX) ::mallopt(M_ARENA_MAX, 1);
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // None: the jobs wait for the program's own thread (see submit).
  }
}

PauseEncoder::~PauseEncoder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    waiting_ = nullptr;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  idleWork().cancel(this);
}

void PauseEncoder::submit(std::function<void()> job) {
  if (!thread_.joinable()) {
    // No thread to be had: the program's own does the job while it waits for the clock.
    idleWork().post(this, [job = std::move(job)] { runJob(job); });
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_ = std::move(job);
  }
  changed_.notify_all();
}

void PauseEncoder::wait() {
  idleWork().runNow(this);
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !running_ && !waiting_; });
}

bool PauseEncoder::waitFor(std::chrono::milliseconds limit) {
  // A job that never found a pause would take longer than the limit.
  idleWork().cancel(this);
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, limit, [this] { return !running_ && !waiting_; });
}

void PauseEncoder::runJob(const std::function<void()>& job) {
  try {
    job();
  } catch (const std::exception&) {
    // No result: the picture is encoded when the run ends.
  }
  // The compressors' working memory goes back to the system now, while the program
  // pauses, rather than being torn down at the hand-over.
  ::malloc_trim(0);
}

void PauseEncoder::run() {
  // Below the program's own thread, which must wake on its tick while pictures are
  // compressed on every core; the compressing threads started from here inherit it.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kEncodingNiceness);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || waiting_; });
    if (stopping_) return;
    std::function<void()> job = std::exchange(waiting_, nullptr);
    running_ = true;
    lock.unlock();
    runJob(job);
    lock.lock();
    running_ = false;
    changed_.notify_all();
  }
}

}  // namespace host
