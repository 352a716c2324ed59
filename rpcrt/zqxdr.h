/* The library's XDR layer: the stream's context and the string, bytes, array, pointer and reference
 * primitives every codec is written on. Internal (hidden); C-callable so generated C++ and hand
 * written code share it.
 *
 * The bytes are libtirpc's (xdr_string, xdr_bytes, xdr_array, xdr_pointer, xdr_reference).
 * A stream handed to the primitives carries its context, or null, in x_public (zq_xdrmem_create,
 * zq_xdr_set_ctx; rpc_xdr_free's stream has it).
 *
 * Contract of the primitives (all three modes of one stream):
 * - Encode: code the object; a null text or byte pointer with length 0 is coded as empty. A length
 *   or count above its maximum fails before anything is written.
 * - Decode: never trust the wire. A count or length above its maximum fails; in a memory stream it
 *   is also bounded by the bytes left (an item of an array takes at least 4 bytes on the wire)
 *   before anything is allocated. A null target pointer gets a fresh block from the allocation seam
 *   (zeroed for arrays, pointers and references; texts and bytes get length + 1 bytes and a NUL
 *   after them); a non-null target is used in place, as libtirpc does (callers then own storage of
 *   max + 1 bytes). Running out of memory is logged once on the stream's context at level 3
 *   ("xdr_%s: out of memory" with "string" or "bytes", "xdr_array: out of memory",
 *   "xdr_reference: out of memory") and fails. After a failed decode the object holds what was decoded so far and is
 *   releasable in free mode (array counts cover every allocated item; a refused count or length
 *   is left 0). A pointer's flag is read as libtirpc reads it: any non-zero value is true.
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
/* A text held in place in a fixed slot of slot_size bytes, coded as a string of at most max bytes
 * (max < slot_size): encoding measures it with strnlen over the slot; decoding always leaves the
 * slot terminated, also when it fails; free mode has nothing to release. */
bool_t zq_xdr_slot_string(XDR *xdrs, char *slot, u_int slot_size, u_int max);
bool_t zq_xdr_array(XDR *xdrs, char **items, u_int *count, u_int max, u_int item_size,
                    zq_xdrproc_t item);
bool_t zq_xdr_pointer(XDR *xdrs, char **object, u_int size, zq_xdrproc_t proc);
bool_t zq_xdr_reference(XDR *xdrs, char **object, u_int size, zq_xdrproc_t proc);

#ifdef __cplusplus
}

#include <cstddef>
#include <cstring>

#include "common/alloc.h"

extern "C" {
/* Logs "xdr_<what>: out of memory" at level 3 on the stream's context. Kept out of line: it is the
 * cold path of every primitive. */
void zq_xdr_out_of_memory(XDR *xdrs, const char *what);
}

/* Typed forms for C++ codecs (string, bytes, array, pointer, reference): an item routine is any
 * callable bool_t(XDR *, T *), inlined instead of called through a pointer. Same contract as the
 * C forms, which are these with a pointer call. */
