// Field-value lists, property lists and display instances: releases and deep copies.
#include <cstddef>

#include "common/alloc.h"
#include "model/zeroed.h"
#include "model/zqapi.h"

namespace {

constexpr int kNoMemory = 300;

static_assert(sizeof(ZQPropertyValue) == 24 && sizeof(ZQFieldValue) == 24);
static_assert(offsetof(ZQPropertyValue, value) == offsetof(ZQFieldValue, value));

// An id and a deep copy of the value; on failure what was made is released and the pair zeroed.
template <class Pair>
int DupPair(Pair *destination, const Pair *source) {
  *destination = *source;
  int result = DupValue(&destination->value, &source->value);
  if (result != 0) {
    FreeValue(&destination->value, 0);
    zq::model::Zero(destination);
  }
  return result;
}

}  // namespace

extern "C" {

int DupFieldValue(ZQFieldValue *destination, const ZQFieldValue *source) {
  if (destination == nullptr) return 0;
  if (source == nullptr) {
    zq::model::Zero(destination);
    return 0;
  }
  return DupPair(destination, source);
}

int DupFieldValueItem(ZQFieldValue *destination, const ZQFieldValue *source) {
  return DupFieldValue(destination, source);
}

int DupFieldValueList(ZQFieldValueList *destination, const ZQFieldValueList *source) {
  if (destination == nullptr) return 0;
  *destination = ZQFieldValueList{0, nullptr};
  if (source == nullptr || source->count == 0 || source->items == nullptr) return 0;
  destination->items = static_cast<ZQFieldValue *>(zq_calloc(source->count, sizeof(ZQFieldValue)));
  if (destination->items == nullptr) return kNoMemory;
  for (unsigned i = 0; i < source->count; ++i) {
    if (DupFieldValueItem(&destination->items[i], &source->items[i]) != 0) {
      FreeFieldValueList(destination, 0);
      return kNoMemory;
    }
    ++destination->count;
  }
  return 0;
}

int DupPropertyList(ZQPropertyList *destination, const ZQPropertyList *source) {
  if (destination == nullptr) return 0;
  *destination = ZQPropertyList{0, nullptr};
  if (source == nullptr || source->count == 0 || source->items == nullptr) return 0;
  destination->items =
      static_cast<ZQPropertyValue *>(zq_calloc(source->count, sizeof(ZQPropertyValue)));
  if (destination->items == nullptr) return kNoMemory;
  for (unsigned i = 0; i < source->count; ++i) {
    int result = DupPair(&destination->items[i], &source->items[i]);
    if (result != 0) {
      FreePropertyList(destination, 0);
      return result;
    }
    ++destination->count;
  }
  return 0;
}

int DupDisplayInstance(ZQDisplayInstance *destination, const ZQDisplayInstance *source) {
  if (destination == nullptr) return 0;
  zq::model::Zero(destination);
  if (source == nullptr) return 0;
  destination->viewId = source->viewId;
  return DupPropertyList(&destination->properties, &source->properties);
}

int DupDisplayInstanceList(ZQDisplayInstanceList *destination,
                           const ZQDisplayInstanceList *source) {
  if (destination == nullptr) return 0;
  zq::model::Zero(destination);
  // Without instances there is nothing the common properties would apply to.
  if (source == nullptr || source->instancesCount == 0 || source->instances == nullptr) return 0;
  if (DupPropertyList(&destination->common, &source->common) != 0) return kNoMemory;
  destination->instances = static_cast<ZQDisplayInstance *>(
      zq_calloc(source->instancesCount, sizeof(ZQDisplayInstance)));
  if (destination->instances == nullptr) {
    FreePropertyList(&destination->common, 0);
    return kNoMemory;
  }
  destination->instancesCount = source->instancesCount;
  for (unsigned i = 0; i < source->instancesCount; ++i) {
    if (DupDisplayInstance(&destination->instances[i], &source->instances[i]) != 0) {
      FreeDisplayInstanceList(destination, 0);
      return kNoMemory;
    }
  }
  return 0;
}

}  // extern "C"
