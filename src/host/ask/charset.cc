#include "host/ask/charset.h"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cstdlib>

#include "pc/letter_case.h"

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

// A codeset's name in lower case without its punctuation: "ISO-8859-1" and "iso88591"
// are one name.
std::string plainName(std::string_view codeset) {
  std::string plain;
  for (const char c : pc::lowerCase(codeset)) {
    if (c != '-' && c != '_') plain += c;
  }
  return plain;
}

Charset charsetOfCodeset(std::string_view codeset) {
  const std::string plain = plainName(codeset);
  if (plain == "utf8") return Charset::Utf8;
  if (plain == "iso88591" || plain == "latin1") return Charset::Latin1;
  return Charset::LineDrawing;
}

// The locale name that decides the character set, as setlocale reads the environment.
const char* localeName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

}  // namespace

std::optional<Charset> parseCharset(std::string_view name) {
  const std::string lower = pc::lowerCase(name);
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
    const Charset charset = charsetOfCodeset(::nl_langinfo_l(CODESET, locale));
    ::freelocale(locale);
    return charset;
  }
  const std::string_view name(localeName());
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return Charset::LineDrawing;
  return charsetOfCodeset(name.substr(dot + 1, name.find('@', dot) - dot - 1));
}

}  // namespace host
