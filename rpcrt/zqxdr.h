/* The library's XDR layer: the stream's context and the string, bytes, array, pointer and reference
 * primitives every codec is written on. Internal (hidden); C-callable so generated C++ and hand
 * written code share it.
 *
 * Contract of the primitives (all three modes of one stream):
 * - Encode: code the object; a null text or byte pointer with length 0 is coded as empty.
 * - Decode: never trust the wire. A count or length above its maximum fails; in a memory stream it
 *   is also bounded by the bytes left (an item of an array takes at least 4 bytes on the wire)
 *   before anything is allocated. A null target pointer gets a fresh block from the allocation seam
 *   (zeroed for arrays, pointers and references; texts get length + 1 bytes and a terminating NUL);
 *   a non-null target is used in place, as libtirpc does (callers then own storage of max + 1
 *   bytes). Running out of memory is logged once on the stream's context at level 3 ("xdr_%s: out
 *   of memory" with "string" or "bytes", "xdr_array: out of memory", "xdr_reference: out of
 *   memory") and fails. After a failed decode the object holds what was decoded so far and is
 *   releasable in free mode (array counts cover every allocated item).
 * - Free: release whatever a pointer holds whatever its recorded length, null the pointer and zero
 *   the count or length; items of an array are freed with the item routine first. Free mode reads
 *   nothing from the stream and never logs.
 */
#ifndef ZQ_RPCRT_ZQXDR_H
#define ZQ_RPCRT_ZQXDR_H

#include <rpc/types.h>
#include <rpc/xdr.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct rpc_ctx rpc_ctx;

/* A codec: the stream and the object; true on success. */
typedef bool_t (*zq_xdrproc_t)(XDR *xdrs, void *object);

/* libtirpc's variadic xdrproc_t; the only place the cast is made. */
xdrproc_t zq_xdrproc(zq_xdrproc_t proc);

/* The stream's context travels in x_public. */
rpc_ctx *zq_xdr_ctx(const XDR *xdrs);
void zq_xdr_set_ctx(XDR *xdrs, rpc_ctx *ctx);

/* A memory stream over buf[0..size) bound to ctx (which may be null). */
void zq_xdrmem_create(XDR *xdrs, char *buf, u_int size, enum xdr_op op, rpc_ctx *ctx);

/* Bytes left to decode in a memory stream made by zq_xdrmem_create or xdrmem_create; UINT_MAX for
 * any other stream. */
u_int zq_xdr_remaining(XDR *xdrs);

bool_t zq_xdr_string(XDR *xdrs, char **text, u_int max);
bool_t zq_xdr_bytes(XDR *xdrs, char **bytes, u_int *length, u_int max);
bool_t zq_xdr_array(XDR *xdrs, char **items, u_int *count, u_int max, u_int item_size,
                    zq_xdrproc_t item);
bool_t zq_xdr_pointer(XDR *xdrs, char **object, u_int size, zq_xdrproc_t proc);
bool_t zq_xdr_reference(XDR *xdrs, char **object, u_int size, zq_xdrproc_t proc);

#ifdef __cplusplus
}

/* Typed forms for C++ codecs: the item routine is inlined instead of called through a pointer.
 * Same contract as the C forms. */
namespace zq::xdr {
template <class T, class F>
bool_t array(XDR *xdrs, T **items, u_int *count, u_int max, F &&item);
template <class T, class F>
bool_t pointer(XDR *xdrs, T **object, F &&proc);
}  // namespace zq::xdr
#endif

#endif
