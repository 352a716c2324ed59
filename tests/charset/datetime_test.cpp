// The date and time text parser, one variant at a time.
#include "charset/datetime_parser.h"

#include "charset/charset.h"

#include <unicode/ucnv.h>

#include <cmath>
#include <string>
#include <vector>

#include "datetime_support.h"

namespace zq::test {
namespace {

using charset::kNotParsed;
using charset::ParseDateTimeVariant;
using icu::DateFormat;
using icu::UnicodeString;

constexpr const char *kNoPattern = nullptr;

struct Result {
  bool ok = false;
  double millis = kNotParsed;
};

// Millis only (no tmOut), so instants before 1970 are accepted.
Result Parse(const std::string &text, uint32_t variant, const char *locale = "en_US",
             const char *zone = "UTC", const char16_t *pattern = u"",
             const char *patternText = kNoPattern) {
  Result r;
  r.ok = ParseDateTimeVariant(text.c_str(), locale, zone, UnicodeString(pattern), variant, false,
                              nullptr, &r.millis, patternText);
  return r;
}

class ParserTest : public DateTest {};

TEST_F(ParserTest, NullTextTouchesNothing) {
  struct tm tm = Filled();
  double millis = 42.0;
  EXPECT_FALSE(ParseDateTimeVariant(nullptr, "en_US", "UTC", UnicodeString(u"yyyy"), 0, false, &tm,
                                    &millis, nullptr));
  EXPECT_EQ(tm.tm_year, Filled().tm_year);
  EXPECT_EQ(tm.tm_gmtoff, Filled().tm_gmtoff);
  EXPECT_EQ(millis, 42.0);
}

TEST_F(ParserTest, VariantsThatReadNothingClearTheBrokenDownTime) {
  // 2 and numbers from 35 up parse nothing; variant 1 needs a pattern text.
  struct Case {
    uint32_t variant;
    const char *patternText;
  };
  for (Case c : {Case{2, "yyyy"}, Case{35, "yyyy"}, Case{1000, "yyyy"}, Case{UINT32_MAX, "yyyy"},
                 Case{1, nullptr}, Case{1, ""}}) {
    struct tm tm = Filled();
    double millis = 42.0;
    EXPECT_FALSE(ParseDateTimeVariant("2009", "en_US", "UTC", UnicodeString(u"yyyy"), c.variant,
                                      false, &tm, &millis, c.patternText))
        << c.variant;
    EXPECT_TRUE(IsZero(tm)) << c.variant;
    EXPECT_EQ(millis, 42.0) << c.variant;
  }
}

TEST_F(ParserTest, ExplicitPatternReadsInTheCallsZone) {
  struct Case {
    const char *zone;
    const char *expectedZone;  // the zone the text must be read in
  };
  // Unknown and empty ids fall back to ICU's default zone (the process zone here).
  for (Case c : {Case{"Asia/Tokyo", "Asia/Tokyo"}, Case{"GMT+05:30", "Asia/Kolkata"},
                 Case{"Foo/Bar", kProcessZone}, Case{"", kProcessZone}, Case{nullptr, kProcessZone},
                 Case{"UTC", "UTC"}}) {
    struct tm tm {};
    double millis = 0;
    ASSERT_TRUE(ParseDateTimeVariant("2009-05-12 13:45:10", "en_US", c.zone,
                                     UnicodeString(u"yyyy-MM-dd HH:mm:ss"), 0, false, &tm, &millis,
                                     nullptr))
        << (c.zone ? c.zone : "null");
    EXPECT_EQ(millis, Millis(c.expectedZone, 2009, 5, 12, 13, 45, 10)) << c.expectedZone;
    // The broken-down time is in the process's local zone, not the call's.
    EXPECT_TRUE(SameTm(tm, LocalTm(millis))) << c.expectedZone;
  }
}

TEST_F(ParserTest, TextThePatternDoesNotReadFails) {
  struct tm tm = Filled();
  double millis = 42.0;
  EXPECT_FALSE(ParseDateTimeVariant("May 2009", "en_US", "UTC", UnicodeString(u"yyyy-MM-dd"), 0,
                                    false, &tm, &millis, nullptr));
  EXPECT_TRUE(IsZero(tm));
  EXPECT_EQ(millis, 42.0);
  // A letter that is no pattern field never reads.
  EXPECT_FALSE(Parse("2009 tt", 0, "en_US", "UTC", u"yyyy tt").ok);
}

TEST_F(ParserTest, InstantBefore1970NeedsNoBrokenDownTime) {
  const double expected = Millis("UTC", 1960, 1, 1);
  Result r = Parse("1960-01-01", 0, "en_US", "UTC", u"yyyy-MM-dd");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.millis, expected);

