#pragma once

#include <cstdint>

#include "pc/program_loader.h"

namespace host {

// The largest next program the loader takes.
inline constexpr std::uint64_t kMaxProgramBytes = 256ull * 1024 * 1024;

// Loads next programs into anonymous memory files and starts them from there with fexecve,
// in place of this process (same process id). A started program gets descriptors 0-2 only
// (a script also the one its interpreter reads it from: read-only, above 2, its contents
// sealed against change), argv[0] the program file's name, and the environment with
// GLX_HANDOVER set. An image's check is checkStart's (host/start_check.h), and for a
// script also that its interpreter will be able to read it through /dev/fd.
class ExecLoader : public pc::ProgramLoader {
 public:
  std::uint64_t largestProgram() const override { return kMaxProgramBytes; }
  // The room is taken from memory at once, so that too little memory shows here.
  std::unique_ptr<pc::ProgramImage> newImage(std::uint64_t size) override;
};

// Opens /dev/null on each of descriptors 0-2 that is closed, as daemons do, so that no file
// this process opens later (a picture, the next program's image) takes a standard number.
void openClosedStandardDescriptors();

}  // namespace host
