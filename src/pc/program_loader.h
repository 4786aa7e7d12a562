#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// The 14 bytes a program passes to the next one when it chains to it.
using HandoverBytes = std::array<std::uint8_t, 14>;

// Why a next program does not start.
enum class StartFailure {
  OutOfMemory,
  TooBig,                // more than the loader takes
  NotAProgram,           // the machine does not take it as a program
  InterpreterMissing,    // a script's interpreter (or a program's loader) is not there
  InterpreterNotAllowed  // it is there but may not be started
};

// Whether a program can start: nothing in `failure` when it can, otherwise the reason in
// `failure` and in words in `reason`.
struct StartVerdict {
  std::optional<StartFailure> failure;
  std::string reason;
  bool startable() const { return !failure.has_value(); }
};

// What became of bytes appended to a program image.
enum class AppendResult {
  Kept,
  OutOfMemory,  // more than newImage's size, or memory ran out
  DiskFull      // the host keeps images in files, and the file cannot grow
};

// A next program's code, collected in memory before it is started.
class ProgramImage {
 public:
  virtual ~ProgramImage() = default;
  virtual AppendResult append(const std::uint8_t* data, std::size_t size) = 0;
  // Whether the bytes appended so far make a program this machine can start, as far as
  // the machine can tell before the start.
  virtual StartVerdict check() const = 0;
  // Replaces the running program with this one: argv[0] `programName`, the 14 bytes
  // handed over. Returns only when that failed, with the reason in words in `why`.
  virtual StartFailure start(std::string_view programName, const HandoverBytes& handover,
                             std::string& why) = 0;
};

// Loads next programs into images; each image tells whether this machine can start it.
class ProgramLoader {
 public:
  virtual ~ProgramLoader() = default;
  // The largest program the loader takes, in bytes; a larger one is refused before it is
  // read.
  virtual std::uint64_t largestProgram() const = 0;
  // Room for a program of `size` bytes, taken at once; nothing when there is not that much
  // memory.
  virtual std::unique_ptr<ProgramImage> newImage(std::uint64_t size) = 0;
};

}  // namespace pc
