#pragma once

#include "pc/program_loader.h"

namespace web {

// The page's program loader. A browser starts no next program: the run-time reads and checks
// MAIN.GLX as it always does, and the page takes the hand-over block where the program
// would start. Every interpreter a script names counts as there.
class PageLoader : public pc::ProgramLoader {
 public:
  std::unique_ptr<pc::ProgramImage> newImage(std::uint64_t size) override;
  FileState programFileState(const std::string& path) const override;
};

}  // namespace web
