/* String functions that work on whole characters of the process charset: comparison, case
 * mapping, searches, spans and tokens, class tests, collation, digit narrowing and line and file
 * input and output with charset conversion. In UTF-8 a character is a base character with the
 * combining marks that follow it. */
#ifndef ZQ_CHARSET_MBSTRING_H
#define ZQ_CHARSET_MBSTRING_H

#include <stddef.h>
#include <stdio.h>

#include "charset/charset_names.h"
#include "common/zqexport.h"

ZQ_BEGIN_DECLS

/* Comparison: -1, 0 or 1. */
ZQ_EXPORT int CharsetStrCaseCmp(const char *a, const char *b);
ZQ_EXPORT int CharsetStrNCaseCmp(const char *a, const char *b, size_t n);
ZQ_EXPORT int Utf8CaseFoldCompare(const char *a, const char *b, size_t n);
ZQ_EXPORT int CharsetCharCmp(const char *a, const char *b, size_t n);

/* Case mapping in place; the byte length of the text never changes (a UTF-8 code point whose
 * mapped form has another encoded length is left as it is). */
ZQ_EXPORT size_t CharsetStrToUpper(char *text);
ZQ_EXPORT size_t CharsetStrToLower(char *text);
ZQ_EXPORT size_t Utf8CaseMapInPlace(char *text, int mode); /* mode 1 upper, else lower */
ZQ_EXPORT int CharsetCharToUpper(char *text);
ZQ_EXPORT int CharsetCharToLower(char *text);

/* Searches: a match always starts at a character boundary. */
/* The byte path of the searches: strchr, and in UTF-8 only a match that is a character of its own
 * (not the base of combining marks). */
ZQ_EXPORT char *FastStrChr(const CharsetDescriptor *descriptor, const char *text, int c);
ZQ_EXPORT char *CharsetStrChr(const char *text, int c);
ZQ_EXPORT char *CharsetFindByte(const char *text, int c);
ZQ_EXPORT char *CharsetStrRChr(const char *text, int c);
ZQ_EXPORT char *CharsetStrStr(const char *haystack, const char *needle);
ZQ_EXPORT char *CharsetStrRStr(const char *haystack, const char *needle);
ZQ_EXPORT char *CharsetStrPbrk(const char *text, const char *accept);
ZQ_EXPORT size_t CharsetStrCSpn(const char *text, const char *reject);
ZQ_EXPORT size_t CharsetStrSpn(const char *text, const char *accept);

/* Tokens. CharsetStrTokStatic keeps one save pointer for the whole process. CharsetNextToken
 * leaves the text alone: it returns the token and moves *cursor to the delimiter behind it. */
ZQ_EXPORT char *CharsetStrTok(char *text, const char *delimiters, char **savePointer);
ZQ_EXPORT char *CharsetStrTokStatic(char *text, const char *delimiters);
ZQ_EXPORT const char *CharsetNextToken(const char **cursor, const char *delimiters);

/* Class test: 104 printable, 105 no lower-case letter, 106 no upper-case letter. 1 when every
 * character passes, else 0 with the byte offset of the first failing one in *failOffset. */
ZQ_EXPORT int CharsetTestClass(const char *text, size_t *failOffset, int classCode);

ZQ_EXPORT int CharsetCollate(const char *a, const char *b);
ZQ_EXPORT int CharsetCollateDefault(const char *a, const char *b);

/* Full-width digits and date punctuation become ASCII; dst holds strlen(src) + 1 bytes. */
ZQ_EXPORT int NarrowDigitCharacters(const char *src, char *dst);

/* Files. fromNumber/toNumber 0 means no conversion for CharsetFgets and CharsetFputs. */
ZQ_EXPORT char *CharsetFgets(char *buffer, int size, FILE *stream, int fromNumber);
ZQ_EXPORT int CharsetFputs(const char *text, FILE *stream, int toNumber);
/* One chunk of at most size bytes holding whole characters; buffer holds size + 1 bytes. */
ZQ_EXPORT size_t CharsetFreadText(char *buffer, size_t size, FILE *stream, int number);
ZQ_EXPORT size_t CharsetFreadTextCurrent(char *buffer, size_t size, FILE *stream);
ZQ_EXPORT int ConvertFileCharset(const char *inPath, const char *outPath, int append,
                                 int fromNumber);

ZQ_END_DECLS

#endif
