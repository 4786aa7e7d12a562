#pragma once

#include <optional>
#include <string>

#include "host/output/output_file.h"

namespace app {

// Why a run of the intro may not write `file`, or nothing: the intro text, the next program
// and this program itself are never outputs, whatever name (or link) leads to them, and
// neither is a new name in the current folder that the intro's lookup would take for the
// intro text or the next program once it is there.
std::optional<std::string> disketteFileRefusal(const host::OutputFile& file);

}  // namespace app
