// Conversions of field definitions between their two generations and the releases of pointer
// lists: none is a copy of one type into itself, which is all the generated routines make.
#include <cstring>
#include <type_traits>

#include "common/alloc.h"
#include "model/permission_xdr_impl.h"
#include "model/zeroed.h"
#include "model/zqapi.h"

namespace {

constexpr int kNoMemory = 300;

// The list pattern over pointer lists: element i is the argument of field i, or null.
template <class Element>
void ReleasePointerList(ZQPointerList *list, unsigned char freeStruct,
                        void (*release)(Element *, unsigned char)) {
  if (list == nullptr) return;
  if (list->count != 0 && list->items != nullptr) {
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

// A name slot copied as a string: terminated within the slot whatever the source holds.
template <size_t N>
void CopyName(char (&destination)[N], const char (&source)[N]) {
  size_t length = strnlen(source, N - 1);
  memcpy(destination, source, length);
  memset(destination + length, 0, N - length);
}

int DupText(char **destination, const char *source) {
  *destination = nullptr;
  if (source == nullptr) return 0;
  *destination = zq_strdup(source);
  return *destination == nullptr ? kNoMemory : 0;
}

void Release(ZQFieldInfo *info) { FreeFieldInfo(info, 0); }
void Release(ZQFieldInfoV1 *info) { FreeFieldInfoV1(info, 0); }
void Release(ZQFieldInfoList *list) { FreeFieldInfoList(list, 0); }
void Release(ZQFieldInfoListV1 *list) { FreeFieldInfoListV1(list, 0); }

// What both generations hold, member by member; the second permission list is the caller's. On a
// failure the destination is released and left zeroed.
template <class To, class From>
int ConvertFieldInfo(To *destination, const From *source) {
  if (destination == nullptr || source == nullptr) return 0;
  zq::model::Zero(destination);
  destination->fieldId = source->fieldId;
  CopyName(destination->name, source->name);
  destination->number = source->number;
  destination->mapping = source->mapping;
  destination->dataType = source->dataType;
  destination->option = source->option;
  destination->createMode = source->createMode;
  destination->fourthAttribute = source->fourthAttribute;
  CopyName(destination->owner, source->owner);
  CopyName(destination->lastChangedBy, source->lastChangedBy);
  int result = DupValue(&destination->defaultValue, &source->defaultValue);
  if (result == 0) {
    result = zq::gen::dup_ZQPermissionList(&destination->permissions, &source->permissions);
  }
  if (result == 0) result = DupFieldLimit(&destination->limit, &source->limit);
  if (result == 0) result = DupDisplayInstanceList(&destination->display, &source->display);
  if (result == 0) result = DupText(&destination->helpText, source->helpText);
  if (result == 0) result = DupText(&destination->changeDiary, source->changeDiary);
  if (result == 0) result = DupPropertyList(&destination->properties, &source->properties);
  if (result != 0) {
    Release(destination);
    zq::model::Zero(destination);
  }
  return result;
}

// Item by item into an array of exactly the source's count; a failing item ends the list empty.
template <class ToList, class FromList>
int ConvertFieldInfoList(ToList *destination, const FromList *source) {
  if (destination == nullptr || source == nullptr) return 0;
  zq::model::Zero(destination);
  if (source->count == 0 || source->items == nullptr) return 0;
  using Item = std::remove_pointer_t<decltype(destination->items)>;
  auto *items = static_cast<Item *>(zq_calloc(source->count, sizeof(Item)));
  if (items == nullptr) return kNoMemory;
  destination->items = items;
  for (uint32_t i = 0; i < source->count; ++i) {
    int result = ConvertFieldInfo(&items[i], &source->items[i]);
    if (result != 0) {
      destination->count = i;
      Release(destination);
      return result;
    }
  }
  destination->count = source->count;
  return 0;
}

}  // namespace

extern "C" {

void FreePointerList(ZQPointerList *list, unsigned char freeStruct) {
  ReleasePointerList<void>(list, freeStruct, [](void *element, unsigned char) { zq_free(element); });
}

// The typed lists release what each element holds; the element blocks stay the caller's.
void FreeValuePointerList(ZQPointerList *list, unsigned char freeStruct) {
  ReleasePointerList(list, freeStruct, FreeValue);
}
void FreePermissionListPointerList(ZQPointerList *list, unsigned char freeStruct) {
  ReleasePointerList<ZQPermissionList>(list, freeStruct, [](ZQPermissionList *element, unsigned char) {
    zq::gen::release_ZQPermissionList(element);
  });
}
void FreeFieldLimitPointerList(ZQPointerList *list, unsigned char freeStruct) {
  ReleasePointerList(list, freeStruct, FreeFieldLimit);
}
void FreeDisplayInstanceListPointerList(ZQPointerList *list, unsigned char freeStruct) {
  ReleasePointerList(list, freeStruct, FreeDisplayInstanceList);
}

int FieldInfoToV1(ZQFieldInfoV1 *destination, const ZQFieldInfo *source) {
  return ConvertFieldInfo(destination, source);
}
int FieldInfoFromV1(ZQFieldInfo *destination, const ZQFieldInfoV1 *source) {
  return ConvertFieldInfo(destination, source);
}
int FieldInfoListToV1(ZQFieldInfoListV1 *destination, const ZQFieldInfoList *source) {
  return ConvertFieldInfoList(destination, source);
}
int FieldInfoListFromV1(ZQFieldInfoList *destination, const ZQFieldInfoListV1 *source) {
  return ConvertFieldInfoList(destination, source);
}

}  // extern "C"
