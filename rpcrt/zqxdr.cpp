#include "rpcrt/zqxdr.h"

#include <climits>

#include "rpcrt/internal.h"
#include "rpcrt/rpcrt.h"

namespace {

// libtirpc keeps its two memory-stream operation tables private; a stream made on an aligned and on
// an unaligned buffer shows them.
struct MemOps {
  decltype(XDR::x_ops) aligned;
  decltype(XDR::x_ops) unaligned;
  MemOps() {
    alignas(8) char buf[8];
    XDR x;
    xdrmem_create(&x, buf, 4, XDR_DECODE);
    aligned = x.x_ops;
    xdrmem_create(&x, buf + 1, 4, XDR_DECODE);
    unaligned = x.x_ops;
  }
};

}  // namespace

extern "C" {

xdrproc_t zq_xdrproc(zq_xdrproc_t proc) {
  return reinterpret_cast<xdrproc_t>(proc);
}

rpc_ctx *zq_xdr_ctx(const XDR *xdrs) {
  return reinterpret_cast<rpc_ctx *>(xdrs->x_public);
}

void zq_xdr_set_ctx(XDR *xdrs, rpc_ctx *ctx) {
  xdrs->x_public = reinterpret_cast<char *>(ctx);
}

void zq_xdrmem_create(XDR *xdrs, char *buf, u_int size, enum xdr_op op, rpc_ctx *ctx) {
  xdrmem_create(xdrs, buf, size, op);
  zq_xdr_set_ctx(xdrs, ctx);
}

u_int zq_xdr_remaining(XDR *xdrs) {
  static const MemOps mem;
  // A memory stream keeps the bytes it has left in x_handy.
  if (xdrs->x_ops == mem.aligned || xdrs->x_ops == mem.unaligned) return xdrs->x_handy;
  return UINT_MAX;
}

void zq_xdr_out_of_memory(XDR *xdrs, const char *what) {
  // Only on this path is the context read; a stream that carries none (or garbage) logs without.
  rpc_ctx *ctx = zq_xdr_ctx(xdrs);
  rpc_log(zq::rpc::is_live_context(ctx) ? ctx : nullptr, 3, "xdr_%s: out of memory", what);
}

bool_t zq_xdr_string(XDR *xdrs, char **text, u_int max) {
  return zq::xdr::string(xdrs, text, max);
}

bool_t zq_xdr_slot_string(XDR *xdrs, char *slot, u_int slot_size, u_int max) {
  return zq::xdr::slot_string(xdrs, slot, slot_size, max);
}

bool_t zq_xdr_bytes(XDR *xdrs, char **bytes, u_int *length, u_int max) {
  return zq::xdr::bytes(xdrs, bytes, length, max);
}

}  // extern "C"

namespace {

// The C forms call routines that hand-written code casts to zq_xdrproc_t: the call through the
// pointer is the intended one.
#if defined(__clang__)
#define ZQ_CASTED_CALL __attribute__((no_sanitize("function")))
#else
#define ZQ_CASTED_CALL
#endif

struct CastedProc {
  zq_xdrproc_t proc;
  ZQ_CASTED_CALL bool_t operator()(XDR *xdrs, char *object) const { return proc(xdrs, object); }
};

}  // namespace

extern "C" {

bool_t zq_xdr_array(XDR *xdrs, char **items, u_int *count, u_int max, u_int item_size,
                    zq_xdrproc_t item) {
  return zq::xdr::array_of(xdrs, items, count, max, item_size, CastedProc{item});
}

bool_t zq_xdr_pointer(XDR *xdrs, char **object, u_int size, zq_xdrproc_t proc) {
  return zq::xdr::pointer_of(xdrs, object, size, CastedProc{proc});
}

bool_t zq_xdr_reference(XDR *xdrs, char **object, u_int size, zq_xdrproc_t proc) {
  return zq::xdr::reference_of(xdrs, object, size, CastedProc{proc});
}

}  // extern "C"
