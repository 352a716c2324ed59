// The value model: releases and deep copies of values and their payload records.
#include <cstring>

#include "common/alloc.h"
#include "model/value_kinds.h"
#include "model/zeroed.h"
#include "model/zqapi.h"

namespace {

using zq::model::IsTextKind;

constexpr int kNoMemory = 300;

// Zeroed memory lets a half-built record be released: DupAttachment passes a name that was never
// set to zq_free as null.
template <class T>
T *NewZeroed() {
  return static_cast<T *>(zq_calloc(1, sizeof(T)));
}

// Copies the elements bit by bit, so T must own no pointers. Callers rule out a count of 0 first,
// because a null result is read as out of memory.
template <class T>
T *CopyArray(const T *items, unsigned count) {
  auto *copy = static_cast<T *>(zq_malloc(static_cast<std::size_t>(count) * sizeof(T)));
  if (copy != nullptr) std::memcpy(copy, items, static_cast<std::size_t>(count) * sizeof(T));
  return copy;
}

// The copy of an attachment's location: only a buffer with bytes or a file name travels; every
// other location becomes an empty one.
int DupAttachLocation(ZQAttachLocation *destination, const ZQAttachLocation *source) {
  // The type is written only once its payload exists, so a failure leaves an empty location with
  // nothing to release. A buffer location of size 0 also ends up empty, and that counts as
  // success.
  zq::model::Zero(destination);
  if (source->locationType == ZQ_LOC_BUFFER && source->u.buffer.data != nullptr &&
      source->u.buffer.size > 0) {
    char *data = CopyArray(source->u.buffer.data, source->u.buffer.size);
    if (data == nullptr) return kNoMemory;
    destination->locationType = ZQ_LOC_BUFFER;
    destination->u.buffer = ZQAttachBuffer{source->u.buffer.size, data};
  } else if (source->locationType == ZQ_LOC_FILENAME && source->u.fileName != nullptr) {
    char *name = zq_strdup(source->u.fileName);
    if (name == nullptr) return kNoMemory;
    destination->locationType = ZQ_LOC_FILENAME;
    destination->u.fileName = name;
  }
  return 0;
}

// Returns either a complete attachment or null with everything allocated on the way released;
// DupValue turns that null into 300.
ZQAttachment *DupAttachment(const ZQAttachment *source) {
  ZQAttachment *copy = NewZeroed<ZQAttachment>();
  if (copy == nullptr) return nullptr;
  copy->firstSize = source->firstSize;
  copy->secondSize = source->secondSize;
  if (source->name != nullptr && (copy->name = zq_strdup(source->name)) == nullptr) {
    zq_free(copy);
    return nullptr;
  }
  // A failed location copy holds no memory of its own, which leaves just the name and the record
  // to free.
  if (DupAttachLocation(&copy->location, &source->location) != 0) {
    zq_free(copy->name);
    zq_free(copy);
    return nullptr;
  }
  return copy;
}

ZQByteList *DupByteList(const ZQByteList *source) {
  ZQByteList *copy = NewZeroed<ZQByteList>();
  if (copy == nullptr) return nullptr;
  copy->type = source->type;
  // Count and pointer are taken over together or not at all: a source with count 5 and null bytes
  // gives a copy with count 0 and null bytes, while the type is kept.
  if (source->bytes.count != 0 && source->bytes.bytes != nullptr) {
    copy->bytes.bytes = CopyArray(source->bytes.bytes, source->bytes.count);
    if (copy->bytes.bytes == nullptr) {
      zq_free(copy);
      return nullptr;
    }
    copy->bytes.count = source->bytes.count;
  }
  return copy;
}

ZQCoordinateList *DupCoordinateList(const ZQCoordinateList *source) {
  ZQCoordinateList *copy = NewZeroed<ZQCoordinateList>();
  if (copy == nullptr) return nullptr;
  if (source->count != 0 && source->items != nullptr) {
    copy->items = CopyArray(source->items, source->count);
    if (copy->items == nullptr) {
      zq_free(copy);
      return nullptr;
    }
    copy->count = source->count;
  }
  return copy;
}

}  // namespace

