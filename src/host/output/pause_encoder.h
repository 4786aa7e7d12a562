#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace host {

// Encodes pictures on a thread of its own while the program pauses, so that they are
// ready when the run ends instead of delaying the hand-over. One job runs at a time; a job
// handed in while another waits to start replaces it, since only the newest screen can
// still be the last one. A job that fails or throws leaves no result, and the picture is
// then encoded when the run ends. Where no thread can be started (a process limit), the
// job waits in idleWork() for the real clock to run it on the program's own thread in
// the same pause.
class PauseEncoder {
 public:
  // Starts the encoding thread, if one can be had.
  PauseEncoder();
  // Waits for the job that runs; one still waiting is dropped.
  ~PauseEncoder();
  PauseEncoder(const PauseEncoder&) = delete;
  PauseEncoder& operator=(const PauseEncoder&) = delete;

  // Whether the jobs run on a thread of their own; false where none could be started, and
  // the program's own thread does them.
  bool hasThread() const { return thread_.joinable(); }
  // Starts the job as soon as the thread is free; without a thread, when the program's
  // own waits for the clock.
  void submit(std::function<void()> job);
  // Returns when no job runs or waits (one waiting for the program's own thread is run
  // now): what they wrote can be read.
  void wait();
  // The same for at most `limit` (one waiting for the program's own thread is dropped);
  // whether they ended.
  bool waitFor(std::chrono::milliseconds limit);

 private:
  void run();
  static void runJob(const std::function<void()>& job);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> waiting_;
  bool running_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

// Pauses shorter than these end before their picture could be encoded, and the work would
// only hold up the next pause's; their screens are encoded with the next long pause's. A
// GIF's frames take a fraction of a second; a PNG's zopfli, with the passes the pause
// leaves time for, a second or two (the intro's longest pause is 36 ticks).
inline constexpr int kTicksWorthEncodingGif = 9;
inline constexpr int kTicksWorthEncodingPng = 36;
// On the program's own thread (see PauseEncoder::hasThread) a GIF's frames take one
// processor instead of all of them: an enlarged animation's take more than the short
// pauses, whose overrun would hold up the intro itself, and are encoded with the long
// ones.
inline constexpr int kTicksWorthEncodingOnOwnThread = 36;

}  // namespace host
