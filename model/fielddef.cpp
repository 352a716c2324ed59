// Conversions of field definitions between their two generations, the releases of pointer lists
// and the copy of a workflow schema reference: none is a copy of one type into itself, which is
// all the generated routines make.
#include "common/alloc.h"
#include "model/zeroed.h"
#include "model/zqapi.h"

namespace {

constexpr int kNoMemory = 300;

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

// In the caller's hands the holder points to a name list; copied with room in tens.
int DupWorkflowSchemaRef(ZQWorkflowSchemaRef *destination, const ZQWorkflowSchemaRef *source) {
  if (destination == nullptr) return 0;
  zq::model::Zero(destination);
  if (source == nullptr) return 0;
  destination->kind = source->kind;
  if (source->kind != 1) return 0;  // no other kind owns a list: the copy points to none
  auto *names = static_cast<ZQNameList *>(zq_calloc(1, sizeof(ZQNameList)));
  if (names == nullptr) return kNoMemory;
  int result = DupNameList(names, reinterpret_cast<const ZQNameList *>(source->u.names));
  if (result != 0) {
    zq_free(names);
    return result;
  }
  destination->u.names = reinterpret_cast<ZQCountedStringList *>(names);
  return 0;
}

}  // extern "C"
