/* Date and time texts read in the words and order of a locale. */
#ifndef ZQ_CHARSET_DATETIME_H
#define ZQ_CHARSET_DATETIME_H

#include <stdint.h>
#include <time.h>

#include "common/zqexport.h"

ZQ_BEGIN_DECLS

/* The drivers try the parser's ways of reading in a fixed order and stop at the first that reads
 * the text. Texts are NUL-terminated in the process charset; a null or empty localeName or zoneId
 * stands for ICU's default locale or time zone; patternText is the caller's date format pattern,
 * tried first (null counts as empty). Each returns 1 when the text was read, else 0. */

/* tmOut (may be null) receives the local broken-down time of the instant. */
ZQ_EXPORT int ParseDateTime(const char *text, const char *localeName, const char *zoneId,
                            const char *patternText, struct tm *tmOut);
/* secondsOut: the wall-clock time of the instant in the call's zone, 0 to 86399. */
ZQ_EXPORT int ParseTimeOfDay(const char *text, const char *localeName, const char *zoneId,
                             const char *patternText, int32_t *secondsOut);
/* julianDayOut: the Julian day number of the instant's date in the call's zone. */
ZQ_EXPORT int ParseDate(const char *text, const char *localeName, const char *zoneId,
                        const char *patternText, int32_t *julianDayOut);

/* ParseDateTime with the default time zone and no pattern. */
ZQ_EXPORT int TextToTmInLocale(const char *text, struct tm *tmOut, const char *localeName);
ZQ_EXPORT int TextToTm(const char *text, struct tm *tmOut);
/* timeOut: 0 when the text is not read, -1 when the instant does not fit 32-bit seconds; the
 * result is 1 only for a time of 0 or more. */
ZQ_EXPORT int TextToTime32InLocale(const char *text, int32_t *timeOut, const char *localeName);
ZQ_EXPORT int TextToTime32(const char *text, int32_t *timeOut);

ZQ_END_DECLS

#endif
