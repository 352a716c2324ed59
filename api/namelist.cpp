// Name lists between the interface's 255-byte slots and the host's counted texts, converted in
// place in the list header both forms share.
#include <cstdlib>
#include <cstring>

#include <algorithm>

#include "api/namelist.h"
#include "api/zqi.h"
#include "common/alloc.h"

namespace zq::api {

namespace {

constexpr size_t kSlot = sizeof(ZQName);  // 254 characters and the terminator
constexpr uint32_t kLongest = kSlot - 1;

// The header both forms share.
struct Header {
  uint32_t count;
  void *items;
};
static_assert(sizeof(Header) == sizeof(ZQNameList) && sizeof(Header) == sizeof(ZQCountedStringList));

void ReleaseHostItems(ZQCountedString *items, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    if (items[i].length != 0) std::free(items[i].bytes);
  }
  std::free(items);
}

}  // namespace

}  // namespace zq::api

using namespace zq::api;

extern "C" {

int NameListFromHost(void *list) {
  auto *header = static_cast<Header *>(list);
  if (header == nullptr || header->count == 0 || header->items == nullptr) return 0;
  auto *items = static_cast<ZQCountedString *>(header->items);
  const uint32_t count = header->count;
  auto *slots = static_cast<ZQName *>(zq_calloc(count, kSlot));
  int error = slots == nullptr ? 154 : 0;
  for (uint32_t i = 0; error == 0 && i < count; ++i) {
    const uint32_t length = items[i].length;
    if (length == 0) continue;
    const char *text = items[i].bytes;
    // A host that counts the terminator sends 255 for a name of 254 characters; anything
    // longer does not fit a slot.
    if (length > kSlot || (length == kSlot && (text == nullptr || text[kLongest] != '\0'))) {
      error = 103;
      break;
    }
    if (text == nullptr) continue;
    std::memcpy(slots[i], text, strnlen(text, std::min(length, kLongest)));
  }
  ReleaseHostItems(items, count);
  if (error != 0) {
    std::free(slots);
    header->count = 0;
    header->items = nullptr;
    return error;
  }
  header->items = slots;
  return 0;
}

int NameListToHost(void *list) {
  auto *header = static_cast<Header *>(list);
  if (header == nullptr || header->count == 0 || header->items == nullptr) return 0;
  auto *slots = static_cast<ZQName *>(header->items);
  const uint32_t count = header->count;
  auto *items = static_cast<ZQCountedString *>(zq_calloc(count, sizeof(ZQCountedString)));
  int error = items == nullptr ? 154 : 0;
  for (uint32_t i = 0; error == 0 && i < count; ++i) {
    const size_t n = strnlen(slots[i], kLongest);
    auto *text = static_cast<char *>(zq_malloc(n + 1));
    if (text == nullptr) {
      error = 154;
      break;
    }
    std::memcpy(text, slots[i], n);
    text[n] = '\0';
    items[i].bytes = text;
    items[i].length = static_cast<uint32_t>(n + 1);
  }
  std::free(slots);
  if (error != 0) {
    if (items != nullptr) ReleaseHostItems(items, count);
    header->count = 0;
    header->items = nullptr;
    return error;
  }
  header->items = items;
  return 0;
}

int WorkflowSchemaRefFromHost(ZQWorkflowSchemaRef *holder) {
  return holder != nullptr ? NameListFromHost(holder->u.names) : 0;
}

int WorkflowSchemaRefToHost(ZQWorkflowSchemaRef *holder) {
  return holder != nullptr ? NameListToHost(holder->u.names) : 0;
}

}  // extern "C"

namespace {

// Converts each item's list in order; the first error stops the walk, leaving the lists after
// it unconverted.
template <class List, class Convert>
int EachItem(List *list, Convert convert) {
  if (list == nullptr || list->items == nullptr) return 0;
  for (uint32_t i = 0; i < list->count; ++i) {
    if (int error = convert(&list->items[i]); error != 0) return error;
  }
  return 0;
}

}  // namespace

extern "C" {

int WorkflowSchemaRefListFromHost(ZQWorkflowSchemaRefList *list) {
  return EachItem(list, WorkflowSchemaRefFromHost);
}

int WorkflowSchemaRefListToHost(ZQWorkflowSchemaRefList *list) {
  return EachItem(list, WorkflowSchemaRefToHost);
}

int ExportItemListToHost(ZQExportItemList *list) {
  return EachItem(list, [](ZQExportItem *item) { return NameListToHost(&item->elements); });
}

int ExportItemListFromHost(ZQExportItemList *list) {
  return EachItem(list, [](ZQExportItem *item) { return NameListFromHost(&item->elements); });
}

}  // extern "C"

namespace zq::api {

namespace {

// Runs convert on each item; after the first error releases the lists of the items after it.
template <class List, class Convert, class Release>
int Whole(List *list, Convert convert, Release release) {
  if (list == nullptr || list->items == nullptr) return 0;
  int error = 0;
  for (uint32_t i = 0; i < list->count; ++i) {
    if (error != 0) {
      release(&list->items[i]);
    } else {
      error = convert(&list->items[i]);
    }
  }
  return error;
}

}  // namespace

int SchemaRefListFromHostWhole(ZQWorkflowSchemaRefList *list) {
  return Whole(list, WorkflowSchemaRefFromHost, [](ZQWorkflowSchemaRef *holder) {
    // converted ones hold the host's form under the header
    FreeCountedStringList(reinterpret_cast<ZQCountedStringList *>(holder->u.names), 0);
  });
}

int ExportItemListToHostWhole(ZQExportItemList *list) {
  return Whole(
      list, [](ZQExportItem *item) { return NameListToHost(&item->elements); },
      [](ZQExportItem *item) {
        ZQNameList names;
        std::memcpy(static_cast<void *>(&names), &item->elements, sizeof names);
        FreeNameList(&names, 0);
        item->elements = {};
      });
}

void ReleaseSchemaRefCallerForm(ZQWorkflowSchemaRef *holder) {
  if (holder == nullptr || holder->u.names == nullptr) return;
  FreeNameList(reinterpret_cast<ZQNameList *>(holder->u.names), 1);
  holder->u.names = nullptr;
}

void ReleaseSchemaRefListCallerForm(ZQWorkflowSchemaRefList *list) {
  if (list == nullptr) return;
  if (list->items != nullptr) {
    for (uint32_t i = 0; i < list->count; ++i) ReleaseSchemaRefCallerForm(&list->items[i]);
    std::free(list->items);
  }
  list->count = 0;
  list->items = nullptr;
}

}  // namespace zq::api
