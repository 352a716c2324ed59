/* Base64 codec of the security library (alphabet and padding of RFC 4648, section 4). */
#ifndef ZQ_SECURITY_BASE64_H
#define ZQ_SECURITY_BASE64_H

#include <stdint.h>

#include "common/zqexport.h"

ZQ_BEGIN_DECLS

/* Encodes n bytes into out, then copies terminator (with its NUL) when it is not null. out must
 * hold 4 * ceil(n / 3) characters, the terminator and a NUL. Always returns 0. */
ZQ_EXPORT int32_t Base64EncodeBlock(const uint8_t *bytes, uint32_t n, const char *terminator,
                                    char *out);

/* Encodes n bytes as lines of at most 76 characters, each ended by "\n", into a new text that the
 * caller releases with free. 0, 233 for a null argument, or 300 (out is then null). */
ZQ_EXPORT int32_t Base64EncodeBuffer(const uint8_t *bytes, uint32_t n, char **out);

/* Decodes a NUL-terminated text into a new zero-filled buffer (released with free), skipping every
 * byte outside the alphabet. 0, 233 for a null argument, or 300 (out is then null, count 0). */
ZQ_EXPORT int32_t Base64DecodeBuffer(const char *text, uint8_t **out, uint32_t *count);

ZQ_END_DECLS

#endif
