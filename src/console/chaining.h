#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/run_context.h"
#include "pc/program_loader.h"

namespace console {

// The name as the loader looks for it: ".GLX" is appended when no "." is among the
// last four characters after the last backslash.
std::string chainFileName(std::string_view name);

// A next program read and checked, ready to replace the running one.
struct NextProgram {
  std::string fileName;
  std::unique_ptr<pc::ProgramImage> image;
  pc::HandoverBytes handover{};
};

// Loads the next program for chaining, with the 14 bytes it receives: the file is opened
// and checked as checkGlxFile does (the loader's own check of the
// payload comes last), and the payload put in an image of the machine's loader; the first check
// that fails is raised. Errors before the file is open reach the error trap; the trap is then
// removed and later errors are fatal. The running program ends by starting what this returns; it
// never goes on with its own work.
NextProgram chainTo(RunContext& context, std::string_view name, const pc::HandoverBytes& handover);

// Raises the run-time error for a start of `next` that failed (7, 53, 75, 204 or 258).
[[noreturn]] void raiseStartFailure(const NextProgram& next, pc::StartFailure failure,
                                    const std::string& why);

}  // namespace console
