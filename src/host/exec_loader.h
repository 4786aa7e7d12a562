#pragma once

#include <functional>

#include "pc/program_loader.h"

namespace host {

// Starts the next program in place of this process (same process id): its code is put in
// an anonymous memory file and started from there with fexecve. It gets descriptors 0-2
// only (a script also the one its interpreter reads it from), argv[0] the program file's
// name, and the environment with GLX_HANDOVER set.
class ExecLoader : public pc::ProgramLoader {
 public:
  using Hook = std::function<void()>;

  // beforeStart runs just before the program is started (to finish pictures and hand the
  // terminal back); afterFailedStart when starting failed and this process goes on.
  ExecLoader(Hook beforeStart, Hook afterFailedStart);

  std::unique_ptr<pc::ProgramImage> newImage(std::uint64_t size) override;
  Outcome start(pc::ProgramImage& image, std::string_view programName,
                const pc::HandoverBytes& handover) override;

 private:
  Hook beforeStart_;
  Hook afterFailedStart_;
};

}  // namespace host
