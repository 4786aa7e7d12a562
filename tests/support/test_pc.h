#pragma once

#include <optional>
#include <string>

#include "console/runtime.h"
#include "pc/machine.h"
#include "support/memory_disk.h"

namespace testing_support {

// A loader that keeps what it was asked to start and reports it as started.
class RecordingLoader : public pc::ProgramLoader {
 public:
  struct Started {
    std::string name;
    std::string image;
    pc::HandoverBytes handover;
  };

  std::unique_ptr<pc::ProgramImage> newImage(std::uint64_t size) override;
  Outcome start(pc::ProgramImage& image, std::string_view programName,
                const pc::HandoverBytes& handover) override;

  std::optional<Started> started;
  Outcome outcome = Outcome::Started;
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
