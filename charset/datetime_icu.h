// The date parser's own operations, for C++ components that read date texts as the drivers do.
// They take ICU's C++ types, so this header is C++ only and no plain C header includes it.
#ifndef ZQ_CHARSET_DATETIME_ICU_H
#define ZQ_CHARSET_DATETIME_ICU_H

#ifndef __cplusplus
#error "charset/datetime_icu.h is a C++ header"
#endif

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <ctime>

#include "common/zqexport.h"

extern "C" {

// Reads text (NUL-terminated, process charset) in the way numbered variant (0 to 34). pattern is
// the format pattern of variant 0, patternText (process charset, may be null) that of variant 1;
// null or empty localeName and zoneId stand for ICU's default locale and zone. A given tmOut is
// cleared before anything is parsed; millisOut receives milliseconds since 1970, tmOut their
// local broken-down time. True when the variant read the text.
ZQ_EXPORT bool ParseDateTimeVariant(const char *text, const char *localeName, const char *zoneId,
                                    const icu::UnicodeString &pattern, uint32_t variant,
                                    bool japaneseCalendar, struct tm *tmOut, double *millisOut,
                                    const char *patternText);

// A new zone (the caller deletes it) of id; ICU's default zone when ICU does not know the id.
// Never null.
ZQ_EXPORT icu::TimeZone *CreateZone(const icu::UnicodeString &id);

// out = text (NUL-terminated, process charset) in Unicode; empty when no converter opens.
ZQ_EXPORT void CharsToUnicodeString(icu::UnicodeString &out, const char *text);

}  // extern "C"

#endif
