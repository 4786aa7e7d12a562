#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// How the intro writes the PC's character codes to a terminal: as the code page 437 glyphs
// in UTF-8; in the terminal's own line-drawing set with the nearest ASCII for the rest; as
// that, but with the characters ISO-8859-1 has (accented letters, pound, degree, ...) as
// themselves; or in ASCII alone.
enum class Charset { Utf8, LineDrawing, Latin1, Ascii };

// The charset a `--charset` value names (utf-8, acs, ascii; any letter case); nothing for
// any other name.
std::optional<Charset> parseCharset(std::string_view name);
// The names `parseCharset` takes, for the command line.
std::vector<std::string> charsetNames();

// The charset the locale's character set asks for (LC_ALL, LC_CTYPE, LANG): UTF-8 when that
// is UTF-8, Latin1 when it is ISO-8859-1, the line-drawing set otherwise. A locale that is
// not installed is judged by the codeset in its name (`en_US.UTF-8`), as the terminal it
// was set for most likely is.
Charset localeCharset();

}  // namespace host
