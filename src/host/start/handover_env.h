#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "pc/program_loader.h"

namespace host {

// The environment variable that carries the hand-over block to the next program:
// GLX_HANDOVER=<pid>:<28 lowercase hex digits>, the pid being the one that receives it.
inline constexpr const char* kHandoverVariable = "GLX_HANDOVER";

std::string encodeHandover(pid_t pid, const pc::HandoverBytes& bytes);

// The block handed to process `self`: only when the variable names that very process (a
// child that inherited the variable gets nothing) and holds exactly 28 hex digits.
std::optional<pc::HandoverBytes> decodeHandover(const char* value, pid_t self);

}  // namespace host
