#pragma once

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "host/posix/posix_io.h"
#include "picture/zlib_stream.h"

namespace host {

// zopfli's zlib stream of some data, made in a child process of its own. libzopfli ends
// the process when an allocation fails (or crashes on it) and cannot be stopped halfway,
// so it runs where neither can harm the intro: a child that fails, crashes or is stopped
// leaves only the streams it finished, and its memory is freed when it ends rather than at
// the intro's exec.
class CompressionChild {
 public:
  CompressionChild() = default;
  // Stops the child if it still runs and reaps it.
  ~CompressionChild();
  CompressionChild(const CompressionChild&) = delete;
  CompressionChild& operator=(const CompressionChild&) = delete;

  // Starts compressing `data` as `effort` says; false when no child can be started. With
  // `seconds`, data beyond kZopfliWholeBytes is compressed first with one pass, whose time
  // says how many more fit in the rest (picture::passesFitting), and then, where more
  // than one do, again with those: each stream is handed over as it is finished.
  bool start(const std::vector<std::uint8_t>& data, const picture::ZopfliEffort& effort,
             std::optional<double> seconds = std::nullopt);
  // Waits for the child to end; the last stream it finished, even when it was stopped or
  // failed after it, or nothing. Call once, after a start that succeeded.
  std::optional<std::vector<std::uint8_t>> collect();
  // Ends the child now (from any thread); collect then returns nothing.
  void stop();

 private:
  void reap();

  std::mutex mutex_;
  pid_t pid_ = -1;  // the child until it is reaped
  bool stopped_ = false;
  UniqueFd stream_;
};

}  // namespace host
