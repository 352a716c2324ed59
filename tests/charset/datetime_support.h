// Shared set-up of the date parser tests: a fixed process zone and ICU default, and ICU called
// directly for the expected values.
#ifndef ZQ_TESTS_CHARSET_DATETIME_SUPPORT_H
#define ZQ_TESTS_CHARSET_DATETIME_SUPPORT_H

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace zq::test {

// Process zone (C library and ICU) and ICU locale are set explicitly; texts are UTF-8, which the
// process charset follows through LC_CTYPE.
class DateTest : public ::testing::Test {
 protected:
  // A zone with a UTC offset and daylight time, so that a mix-up of local time and UTC changes the
  // expected values.
  static constexpr const char *kProcessZone = "America/New_York";

  // These settings belong to the whole process and nothing restores them afterwards; each test
  // starts right because they are all made again here. The C.UTF-8 locale must exist on the
  // machine, or the set-up fails.
  void SetUp() override {
    UseProcessZone(kProcessZone);
    UseDefaultLocale("en_US");
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  }

  // The C library and ICU keep separate default zones, so both are set. tzset makes the C library
  // take up the new TZ before localtime_r is used, and adoptDefault takes ownership of the zone
  // passed to it.
  static void UseProcessZone(const char *id) {
    setenv("TZ", id, 1);
    tzset();
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString(id)));
  }

  // Has to return void, because ASSERT_TRUE leaves the function with a plain return.
  static void UseDefaultLocale(const char *name) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale::createFromName(name), status);
    ASSERT_TRUE(U_SUCCESS(status));
  }

  // The instant of a wall-clock time in zone, from ICU's Gregorian calendar.
  static double Millis(const char *zone, int year, int month, int day, int hour = 0, int minute = 0,
                       int second = 0) {
    UErrorCode status = U_ZERO_ERROR;
    // The calendar adopts the zone object, so it is not deleted here.
    icu::GregorianCalendar calendar(icu::TimeZone::createTimeZone(icu::UnicodeString(zone)),
                                    status);
    // A new calendar holds the current time. Without clear, its milliseconds would survive the set
    // below, which goes down to seconds only, and the result would change from run to run.
    calendar.clear();
    // ICU counts months from 0, so May, passed as 5, is stored as 4.
    calendar.set(year, month - 1, day, hour, minute, second);
    double millis = calendar.getTime(status);
    EXPECT_TRUE(U_SUCCESS(status));
    return millis;
  }

  // The reverse of Millis, one field at a time. The value is ICU's own, so UCAL_MONTH gives 4 for
  // May.
  static int32_t Field(double millis, const char *zone, UCalendarDateFields field) {
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(icu::TimeZone::createTimeZone(icu::UnicodeString(zone)),
                                    status);
    calendar.setTime(millis, status);
    int32_t value = calendar.get(field, status);
    EXPECT_TRUE(U_SUCCESS(status));
    return value;
  }

  // ICU's text of an instant in a locale's style format (kNone for one side), UTF-8.
  static std::string StyleText(const char *locale, icu::DateFormat::EStyle date,
                               icu::DateFormat::EStyle time, const char *zone, double millis) {
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(date, time, icu::Locale::createFromName(locale)));
    // Without this the format would use ICU's default zone. The format takes ownership of the new
    // zone.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(zone)));
    icu::UnicodeString text;
    format->format(millis, text);
    std::string out;
    text.toUTF8String(out);
    return out;
  }

  // The instant ICU's own style format reads from text.
  static double StyleReads(const char *locale, icu::DateFormat::EStyle date,
                           icu::DateFormat::EStyle time, const char *zone,
                           const std::string &text) {
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(date, time, icu::Locale::createFromName(locale)));
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(zone)));
    UErrorCode status = U_ZERO_ERROR;
    // Text that names no zone is read in the one adopted above. Text that ICU cannot parse fails
    // the test and is shown in the message.
    double millis = format->parse(icu::UnicodeString::fromUTF8(text), status);
    EXPECT_TRUE(U_SUCCESS(status)) << text;
    return millis;
  }

  // Like StyleText, but for an exact pattern, where the test needs a form that does not depend on
  // the locale's styles. The locale still supplies month names and other words.
  static std::string PatternText(const char *locale, const char16_t *pattern, const char *zone,
                                 double millis) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString(pattern), icu::Locale::createFromName(locale),
                                 status);
    format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(zone)));
    icu::UnicodeString text;
    format.format(millis, text);
    std::string out;
    text.toUTF8String(out);
    return out;
  }

  static std::string StylePattern(const char *locale, icu::DateFormat::EStyle date,
                                  icu::DateFormat::EStyle time) {
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(date, time, icu::Locale::createFromName(locale)));
    icu::UnicodeString pattern;
    // toPattern belongs to SimpleDateFormat, not to DateFormat. The cast is unchecked and relies
    // on the factory having made that subclass.
    static_cast<icu::SimpleDateFormat *>(format.get())->toPattern(pattern);
    std::string out;
    pattern.toUTF8String(out);
    return out;
  }

  // Breaks an instant down in the process zone, so UseProcessZone must have run first. The
  // division drops milliseconds: 1234567890000 becomes 1234567890 seconds.
  static struct tm LocalTm(double millis) {
    time_t t = static_cast<time_t>(millis / 1000);
    struct tm out {};
    localtime_r(&t, &out);
    return out;
  }

  // Compares field by field, since a byte comparison would also cover padding. tm_zone is left out
  // because it is a pointer, and equal zone names may lie at different addresses.
  static bool SameTm(const struct tm &a, const struct tm &b) {
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
           a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec &&
           a.tm_isdst == b.tm_isdst && a.tm_gmtoff == b.tm_gmtoff && a.tm_wday == b.tm_wday &&
           a.tm_yday == b.tm_yday;
  }

  // Includes tm_gmtoff and tm_zone, so a struct cleared only in its standard fields does not pass.
  static bool IsZero(const struct tm &t) {
    return t.tm_sec == 0 && t.tm_min == 0 && t.tm_hour == 0 && t.tm_mday == 0 && t.tm_mon == 0 &&
           t.tm_year == 0 && t.tm_wday == 0 && t.tm_yday == 0 && t.tm_isdst == 0 &&
           t.tm_gmtoff == 0 && t.tm_zone == nullptr;
  }

  // Every byte is 0x5a, so no field is zero and a field that a call leaves alone can be
  // recognised. tm_zone is not a valid pointer in this struct and must not be followed.
  static struct tm Filled() {
    struct tm t;
    std::memset(&t, 0x5a, sizeof t);
    return t;
  }
};

}  // namespace zq::test

#endif
