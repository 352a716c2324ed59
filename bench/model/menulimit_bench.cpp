// DupCharMenu + FreeCharMenu of a two-level menu of 1,000 items against a hand-written recursive
// copy and release; decoding and releasing a field-limit list of 1,000 character and enumeration
// limits with the codec (decode, then free mode) against a hand-written libtirpc sequence.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "model/zqapi.h"
#include "rpcrt/rpcrt.h"
#include "rpcrt/zqxdr.h"

namespace {

// --- menus: 10 child menus of 99 text items each under a top menu of 10 items.

ZQCharMenu TextMenu(unsigned items, const std::string &prefix) {
  ZQCharMenu menu{};
  menu.kind = 1;
  menu.u.items.count = items;
  // Zeroed memory gives the parts of an item that are not set below a defined value.
  menu.u.items.items = static_cast<ZQCharMenuItem *>(calloc(items, sizeof(ZQCharMenuItem)));
  for (unsigned i = 0; i < items; ++i) {
    ZQCharMenuItem &item = menu.u.items.items[i];
    snprintf(item.label, sizeof item.label, "%s %u", prefix.c_str(), i);
    item.value.itemType = 1;
    item.value.u.text = strdup((prefix + " value " + std::to_string(i)).c_str());
  }
  return menu;
}

// Each of the ten groups owns a child menu of 99 texts, which gives 10 + 10 * 99 = 1,000 items.
// The children are separate heap blocks, so copying and releasing the menu has to follow pointers.
ZQCharMenu TwoLevelMenu() {
  ZQCharMenu top{};
  top.kind = 1;
  top.u.items.count = 10;
  top.u.items.items = static_cast<ZQCharMenuItem *>(calloc(10, sizeof(ZQCharMenuItem)));
  for (unsigned i = 0; i < 10; ++i) {
    ZQCharMenuItem &item = top.u.items.items[i];
    snprintf(item.label, sizeof item.label, "group %u", i);
    item.value.itemType = 2;
    // The block needs no clearing, since the next statement assigns the whole struct.
    item.value.u.child = static_cast<ZQCharMenu *>(malloc(sizeof(ZQCharMenu)));
    *item.value.u.child = TextMenu(99, "entry " + std::to_string(i));
  }
  return top;
}

// The hand-written equivalent for item menus of texts and children.
void HandCopy(ZQCharMenu *destination, const ZQCharMenu *source) {
  *destination = *source;
  // For any other kind, the struct assignment above is the whole copy.
  if (source->kind != 1) return;
  const uint32_t count = source->u.items.count;
  auto *items = static_cast<ZQCharMenuItem *>(malloc(count * sizeof(ZQCharMenuItem)));
  for (uint32_t i = 0; i < count; ++i) {
    const ZQCharMenuItem &from = source->u.items.items[i];
    // Takes over the label, the item type and the source's pointer; the branches below then
    // replace the pointer with a duplicate that the copy owns.
    items[i] = from;
    if (from.value.itemType == 1) {
      items[i].value.u.text = strdup(from.value.u.text);
    } else if (from.value.itemType == 2) {
      items[i].value.u.child = static_cast<ZQCharMenu *>(malloc(sizeof(ZQCharMenu)));
      // The new child is still uninitialised, which is fine because HandCopy starts by overwriting
      // the whole struct. For the two-level menu this makes 11 calls per copy: one for the top and
      // ten for the groups.
      HandCopy(items[i].value.u.child, from.value.u.child);
    }
  }
  destination->u.items.items = items;
}

// Works from the bottom up: a child's contents, then the child block, then the array that held the
// pointer to it. Setting the kind to 0 at the end makes a second call on the same menu return at
// once.
void HandFree(ZQCharMenu *menu) {
  if (menu->kind != 1) return;
  for (uint32_t i = 0; i < menu->u.items.count; ++i) {
    ZQCharMenuItem &item = menu->u.items.items[i];
    if (item.value.itemType == 1) {
      free(item.value.u.text);
    } else if (item.value.itemType == 2) {
      HandFree(item.value.u.child);
      free(item.value.u.child);
    }
  }
  free(menu->u.items.items);
  menu->kind = 0;
}

void BM_DupFreeCharMenu(benchmark::State &state) {
  ZQCharMenu source = TwoLevelMenu();
  for (auto _ : state) {
    ZQCharMenu copy;
    benchmark::DoNotOptimize(DupCharMenu(&copy, &source));
    FreeCharMenu(&copy, 0);
  }
  FreeCharMenu(&source, 0);
}

void BM_HandMenuCopyFree(benchmark::State &state) {
  ZQCharMenu source = TwoLevelMenu();
  for (auto _ : state) {
    ZQCharMenu copy;
    HandCopy(&copy, &source);
    benchmark::DoNotOptimize(copy.u.items.items);
    HandFree(&copy);
  }
  FreeCharMenu(&source, 0);
}

// --- field limits: 500 character limits and 500 style-1 enumerations of three names, alternating.

std::vector<char> LimitBytes() {
  ZQFieldLimitList list{1000, static_cast<ZQFieldLimit *>(calloc(1000, sizeof(ZQFieldLimit)))};
  for (unsigned i = 0; i < 1000; ++i) {
    ZQFieldLimit &limit = list.items[i];
    if (i % 2 == 0) {
      limit.dataType = 4;
      // The name is an array inside the struct and gets its text from the next line, such as
      // "Pattern 0" for the first limit. The other text is a pointer and is duplicated on the
      // heap, as the list is later handed to FreeFieldLimitList.
      limit.u.character = {255, 1, 0, "", strdup("[A-Z][a-z]*"), 2, 0, 1};
      snprintf(limit.u.character.name, sizeof(ZQName), "Pattern %u", i);
    } else {
      limit.dataType = 6;
      limit.u.enumeration.style = 1;
      ZQNameList &names = limit.u.enumeration.u.names;
      names.count = 3;
      names.items = static_cast<ZQName *>(calloc(3, sizeof(ZQName)));
      strcpy(names.items[0], "New");
      strcpy(names.items[1], "Assigned");
      strcpy(names.items[2], "Closed");
    }
  }
  // One MiB of room for the encoder; if encoding fails, the program aborts instead of measuring
  // bad input.
  std::vector<char> bytes(1 << 20);
  XDR x;
  zq_xdrmem_create(&x, bytes.data(), static_cast<u_int>(bytes.size()), XDR_ENCODE, nullptr);
  if (!xdr_ZQFieldLimitList(&x, &list)) abort();
  // The position after encoding is the number of bytes written. Trimming to it gives both decoders
  // a stream that ends where the data ends.
  bytes.resize(xdr_getpos(&x));
  // The encoded bytes hold no pointers into the list, so it can go before they are used.
  FreeFieldLimitList(&list, 0);
  return bytes;
}

// An in-place name: a string of at most 254 bytes into a zeroed 255-byte slot.
bool HandInlineName(XDR *x, char *slot) {
  u_int length;
  // A limit of 254 keeps at least one zero byte from the memset below, so the slot always ends in
  // a terminator. For "New" the length is 3, and xdr_opaque consumes 4 bytes, because XDR pads to
  // a multiple of four.
  if (!xdr_u_int(x, &length) || length > 254) return false;
  memset(slot, 0, 255);
  return xdr_opaque(x, slot, length);
}

// Stops at the first failure and leaves what was decoded so far in the list, for HandRelease to
// free.
bool HandDecode(XDR *x, ZQFieldLimitList *list) {
  if (!xdr_u_int(x, &list->count)) return false;
  // The zeroing matters twice. xdr_string allocates only when it finds a null pointer, and after a
  // failed decode the items not reached have data type 0, which HandRelease passes over.
  list->items = static_cast<ZQFieldLimit *>(calloc(list->count, sizeof(ZQFieldLimit)));
  for (uint32_t i = 0; i < list->count; ++i) {
    ZQFieldLimit &limit = list->items[i];
    if (!xdr_u_int(x, &limit.dataType)) return false;
    if (limit.dataType == 4) {
      ZQCharLimit &c = limit.u.character;
      // The calls follow the order of the fields on the wire, so they cannot be rearranged.
      if (!xdr_u_int(x, &c.numberA) || !xdr_u_int(x, &c.numberB) || !xdr_u_int(x, &c.numberC) ||
          !HandInlineName(x, c.name) || !xdr_string(x, &c.text, 256) ||
          !xdr_u_int(x, &c.numberD) || !xdr_u_int(x, &c.numberE) || !xdr_u_int(x, &c.numberF))
        return false;
    } else if (limit.dataType == 6) {
      ZQEnumLimit &e = limit.u.enumeration;
      // Style 1 is the only one accepted, matching what LimitBytes writes; the names would be read
      // wrongly from another arm of the union.
      if (!xdr_u_int(x, &e.style) || e.style != 1 || !xdr_u_int(x, &e.u.names.count)) return false;
      e.u.names.items = static_cast<ZQName *>(calloc(e.u.names.count, sizeof(ZQName)));
      for (uint32_t n = 0; n < e.u.names.count; ++n)
        if (!HandInlineName(x, e.u.names.items[n])) return false;
    } else {
      return false;
    }
  }
  return true;
}

// In-place names need no release. Only the text that xdr_string allocated, the name arrays and the
// item array are heap blocks.
void HandRelease(ZQFieldLimitList *list) {
  for (uint32_t i = 0; i < list->count; ++i) {
    ZQFieldLimit &limit = list->items[i];
    if (limit.dataType == 4) {
      free(limit.u.character.text);
    } else if (limit.dataType == 6) {
      free(limit.u.enumeration.u.names.items);
    }
  }
  free(list->items);
  *list = ZQFieldLimitList{0, nullptr};
}

void BM_CodecDecodeFreeLimits(benchmark::State &state) {
  std::vector<char> bytes = LimitBytes();
  xdrproc_t codec = zq_xdrproc(reinterpret_cast<zq_xdrproc_t>(&xdr_ZQFieldLimitList));
  for (auto _ : state) {
    ZQFieldLimitList list{};
    XDR x;
    zq_xdrmem_create(&x, bytes.data(), static_cast<u_int>(bytes.size()), XDR_DECODE, nullptr);
    // SkipWithError does not leave the loop body, so the release below still runs for this
    // iteration.
    if (!xdr_ZQFieldLimitList(&x, &list)) state.SkipWithError("decode failed");
    rpc_xdr_free(nullptr, codec, &list);
  }
}

void BM_HandDecodeFreeLimits(benchmark::State &state) {
  std::vector<char> bytes = LimitBytes();
  for (auto _ : state) {
    ZQFieldLimitList list{};
    XDR x;
    // A stream is created for each iteration because decoding moves its position; the bytes
    // themselves are reused.
    xdrmem_create(&x, bytes.data(), static_cast<u_int>(bytes.size()), XDR_DECODE);
    if (!HandDecode(&x, &list)) state.SkipWithError("decode failed");
    HandRelease(&list);
  }
}

BENCHMARK(BM_DupFreeCharMenu);
BENCHMARK(BM_HandMenuCopyFree);
BENCHMARK(BM_CodecDecodeFreeLimits);
BENCHMARK(BM_HandDecodeFreeLimits);

}  // namespace

int main(int argc, char **argv) {
  // These benchmarks take no argument, so their names carry no suffix.
  return zq::bench::RunWithRatios(argc, argv,
                                  {{"BM_DupFreeCharMenu", "BM_HandMenuCopyFree"},
                                   {"BM_CodecDecodeFreeLimits", "BM_HandDecodeFreeLimits"}});
}
