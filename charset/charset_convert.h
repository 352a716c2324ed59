/* Charset conversion. A destination holds at least 3 x strlen(source) + 1 bytes. Only pairs with
 * UTF-8 on one side go through ICU; the Japanese charsets and Big5/EUC-TW use the built-in
 * converters; every other pair is copied unchanged. A failed conversion writes the empty text;
 * one that would not fit the 3n + 1 bytes (short runs of ISO-2022 text) stops at a character
 * boundary with the escape sequences closed. */
#ifndef ZQ_CHARSET_CHARSET_CONVERT_H
#define ZQ_CHARSET_CHARSET_CONVERT_H

#include "common/zqexport.h"

ZQ_BEGIN_DECLS

ZQ_EXPORT char *ConvertCharset(const char *source, int fromNumber, char *destination, int toNumber);
ZQ_EXPORT char *ConvertCharsetByName(const char *source, const char *fromName, char *destination,
                                     const char *toName);
ZQ_EXPORT int ConvertFromCurrent(char *destination, const char *source, int toNumber);
ZQ_EXPORT char *ConvertEucJpToShiftJis(const char *source, char *destination);
ZQ_EXPORT char *ConvertShiftJisToEucJp(const char *source, char *destination);
ZQ_EXPORT int ConvertedLength(int fromNumber, int toNumber, const char *text);
ZQ_EXPORT int LengthInCharset(int toNumber, const char *text);
ZQ_EXPORT int ByteLengthInCharset(int toNumber, const char *text);
ZQ_EXPORT int CharsetStorageLength(const char *text);
ZQ_EXPORT int CharsetTextByteSum(const char *text);

ZQ_END_DECLS

#endif