  struct tm tm = Filled();
  double millis = 0;
  EXPECT_FALSE(ParseDateTimeVariant("1960-01-01", "en_US", "UTC", UnicodeString(u"yyyy-MM-dd"), 0,
                                    false, &tm, &millis, nullptr));
  EXPECT_EQ(millis, expected);
  EXPECT_TRUE(IsZero(tm));
}

TEST_F(ParserTest, PatternTextVariant) {
  // Variant 1 reads patternText and ignores pattern.
  Result r = Parse("12.05.2009", 1, "de_DE", "UTC", u"yyyy", "dd.MM.yyyy");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.millis, Millis("UTC", 2009, 5, 12));
  // The pattern text is in the process charset, as is the text.
  r = Parse("2009年5月12日", 1, "ja_JP", "UTC", u"", "y年M月d日");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.millis, Millis("UTC", 2009, 5, 12));
}

TEST_F(ParserTest, SecondsVariant) {
  struct Case {
    const char *text;
    bool ok;
    double millis;
  };
  for (Case c : {Case{"1234", true, 1234000.0}, Case{"", true, 0.0}, Case{"0", true, 0.0},
                 Case{"2147483647", true, 2147483647000.0}, Case{" 1234", false, 0},
                 Case{"1234x", false, 0}, Case{"-5", false, 0}, Case{"12 34", false, 0},
                 // Beyond 32 bits the number is refused rather than wrapped.
                 Case{"2147483648", false, 0}, Case{"99999999999999999999999999", false, 0}}) {
    struct tm tm {};
    double millis = kNotParsed;
    EXPECT_EQ(ParseDateTimeVariant(c.text, "en_US", "Asia/Tokyo", UnicodeString(), 28, false, &tm,
                                   &millis, nullptr),
              c.ok)
        << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(millis, c.millis) << c.text;
    EXPECT_TRUE(SameTm(tm, LocalTm(c.millis))) << c.text;
  }
}

TEST_F(ParserTest, JulianDayVariant) {
  // Day 0 lies long before 1970.
  EXPECT_FALSE(Parse("0", 34).ok);
  EXPECT_FALSE(Parse("2440589x", 34).ok);
  EXPECT_FALSE(Parse("4294967296", 34).ok);
  for (const char *zone : {"UTC", "Asia/Tokyo", "America/Los_Angeles"}) {
    Result r = Parse("2440589", 34, "en_US", zone);
    ASSERT_TRUE(r.ok) << zone;
    EXPECT_EQ(Field(r.millis, zone, UCAL_JULIAN_DAY), 2440589) << zone;
    r = Parse("2461406", 34, "en_US", zone);  // 2026-12-31
    ASSERT_TRUE(r.ok) << zone;
    EXPECT_EQ(Field(r.millis, zone, UCAL_YEAR), 2026) << zone;
    EXPECT_EQ(Field(r.millis, zone, UCAL_DAY_OF_YEAR), 365) << zone;
  }
}

TEST_F(ParserTest, CreateZoneFallsBackOnlyForUnknownIds) {
  std::unique_ptr<icu::TimeZone> fallback(icu::TimeZone::createDefault());
  UnicodeString id;
  struct Case {
    const char16_t *id;
    const char16_t *expectedId;
    int32_t rawOffset;
  };
  for (Case c :
       {Case{u"Asia/Tokyo", u"Asia/Tokyo", 9 * 3600000}, Case{u"GMT+05:30", u"GMT+05:30", 19800000},
        // ICU normalises the offset id; the zone is still the one asked for.
        Case{u"GMT+5:30", u"GMT+05:30", 19800000}}) {
    std::unique_ptr<icu::TimeZone> zone = charset::CreateZone(UnicodeString(c.id));
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->getID(id), UnicodeString(c.expectedId));
    EXPECT_EQ(zone->getRawOffset(), c.rawOffset);
  }
  for (const char16_t *unknown : {u"Foo/Bar", u"", u"GMT+99:00"}) {
    std::unique_ptr<icu::TimeZone> zone = charset::CreateZone(UnicodeString(unknown));
    ASSERT_TRUE(zone);
    EXPECT_FALSE(*zone == icu::TimeZone::getUnknown());
    UnicodeString want;
    EXPECT_EQ(zone->getID(id), fallback->getID(want));
  }
}

