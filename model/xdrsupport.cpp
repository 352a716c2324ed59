/*
 * Codes short texts and counted bytes on an XDR stream and copies byte runs in memory. InlineSlot
 * works in storage the caller owns, while DupBytes allocates its copy with zq_malloc. The nesting
 * counter is the only state kept between calls, one for each thread.
 */
#include "model/xdrsupport.h"

#include <arpa/inet.h>

#include <cstring>

#include "common/alloc.h"
#include "rpcrt/zqxdr.h"

namespace zq::gen {

thread_local unsigned DepthGuard::depth_ = 0;

bool_t InlineSlot(XDR *xdrs, char *slot, u_int size, bool zeroed) {
  u_int length = 0;
  switch (xdrs->x_op) {
    case XDR_FREE:
      return TRUE;
    case XDR_ENCODE: {
      length = static_cast<u_int>(strnlen(slot, size));
      // Without a NUL strnlen returns size, so a 255-byte slot passes with at most 254 characters.
      if (length > size - 1) return FALSE;
      const u_int padded = (length + 3) & ~3u;
      // A length of 5 is padded to 8, so 12 bytes are requested at once.
      if (int32_t *unit = XDR_INLINE(xdrs, static_cast<int>(4 + padded))) {
        *unit = static_cast<int32_t>(htonl(length));
        char *bytes = reinterpret_cast<char *>(unit + 1);
        memcpy(bytes, slot, length);
        memset(bytes + length, 0, padded - length);
        return TRUE;
      }
      return xdr_u_int(xdrs, &length) && xdr_opaque(xdrs, slot, length);
    }
    case XDR_DECODE: {
      // The length is checked before any copy, which also keeps room for the NUL.
      if (!xdr_u_int(xdrs, &length) || length > size - 1) return FALSE;
      const u_int padded = (length + 3) & ~3u;
      int32_t *unit = length != 0 ? XDR_INLINE(xdrs, static_cast<int>(padded)) : nullptr;
      if (unit != nullptr) {
        memcpy(slot, unit, length);
      } else if (!xdr_opaque(xdrs, slot, length)) {
        return FALSE;
      }
      if (!zeroed) {
        memset(slot + length, 0, size - length);
      } else {
        slot[length] = '\0';
      }
      return TRUE;
    }
  }
  return FALSE;
}

bool_t CountedBytes(XDR *xdrs, char **bytes, uint32_t *length, uint32_t max) {
  return zq::xdr::bytes(xdrs, bytes, length, max);
}

int DupBytes(char **dst, uint32_t *dst_length, const char *src, uint32_t src_length) {
  *dst = nullptr;
  *dst_length = 0;
  if (src == nullptr || src_length == 0) return 0;
  // Widened before adding 1, so that 0xFFFFFFFF does not wrap to 0 in 32 bits.
  char *copy = static_cast<char *>(zq_malloc(static_cast<size_t>(src_length) + 1));
  if (copy == nullptr) return 300;
  memcpy(copy, src, src_length);
  copy[src_length] = '\0';  // as decoding leaves it: a counted text reads as a C string
  *dst = copy;
  *dst_length = src_length;
  return 0;
}

}  // namespace zq::gen
