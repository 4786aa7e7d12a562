#pragma once

#include <string>
#include <string_view>

#include "console/run_context.h"
#include "pc/program_loader.h"

namespace console {

// The name as the loader looks for it: ".GLX" is appended when no "." stands among the
// last four characters after the last backslash.
std::string chainFileName(std::string_view name);

// Starts the next program in place of this one, handing it the 14 bytes. Errors before
// the file is open reach the error trap; the trap is then removed and later errors are
// fatal. Does not return: a loader stand-in that reports success ends it with
// ProgramReplaced.
[[noreturn]] void chainTo(RunContext& context, std::string_view name,
                          const pc::HandoverBytes& handover);

}  // namespace console
