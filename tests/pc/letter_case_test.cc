#include "pc/letter_case.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Only A-Z change, in any locale: bytes above 127 (code page 437 letters, UTF-8) stay as
// they are, so that a name never matches another by the locale's rules.
TEST(LetterCase, LowersTheLettersAToZAlone) {
  const struct {
    std::string text;
    std::string lower;
  } cases[] = {{"UTF-8", "utf-8"},
               {"Kitty(0.26)", "kitty(0.26)"},
               {"AZaz@[`{", "azaz@[`{"},
               {"\x80\x90\xC3\x89", "\x80\x90\xC3\x89"},
               {"", ""}};
  const char* before = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = before ? before : "C";
  for (const char* locale : {"C", "C.UTF-8", "en_US.ISO-8859-1"}) {
    if (std::setlocale(LC_CTYPE, locale) == nullptr) continue;
    for (const auto& c : cases) {
      EXPECT_EQ(pc::lowerCase(c.text), c.lower) << locale << " " << c.text;
      EXPECT_TRUE(pc::sameButCase(c.text, c.lower)) << locale << " " << c.text;
    }
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  EXPECT_FALSE(pc::sameButCase("\xC9", "\xE9"));  // Latin-1's E acute in both cases
  EXPECT_FALSE(pc::sameButCase("MAIN", "MAIN."));
}

}  // namespace
