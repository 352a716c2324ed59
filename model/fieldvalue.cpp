// Field-value lists, property lists and display instances: releases and deep copies.
#include <cstddef>

#include "common/alloc.h"
#include "model/zqapi.h"

namespace {

constexpr int kNoMemory = 300;

static_assert(sizeof(ZQPropertyValue) == 24 && sizeof(ZQFieldValue) == 24);
static_assert(offsetof(ZQPropertyValue, value) == offsetof(ZQFieldValue, value));

template <class T, class F>
void FreeItems(T *&items, unsigned &count, F &&release) {
  if (items != nullptr) {
    for (unsigned i = 0; i < count; ++i) release(&items[i]);
    zq_free(items);
  }
  items = nullptr;
  count = 0;
}

// An id and a deep copy of the value; on failure what was made is released and the pair zeroed.
template <class Pair>
int DupPair(Pair *destination, const Pair *source) {
  *destination = *source;
  int result = DupValue(&destination->value, &source->value);
  if (result != 0) {
    FreeValue(&destination->value, 0);
    *destination = Pair{};
  }
  return result;
}

}  // namespace

extern "C" {

void FreeFieldValue(ZQFieldValue *pair, unsigned char freeStruct) {
  if (pair == nullptr) return;
  FreeValue(&pair->value, 0);
  if (freeStruct) zq_free(pair);
}

void FreeFieldValueList(ZQFieldValueList *list, unsigned char freeStruct) {
  if (list == nullptr) return;
  FreeItems(list->items, list->count, [](ZQFieldValue *p) { FreeValue(&p->value, 0); });
  if (freeStruct) zq_free(list);
}

void FreeFieldValueListList(ZQFieldValueListList *list, unsigned char freeStruct) {
  if (list == nullptr) return;
  FreeItems(list->items, list->count, [](ZQFieldValueList *l) { FreeFieldValueList(l, 0); });
  if (freeStruct) zq_free(list);
}

void FreePropertyValue(ZQPropertyValue *pair, unsigned char freeStruct) {
  if (pair == nullptr) return;
  FreeValue(&pair->value, 0);
  if (freeStruct) {
    zq_free(pair);
  } else {
    pair->propertyId = 0;
  }
}

void FreePropertyList(ZQPropertyList *list, unsigned char freeStruct) {
  if (list == nullptr) return;
  FreeItems(list->items, list->count, [](ZQPropertyValue *p) { FreePropertyValue(p, 0); });
  if (freeStruct) zq_free(list);
}

void FreePropertyListList(ZQPropertyListList *list, unsigned char freeStruct) {
  if (list == nullptr) return;
  FreeItems(list->items, list->count, [](ZQPropertyList *l) { FreePropertyList(l, 0); });
  if (freeStruct) zq_free(list);
}

void FreeDisplayInstance(ZQDisplayInstance *instance, unsigned char freeStruct) {
  if (instance == nullptr) return;
  FreePropertyList(&instance->properties, 0);
  if (freeStruct) zq_free(instance);
}

void FreeDisplayInstanceList(ZQDisplayInstanceList *list, unsigned char freeStruct) {
  if (list == nullptr) return;
  FreePropertyList(&list->common, 0);
  FreeItems(list->items, list->count, [](ZQDisplayInstance *d) { FreeDisplayInstance(d, 0); });
  if (freeStruct) zq_free(list);
}

void FreeDisplayInstanceListList(ZQDisplayInstanceListList *list, unsigned char freeStruct) {
  if (list == nullptr) return;
  FreeItems(list->items, list->count,
            [](ZQDisplayInstanceList *l) { FreeDisplayInstanceList(l, 0); });
  if (freeStruct) zq_free(list);
}

int DupFieldValue(ZQFieldValue *destination, const ZQFieldValue *source) {
  if (destination == nullptr) return 0;
  if (source == nullptr) {
    *destination = ZQFieldValue{};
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
  *destination = ZQDisplayInstance{};
  if (source == nullptr) return 0;
  destination->viewId = source->viewId;
  return DupPropertyList(&destination->properties, &source->properties);
}

int DupDisplayInstanceList(ZQDisplayInstanceList *destination,
                           const ZQDisplayInstanceList *source) {
  if (destination == nullptr) return 0;
  *destination = ZQDisplayInstanceList{};
  // Without instances there is nothing the common properties would apply to.
  if (source == nullptr || source->count == 0 || source->items == nullptr) return 0;
  if (DupPropertyList(&destination->common, &source->common) != 0) return kNoMemory;
  destination->items =
      static_cast<ZQDisplayInstance *>(zq_calloc(source->count, sizeof(ZQDisplayInstance)));
  if (destination->items == nullptr) {
    FreePropertyList(&destination->common, 0);
    return kNoMemory;
  }
  destination->count = source->count;
  for (unsigned i = 0; i < source->count; ++i) {
    if (DupDisplayInstance(&destination->items[i], &source->items[i]) != 0) {
      FreeDisplayInstanceList(destination, 0);
      return kNoMemory;
    }
  }
  return 0;
}

}  // extern "C"
