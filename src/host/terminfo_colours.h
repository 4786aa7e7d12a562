#pragma once

#include <optional>

namespace host {

// The number of colours terminfo gives for the terminal type `term` (0 when it names none);
// nothing when terminfo does not know the type. Writes nothing anywhere.
std::optional<int> terminfoColours(const char* term);

}  // namespace host
