#pragma once

#include <optional>
#include <string>

#include "console/runtime.h"
#include "pc/machine.h"
#include "support/failing_disk.h"

namespace testing_support {

// A next program's image held in a string; its check gives `verdict`, and starting it fails
// with `failure`.
class StringImage : public pc::ProgramImage {
 public:
  StringImage(std::uint64_t room, pc::StartVerdict verdict, pc::StartFailure failure)
      : room_(room), verdict_(std::move(verdict)), failure_(failure) {}
  pc::AppendResult append(const std::uint8_t* data, std::size_t size) override;
  pc::StartVerdict check() const override { return verdict_; }
  pc::StartFailure start(std::string_view programName, const pc::HandoverBytes& handover,
                         std::string& why) override;

  std::string bytes;

 private:
  std::uint64_t room_;
  pc::StartVerdict verdict_;
  pc::StartFailure failure_;
};

// A loader that keeps images in memory; every image is startable unless `verdict` says
// otherwise.
class RecordingLoader : public pc::ProgramLoader {
 public:
  std::uint64_t largestProgram() const override { return largest; }
  std::unique_ptr<pc::ProgramImage> newImage(std::uint64_t size) override;

  // The bytes of the last image made, while it lives.
  const std::string& lastImage() const { return last_->bytes; }

  std::uint64_t largest = 256ull * 1024 * 1024;
  pc::StartVerdict verdict;
  bool outOfMemory = false;      // no room for the image: newImage answers nothing
  bool allocationFails = false;  // newImage throws std::bad_alloc, as a failed `new` does
  pc::StartFailure startFailure = pc::StartFailure::NotAProgram;

 private:
  StringImage* last_ = nullptr;
};

// A whole stand-in PC on the virtual clock with a diskette in memory.
struct TestPc {
  explicit TestPc(pc::DisplayClass displayClass = pc::DisplayClass::Vga, bool coprocessor = true)
      : machine(displayClass, clock, disk, loader, coprocessor), runtime(machine) {}

  pc::VirtualClock clock;
  FailingDisk disk;
  RecordingLoader loader;
  pc::Machine machine;
  console::Runtime runtime;
};

}  // namespace testing_support
