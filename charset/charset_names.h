/* Charset numbers, names, descriptors and the process charset. */
#ifndef ZQ_CHARSET_CHARSET_NAMES_H
#define ZQ_CHARSET_CHARSET_NAMES_H

#include <stdint.h>
#include <stdio.h>

#include "common/zqexport.h"

ZQ_BEGIN_DECLS

/* 0 to 65 name charsets, -1 none; numbers from 66 up have no descriptor. */
typedef int32_t CharsetNumber;

#define ZQ_CHARSET_COUNT 66
#define ZQ_CHARSET_UTF8 65
#define ZQ_CHARSET_UTF16 64

/* Bytes of the character at p, looking at no more than n bytes: 0 at the NUL or for n = 0, a
 * negative value for bytes that are no character, a value above n when n bytes are too few. */
typedef int (*CharLengthFn)(const char *p, int n);

/* Family bits. */
#define ZQ_CSF_ICU 0x01
#define ZQ_CSF_UTF8_RULES 0x02
#define ZQ_CSF_JAPANESE 0x04
#define ZQ_CSF_CHINESE 0x08
#define ZQ_CSF_KOREAN 0x10
#define ZQ_CSF_CYRILLIC 0x20
#define ZQ_CSF_ISO2022 0x40
#define ZQ_CSF_NOT_BYTES 0x80

/* Byte-class bits. */
#define ZQ_CSC_ALONE 0x01  /* never inside a multibyte character */
#define ZQ_CSC_MARK 0x02   /* carried, read by nothing */
#define ZQ_CSC_SINGLE 0x04 /* a complete single-byte character */
#define ZQ_CSC_LEAD 0x08   /* leads a multibyte character */

typedef struct CharsetDescriptor {
  CharLengthFn lengthFn;
  uint8_t maxBytes; /* 1 single-byte, 0 stateful or UTF-16, else the budget of one character */
  uint8_t family;
  const char *converterName; /* ICU converter; null for UTF-16 */
  uint8_t charClass[256];
} CharsetDescriptor;

/* The descriptor of a number; numbers outside 0..65 get that of 0. */
ZQ_EXPORT const CharsetDescriptor *CharsetDescriptorOf(int number);

/* Names and numbers (no state). */
ZQ_EXPORT void CharsetNameFromNumber(uint32_t number, char *dst); /* dst: 13 bytes */
ZQ_EXPORT CharsetNumber ParseCharsetName(const char *text);
ZQ_EXPORT CharsetNumber CharsetNumberFromName(const char *text);
ZQ_EXPORT CharsetNumber LocaleToCharsetNumber(const char *localeText);
ZQ_EXPORT CharsetNumber LocaleToCharsetNumberOrDefault(const char *localeText);
ZQ_EXPORT CharsetNumber MimeNameToCharsetNumber(const char *name);
ZQ_EXPORT const char *CharsetNumberToMimeName(int number);
ZQ_EXPORT CharsetNumber MailCharsetNumber(int number);
ZQ_EXPORT CharsetNumber PickCommonCharset(int a, int b);
ZQ_EXPORT void CharsetNumberToXmlName(char *dst, int number); /* dst: 22 bytes */
ZQ_EXPORT void WindowsCharsetForIso(char *name);              /* name: 13 bytes */
ZQ_EXPORT CharsetNumber CodePageToCharsetNumber(int codePage);
ZQ_EXPORT int IsUtf8CharsetName(const char *text);
ZQ_EXPORT const char *FindNoCase(const char *haystack, const char *needle);
ZQ_EXPORT void LocaleToCharsetAlias(const char *localeText, char *dst); /* dst: 8 bytes */
ZQ_EXPORT void CurrentCharsetAlias(const char *localeText, char *dst);  /* dst: 8 bytes */
/* dst holds dstSize bytes; null when the rewritten name would not fit. */
ZQ_EXPORT char *LocaleToCodePageName(const char *localeText, char *dst, size_t dstSize);
ZQ_EXPORT int LocaleToLanguageIndex(const char *localeText);
ZQ_EXPORT CharsetNumber RemapProcessCharset(int number);

/* Descriptor queries; those without a number use the process charset. */
ZQ_EXPORT int CharsetMaxBytes(void);
ZQ_EXPORT int CharsetMaxBytesOf(int number);
ZQ_EXPORT int IsMultibyteCharset(void);
ZQ_EXPORT int IsJapaneseCharset(void);
ZQ_EXPORT int IsLeadByte(int byte);
ZQ_EXPORT int IsLeadByteIn(int byte, int number);
ZQ_EXPORT int IsSingleByteChar(int c);
ZQ_EXPORT int CharLength(const char *p, int n);
ZQ_EXPORT int CharLengthIn(const char *p, int n, int number);
ZQ_EXPORT int CharsetsShareFamily(int a, int b);
ZQ_EXPORT int CanConvertCharsets(int a, int b);
ZQ_EXPORT int CharsetWidthClass(int number);

/* The process charset. */
ZQ_EXPORT CharsetNumber GetCurrentCharset(void);
ZQ_EXPORT CharsetNumber SetCurrentCharset(int number);
ZQ_EXPORT CharsetNumber LocaleCharsetNumber(void);
ZQ_EXPORT CharsetNumber ProcessCharsetNumber(void);
ZQ_EXPORT int LanguageIndex(void);
ZQ_EXPORT void SetIcuDefaultConverter(void);

ZQ_END_DECLS

#endif
