#pragma once

#include "pc/program_loader.h"

namespace host {

// Loads next programs into anonymous memory files and starts them from there with fexecve,
// in place of this process (same process id). A started program gets descriptors 0-2 only
// (a script also the one its interpreter reads it from: read-only, above 2, its contents
// sealed against change), argv[0] the program file's name, and the environment with
// GLX_HANDOVER set.
class ExecLoader : public pc::ProgramLoader {
 public:
  // The room is taken from memory at once, so that too little memory shows here.
  std::unique_ptr<pc::ProgramImage> newImage(std::uint64_t size) override;
  FileState programFileState(const std::string& path) const override;
};

// Opens /dev/null on each of descriptors 0-2 that is closed, as daemons do, so that no file
// this process opens later (a picture, the next program's image) takes a standard number.
void openClosedStandardDescriptors();

}  // namespace host
