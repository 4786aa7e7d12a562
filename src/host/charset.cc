/*
 * Chooses the character set for output, either from a name the user gives or from the locale in
 * the environment. The locale route asks the C library first and reads the variables itself only
 * when the library cannot load that locale. Both routes compare names in lower case.
 */
#include "host/charset.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace host {

namespace {

struct Name {
  std::string_view name;
  Charset charset;
};
constexpr std::array<Name, 3> kNames{{
    {"utf-8", Charset::Utf8},
    {"acs", Charset::LineDrawing},
    {"ascii", Charset::Ascii},
}};

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool namesUtf8(std::string_view codeset) {
  const std::string lower = lowerCase(codeset);
  return lower == "utf-8" || lower == "utf8";
}

// The locale name that decides the character set, as setlocale reads the environment.
const char* localeName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset, so the next one decides.
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

}  // namespace

// Any letter case matches, but the spelling must be the table's: "UTF-8" is found, "utf8" gives
// nothing.
std::optional<Charset> parseCharset(std::string_view name) {
  const std::string lower = lowerCase(name);
  for (const Name& n : kNames) {
    if (n.name == lower) return n.charset;
  }
  return std::nullopt;
}

std::vector<std::string> charsetNames() {
  std::vector<std::string> names;
  for (const Name& n : kNames) names.emplace_back(n.name);
  return names;
}

Charset localeCharset() {
  // A locale object of its own: the program's global locale (and so the way it formats
  // numbers) stays "C".
  if (const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", nullptr)) {
    const bool utf8 = namesUtf8(::nl_langinfo_l(CODESET, locale));
    ::freelocale(locale);
    return utf8 ? Charset::Utf8 : Charset::LineDrawing;
  }
  // Reached when the named locale is not installed: its name may still tell the codeset.
  const std::string_view name(localeName());
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return Charset::LineDrawing;
  // For "de_DE.UTF-8@euro" the dot is at 5 and the '@' at 11, so 5 characters are taken: "UTF-8".
  // Without an '@' the count is huge and substr stops at the end.
  const std::string_view codeset = name.substr(dot + 1, name.find('@', dot) - dot - 1);
  return namesUtf8(codeset) ? Charset::Utf8 : Charset::LineDrawing;
}

}  // namespace host
