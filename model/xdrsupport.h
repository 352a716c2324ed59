// Runtime of the generated codecs: name slots, in-place names, the decoding depth limit and the
// byte copy. Internal C++; the generated sources and the hand-written completions include it.
#ifndef ZQ_MODEL_XDRSUPPORT_H
#define ZQ_MODEL_XDRSUPPORT_H

#include <rpc/types.h>
#include <rpc/xdr.h>

#include <cstdint>
#include <cstring>

#include "common/zqexport.h"

// The guard hooks the generated codecs of guarded bytes call, and the maximum of a versioned
// text (declared in the chief header too).
extern "C" {
ZQ_EXPORT bool_t ZQGuardOpaqueOnHook(XDR *xdrs, void *slot);
ZQ_EXPORT bool_t ZQGuardOpaqueOffHook(XDR *xdrs, void *slot);
ZQ_EXPORT u_int Zq_xdr_versioned_string_max(void);
}

namespace zq::gen {

// A fixed character slot: `size` bytes of fixed opaque. A slot decoded from the wire is
// terminated in its last byte so that no reader runs past it. Memory streams hand out the unit
// directly (XDR_INLINE); other streams go through xdr_opaque.
inline bool_t FixedSlot(XDR *xdrs, char *slot, u_int size) {
  if (xdrs->x_op == XDR_FREE) return TRUE;
  const u_int padded = (size + 3) & ~3u;
  if (int32_t *unit = XDR_INLINE(xdrs, static_cast<int>(padded))) {
    char *bytes = reinterpret_cast<char *>(unit);
    if (xdrs->x_op == XDR_ENCODE) {
      memcpy(bytes, slot, size);
      memset(bytes + size, 0, padded - size);
    } else {
      memcpy(slot, bytes, size);
      slot[size - 1] = '\0';
    }
    return TRUE;
  }
  if (!xdr_opaque(xdrs, slot, size)) return FALSE;
  if (xdrs->x_op == XDR_DECODE) slot[size - 1] = '\0';
  return TRUE;
}

// A 64-bit number sent as one 32-bit unit through the stream's long operation: a value that does
// not fit fails to encode instead of being cut; decoding zero-extends.
inline bool_t LongUnit(XDR *xdrs, unsigned long *value) {
  if (xdrs->x_op == XDR_FREE) return TRUE;
  if (xdrs->x_op == XDR_ENCODE && *value > 0xFFFFFFFFul) return FALSE;
  return xdr_u_long(xdrs, value);
}

// The character an optional-character pointer points to, as xdr_char codes it (sign-extended
// into one unit). libtirpc's xdr_char stores the character back even when encoding, and the
// pointer may be a caller's read-only text: only decoding writes here.
inline bool_t OptionalChar(XDR *xdrs, char *c) {
  if (xdrs->x_op == XDR_FREE) return TRUE;
  int unit = *c;
  if (!xdr_int(xdrs, &unit)) return FALSE;
  if (xdrs->x_op == XDR_DECODE) *c = static_cast<char>(unit);
  return TRUE;
}

// A fixed slot of raw bytes (keys): nothing is terminated.
inline bool_t OpaqueSlot(XDR *xdrs, char *slot, u_int size) {
  if (xdrs->x_op == XDR_FREE) return TRUE;
  return xdr_opaque(xdrs, slot, size);
}

// A slot coded in place as an XDR string of at most size - 1 bytes. The text is measured with
// strnlen over the slot, so an unterminated slot fails instead of being read past; decoding
// zero-fills the rest of the slot (unless the caller knows it was allocated zeroed). Nothing is
// allocated or released.
bool_t InlineSlot(XDR *xdrs, char *slot, u_int size, bool zeroed = false);

// Counted bytes ({length; bytes}, XDR variable opaque), of at most max bytes. Decoding into a
// null pointer allocates length + 1 bytes and terminates them, so a counted text can be read as a
// C string whether or not the sender counted its NUL; a length of 0 leaves the pointer null.
bool_t CountedBytes(XDR *xdrs, char **bytes, uint32_t *length, uint32_t max = ~0u);

// Bounds the nesting of recursive types while encoding or decoding (free mode is not bounded, so
// whatever was built can always be released).
class DepthGuard {
 public:
  static constexpr unsigned kMaxDepth = 1000;
  explicit DepthGuard(XDR *xdrs) : counted_(xdrs->x_op != XDR_FREE) {
    if (counted_) ++depth_;
  }
  ~DepthGuard() {
    if (counted_) --depth_;
  }
  DepthGuard(const DepthGuard &) = delete;
  DepthGuard &operator=(const DepthGuard &) = delete;
  bool ok() const { return !counted_ || depth_ <= kMaxDepth; }

 private:
  static thread_local unsigned depth_;
  bool counted_;
};

// The protocol version the codecs speak: the process's Zq_xdr_api_protocol_vers (a host may
// define it), looked up once; read again at every versioned decision.
int ProtocolVersion();

// Copies counted bytes (terminated after them, as decoded ones are); a length of 0 or a null source
// gives {null, 0}. 0 or 300.
int DupBytes(char **dst, uint32_t *dst_length, const char *src, uint32_t src_length);

}  // namespace zq::gen

#endif
