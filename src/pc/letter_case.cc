/*
 * Folds the case of A-Z by character range, leaving other bytes unchanged.
 */
#include "pc/letter_case.h"

#include <algorithm>

namespace pc {

char lowerLetter(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), lowerLetter);
  return lower;
}

bool sameButCase(std::string_view a, std::string_view b) {
  // Sizes go first because std::equal reads as many characters from `b` as `a` has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lowerLetter(x) == lowerLetter(y);
         });
}

}  // namespace pc
