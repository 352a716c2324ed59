/* Mail header words (RFC 2047 "=?charset?B?...?=" and "=?charset?Q?...?="), quoted-printable
 * text and the line reader of mail bodies. Charset names and mail numbers come from the mail
 * vocabulary (CharsetNumberToMimeName, MailCharsetNumber). The functions that write into dst
 * take its size and return null, with dst emptied, rather than write past it. */
#ifndef ZQ_CHARSET_MIME_H
#define ZQ_CHARSET_MIME_H

#include <stddef.h>
#include <stdio.h>

#include "common/zqexport.h"

ZQ_BEGIN_DECLS

/* "7bit" for 3 (JIS), "8bit" for every other mail number. */
ZQ_EXPORT const char *MimeTransferEncodingName(int mailNumber);

/* dst holds 3n + 3(n / 16 + 1) + 1 bytes, n = strlen(src). Soft line breaks are "=" LF CR. */
ZQ_EXPORT char *EncodeQuotedPrintable(char *dst, const char *src);

/* Decodes one line (up to the NUL, LF or CR; "=" followed by LF CR, CR LF, LF or CR is a soft
 * break and the walk goes on behind it). strlen(src) + 1 bytes always suffice. */
ZQ_EXPORT char *DecodeQuotedPrintableLine(char *dst, size_t dstSize, const char *src);

/* ISO-2022-JP text as B words; returns the position of the NUL behind what was written, or dst
 * itself when src holds no escape sequence and was copied unchanged. */
ZQ_EXPORT char *EncodeMimeWordBase64(char *dst, size_t dstSize, const char *src,
                                     const char *charsetName);

/* The header text src, in charset srcNumber, as encoded words of mail charset mailNumber. */
ZQ_EXPORT char *EncodeMimeHeader(char *dst, size_t dstSize, const char *src, int mailNumber,
                                 int srcNumber);

/* Reads one logical line (encoding 3: quoted-printable with its continuation lines), converts it
 * from fromNumber to toNumber and stores at most n - 1 bytes of it, terminated, in dst of n bytes.
 * Encoding 4 returns dst untouched. Null at end of file, when a continuation line is missing or
 * without memory. */
ZQ_EXPORT char *DecodeQuotedPrintableFile(char *dst, int n, FILE *stream, int fromNumber,
                                          int encoding, int toNumber);

ZQ_END_DECLS

#endif
