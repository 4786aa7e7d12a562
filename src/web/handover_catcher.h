#pragma once

#include <optional>

#include "pc/program_loader.h"

namespace web {

// The page's program loader. A browser cannot start the next program: the run ends where it
// would start, and the hand-over block is kept for the page to show and pass on.
class HandoverCatcher : public pc::ProgramLoader {
 public:
  std::unique_ptr<pc::ProgramImage> newImage(std::uint64_t size) override;
  Outcome start(pc::ProgramImage& image, std::string_view programName,
                const pc::HandoverBytes& handover) override;

  std::optional<pc::HandoverBytes> handover;
};

}  // namespace web
