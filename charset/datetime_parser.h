// The date and time text parser: one numbered way of reading a text per call (not exported; its
// interface speaks ICU's C++ types).
#ifndef ZQ_CHARSET_DATETIME_PARSER_H
#define ZQ_CHARSET_DATETIME_PARSER_H

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>

namespace zq::charset {

// Milliseconds since 1970 that mean "nothing was parsed".
inline constexpr double kNotParsed = -999999999999999.0;
// Variants run from 0 to kVariantEnd - 1; any other number parses nothing.
inline constexpr uint32_t kVariantEnd = 35;

// What the attempts of one driver call (and the attempts that they delegate to) share: building
// the locale, zone, calendars, converted text and style patterns once instead of once per attempt
// is most of a driver's time. Every attempt reads the same text, locale name and zone id, so the
// shared objects are those that each attempt would build; attempts only ever work on copies of
// the calendars. One thread, one driver call: nothing outlives it.
class ParseContext {
 public:
  ParseContext(const char *text, const char *localeName, const char *zoneId);
  ParseContext(const ParseContext &) = delete;
  ParseContext &operator=(const ParseContext &) = delete;

  const char *text() const { return text_; }
  const char *localeName() const { return localeName_; }
  const char *zoneId() const { return zoneId_; }
  const icu::Locale &locale() const { return locale_; }
  const icu::UnicodeString &UnicodeText();

  // A fresh copy of the lenient calendar of the call's zone (the Japanese imperial one when
  // japanese), or null when none can be created; status receives what its creation reported.
  std::unique_ptr<icu::Calendar> NewCalendar(bool japanese, UErrorCode &status);

  // The pattern of the locale's style format of (date, time), as read so far: null when not yet
  // read, with *created false when no such format could be created.
  const icu::UnicodeString *StylePattern(int date, int time, bool *created) const;
  void StoreStylePattern(int date, int time, bool created, const icu::UnicodeString &pattern);

 private:
  struct Calendars {
    bool built = false;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar;
  };
  struct Pattern {
    bool read = false;
    bool created = false;
    icu::UnicodeString pattern;
  };
  static size_t StyleIndex(int date, int time);

  const char *text_;
  const char *localeName_;
  const char *zoneId_;
  icu::Locale locale_;
  bool textConverted_ = false;
  icu::UnicodeString utext_;
  std::unique_ptr<icu::TimeZone> zone_;
  std::array<Calendars, 2> calendars_;
  std::array<Pattern, 25> patterns_;
};

// ParseDateTimeVariant for one attempt of a driver call whose text, locale and zone context
// holds.
bool ParseDateTimeVariant(ParseContext &context, const icu::UnicodeString &pattern,
                          uint32_t variant, bool japaneseCalendar, struct tm *tmOut,
                          double *millisOut, const char *patternText);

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
