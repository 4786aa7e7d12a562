#pragma once

#include <string>
#include <string_view>

namespace pc {

// Letter case of the letters A-Z alone, whatever the locale: DOS names, option values and
// terminal names are compared this way.
char lowerLetter(char c);
std::string lowerCase(std::string_view text);
// Whether `a` and `b` differ at most in the letter case of A-Z.
bool sameButCase(std::string_view a, std::string_view b);

}  // namespace pc
