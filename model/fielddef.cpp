// Conversions of field definitions between their two generations and the releases of pointer
// lists: none is a copy of one type into itself, which is all the generated routines make.
#include "common/alloc.h"
#include "model/zqapi.h"

namespace {

// The list pattern over pointer lists: element i is the argument of field i, or null.
template <class Element>
void ReleasePointerList(ZQPointerList *list, unsigned char freeStruct,
                        void (*release)(Element *, unsigned char)) {
  if (list == nullptr) return;
  if (list->items != nullptr) {
    for (uint32_t i = 0; i < list->count; ++i) {
      if (list->items[i] != nullptr) release(static_cast<Element *>(list->items[i]), 0);
    }
    zq_free(list->items);
  }
  if (freeStruct) {
    zq_free(list);
    return;
  }
  list->count = 0;
  list->items = nullptr;
}

}  // namespace

extern "C" {

void FreePointerList(ZQPointerList *list, unsigned char freeStruct) {
  ReleasePointerList<void>(list, freeStruct, [](void *element, unsigned char) { zq_free(element); });
}

}  // extern "C"
