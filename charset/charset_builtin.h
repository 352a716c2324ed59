/* Built-in CJK and single-byte converters, character-length functions and the Japanese encoding
 * detector. Converters read the NUL-terminated source, write the result and a NUL, and return the
 * destination, which must hold the worst case of the direction: Shift_JIS to EUC-JP and Big5 to
 * EUC-TW 2n + 1 bytes, to JIS 5n + 4 bytes, the other directions n + 1 bytes. */
#ifndef ZQ_CHARSET_CHARSET_BUILTIN_H
#define ZQ_CHARSET_CHARSET_BUILTIN_H

#include <stdio.h>

#include "common/zqexport.h"

ZQ_BEGIN_DECLS

/* Japanese: 3 JIS (ISO-2022-JP), 4 EUC-JP, 5 Shift_JIS. */
ZQ_EXPORT char *ConvertSjisToEuc(const char *src, char *dst);
ZQ_EXPORT char *ConvertEucToSjis(const char *src, char *dst);
ZQ_EXPORT char *ConvertSjisToJis(const char *src, char *dst);
ZQ_EXPORT char *ConvertEucToJis(const char *src, char *dst);
ZQ_EXPORT char *ConvertJisToSjis(const char *src, char *dst);
ZQ_EXPORT char *ConvertJisToEuc(const char *src, char *dst);
ZQ_EXPORT void SjisToJisCode(unsigned char *pair);
ZQ_EXPORT void JisToSjisCode(unsigned char *pair);

/* Big5 (9) and EUC-TW (10). */
ZQ_EXPORT char *ConvertBig5ToEucTw(const char *src, char *dst);
ZQ_EXPORT char *ConvertEucTwToBig5(const char *src, char *dst);
ZQ_EXPORT int Big5CharToCns(const char *big5, char *out);
ZQ_EXPORT int Big5ToEucTwLength(const char *text);
ZQ_EXPORT int EucTwToBig5Length(const char *text);

/* Character-length functions of the multibyte descriptors. */
ZQ_EXPORT int MbLenEucJp(const char *p, int n);
ZQ_EXPORT int MbLenShiftJis(const char *p, int n);
ZQ_EXPORT int MbLenGb2312(const char *p, int n);
ZQ_EXPORT int MbLenEucCn(const char *p, int n);
ZQ_EXPORT int MbLenBig5(const char *p, int n);
ZQ_EXPORT int MbLenEucTw(const char *p, int n);
ZQ_EXPORT int MbLenUhc(const char *p, int n);
ZQ_EXPORT int MbLenJohab(const char *p, int n);
ZQ_EXPORT int MbLenEucKr(const char *p, int n);

ZQ_EXPORT int EucJpCharLength(const char *p);
ZQ_EXPORT int SjisCharLength(const char *p);
ZQ_EXPORT int IsSjisSingleByte(int byte);
ZQ_EXPORT int SjisToEucLength(const char *text);
ZQ_EXPORT int EucToSjisLength(const char *text);

/* 3 JIS, 4 EUC-JP, 5 Shift_JIS, 6 EUC-JP or Shift_JIS, 0 no sign. */
ZQ_EXPORT int DetectJapaneseEncoding(FILE *stream);

/* Single-byte round-trip recoders. */
ZQ_EXPORT char *Cp1251ToIso88595(const char *src, char *dst);
ZQ_EXPORT char *Iso88595ToCp1251(const char *src, char *dst);
ZQ_EXPORT char *Cp1250ToIso88592(const char *src, char *dst);
ZQ_EXPORT char *Iso88592ToCp1250(const char *src, char *dst);

ZQ_END_DECLS

#endif
