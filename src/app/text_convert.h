#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app {

// Converts a UTF-8 text with Unix line ends into an intro text: code page 437, each line
// ending in a carriage return and a line feed (a last line without a line feed stays
// without). A tab stays a tab; a line already ending in CR LF is taken as it is. Nothing
// when a character has no code page 437 form or would act as a console control, a line is
// longer than the intro reads, or the bytes are not UTF-8; `err` then names each such place, one a
// line, by its line and column (in characters, from 1).
std::optional<std::string> codePage437Text(std::string_view utf8, std::string* err);

}  // namespace app
