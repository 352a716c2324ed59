// The parser's own operations as a C++ component reaches them: through the shared library's
// exported C names.
#include "charset/datetime_icu.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include <gtest/gtest.h>

#include "charset/charset.h"

namespace {

using icu::UnicodeString;

// Calls the parser's building blocks directly: a variant number with a pattern, zone creation, and
// the conversion of bytes to ICU strings. The current charset is process state that the
// conversions follow, so it is set before the texts that depend on it.
TEST(DateParserExports, ReadTextsMakeZonesAndConvert) {
  setenv("TZ", "UTC", 1);
  tzset();
  SetCurrentCharset(65);
  // 2009-05-12 13:45 in UTC and in Tokyo (nine hours ahead)
  struct Case {
    const char *zone;
    double millis;
  };
  for (Case c : {Case{"UTC", 1242135900000.0}, Case{"Asia/Tokyo", 1242103500000.0}}) {
    double millis = 0;
    struct tm tm;
    EXPECT_TRUE(ParseDateTimeVariant("2009-05-12 13:45", "en_US", c.zone,
                                     UnicodeString(u"yyyy-MM-dd HH:mm"), 0, false, &tm, &millis,
                                     nullptr))
        << c.zone;
    EXPECT_EQ(millis, c.millis) << c.zone;
    // tm_year counts from 1900, so 2009 is 109.
    EXPECT_EQ(tm.tm_year, 109);
  }
  double millis = 0;
  // Variant 28 with an empty pattern reads bare seconds: 1234 becomes 1234000 milliseconds. The
  // struct tm pointer may be null when only the instant is wanted.
  EXPECT_TRUE(ParseDateTimeVariant("1234", "en_US", "UTC", UnicodeString(), 28, false, nullptr,
                                   &millis, nullptr));
  EXPECT_EQ(millis, 1234000.0);
  // Here the pattern comes as the last argument and the UnicodeString is empty. The result is
  // midnight UTC of 12 May 2009.
  EXPECT_TRUE(ParseDateTimeVariant("12.05.2009", "en_US", "UTC", UnicodeString(), 1, false, nullptr,
                                   &millis, "dd.MM.yyyy"));
  EXPECT_EQ(millis, 1242086400000.0);
  EXPECT_FALSE(ParseDateTimeVariant(nullptr, "en_US", "UTC", UnicodeString(u"yyyy"), 0, false,
                                    nullptr, &millis, nullptr));

  UnicodeString id;
  std::unique_ptr<icu::TimeZone> tokyo(CreateZone(UnicodeString(u"Asia/Tokyo")));
  ASSERT_NE(tokyo, nullptr);
  EXPECT_EQ(tokyo->getID(id), UnicodeString(u"Asia/Tokyo"));
  std::unique_ptr<icu::TimeZone> unknown(CreateZone(UnicodeString(u"No/Such_Zone")));
  // CreateZone answers an unknown name with ICU's default zone, where ICU's own createTimeZone
  // would return Etc/Unknown. The returned zones belong to the caller, hence the unique_ptrs.
  std::unique_ptr<icu::TimeZone> fallback(icu::TimeZone::createDefault());
  ASSERT_NE(unknown, nullptr);
  UnicodeString want;
  EXPECT_EQ(unknown->getID(id), fallback->getID(want));

  // The old content shows that the conversion replaces the string and does not append.
  UnicodeString out(u"old");
  CharsToUnicodeString(out, "f\xC3\xBCr \xE5\xB9\xB4");
  EXPECT_EQ(out, UnicodeString(u"für 年"));
  // With charset 0 the single bytes 0xFC and 0x80 must give ü and €, where the call above needed
  // UTF-8 sequences.
  SetCurrentCharset(0);
  CharsToUnicodeString(out, "f\xFCr \x80");
  EXPECT_EQ(out, UnicodeString(u"für €"));
}

}  // namespace
