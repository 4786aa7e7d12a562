#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pc {

// The 14 bytes that outlive a program when it chains to the next.
using HandoverBytes = std::array<std::uint8_t, 14>;

// Why a next program did not start.
enum class StartFailure {
  OutOfMemory,
  NotAProgram,           // the machine does not take it as a program
  InterpreterMissing,    // a script's interpreter (or a program's loader) is not there
  InterpreterNotAllowed  // it is there but may not be started
};

// What became of bytes appended to a program image.
enum class AppendResult {
  Kept,
  OutOfMemory,  // more than the room asked for, or memory ran out
  DiskFull      // the host holds images in files, and a file may grow no larger
};

// A next program's code, collected in memory before it is started.
class ProgramImage {
 public:
  virtual ~ProgramImage() = default;
  virtual AppendResult append(const std::uint8_t* data, std::size_t size) = 0;
  // Replaces the running program with this one: argv[0] `programName`, the 14 bytes
  // handed over. Returns only when that failed, with the reason in words in `why`.
  virtual StartFailure start(std::string_view programName, const HandoverBytes& handover,
                             std::string& why) = 0;
};

// Where next programs are loaded and what this machine can start.
class ProgramLoader {
 public:
  enum class FileState { Runnable, Missing, NotAllowed };

  virtual ~ProgramLoader() = default;
  // Room for a program of `size` bytes, taken at once; nothing when there is not that much
  // memory.
  virtual std::unique_ptr<ProgramImage> newImage(std::uint64_t size) = 0;
  // Whether the program file at `path` (the interpreter a script names) can be started.
  virtual FileState programFileState(const std::string& path) const = 0;
};

}  // namespace pc
