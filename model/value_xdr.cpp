// XDR codecs of the value model and of field-value, property and display-instance lists.
#include <dlfcn.h>

#include "model/value_kinds.h"
#include "model/zqapi.h"
#include "rpcrt/zqxdr.h"

namespace {

using zq::model::IsTextKind;

using zq::xdr::array;
using zq::xdr::pointer;

constexpr u_int kNoMax = ~0u;
constexpr u_int kAttachNameMax = 256;

// The protocol version decides how kind 49 travels; a host may define it for the process.
unsigned ProtocolVersion() {
  using Fn = unsigned (*)();
  // The lookup runs once for the process, but the function it finds is called at each decision, so
  // a host's answer may change between two values.
  static const Fn hostDefined =
      reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, "Zq_xdr_api_protocol_vers"));
  // Without a host's definition the answer is 12, which leaves kind 49 as it is; 11 or less turns
  // it into kind 50.
  return hostDefined != nullptr ? hostDefined() : 12;
}

bool_t GuardOn(XDR *) {
  return TRUE;
}
bool_t GuardOff(XDR *) {
  return TRUE;
}

// The sizes are unsigned in memory but go through the signed codec. The 32 bits are unchanged:
// 0xFFFFFFFF travels as -1 and is read back as 0xFFFFFFFF.
bool_t Int(XDR *xdrs, unsigned *value) {
  return xdr_int(xdrs, reinterpret_cast<int *>(value));
}

// xdr_u_char gives every byte a unit of its own, so 3 bytes take 12 on the wire where opaque bytes
// would take 4. The two forms cannot be exchanged without breaking the peer.
bool_t ByteArray(XDR *xdrs, unsigned char **bytes, u_int *count) {
  return array(xdrs, bytes, count, kNoMax,
               [](XDR *x, unsigned char *b) { return xdr_u_char(x, b); });
}

bool_t BufferAsByteArray(XDR *xdrs, ZQAttachBuffer *buffer) {
  return ByteArray(xdrs, reinterpret_cast<unsigned char **>(&buffer->data), &buffer->size);
}

// Sends the bytes packed, unlike BufferAsByteArray. The steps are chained, so the first one that
// fails ends the coding.
bool_t GuardedBytes(XDR *xdrs, ZQAttachBuffer *buffer) {
  return GuardOn(xdrs) && zq_xdr_bytes(xdrs, &buffer->data, &buffer->size, kNoMax) &&
         GuardOff(xdrs);
}

// Free mode releases a location as what it holds in memory.
bool_t FreeLocation(ZQAttachLocation *location) {
  FreeAttachLocation(location, 0);
  return TRUE;
}

// The codings without a union on the wire send a type and a buffer. They carry a buffer location
// or an empty one (type 0, no bytes); any other location cannot travel this way and fails, so that
// nothing decoded lands in the union under a type that would release it as something else.
template <class F>
bool_t BufferOnlyLocation(XDR *xdrs, ZQAttachLocation *location, F &&buffer) {
  // This must come before the type checks: a file name location is refused by them, yet it still
  // has to be released.
  if (xdrs->x_op == XDR_FREE) return FreeLocation(location);
  if (!xdr_u_int(xdrs, &location->locationType)) return FALSE;
  if (location->locationType == ZQ_LOC_BUFFER) return buffer(xdrs, &location->u.buffer);
  if (location->locationType != 0) return FALSE;
  // An empty location still has a buffer behind its type on the wire. It is coded through a local
  // one, so that the stream stays in step and the union is not touched.
  ZQAttachBuffer none{0, nullptr};
  bool_t ok = buffer(xdrs, &none);
  // Taken before the release below, so the result does not depend on what that leaves in the
  // buffer. Type 0 followed by 3 bytes gives size 3, and the location is refused.
  bool carried = none.size != 0 || none.data != nullptr;
  // Only decoding can have put allocated memory here; when encoding, the buffer is still the empty
  // one set above.
  if (xdrs->x_op == XDR_DECODE) FreeAttachBuffer(&none, 0);
  return ok && !carried;
}

// The three attachment codecs differ only in how the location travels, so the caller passes that
// codec in. The order of the calls is the wire order: name, the two sizes, location. A failure
// stops there and leaves the later members as they were.
template <class F>
bool_t AttachmentWith(XDR *xdrs, ZQAttachment *attachment, F &&location) {
  return zq_xdr_string(xdrs, &attachment->name, kAttachNameMax) &&
         Int(xdrs, &attachment->firstSize) && Int(xdrs, &attachment->secondSize) &&
         location(xdrs, &attachment->location);
}

