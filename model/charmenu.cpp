// The deep copies of menus and menu items: their own error numbers for kinds and item types
// outside the tables, and an allocated empty child for an item that points to none (the host may
// follow it). Everything else is the generated copy, which reaches items through DupCharMenuItem.
#include "common/alloc.h"
#include "model/charmenu_xdr_impl.h"
#include "model/zeroed.h"
#include "model/zqapi.h"

namespace {

constexpr int kNoMemory = 300;
constexpr int kBadMenuKind = 206;
constexpr int kBadItemType = 131;
constexpr uint32_t kHighestMenuKind = 6;

}  // namespace

extern "C" {

int DupCharMenu(ZQCharMenu *destination, const ZQCharMenu *source) {
  if (destination == nullptr) return 0;
  if (source == nullptr || source->kind > kHighestMenuKind) {
    // An unknown kind's payload is not copied: the copy holds nothing of the source.
    zq::model::Zero(destination);
    return source == nullptr ? 0 : kBadMenuKind;
  }
  // A failing item ends the copy with the items released: kind 1, no items.
  return zq::gen::dup_ZQCharMenu(destination, source);
}

int DupCharMenuItem(ZQCharMenuItem *destination, const ZQCharMenuItem *source) {
  if (destination == nullptr) return 0;
  if (source == nullptr) {
    zq::model::Zero(destination);
    return 0;
  }
  *destination = *source;
  ZQCharMenuItemValue &value = destination->value;
  switch (source->value.itemType) {
    case 0:
      return 0;
    case 1:
      if (source->value.u.text == nullptr) return 0;
      value.u.text = zq_strdup(source->value.u.text);
      return value.u.text == nullptr ? kNoMemory : 0;
    case 2: {
      value.u.child = static_cast<ZQCharMenu *>(zq_calloc(1, sizeof(ZQCharMenu)));
      if (value.u.child == nullptr) return kNoMemory;
      int result = DupCharMenu(value.u.child, source->value.u.child);
      if (result == kNoMemory) {
        zq_free(value.u.child);
        value.u.child = nullptr;
      }
      // Other numbers leave the child, released already by its own copy, for the caller.
      return result;
    }
    default:
      zq::model::Zero(&value);
      return kBadItemType;
  }
}

}  // extern "C"
