// The codecs of the value model that are not mechanical: the value with its guarded kinds and the
// attachment locations that have no union on the wire.
#include "model/value_kinds.h"
#include "model/xdrsupport.h"
#include "model/zqapi.h"
#include "rpcrt/zqxdr.h"

namespace {

using zq::model::IsTextKind;
using zq::xdr::pointer;

constexpr u_int kNoMax = ~0u;

// Kind 11 sends the buffer as an array of bytes, each in a 4-byte unit.
bool_t BufferAsByteArray(XDR *xdrs, ZQAttachBuffer *buffer) {
  return zq::xdr::array(xdrs, reinterpret_cast<unsigned char **>(&buffer->data), &buffer->size,
                        kNoMax, [](XDR *x, unsigned char *b) { return xdr_u_char(x, b); });
}

// The codings without a union on the wire send a type and a buffer. They carry a buffer location
// or an empty one (type 0, no bytes); any other location cannot travel this way and fails, so that
// nothing decoded lands in the union under a type that would release it as something else. Free
// mode releases a location as what it holds in memory.
template <class F>
bool_t BufferOnlyLocation(XDR *xdrs, ZQAttachLocation *location, F &&buffer) {
  if (xdrs->x_op == XDR_FREE) {
    FreeAttachLocation(location, 0);
    return TRUE;
  }
  if (!xdr_u_int(xdrs, &location->locationType)) return FALSE;
  if (location->locationType == ZQ_LOC_BUFFER) return buffer(xdrs, &location->u.buffer);
  if (location->locationType != 0) return FALSE;
  ZQAttachBuffer none{0, nullptr};
  bool_t ok = buffer(xdrs, &none);
  bool carried = none.size != 0 || none.data != nullptr;
  if (xdrs->x_op == XDR_DECODE) FreeAttachBuffer(&none, 0);
  return ok && !carried;
}

}  // namespace

extern "C" {

bool_t xdr_ZQAttachLocation(XDR *xdrs, ZQAttachLocation *location) {
  return BufferOnlyLocation(xdrs, location, BufferAsByteArray);
}

bool_t xdr_ZQAttachLocationGuardedV1(XDR *xdrs, ZQAttachLocationGuardedV1 *location) {
  return BufferOnlyLocation(xdrs, location, xdr_ZQGuardedBytes);
}

bool_t xdr_ZQValue(XDR *xdrs, ZQValue *value) {
  if (!xdr_u_int(xdrs, &value->kind)) return FALSE;
  // Peers before protocol 12 know the guarded attachment only in its older form.
  if (value->kind == 49 && zq::gen::ProtocolVersion() <= 11) value->kind = 50;
  if (IsTextKind(value->kind)) return zq_xdr_string(xdrs, &value->u.text, kNoMax);
  bool_t ok;
  switch (value->kind) {
    case 0:
    case 30:
    case 31:
    case 32:
      return TRUE;
    case 1:
    case 6:
    case 8:
    case 40:
      return xdr_u_int(xdrs, &value->u.unsignedInteger);
    case 2:
    case 13:
    case 14:
      return xdr_int(xdrs, &value->u.integer);
    case 3:
      return xdr_double(xdrs, &value->u.real);
    case 7:
      return xdr_int(xdrs, &value->u.timestamp);
    case 9:
      return pointer(xdrs, &value->u.byteList, xdr_ZQByteList);
    case 11:
      return pointer(xdrs, &value->u.attachment, xdr_ZQAttachment);
    case 12:
      return pointer(xdrs, &value->u.currency, xdr_ZQCurrencyValue);
    case 41:
      return pointer(xdrs, &value->u.coordinates, xdr_ZQCoordinateList);
    case 49:
      ok = pointer(xdrs, &value->u.attachment, xdr_ZQAttachmentGuarded);
      break;
    case 50:
      ok = pointer(xdrs, &value->u.attachment, xdr_ZQAttachmentGuardedV1);
      break;
    default:
      // A kind without an arm holds nothing this codec knows how to release.
      return xdrs->x_op == XDR_FREE;
  }
  // The guarded forms share the attachment's layout: from here on it is an ordinary attachment.
  // A decode that stopped part-way leaves a record the decoder allocated: it too is an ordinary
  // attachment now, so releasing the value releases it (a guarded kind releases nothing).
  if (ok || (xdrs->x_op == XDR_DECODE && value->u.attachment != nullptr)) value->kind = 11;
  return ok;
}

bool_t ZqXdrFieldValue(XDR *xdrs, ZQFieldValue *pair) {
  return xdr_ZQFieldValue(xdrs, pair);
}

bool_t ZqXdrMultiSchemaFieldValue(XDR *xdrs, ZQMultiSchemaFieldValueStruct *pair) {
  return xdr_ZQMultiSchemaFieldValueStruct(xdrs, pair);
}

}  // extern "C"