namespace zq::xdr {

// The four-byte unit and its padding, as libtirpc's xdr_u_int and xdr_opaque code them. Through
// x_getlong/x_putlong only: some streams (xdr_sizeof's) fill no other integer slot.
inline bool_t get_u32(XDR *xdrs, u_int *value) {
  long l;
  if (!XDR_GETLONG(xdrs, &l)) return FALSE;
  *value = static_cast<u_int>(l);
  return TRUE;
}

inline bool_t put_u32(XDR *xdrs, u_int value) {
  long l = static_cast<long>(value);
  return XDR_PUTLONG(xdrs, &l);
}

inline constexpr u_int pad_of(u_int length) {
  return (4 - (length & 3)) & 3;
}

inline bool_t get_opaque(XDR *xdrs, char *bytes, u_int length) {
  if (length == 0) return TRUE;
  if (!XDR_GETBYTES(xdrs, bytes, length)) return FALSE;
  u_int pad = pad_of(length);
  if (pad == 0) return TRUE;
  char crud[4];
  return XDR_GETBYTES(xdrs, crud, pad);
}

inline bool_t put_opaque(XDR *xdrs, const char *bytes, u_int length) {
  if (length == 0) return TRUE;
  if (!XDR_PUTBYTES(xdrs, bytes, length)) return FALSE;
  u_int pad = pad_of(length);
  if (pad == 0) return TRUE;
  static const char zero[4] = {0, 0, 0, 0};
  return XDR_PUTBYTES(xdrs, zero, pad);
}

// A length whose bytes (with padding) cannot be in what is left of a memory stream.
inline bool exceeds_remaining(XDR *xdrs, u_int length) {
  return static_cast<unsigned long long>(length) + pad_of(length) > zq_xdr_remaining(xdrs);
}

// Free mode alone, for callers that know the stream is in free mode (the free-mode blocks of
// the generated codecs): the three-mode forms' free case, small enough to be written in place.
// The holder is cleared before the block goes, so that free() is the last thing done (a jump).
inline void free_string(char **text) {
  char *p = *text;
  *text = nullptr;
  zq_free(p);
}

inline void free_bytes(char **bytes, u_int *length) {
  char *p = *bytes;
  *bytes = nullptr;
  *length = 0;
  zq_free(p);
}

// An array whose items hold no memory: the block alone.
template <class T>
inline void free_flat(T **items, u_int *count) {
  T *p = *items;
  *items = nullptr;
  *count = 0;
  zq_free(p);
}

// item(xdrs, char *slot) releases what one item of item_size bytes holds; its result is not
// looked at, so every item is released.
template <class F>
inline void free_array_of(XDR *xdrs, char **items, u_int *count, size_t item_size, F &&item) {
  char *p = *items;
  if (p != nullptr) {
    u_int c = *count;
    for (u_int i = 0; i < c; ++i) item(xdrs, p + i * item_size);
    zq_free(p);
    *items = nullptr;
  }
  *count = 0;
}

// proc(xdrs, char *object) releases what the object holds before its block goes.
template <class F>
inline void free_reference_of(XDR *xdrs, char **object, F &&proc) {
  if (*object != nullptr) {
    proc(xdrs, *object);
    zq_free(*object);
    *object = nullptr;
  }
}

inline bool_t string(XDR *xdrs, char **text, u_int max) {
  switch (xdrs->x_op) {
    case XDR_ENCODE: {
      const char *sp = *text;
      size_t length = sp != nullptr ? std::strlen(sp) : 0;
      if (length > max) return FALSE;
      auto n = static_cast<u_int>(length);
      return put_u32(xdrs, n) && put_opaque(xdrs, sp, n);
    }
    case XDR_DECODE: {
      u_int length;
      if (!get_u32(xdrs, &length)) return FALSE;
      if (length > max || exceeds_remaining(xdrs, length)) return FALSE;
      char *sp = *text;
      if (sp == nullptr) {
        sp = static_cast<char *>(zq_malloc(static_cast<size_t>(length) + 1));
        if (sp == nullptr) {
          zq_xdr_out_of_memory(xdrs, "string");
          return FALSE;
        }
        *text = sp;
      }
      sp[length] = '\0';
      if (get_opaque(xdrs, sp, length)) return TRUE;
      sp[0] = '\0';
      return FALSE;
    }
    case XDR_FREE:
      free_string(text);
      return TRUE;
  }
  return FALSE;
}

inline bool_t bytes(XDR *xdrs, char **bytes, u_int *length, u_int max) {
  switch (xdrs->x_op) {
    case XDR_ENCODE: {
      u_int n = *length;
      if (n > max || (n != 0 && *bytes == nullptr)) return FALSE;
      return put_u32(xdrs, n) && put_opaque(xdrs, *bytes, n);
    }
    case XDR_DECODE: {
      u_int n;
      if (!get_u32(xdrs, &n)) return FALSE;
      if (n > max || exceeds_remaining(xdrs, n)) {
        *length = 0;
        return FALSE;
      }
      if (n == 0) {
        *length = 0;
        return TRUE;
      }
      char *bp = *bytes;
      if (bp == nullptr) {
        // As for texts: room for a NUL after the bytes, so counted texts read as C strings.
        bp = static_cast<char *>(zq_malloc(static_cast<size_t>(n) + 1));
        if (bp == nullptr) {
          *length = 0;
          zq_xdr_out_of_memory(xdrs, "bytes");
          return FALSE;
        }
        bp[n] = '\0';
        *bytes = bp;
      }
      *length = n;
      return get_opaque(xdrs, bp, n);
    }
    case XDR_FREE:
      free_bytes(bytes, length);
      return TRUE;
  }
  return FALSE;
}

inline bool_t slot_string(XDR *xdrs, char *slot, u_int slot_size, u_int max) {
  if (slot_size == 0) return FALSE;
  if (max >= slot_size) max = slot_size - 1;
  switch (xdrs->x_op) {
    case XDR_ENCODE: {
      auto n = static_cast<u_int>(strnlen(slot, slot_size));
      if (n > max) return FALSE;
      return put_u32(xdrs, n) && put_opaque(xdrs, slot, n);
    }
    case XDR_DECODE: {
      u_int n;
      bool_t ok =
          get_u32(xdrs, &n) && n <= max && !exceeds_remaining(xdrs, n) && get_opaque(xdrs, slot, n);
      slot[ok ? n : 0] = '\0';
      return ok;
    }
    case XDR_FREE:
      return TRUE;
  }
  return FALSE;
}

// item(xdrs, char *slot) codes one item of item_size bytes.
template <class F>
inline bool_t array_of(XDR *xdrs, char **items, u_int *count, u_int max, size_t item_size,
                       F &&item) {
  switch (xdrs->x_op) {
    case XDR_ENCODE: {
      u_int c = *count;
      char *p = *items;
      if (c > max || (c != 0 && p == nullptr)) return FALSE;
      if (!put_u32(xdrs, c)) return FALSE;
      for (u_int i = 0; i < c; ++i, p += item_size) {
        if (!item(xdrs, p)) return FALSE;
      }
      return TRUE;
    }
    case XDR_DECODE: {
      u_int c;
      if (!get_u32(xdrs, &c)) return FALSE;
      // Every item takes at least one unit on the wire.
      if (c > max || c > zq_xdr_remaining(xdrs) / 4) {
        *count = 0;
        return FALSE;
      }
      if (c == 0) {
        *count = 0;
        return TRUE;
      }
      char *p = *items;
      if (p == nullptr) {
        p = static_cast<char *>(zq_calloc(c, item_size));
        if (p == nullptr) {
          *count = 0;
          zq_xdr_out_of_memory(xdrs, "array");
          return FALSE;
        }
        *items = p;
      }
      // Set before the items: a failure part way leaves every allocated item releasable.
      *count = c;
      for (u_int i = 0; i < c; ++i, p += item_size) {
        if (!item(xdrs, p)) return FALSE;
      }
      return TRUE;
    }
    case XDR_FREE:
      free_array_of(xdrs, items, count, item_size, item);
      return TRUE;
  }
  return FALSE;
}

// proc(xdrs, char *object) codes the object of size bytes that *object points to.
template <class F>
inline bool_t reference_of(XDR *xdrs, char **object, size_t size, F &&proc) {
  switch (xdrs->x_op) {
    case XDR_ENCODE:
      return *object != nullptr && proc(xdrs, *object);
    case XDR_DECODE:
      if (*object == nullptr) {
        char *p = static_cast<char *>(zq_calloc(1, size));
        if (p == nullptr) {
          zq_xdr_out_of_memory(xdrs, "reference");
          return FALSE;
        }
        *object = p;
      }
      return proc(xdrs, *object);
    case XDR_FREE:
      free_reference_of(xdrs, object, proc);
      return TRUE;
  }
  return FALSE;
}

// An optional object: a boolean unit (any non-zero value is true, as libtirpc's xdr_bool reads
// it), then the object when present.
template <class F>
inline bool_t pointer_of(XDR *xdrs, char **object, size_t size, F &&proc) {
  switch (xdrs->x_op) {
    case XDR_ENCODE:
      if (!put_u32(xdrs, *object != nullptr ? 1 : 0)) return FALSE;
      return *object == nullptr || proc(xdrs, *object);
    case XDR_DECODE: {
      u_int more;
      if (!get_u32(xdrs, &more)) return FALSE;
      if (more == 0) {
        *object = nullptr;
        return TRUE;
      }
      return reference_of(xdrs, object, size, proc);
    }
    case XDR_FREE:
      return reference_of(xdrs, object, size, proc);
  }
  return FALSE;
}

template <class T, class F>
inline bool_t array(XDR *xdrs, T **items, u_int *count, u_int max, F &&item) {
  return array_of(xdrs, reinterpret_cast<char **>(items), count, max, sizeof(T),
                  [&item](XDR *x, char *p) -> bool_t { return item(x, reinterpret_cast<T *>(p)); });
}

// The coding half of flat_array, kept out of line: the codec of a flat list is then only the
// free-mode check and a jump here, and its free mode needs no stack frame.
template <class T, class F>
[[gnu::noinline]] bool_t coded_flat_array(XDR *xdrs, T **items, u_int *count, u_int max, F item) {
  return array(xdrs, items, count, max, item);
}

// An array whose items hold no memory (slots, numbers, flat structs): the same in encode and
// decode; free mode releases the array without visiting the items.
template <class T, class F>
inline bool_t flat_array(XDR *xdrs, T **items, u_int *count, u_int max, F &&item) {
  if (xdrs->x_op == XDR_FREE) {
    free_flat(items, count);
    return TRUE;
  }
  return coded_flat_array(xdrs, items, count, max, item);
}

template <class T, class F>
inline bool_t pointer(XDR *xdrs, T **object, F &&proc) {
  return pointer_of(
      xdrs, reinterpret_cast<char **>(object), sizeof(T),
      [&proc](XDR *x, char *p) -> bool_t { return proc(x, reinterpret_cast<T *>(p)); });
}

template <class T, class F>
inline void free_array(XDR *xdrs, T **items, u_int *count, F &&item) {
  free_array_of(xdrs, reinterpret_cast<char **>(items), count, sizeof(T),
                [&item](XDR *x, char *p) { item(x, reinterpret_cast<T *>(p)); });
}

// An optional object: what it holds, then its block.
template <class T, class F>
inline void free_pointer(XDR *xdrs, T **object, F &&proc) {
  free_reference_of(xdrs, reinterpret_cast<char **>(object),
                    [&proc](XDR *x, char *p) { proc(x, reinterpret_cast<T *>(p)); });
}

template <class T, class F>
inline bool_t reference(XDR *xdrs, T **object, F &&proc) {
  return reference_of(
      xdrs, reinterpret_cast<char **>(object), sizeof(T),
      [&proc](XDR *x, char *p) -> bool_t { return proc(x, reinterpret_cast<T *>(p)); });
}

}  // namespace zq::xdr
#endif

#endif
