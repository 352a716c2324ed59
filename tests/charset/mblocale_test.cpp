// The functions that follow the C library's locale or ICU's default locale, in locales built by
// localedef. Each case selects its locale before the charset state is set up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "charset/charset.h"

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(LatinLocale, CaseAndClassFollowTheLocale) {
  setenv("LC_ALL", "de_DE.ISO-8859-1", 1);
  ASSERT_EQ(GetCurrentCharset(), 0);
  std::string text = "\xE4x\xDF";  // a umlaut, x, sharp s
  EXPECT_EQ(CharsetStrToUpper(text.data()), 3u);
  EXPECT_EQ(text, "\xC4X\xDF");
  EXPECT_EQ(CharsetStrToLower(text.data()), 3u);
  EXPECT_EQ(text, "\xE4x\xDF");
  size_t offset = 0;
  EXPECT_EQ(CharsetTestClass("ab\xC4", &offset, 106), 0);
  EXPECT_EQ(offset, 2u);
  EXPECT_EQ(CharsetTestClass("AB\xC4", &offset, 105), 1);
}

TEST(LatinLocale, CollationUsesStrcoll) {
  setenv("LC_ALL", "de_DE.ISO-8859-1", 1);
  ASSERT_EQ(GetCurrentCharset(), 0);
  // a umlaut sorts before b although its byte is greater.
  EXPECT_LT(CharsetCollate("\xE4", "b"), 0);
  EXPECT_LT(CharsetCollateDefault("\xE4", "b"), 0);
  EXPECT_GT(CharsetCollate("b", "a"), 0);
}

TEST(Utf8Locale, CollationUsesIcu) {
  setenv("LC_ALL", "en_US.UTF-8", 1);
  setenv("LANG", "en_US.UTF-8", 1);
  ASSERT_EQ(GetCurrentCharset(), 65);
  for (auto collate : {CharsetCollate, CharsetCollateDefault}) {
    EXPECT_EQ(Sign(collate("\xC3\xA4", "b")), -1);
    EXPECT_EQ(Sign(collate("b", "\xC3\xA4")), 1);
    EXPECT_EQ(collate("abc", "abc"), 0);
    EXPECT_EQ(Sign(collate("a", "B")), -1);
  }
}

TEST(Utf8Locale, DefaultCollationNeedsTheLazySetUp) {
  // Set directly, the state has no process collator: the default collation answers 0.
  SetCurrentCharset(65);
  EXPECT_EQ(CharsetCollateDefault("a", "b"), 0);
  EXPECT_EQ(Sign(CharsetCollate("a", "b")), -1);
}

}  // namespace
