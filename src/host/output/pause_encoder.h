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
// then encoded when the run ends.
class PauseEncoder {
 public:
  PauseEncoder();
  // Waits for the job that runs; one still waiting is dropped.
  ~PauseEncoder();
  PauseEncoder(const PauseEncoder&) = delete;
  PauseEncoder& operator=(const PauseEncoder&) = delete;

  // Starts the job as soon as the thread is free. Without a thread (none can be started)
  // the job is dropped.
  void submit(std::function<void()> job);
  // Returns when no job runs or waits: what they wrote can be read.
  void wait();
  // The same for at most `limit`; whether they ended.
  bool waitFor(std::chrono::milliseconds limit);

 private:
  void run();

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

}  // namespace host
