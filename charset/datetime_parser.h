// The date and time text parser: one numbered way of reading a text per call (not exported; its
// interface speaks ICU's C++ types).
#ifndef ZQ_CHARSET_DATETIME_PARSER_H
#define ZQ_CHARSET_DATETIME_PARSER_H

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <ctime>
#include <memory>

namespace zq::charset {

// Milliseconds since 1970 that mean "nothing was parsed".
inline constexpr double kNotParsed = -999999999999999.0;
// Variants run from 0 to kVariantEnd - 1; any other number parses nothing.
inline constexpr uint32_t kVariantEnd = 35;

// Reads text (process charset) in the way numbered variant. pattern is the format pattern of
// variant 0, patternText (process charset) that of variant 1. A given tmOut is cleared before
// anything is parsed; millisOut receives the instant, tmOut its local broken-down time.
bool ParseDateTimeVariant(const char *text, const char *localeName, const char *zoneId,
                          const icu::UnicodeString &pattern, uint32_t variant,
                          bool japaneseCalendar, struct tm *tmOut, double *millisOut,
                          const char *patternText);

// The zone of id; ICU's default zone when ICU does not know the id. Never null.
std::unique_ptr<icu::TimeZone> CreateZone(const icu::UnicodeString &id);

// out = text (NUL-terminated, process charset) in Unicode; empty when no converter opens.
void CharsToUnicodeString(icu::UnicodeString &out, const char *text);

// Diagnostic: prints s to standard output through ICU's default converter, no line end.
void PrintUnicodeString(const icu::UnicodeString &s);

// The locale and zone of a call: null or empty names give ICU's defaults.
icu::Locale CallLocale(const char *localeName);
std::unique_ptr<icu::TimeZone> CallZone(const char *zoneId);

}  // namespace zq::charset

#endif
