#pragma once

#include <string>
#include <string_view>

namespace console {

// Text that came from outside the program (a file's name, a line of a file, the program
// name in a payload's #! line or its loader's name) as a message shows it: printable
// characters as they are, and as escapes everything a terminal would act on or that could
// turn the message around: C0 controls and DEL as \xHH, C1 controls and the bidirectional
// marks, embeddings, overrides and isolates as \uHHHH, each byte that is not UTF-8 as
// \xHH, and the backslash itself as \\, so that an escape in the message is always one of
// ours.
std::string shownText(std::string_view text);

}  // namespace console