TEST_F(ParserTest, CharsToUnicodeStringFollowsTheProcessCharset) {
  UnicodeString out(u"old");
  charset::CharsToUnicodeString(out, "f\xC3\xBCr \xE5\xB9\xB4");
  EXPECT_EQ(out, UnicodeString(u"für 年"));
  charset::CharsToUnicodeString(out, "");
  EXPECT_TRUE(out.isEmpty());
  // In the C locale the process charset is Western European.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  charset::CharsToUnicodeString(out, "f\xFCr \x80");
  EXPECT_EQ(out, UnicodeString(u"für €"));
  std::string longText(100000, 'x');
  charset::CharsToUnicodeString(out, longText.c_str());
  EXPECT_EQ(out.length(), 100000);
}

// Without the charset state set up, the process charset comes from LC_CTYPE; an iso-8859 charset
// converts as its Windows counterpart.
TEST_F(ParserTest, CharsToUnicodeStringInLegacyLocales) {
  struct Case {
    const char *locale;
    const char *bytes;
    const char16_t *expected;
  };
  for (Case c :
       {Case{"zh_TW.Big5", "\xA6\x7E\xA4\xEB", u"年月"},
        // 0xB9 is "ą" in windows-1250 ("š" in ISO-8859-2).
        Case{"pl_PL.ISO-8859-2", "\xB9\x8C", u"ąŚ"}, Case{"ja_JP.eucJP", "\xC7\xAF", u"年"}}) {
    ASSERT_NE(std::setlocale(LC_CTYPE, c.locale), nullptr) << c.locale;
    UnicodeString out;
    charset::CharsToUnicodeString(out, c.bytes);
    EXPECT_EQ(out, UnicodeString(c.expected)) << c.locale;
  }
}

TEST_F(ParserTest, TextsInTheCurrentCharset) {
  // Once the charset state is set it decides, whatever LC_CTYPE says.
  SetCurrentCharset(9);
  UnicodeString out;
  charset::CharsToUnicodeString(out, "\xA6\x7E");
  EXPECT_EQ(out, UnicodeString(u"年"));
  // Text and pattern text both in Big5.
  Result r = Parse(
      "2026\xA6\x7E"
      "12\xA4\xEB"
      "31\xA4\xE9",
      1, "zh_TW", "Asia/Taipei", u"",
      "y\xA6\x7EM\xA4\xEB"
      "d\xA4\xE9");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.millis, Millis("Asia/Taipei", 2026, 12, 31));
}