template <class T, class F>
bool_t List(XDR *xdrs, T **items, u_int *count, F &&item) {
  return array(xdrs, items, count, kNoMax, item);
}

}  // namespace

extern "C" {

bool_t xdr_ZQByteArray(XDR *xdrs, ZQByteArray *array) {
  return ByteArray(xdrs, &array->bytes, &array->count);
}

bool_t xdr_ZQByteList(XDR *xdrs, ZQByteList *list) {
  return xdr_u_int(xdrs, &list->type) && xdr_ZQByteArray(xdrs, &list->bytes);
}

bool_t xdr_ZQAttachLocation(XDR *xdrs, ZQAttachLocation *location) {
  return BufferOnlyLocation(xdrs, location, BufferAsByteArray);
}

bool_t xdr_ZQAttachment(XDR *xdrs, ZQAttachment *attachment) {
  return AttachmentWith(xdrs, attachment, xdr_ZQAttachLocation);
}

bool_t xdr_ZQGuardedBytes(XDR *xdrs, ZQAttachBuffer *buffer) {
  return GuardedBytes(xdrs, buffer);
}

// This form is a real union: an empty location is its 4-byte type and nothing more, whereas the
// buffer-only forms send a buffer after it. It is also the one form here that can carry a file
// name.
bool_t xdr_ZQAttachLocationGuarded(XDR *xdrs, ZQAttachLocationGuarded *location) {
  if (xdrs->x_op == XDR_FREE) return FreeLocation(location);
  if (!xdr_u_int(xdrs, &location->locationType)) return FALSE;
  switch (location->locationType) {
    case 0:
      return TRUE;
    case ZQ_LOC_FILENAME:
      return zq_xdr_string(xdrs, &location->u.fileName, kNoMax);
    case ZQ_LOC_BUFFER:
      return GuardedBytes(xdrs, &location->u.buffer);
    default:
      return FALSE;
  }
}

bool_t xdr_ZQAttachmentGuarded(XDR *xdrs, ZQAttachmentGuarded *attachment) {
  return AttachmentWith(xdrs, attachment, xdr_ZQAttachLocationGuarded);
}

bool_t xdr_ZQAttachLocationGuardedV1(XDR *xdrs, ZQAttachLocationGuardedV1 *location) {
  return BufferOnlyLocation(xdrs, location, GuardedBytes);
}

bool_t xdr_ZQAttachmentGuardedV1(XDR *xdrs, ZQAttachmentGuardedV1 *attachment) {
  return AttachmentWith(xdrs, attachment, xdr_ZQAttachLocationGuardedV1);
}

// The code is four raw bytes, which fill one unit exactly and get no terminator; it must not be
// read as a C string.
bool_t xdr_ZQCurrencyDetail(XDR *xdrs, ZQCurrencyDetail *detail) {
  return zq_xdr_string(xdrs, &detail->amount, kNoMax) && xdr_opaque(xdrs, detail->code, 4);
}

bool_t xdr_ZQCurrencyDetailList(XDR *xdrs, ZQCurrencyDetailList *list) {
  return List(xdrs, &list->items, &list->count, xdr_ZQCurrencyDetail);
}

bool_t xdr_ZQCurrencyValue(XDR *xdrs, ZQCurrencyValue *value) {
  return zq_xdr_string(xdrs, &value->amount, kNoMax) && xdr_opaque(xdrs, value->code, 4) &&
         xdr_int(xdrs, &value->timestamp) && xdr_ZQCurrencyDetailList(xdrs, &value->details);
}

bool_t xdr_ZQCurrencyValueList(XDR *xdrs, ZQCurrencyValueList *list) {
  return List(xdrs, &list->items, &list->count, xdr_ZQCurrencyValue);
}

bool_t xdr_ZQCoordinate(XDR *xdrs, ZQCoordinate *point) {
  return xdr_int(xdrs, &point->x) && xdr_int(xdrs, &point->y);
}

bool_t xdr_ZQCoordinateList(XDR *xdrs, ZQCoordinateList *list) {
  return List(xdrs, &list->items, &list->count, xdr_ZQCoordinate);
}

// The kind is coded first and picks the union member, so when encoding or releasing it must
// already match what the union holds. The switch to kind 50 comes after the kind has been coded:
// an older peer sees 49 on the wire, followed by the older body.
bool_t xdr_ZQValue(XDR *xdrs, ZQValue *value) {
  if (!xdr_u_int(xdrs, &value->kind)) return FALSE;
  // Peers before protocol 12 know the guarded attachment only in its older form.
  if (value->kind == 49 && ProtocolVersion() <= 11) value->kind = 50;
  // The text kinds are tested through the shared predicate and have no case below. A new text kind
  // is added there, so that the readers of that list stay in agreement.
  if (IsTextKind(value->kind)) return zq_xdr_string(xdrs, &value->u.text, kNoMax);
  bool_t ok;
  switch (value->kind) {
    case 0:
    case 30:
    case 31:
    case 32:
      // These kinds have no payload: nothing follows the kind, and decoding leaves the union as it
      // was.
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
    // The guarded kinds break instead of returning, to reach the change of kind below. It applies
    // to encoding too: a value sent as 49 is left as 11, and sending it again uses the plain form.
    case 49:
      ok = pointer(xdrs, &value->u.attachment, xdr_ZQAttachmentGuarded);
      break;
    case 50:
      ok = pointer(xdrs, &value->u.attachment, xdr_ZQAttachmentGuardedV1);
      break;
    default:
      return FALSE;
  }
  // The guarded forms share the attachment's layout: from here on it is an ordinary attachment.
  if (ok) value->kind = 11;
  return ok;
}

bool_t xdr_ZQValueList(XDR *xdrs, ZQValueList *list) {
  return List(xdrs, &list->items, &list->count, xdr_ZQValue);
}

// Each level hands its element codec to List, so a failure in one inner value fails the whole
// nested list.
bool_t xdr_ZQValueListList(XDR *xdrs, ZQValueListList *list) {
  return List(xdrs, &list->items, &list->count, xdr_ZQValueList);
}

// This holds the actual coding of the pair; xdr_ZQFieldValue forwards to it and the list uses it
// directly, so both give the same bytes.
bool_t ZqXdrFieldValue(XDR *xdrs, ZQFieldValue *pair) {
  return xdr_u_int(xdrs, &pair->fieldId) && xdr_ZQValue(xdrs, &pair->value);
}

bool_t xdr_ZQFieldValue(XDR *xdrs, ZQFieldValue *pair) {
  return ZqXdrFieldValue(xdrs, pair);
}

bool_t xdr_ZQFieldValueList(XDR *xdrs, ZQFieldValueList *list) {
  return List(xdrs, &list->items, &list->count, ZqXdrFieldValue);
}

bool_t xdr_ZQFieldValueListList(XDR *xdrs, ZQFieldValueListList *list) {
  return List(xdrs, &list->items, &list->count, xdr_ZQFieldValueList);
}

bool_t xdr_ZQPropertyValue(XDR *xdrs, ZQPropertyValue *pair) {
  return xdr_u_int(xdrs, &pair->propertyId) && xdr_ZQValue(xdrs, &pair->value);
}

bool_t xdr_ZQPropertyList(XDR *xdrs, ZQPropertyList *list) {
  return List(xdrs, &list->items, &list->count, xdr_ZQPropertyValue);
}

bool_t xdr_ZQPropertyListList(XDR *xdrs, ZQPropertyListList *list) {
  return List(xdrs, &list->items, &list->count, xdr_ZQPropertyList);
}

bool_t xdr_ZQDisplayInstance(XDR *xdrs, ZQDisplayInstance *instance) {
  return xdr_u_int(xdrs, &instance->viewId) && xdr_ZQPropertyList(xdrs, &instance->properties);
}

// The common properties go ahead of the instances on the wire, although they are not part of the
// counted list.
bool_t xdr_ZQDisplayInstanceList(XDR *xdrs, ZQDisplayInstanceList *list) {
  return xdr_ZQPropertyList(xdrs, &list->common) &&
         List(xdrs, &list->items, &list->count, xdr_ZQDisplayInstance);
}

bool_t xdr_ZQDisplayInstanceListList(XDR *xdrs, ZQDisplayInstanceListList *list) {
  return List(xdrs, &list->items, &list->count, xdr_ZQDisplayInstanceList);
}

}  // extern "C"