extern "C" {

// The kind alone decides which union member is released, so it must match the payload. With
// freeStruct 0 the value itself stays with the caller and is zeroed, leaving no pointer to the
// released payload.
void FreeValue(ZQValue *value, unsigned char freeStruct) {
  if (value == nullptr) return;
  if (IsTextKind(value->kind)) {
    zq_free(value->u.text);
  } else {
    switch (value->kind) {
      case 9:
        // The payload record is a heap block separate from the value, as DupValue allocates it,
        // hence the 1 for freeStruct here and in the cases below.
        FreeByteList(value->u.byteList, 1);
        break;
      case 11:
        FreeAttachment(value->u.attachment, 1);
        break;
      case 12:
        FreeCurrencyValue(value->u.currency, 1);
        break;
      case 41:
        FreeCoordinateList(value->u.coordinates, 1);
        break;
      default:
        break;  // no payload, or one the value shares (kinds 49 and 50)
    }
  }
  if (freeStruct) {
    zq_free(value);
  } else {
    zq::model::Zero(value);
  }
}

// Assigns the whole struct first, then replaces the payload pointer with a copy the destination
// owns. Whatever the destination held before is overwritten without being released. If copying a
// text fails, the result is 300 with the kind kept and the pointer null, so a later FreeValue
// cannot reach the source's text.
int DupValue(ZQValue *destination, const ZQValue *source) {
  if (destination == nullptr) return 0;
  if (source == nullptr) {
    zq::model::Zero(destination);
    return 0;
  }
  *destination = *source;
  if (IsTextKind(source->kind)) {
    // A null payload is valid: the copy keeps the kind and the null pointer and reports success.
    // The cases below do the same.
    if (source->u.text == nullptr) return 0;
    destination->u.text = zq_strdup(source->u.text);
    return destination->u.text == nullptr ? kNoMemory : 0;
  }
  // A kind that owns memory needs a case both here and in FreeValue. Without one here, the
  // assignment above leaves two values pointing at one block, and releasing both would free it
  // twice.
  switch (source->kind) {
    case 9:
      if (source->u.byteList == nullptr) return 0;
      destination->u.byteList = DupByteList(source->u.byteList);
      return destination->u.byteList == nullptr ? kNoMemory : 0;
    case 11:
      if (source->u.attachment == nullptr) return 0;
      destination->u.attachment = DupAttachment(source->u.attachment);
      return destination->u.attachment == nullptr ? kNoMemory : 0;
    case 12:
      if (source->u.currency == nullptr) return 0;
      // A currency copy that fails stays in the value, zeroed, so releasing the value releases it.
      destination->u.currency = NewZeroed<ZQCurrencyValue>();
      if (destination->u.currency == nullptr) return kNoMemory;
      return DupCurrencyValue(destination->u.currency, source->u.currency);
    case 41:
      if (source->u.coordinates == nullptr) return 0;
      destination->u.coordinates = DupCoordinateList(source->u.coordinates);
      return destination->u.coordinates == nullptr ? kNoMemory : 0;
    default:
      return 0;  // by value, or shared (kinds 49 and 50)
  }
}

int DupCurrencyDetail(ZQCurrencyDetail *destination, const ZQCurrencyDetail *source) {
  if (destination == nullptr) return 0;
  zq::model::Zero(destination);
  if (source == nullptr) return 0;
  // The code is copied as a fixed-size array, not as a string, so it needs no terminator.
  std::memcpy(destination->code, source->code, sizeof(ZQCode4));
  if (source->amount != nullptr) {
    destination->amount = zq_strdup(source->amount);
    if (destination->amount == nullptr) {
      // The amount is the sole allocation and it failed, so zeroing is enough to drop the code
      // already copied.
      zq::model::Zero(destination);
      return kNoMemory;
    }
  }
  return 0;
}

int DupCurrencyValue(ZQCurrencyValue *destination, const ZQCurrencyValue *source) {
  if (destination == nullptr) return 0;
  zq::model::Zero(destination);
  if (source == nullptr) return 0;
  std::memcpy(destination->code, source->code, sizeof(ZQCode4));
  destination->timestamp = source->timestamp;
  // A failed copy is zeroed whole: a code and timestamp left behind would read as a currency
  // without its amount.
  if ((source->amount != nullptr && (destination->amount = zq_strdup(source->amount)) == nullptr) ||
      DupCurrencyDetailList(&destination->details, &source->details) != 0) {
    // Release comes before zeroing, since zeroing first would lose the pointer to an amount
    // already copied when the details fail. The 0 keeps the record itself, which belongs to the
    // caller.
    FreeCurrencyValue(destination, 0);
    zq::model::Zero(destination);
    // Any failure of the detail list is reported as 300, whatever number it returned.
    return kNoMemory;
  }
  return 0;
}

}  // extern "C"
