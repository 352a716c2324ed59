// The date and time drivers and the struct tm and 32-bit wrappers.
#include <string>
#include <thread>
#include <vector>

#include "charset/charset.h"
#include "datetime_support.h"

namespace zq::test {
namespace {

using icu::DateFormat;

// Adds nothing to DateTest but its own suite name. SetUp of the base runs before each test here,
// so the process zone is New York, the default locale en_US and LC_CTYPE UTF-8 whenever a driver
// is called.
class DriverTest : public DateTest {};

// The same ten digits go through the struct tm and the 32-bit driver, and both must land on the
// same instant, 1234567890 seconds after the epoch. The struct tm is compared in the process zone.
TEST_F(DriverTest, BareSecondsAreTheLastResort) {
  // No pattern of en_US reads ten digits; the seconds variant does.
  struct tm tm {};
  ASSERT_TRUE(TextToTm("1234567890", &tm));
  EXPECT_TRUE(SameTm(tm, LocalTm(1234567890000.0)));
  int32_t seconds = 0;
  EXPECT_TRUE(TextToTime32("1234567890", &seconds));
  EXPECT_EQ(seconds, 1234567890);

  // Empty text counts as read and stands for instant 0. In New York that is 19:00 on 31 December
  // 1969, which LocalTm(0.0) supplies.
  ASSERT_TRUE(TextToTm("", &tm));
  EXPECT_TRUE(SameTm(tm, LocalTm(0.0)));
  // A value other than 0 goes in first, so that the 0 found afterwards must have been written by
  // the call.
  seconds = 7;
  EXPECT_TRUE(TextToTime32("", &seconds));
  EXPECT_EQ(seconds, 0);
}

// The 32-bit driver returns false for both kinds of failure, and only the output tells them apart:
// -1 for a date that was read but does not fit, 0 for text that was not read.
TEST_F(DriverTest, Time32Limits) {
  int32_t seconds = 7;
  // Read, but past the 32-bit range.
  std::string y2040 = StyleText("en_US", DateFormat::kFull, DateFormat::kNone, kProcessZone,
                                Millis(kProcessZone, 2040, 6, 1));
  // Midnight of 1 June 2040 in New York is 2222136000 seconds, above the int32_t maximum of
  // 2147483647.
  EXPECT_FALSE(TextToTime32(y2040.c_str(), &seconds)) << y2040;
  EXPECT_EQ(seconds, -1);
  // Before 1970 no variant yields a broken-down time: not read.
  seconds = 7;
  std::string y1960 = StyleText("en_US", DateFormat::kFull, DateFormat::kNone, kProcessZone,
                                Millis(kProcessZone, 1960, 6, 1));
  EXPECT_FALSE(TextToTime32(y1960.c_str(), &seconds)) << y1960;
  EXPECT_EQ(seconds, 0);
  struct tm tm {};
  EXPECT_FALSE(TextToTm(y1960.c_str(), &tm));

  seconds = 7;
  EXPECT_FALSE(TextToTime32("not a date", &seconds));
  EXPECT_EQ(seconds, 0);
  // Null text is refused through the return value. The output is not checked for this case.
  EXPECT_FALSE(TextToTime32(nullptr, &seconds));
}

TEST_F(DriverTest, Time32OfALocaleText) {
  // 13:45:10 in New York is 17:45:10 UTC in May, when daylight time is four hours behind, which
  // gives the 1242150310 expected below. The text carries no zone, so reading it in another zone
  // would shift the result by whole hours.
  const double instant = Millis(kProcessZone, 2009, 5, 12, 13, 45, 10);
  for (const char *locale : {"de_DE", "fr_FR", "ja_JP"}) {
    std::string text =
        StyleText(locale, DateFormat::kMedium, DateFormat::kMedium, kProcessZone, instant);
    int32_t seconds = 0;
    EXPECT_TRUE(TextToTime32InLocale(text.c_str(), &seconds, locale)) << locale << " " << text;
    EXPECT_EQ(seconds, 1242150310) << locale;
    struct tm tm {};
    EXPECT_TRUE(TextToTmInLocale(text.c_str(), &tm, locale)) << locale;
    EXPECT_TRUE(SameTm(tm, LocalTm(instant))) << locale;
  }
}

TEST_F(DriverTest, CallersPatternComesFirst) {
  struct tm tm {};
  ASSERT_TRUE(ParseDateTime("2009-05-12", "en_US", kProcessZone, "yyyy-MM-dd", &tm));
  // The pattern has no time fields, so the expected instant is midnight of that day in the zone of
  // the call.
  EXPECT_TRUE(SameTm(tm, LocalTm(Millis(kProcessZone, 2009, 5, 12))));
  // The caller's pattern reads 05/12/09 as 5 December, whatever en_US's short date makes of it.
  const double styleReads =
      StyleReads("en_US", DateFormat::kShort, DateFormat::kNone, kProcessZone, "05/12/09");
  // Guards the test itself: if the en_US short style also read 5 December, the next two calls
  // could not show which pattern had been used.
  ASSERT_NE(styleReads, Millis(kProcessZone, 2009, 12, 5));
  ASSERT_TRUE(ParseDateTime("05/12/09", "en_US", kProcessZone, "dd/MM/yy", &tm));
  EXPECT_TRUE(SameTm(tm, LocalTm(Millis(kProcessZone, 2009, 12, 5))));
  // With a null pattern the same text falls back to what the locale's short style reads, so the
  // result follows ICU rather than a fixed date.
  ASSERT_TRUE(ParseDateTime("05/12/09", "en_US", kProcessZone, nullptr, &tm));
  EXPECT_TRUE(SameTm(tm, LocalTm(styleReads)));
}

TEST_F(DriverTest, DateTimeInTheCallsZone) {
  // 15:04:05 in Tokyo is 06:04:05 UTC and 01:04:05 in New York. The text is read in the call's
  // zone, but the struct tm is expected in the process zone, so its hour is 1, not 15.
  const double instant = Millis("Asia/Tokyo", 2026, 12, 31, 15, 4, 5);
  std::string text =
      StyleText("en_US", DateFormat::kLong, DateFormat::kMedium, "Asia/Tokyo", instant);
  struct tm tm {};
  ASSERT_TRUE(ParseDateTime(text.c_str(), nullptr, "Asia/Tokyo", nullptr, &tm)) << text;
  EXPECT_TRUE(SameTm(tm, LocalTm(instant)));
  EXPECT_FALSE(ParseDateTime("no date here", nullptr, nullptr, nullptr, &tm));
  // tm still held the Tokyo result before the failing call, so zeros here mean that the driver
  // clears its output on failure.
  EXPECT_TRUE(IsZero(tm));
}

TEST_F(DriverTest, TimeOfDayIsTheWallClockInTheZone) {
  // The text below is fixed, not produced by ICU. This makes sure that the en_US short time has an
  // AM/PM marker, without which "3:04 PM" would not suit the style.
  ASSERT_NE(StylePattern("en_US", DateFormat::kNone, DateFormat::kShort).find('a'),
            std::string::npos);
  // Zones east of UTC make a time-only text an instant before 1970: still read.
  for (const char *zone : {"UTC", "Asia/Kolkata", "America/Los_Angeles", "Pacific/Kiritimati"}) {
    int32_t seconds = -1;
    EXPECT_TRUE(ParseTimeOfDay("3:04 PM", "en_US", zone, nullptr, &seconds)) << zone;
    // The result is seconds since local midnight, 54240 in every zone, and not an instant, which
    // would differ by each zone's offset.
    EXPECT_EQ(seconds, 15 * 3600 + 4 * 60) << zone;
  }
  int32_t seconds = -1;
  EXPECT_TRUE(ParseTimeOfDay("23:59:59", "en_US", "UTC", nullptr, &seconds));
  EXPECT_EQ(seconds, 86399);
  // The quoted h in the pattern is a literal letter, so "7h05" gives hour 7 and minute 5, or 25500
  // seconds.
  EXPECT_TRUE(ParseTimeOfDay("7h05", "fr_FR", "Europe/Paris", "H'h'mm", &seconds));
  EXPECT_EQ(seconds, 7 * 3600 + 5 * 60);
  seconds = 42;
  EXPECT_FALSE(ParseTimeOfDay("tea time", "en_US", "UTC", nullptr, &seconds));
  // On failure this driver leaves the caller's value alone, unlike TextToTime32, which stores 0.
  EXPECT_EQ(seconds, 42);
}

TEST_F(DriverTest, DateIsTheJulianDayInTheZone) {
  for (const char *zone : {"UTC", "Asia/Tokyo", "America/Los_Angeles"}) {
    int32_t day = 0;
    EXPECT_TRUE(ParseDate("1970-01-01", "en_US", zone, "yyyy-MM-dd", &day)) << zone;
    // 2440588 is the Julian day number of 1 January 1970. The day must be counted in the call's
    // zone: midnight in Tokyo is 15:00 UTC on the day before, so counting in UTC would give
    // 2440587.
    EXPECT_EQ(day, 2440588) << zone;
    std::string text =
        StyleText("en_US", DateFormat::kLong, DateFormat::kNone, zone, Millis(zone, 1970, 1, 1));
    day = 0;
    EXPECT_TRUE(ParseDate(text.c_str(), "en_US", zone, nullptr, &day)) << text;
    EXPECT_EQ(day, 2440588) << zone;
    // Bare digits are read as a day number only after every date pattern failed.
    day = 0;
    EXPECT_TRUE(ParseDate("2440589", "en_US", zone, nullptr, &day)) << zone;
    EXPECT_EQ(day, 2440589) << zone;
  }
  int32_t day = 42;
  EXPECT_FALSE(ParseDate("someday", "en_US", "UTC", nullptr, &day));
  EXPECT_EQ(day, 42);
}

TEST_F(DriverTest, ConcurrentCallsShareNothing) {
  std::vector<std::thread> threads;
  // Each thread writes only its own element and the vector is not resized while they run, so the
  // counters need no lock.
  std::vector<int> ok(4, 0);
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&ok, i] {
      for (int round = 0; round < 3; ++round) {
        struct tm tm {};
        int32_t seconds = 0;
        // A round adds 1 only if both drivers succeed and 15:04:05 comes back as 54245, so three
        // good rounds leave 3.
        ok[i] += TextToTm("1234567890", &tm) &&
                 ParseTimeOfDay("15:04:05", "de_DE", "UTC", nullptr, &seconds) && seconds == 54245;
      }
    });
  }
  for (std::thread &t : threads) t.join();
  for (int v : ok) EXPECT_EQ(v, 3);
}

}  // namespace
}  // namespace zq::test
