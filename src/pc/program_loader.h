#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace pc {

// The 14 bytes that outlive a program when it chains to the next.
using HandoverBytes = std::array<std::uint8_t, 14>;

// A next program's code, collected in memory before it is started.
class ProgramImage {
 public:
  virtual ~ProgramImage() = default;
  // False when memory runs out.
  virtual bool append(const std::uint8_t* data, std::size_t size) = 0;
};

// Starts the next program in place of the running one.
class ProgramLoader {
 public:
  enum class Outcome { Started, NotAProgram, OutOfMemory };

  virtual ~ProgramLoader() = default;
  // Room for a program of `size` bytes; nothing when there is not enough memory.
  virtual std::unique_ptr<ProgramImage> newImage(std::uint64_t size) = 0;
  // Replaces the running program with the image. A real loader returns only when that
  // failed; a stand-in for tests may return Started.
  virtual Outcome start(ProgramImage& image, std::string_view programName,
                        const HandoverBytes& handover) = 0;
};

}  // namespace pc
