// The date and time drivers: fixed, ordered lists of the parser's variants (the caller's pattern,
// then the locale's styles from the most to the least detailed, then the rewritten and special
// forms, the bare numbers last), and the wrappers over struct tm and 32-bit seconds.
#include <unicode/calendar.h>

#include <cstdint>
#include <ctime>
#include <iterator>
#include <memory>
#include <span>

#include "charset/charset.h"
#include "charset/datetime_parser.h"

namespace zq::charset {
namespace {

constexpr uint32_t kDateTimeVariants[] = {0,  3,  4,  5, 6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                          16, 17, 18, 1, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};
constexpr uint32_t kTimeOfDayVariants[] = {0, 23, 24, 25, 33};
constexpr uint32_t kDateVariants[] = {0, 29, 30, 31, 32, 19, 20, 21, 22, 17, 34};
static_assert(std::size(kDateTimeVariants) == 28);

// The attempts share one context: they all read the same text in the same locale and zone.
bool TryVariants(std::span<const uint32_t> variants, ParseContext &context, const char *patternText,
                 struct tm *tmOut, double *millisOut) {
  if (context.text() == nullptr) return false;
  icu::UnicodeString pattern;
  CharsToUnicodeString(pattern, patternText != nullptr ? patternText : "");
  for (uint32_t variant : variants) {
    if (ParseDateTimeVariant(context, pattern, variant, false, tmOut, millisOut, nullptr)) {
      return true;
    }
  }
  return false;
}

// A field of the instant millis on a calendar of the call's locale and zone.
bool CalendarField(double millis, ParseContext &context, UCalendarDateFields field, int32_t &out) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar = context.NewCalendar(false, status);
  if (!calendar || U_FAILURE(status)) return false;
  calendar->setTime(millis, status);
  int32_t value = calendar->get(field, status);
  if (U_FAILURE(status)) return false;
  out = value;
  return true;
}

bool ParseToField(std::span<const uint32_t> variants, const char *text, const char *localeName,
                  const char *zoneId, const char *patternText, UCalendarDateFields field,
                  int32_t divisor, int32_t *out) {
  double millis = kNotParsed;
  ParseContext context(text, localeName, zoneId);
  if (!TryVariants(variants, context, patternText, nullptr, &millis)) return false;
  int32_t value = 0;
  if (!CalendarField(millis, context, field, value)) return false;
  if (out != nullptr) *out = value / divisor;
  return true;
}

}  // namespace
}  // namespace zq::charset

using namespace zq::charset;

extern "C" {

int ParseDateTime(const char *text, const char *localeName, const char *zoneId,
                  const char *patternText, struct tm *tmOut) {
  ParseContext context(text, localeName, zoneId);
  return TryVariants(kDateTimeVariants, context, patternText, tmOut, nullptr);
}

int ParseTimeOfDay(const char *text, const char *localeName, const char *zoneId,
                   const char *patternText, int32_t *secondsOut) {
  return ParseToField(kTimeOfDayVariants, text, localeName, zoneId, patternText,
                      UCAL_MILLISECONDS_IN_DAY, 1000, secondsOut);
}

int ParseDate(const char *text, const char *localeName, const char *zoneId, const char *patternText,
              int32_t *julianDayOut) {
  return ParseToField(kDateVariants, text, localeName, zoneId, patternText, UCAL_JULIAN_DAY, 1,
                      julianDayOut);
}

int TextToTmInLocale(const char *text, struct tm *tmOut, const char *localeName) {
  return ParseDateTime(text, localeName, nullptr, "", tmOut);
}

int TextToTm(const char *text, struct tm *tmOut) {
  return TextToTmInLocale(text, tmOut, nullptr);
}

int TextToTime32InLocale(const char *text, int32_t *timeOut, const char *localeName) {
  int32_t seconds = 0;
  if (timeOut != nullptr) *timeOut = 0;
  struct tm local {};
  if (!TextToTmInLocale(text, &local, localeName)) return 0;
  seconds = MakeTime32(nullptr, &local);
  if (timeOut != nullptr) *timeOut = seconds;
  return seconds >= 0;
}

int TextToTime32(const char *text, int32_t *timeOut) {
  return TextToTime32InLocale(text, timeOut, nullptr);
}

}  // extern "C"
