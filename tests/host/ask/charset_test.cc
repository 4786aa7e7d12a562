#include "host/ask/charset.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace {

using host::Charset;

TEST(Charset, NamesInAnyLetterCase) {
  EXPECT_EQ(host::parseCharset("utf-8"), Charset::Utf8);
  EXPECT_EQ(host::parseCharset("UTF-8"), Charset::Utf8);
  EXPECT_EQ(host::parseCharset("acs"), Charset::LineDrawing);
  EXPECT_EQ(host::parseCharset("ASCII"), Charset::Ascii);
  EXPECT_EQ(host::parseCharset("latin1"), std::nullopt);
  for (const std::string& name : host::charsetNames()) EXPECT_TRUE(host::parseCharset(name));
}

// The locale variables of this test process, set for one case and put back afterwards.
class LocaleEnvironment : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = ::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(LocaleEnvironment, FollowsTheLocalesCharacterSet) {
  const std::pair<const char*, Charset> cases[] = {
      {"C.UTF-8", Charset::Utf8},
      {"C", Charset::LineDrawing},
      {"POSIX", Charset::LineDrawing},
      // Not installed here: judged by the codeset in the name.
      {"xx_YY.UTF-8", Charset::Utf8},
      {"xx_YY.utf8@euro", Charset::Utf8},
      {"xx_YY.ISO-8859-1", Charset::Latin1},
      {"xx_YY.iso88591", Charset::Latin1},
      {"xx_YY.ISO-8859-15@euro", Charset::LineDrawing},
      {"xx_YY.KOI8-R", Charset::LineDrawing},
      {"xx_YY", Charset::LineDrawing},
  };
  for (const auto& [locale, want] : cases) {
    SCOPED_TRACE(locale);
    ::setenv("LC_ALL", locale, 1);
    EXPECT_EQ(host::localeCharset(), want);
  }
  ::unsetenv("LC_ALL");
  EXPECT_EQ(host::localeCharset(), Charset::LineDrawing);  // nothing set: the C locale
  ::setenv("LANG", "C.UTF-8", 1);
  EXPECT_EQ(host::localeCharset(), Charset::Utf8);
  ::setenv("LC_CTYPE", "C", 1);  // LC_CTYPE before LANG
  EXPECT_EQ(host::localeCharset(), Charset::LineDrawing);
}

// setlocale's order, LC_ALL over LC_CTYPE over LANG with an empty value counting as unset, also
// where the names are not installed and the variables are read without the C library's help.
TEST_F(LocaleEnvironment, TheVariablesTakePrecedenceAsSetlocaleGivesThem) {
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    Charset want;
  };
  const Case cases[] = {
      {"", "xx_YY.ISO-8859-1", "xx_YY.UTF-8", Charset::Latin1},
      {nullptr, "xx_YY.ISO-8859-1", "xx_YY.UTF-8", Charset::Latin1},
      {nullptr, "xx_YY.UTF-8", "xx_YY.ISO-8859-1", Charset::Utf8},
      {"xx_YY.UTF-8", "xx_YY.ISO-8859-1", "xx_YY.ISO-8859-1", Charset::Utf8},
      {"xx_YY.ISO-8859-1", "xx_YY.UTF-8", "xx_YY.UTF-8", Charset::Latin1},
      {"", "", "xx_YY.UTF-8", Charset::Utf8},
      {nullptr, "", "xx_YY.ISO-8859-1", Charset::Latin1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)")
                                    << " LC_CTYPE=" << c.lcCtype << " LANG=" << c.lang);
    if (c.lcAll) {
      ::setenv("LC_ALL", c.lcAll, 1);
    } else {
      ::unsetenv("LC_ALL");
    }
    ::setenv("LC_CTYPE", c.lcCtype, 1);
    ::setenv("LANG", c.lang, 1);
    EXPECT_EQ(host::localeCharset(), c.want);
  }
}

}  // namespace
