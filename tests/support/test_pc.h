#pragma once

#include <map>
#include <optional>
#include <string>

#include "console/runtime.h"
#include "pc/machine.h"
#include "support/memory_disk.h"

namespace testing_support {

// A next program's image held in a string; starting it fails with `failure`.
class StringImage : public pc::ProgramImage {
 public:
  StringImage(std::uint64_t room, pc::StartFailure failure) : room_(room), failure_(failure) {}
  pc::AppendResult append(const std::uint8_t* data, std::size_t size) override;
  pc::StartFailure start(std::string_view programName, const pc::HandoverBytes& handover,
                         std::string& why) override;

  std::string bytes;

 private:
  std::uint64_t room_;
  pc::StartFailure failure_;
};

// A loader that keeps images in memory; interpreters are runnable unless `interpreters`
// says otherwise.
class RecordingLoader : public pc::ProgramLoader {
 public:
  std::unique_ptr<pc::ProgramImage> newImage(std::uint64_t size) override;
  FileState programFileState(const std::string& path) const override;

  // The bytes of the last image made, while it lives.
  const std::string& lastImage() const { return last_->bytes; }

  std::map<std::string, FileState> interpreters;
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
  MemoryDisk disk;
  RecordingLoader loader;
  pc::Machine machine;
  console::Runtime runtime;
};

}  // namespace testing_support