TEST_F(ParserTest, PrintUnicodeString) {
  testing::internal::CaptureStdout();
  charset::PrintUnicodeString(UnicodeString(u"Dez. 31"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Dez. 31");
}

// Style variants read what the locale's own style format writes; the expected instant is the one
// ICU's style format reads back from its own text (seconds or minutes may be lost).
struct StyleCase {
  uint32_t variant;
  DateFormat::EStyle date;
  DateFormat::EStyle time;
};
constexpr StyleCase kStyleVariants[] = {
    {3, DateFormat::kFull, DateFormat::kLong},     {4, DateFormat::kFull, DateFormat::kMedium},
    {5, DateFormat::kFull, DateFormat::kShort},    {6, DateFormat::kLong, DateFormat::kLong},
    {7, DateFormat::kLong, DateFormat::kMedium},   {8, DateFormat::kLong, DateFormat::kShort},
    {9, DateFormat::kMedium, DateFormat::kLong},   {10, DateFormat::kMedium, DateFormat::kMedium},
    {11, DateFormat::kMedium, DateFormat::kShort}, {12, DateFormat::kShort, DateFormat::kLong},
    {13, DateFormat::kShort, DateFormat::kMedium}, {14, DateFormat::kShort, DateFormat::kShort},
    {19, DateFormat::kFull, DateFormat::kNone},    {20, DateFormat::kLong, DateFormat::kNone},
    {21, DateFormat::kMedium, DateFormat::kNone},  {22, DateFormat::kShort, DateFormat::kNone},
    {23, DateFormat::kNone, DateFormat::kLong},    {24, DateFormat::kNone, DateFormat::kMedium},
    {25, DateFormat::kNone, DateFormat::kShort},
};

TEST_F(ParserTest, StyleVariantsReadTheirLocalesStyles) {
  const double instant = Millis("UTC", 2026, 12, 31, 15, 4, 5);
  for (const char *locale : {"en_US", "de_DE", "fr_FR", "ja_JP", "ko_KR"}) {
    for (const char *zone : {"UTC", "Asia/Tokyo"}) {
      for (const StyleCase &c : kStyleVariants) {
        std::string text = StyleText(locale, c.date, c.time, zone, instant);
        Result r = Parse(text, c.variant, locale, zone);
        EXPECT_TRUE(r.ok) << locale << " " << c.variant << " " << text;
        EXPECT_EQ(r.millis, StyleReads(locale, c.date, c.time, zone, text))
            << locale << " " << c.variant << " " << text;
      }
    }
  }
}

TEST_F(ParserTest, StyleVariantReadingTheEpochStillSucceeds) {
  // The style format reads 0.0, which also triggers the retry; the result stays 0.0.
  std::string text = StyleText("en_US", DateFormat::kMedium, DateFormat::kMedium, "UTC", 0.0);
  struct tm tm {};
  double millis = kNotParsed;
  EXPECT_TRUE(ParseDateTimeVariant(text.c_str(), "en_US", "UTC", UnicodeString(), 10, false, &tm,
                                   &millis, nullptr));
  EXPECT_EQ(millis, 0.0);
  EXPECT_TRUE(SameTm(tm, LocalTm(0.0)));
}

TEST_F(ParserTest, TimeWithoutBlankBeforeDayPeriod) {
  // The short time style of en_US has a (narrow) blank before the day period.
  ASSERT_NE(StylePattern("en_US", DateFormat::kNone, DateFormat::kShort).find("mm"),
            std::string::npos);
  Result r = Parse("3:04PM", 25);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.millis, (15 * 3600 + 4 * 60) * 1000.0);
}

TEST_F(ParserTest, ClockExchangeReadsTheOtherClock) {
  // en_US writes a 12-hour clock: a 24-hour text is read by the exchanged patterns.
  ASSERT_NE(StylePattern("en_US", DateFormat::kNone, DateFormat::kShort).find('a'),
            std::string::npos);
  for (uint32_t plain : {23u, 24u, 25u}) EXPECT_FALSE(Parse("15:04:05", plain).ok) << plain;
  Result r = Parse("15:04:05", 33);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(Field(r.millis, "UTC", UCAL_MILLISECONDS_IN_DAY), (15 * 3600 + 4 * 60 + 5) * 1000);
  // de_DE writes a 24-hour clock: a 12-hour text with a day period is read (its plain short time
  // reads the hours and drops the day period).
  ASSERT_EQ(StylePattern("de_DE", DateFormat::kNone, DateFormat::kShort).find('a'),
            std::string::npos);
  std::string pm = PatternText("de_DE", u"a", "UTC", Millis("UTC", 2026, 1, 1, 15));
  r = Parse("03:04 " + pm, 33, "de_DE", "Europe/Berlin");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(Field(r.millis, "Europe/Berlin", UCAL_MILLISECONDS_IN_DAY),
            (15 * 3600 + 4 * 60) * 1000);
  // With seconds the day period follows them (HH:mm:ss becomes hh:mm:ss a).
  r = Parse("03:04:05 " + pm, 33, "de_DE", "Europe/Berlin");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(Field(r.millis, "Europe/Berlin", UCAL_MILLISECONDS_IN_DAY),
            (15 * 3600 + 4 * 60 + 5) * 1000);

  // Variant 16 does the same with a date: the locale's own date text and a 24-hour time.
  const double instant = Millis("UTC", 2026, 12, 31, 15, 4, 5);
  std::string date = StyleText("en_US", DateFormat::kMedium, DateFormat::kNone, "UTC", instant);
  std::string mediumPattern = StylePattern("en_US", DateFormat::kMedium, DateFormat::kMedium);
  std::string glue = mediumPattern.find(", h") != std::string::npos ? ", " : " ";
  r = Parse(date + glue + "15:04:05", 16);
  ASSERT_TRUE(r.ok) << date + glue + "15:04:05";
  EXPECT_EQ(r.millis, instant);
  // A time-only text is no date-and-time text.
  EXPECT_FALSE(Parse("15:04:05", 16).ok);
}

TEST_F(ParserTest, SeparatorExchange) {
  // The locale's short date written with another separator.
  const double instant = Millis("UTC", 2026, 12, 31, 15, 4, 5);
  const std::string shortDate = StylePattern("en_US", DateFormat::kShort, DateFormat::kNone);
  ASSERT_NE(shortDate.find('/'), std::string::npos);
  std::string text = StyleText("en_US", DateFormat::kShort, DateFormat::kMedium, "UTC", instant);
  for (char separator : {'-', '.'}) {
    std::string changed = text;
    for (char &ch : changed) {
      if (ch == '/') ch = separator;
    }
    Result r = Parse(changed, 17);
    EXPECT_TRUE(r.ok) << changed;
    EXPECT_EQ(r.millis, instant) << changed;
  }
}

TEST_F(ParserTest, ItalianTimeSeparator) {
  const double instant = Millis("UTC", 2026, 12, 31, 15, 4);
  std::string text = StyleText("it_IT", DateFormat::kShort, DateFormat::kShort, "UTC", instant);
  ASSERT_NE(text.find(':'), std::string::npos);
  text[text.find(':')] = '.';
  for (const char *name : {"it_IT", "it", "it_CH"}) {
    Result r = Parse(text, 18, name);
    EXPECT_TRUE(r.ok) << name << " " << text;
    EXPECT_EQ(r.millis, instant) << name;
  }
  // The caller's name decides, not the ICU locale: an empty name never qualifies.
  UseDefaultLocale("it_IT");
  EXPECT_FALSE(Parse(text, 18, "").ok);
  EXPECT_FALSE(Parse(text, 18, "fr_FR").ok);
}

TEST_F(ParserTest, EraVariants) {
  const double instant = Millis("UTC", 2026, 12, 31);
  struct Case {
    uint32_t variant;
    DateFormat::EStyle date;
  };
  for (Case c : {Case{29, DateFormat::kFull}, Case{30, DateFormat::kLong},
                 Case{31, DateFormat::kMedium}, Case{32, DateFormat::kShort}}) {
    std::string text = StyleText("en_US", c.date, DateFormat::kNone, "UTC", instant) + " " +
                       PatternText("en_US", u"G", "UTC", instant);
    Result r = Parse(text, c.variant);
    EXPECT_TRUE(r.ok) << text;
    EXPECT_EQ(r.millis, instant) << text;
  }
  // An era before the common era makes the instant negative: fine without a broken-down time.
  std::string bc = "1/1/26 " + PatternText("en_US", u"G", "UTC", Millis("UTC", -5, 1, 1));
  Result r = Parse(bc, 32);
  EXPECT_TRUE(r.ok) << bc;
  EXPECT_LT(r.millis, 0);
}

TEST_F(ParserTest, LanguageConditions) {
  // Each special variant reads only in its own language.
  const std::string korean =
      "2026-12-31 " + PatternText("ko_KR", u"a", "UTC", Millis("UTC", 2026, 1, 1, 15)) + " 3:04:05";
  Result r = Parse(korean, 26, "ko_KR");
  EXPECT_TRUE(r.ok) << korean;
  EXPECT_EQ(r.millis, Millis("UTC", 2026, 12, 31, 15, 4, 5));
  EXPECT_FALSE(Parse(korean, 26, "en_US").ok);
  const std::string korean2 = PatternText("ko_KR", u"yyyy'?' MM'?' dd'?' EEEE a h:mm:ss", "UTC",
                                          Millis("UTC", 2026, 12, 31, 15, 4, 5));
  r = Parse(korean2, 26, "ko_KR");
  EXPECT_TRUE(r.ok) << korean2;
  EXPECT_EQ(r.millis, Millis("UTC", 2026, 12, 31, 15, 4, 5));

  EXPECT_FALSE(Parse("2026/12/31", 27, "en_US").ok);
  EXPECT_FALSE(Parse("12/31/26", 15, "en_US").ok);
}

TEST_F(ParserTest, JapaneseCalendar) {
  // ja_JP's formats read the year of the imperial era when the calendar is Japanese.
  const double instant = Millis("Asia/Tokyo", 2026, 12, 31, 15, 4, 5);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> japanese(
      icu::Calendar::createInstance(icu::TimeZone::createTimeZone(UnicodeString(u"Asia/Tokyo")),
                                    icu::Locale::createFromName("ja@calendar=japanese"), status));
  ASSERT_TRUE(U_SUCCESS(status));
  std::unique_ptr<DateFormat> format(DateFormat::createDateTimeInstance(
      DateFormat::kLong, DateFormat::kMedium, icu::Locale::createFromName("ja_JP")));
  format->setCalendar(*japanese);
  UnicodeString u;
  format->format(instant, u);
  std::string text;
  u.toUTF8String(text);

  struct tm tm {};
  ASSERT_TRUE(ParseDateTimeVariant(text.c_str(), "ja_JP", "Asia/Tokyo", UnicodeString(), 15, false,
                                   &tm, nullptr, nullptr))
      << text;
  EXPECT_TRUE(SameTm(tm, LocalTm(instant))) << text;
  EXPECT_FALSE(Parse(text, 15, "en_US", "Asia/Tokyo").ok);
}

}  // namespace
}  // namespace zq::test
