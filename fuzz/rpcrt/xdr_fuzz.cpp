// Decodes outside bytes through the library's XDR primitives: a record of a text, a byte block, an
// array of records with optional members and a linked list. What decodes must encode back to a
// stream that decodes to the same bytes; whatever was decoded, also after a failure, frees.
#include <rpc/rpc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rpcrt/rpcrt.h"
#include "rpcrt/zqxdr.h"

namespace {

u_int max_text = 64;

struct Node {
  int value;
  Node *next;
};

struct Item {
  char *name;
  int *optional;
  u_int count;
  int *numbers;
};

struct Record {
  char *text;
  u_int length;
  char *bytes;
  u_int count;
  Item *items;
  Node *list;
};

bool_t xdr_Node(XDR *x, Node *n) {
  return xdr_int(x, &n->value) && zq::xdr::pointer(x, &n->next, xdr_Node);
}

bool_t xdr_Item(XDR *x, Item *it) {
  return zq_xdr_string(x, &it->name, max_text) && zq::xdr::pointer(x, &it->optional, xdr_int) &&
         zq_xdr_array(x, reinterpret_cast<char **>(&it->numbers), &it->count, 16, sizeof(int),
                      reinterpret_cast<zq_xdrproc_t>(xdr_int));
}

bool_t xdr_Record(XDR *x, Record *r) {
  return zq_xdr_string(x, &r->text, max_text) && zq_xdr_bytes(x, &r->bytes, &r->length, 256) &&
         zq::xdr::array(x, &r->items, &r->count, 8, xdr_Item) &&
         zq::xdr::pointer(x, &r->list, xdr_Node);
}

void Free(Record *r) {
  rpc_xdr_free(nullptr, zq_xdrproc(reinterpret_cast<zq_xdrproc_t>(xdr_Record)), r);
}

std::vector<char> Encode(Record *r, size_t room) {
  std::vector<char> out(room);
  XDR x;
  zq_xdrmem_create(&x, out.data(), static_cast<u_int>(room), XDR_ENCODE, nullptr);
  if (!xdr_Record(&x, r)) abort();
  out.resize(xdr_getpos(&x));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  max_text = data[0] & 1 ? 64 : UINT32_MAX;
  std::vector<char> input(data + 1, data + size);
  Record r{};
  XDR x;
  zq_xdrmem_create(&x, input.data(), static_cast<u_int>(input.size()), XDR_DECODE, nullptr);
  bool ok = xdr_Record(&x, &r);
  if (ok) {
    // Decoding reads no more than it was given; coding back takes no more room than it read.
    size_t used = xdr_getpos(&x);
    std::vector<char> again = Encode(&r, used);
    Record second{};
    XDR y;
    zq_xdrmem_create(&y, again.data(), static_cast<u_int>(again.size()), XDR_DECODE, nullptr);
    if (!xdr_Record(&y, &second)) abort();
    if (Encode(&second, again.size()) != again) abort();
    Free(&second);
  }
  Free(&r);
  if (r.text != nullptr || r.items != nullptr || r.count != 0 || r.list != nullptr) abort();
  return 0;
}
