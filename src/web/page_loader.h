#pragma once

#include "pc/program_loader.h"

namespace web {

// The page's program loader. A browser starts no next program: the run-time reads and checks
// MAIN.GLX as it always does, and the page takes the hand-over block where the program
// would start. So every payload counts as startable, whatever its bytes, and none is kept.
class PageLoader : public pc::ProgramLoader {
 public:
  std::uint64_t largestProgram() const override;
  std::unique_ptr<pc::ProgramImage> newImage(std::uint64_t size) override;
};

}  // namespace web
