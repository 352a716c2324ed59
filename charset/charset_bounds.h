/* Character boundaries, bounded copies, counts and cuts. In UTF-8 a character is a base character
 * with the combining marks that follow it. Functions without a charset number work in the process
 * charset. */
#ifndef ZQ_CHARSET_CHARSET_BOUNDS_H
#define ZQ_CHARSET_CHARSET_BOUNDS_H

#include <stddef.h>
#include <stdint.h>

#include "charset/charset_names.h"
#include "common/zqexport.h"

ZQ_BEGIN_DECLS

#define ZQ_CHARSET_UNLIMITED 0x7fffffff

ZQ_EXPORT int SingleByteCharLength(const char *p, int n);
ZQ_EXPORT int Utf8CharLength(const char *p, int n);
ZQ_EXPORT int Utf8SequenceLength(const char *p, int n);

ZQ_EXPORT size_t BoundedLength(const char *text, size_t n);
ZQ_EXPORT void CharScan(const CharsetDescriptor *descriptor, const char *text, size_t maxBytes,
                        size_t maxChars, size_t *outBytes, size_t *outChars);
ZQ_EXPORT void Utf8ClusterScan(const char *text, size_t maxBytes, size_t maxChars, size_t *outBytes,
                               size_t *outChars);
ZQ_EXPORT size_t Utf8PrefixBytes(const char *text, size_t n);
ZQ_EXPORT int NextCharBytes(const char *text);
ZQ_EXPORT int NextCharBytesIn(const char *text, int number);
ZQ_EXPORT int CharsetPrefixBytes(const char *text, int n);
ZQ_EXPORT int CharsetPrefixBytesIn(const char *text, int n, int number);
ZQ_EXPORT int NextCharEndOffset(const char *text, int offset);
ZQ_EXPORT const char *NextCharEnd(const char *text, int offset);
ZQ_EXPORT int IsValidCharsetText(const char *text, uint32_t *outLength, uint32_t number);

ZQ_EXPORT void *CharsetSafeCopy(void *dst, const char *src, size_t n);
ZQ_EXPORT size_t CharsetSafeCopyLen(char *dst, const char *src, size_t n);
ZQ_EXPORT size_t CharsetSafePrefixLength(const char *src, size_t n);
ZQ_EXPORT size_t CharsetSafeMove(char *dst, size_t dstSize, const char *src, size_t maxLen);
ZQ_EXPORT size_t CharsetStrlcpy(char *dst, const char *src, size_t size);

ZQ_EXPORT int CharsetCharCount(const char *text);
ZQ_EXPORT int CharsetTruncateChars(char *text, int n);
ZQ_EXPORT int CharsetKeepLastChars(char *text, int n);
ZQ_EXPORT int CharsetSubstring(char *text, int first, int last);
ZQ_EXPORT int CharsetFindCharIndex(const char *haystack, const char *needle);
/* out receives a new heap text: text padded to width characters with pad, after the text when
 * padRight is non-zero, else before it. */
ZQ_EXPORT int CharsetPad(char **out, const char *text, int width, const char *pad, int padRight);
ZQ_EXPORT int CharsetPadLeft(char **out, const char *text, int width, const char *pad);
ZQ_EXPORT int CharsetPadRight(char **out, const char *text, int width, const char *pad);

ZQ_END_DECLS

#endif
