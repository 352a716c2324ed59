#include "model/xdrsupport.h"

#include <cstring>

#include "common/alloc.h"

namespace zq::gen {

thread_local unsigned DepthGuard::depth_ = 0;

bool_t InlineSlot(XDR *xdrs, char *slot, u_int size) {
  u_int length = 0;
  switch (xdrs->x_op) {
    case XDR_FREE:
      return TRUE;
    case XDR_ENCODE:
      length = static_cast<u_int>(strnlen(slot, size));
      if (length > size - 1) return FALSE;
      return xdr_u_int(xdrs, &length) && xdr_opaque(xdrs, slot, length);
    case XDR_DECODE:
      if (!xdr_u_int(xdrs, &length) || length > size - 1) return FALSE;
      if (!xdr_opaque(xdrs, slot, length)) return FALSE;
      memset(slot + length, 0, size - length);
      return TRUE;
  }
  return FALSE;
}

int DupBytes(char **dst, uint32_t *dst_length, const char *src, uint32_t src_length) {
  *dst = nullptr;
  *dst_length = 0;
  if (src == nullptr || src_length == 0) return 0;
  char *copy = static_cast<char *>(zq_malloc(src_length));
  if (copy == nullptr) return 300;
  memcpy(copy, src, src_length);
  *dst = copy;
  *dst_length = src_length;
  return 0;
}

}  // namespace zq::gen
