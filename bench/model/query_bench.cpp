// Generated codecs against hand-written libtirpc sequences on the same data: a qualifier tree of
// 1,000 nodes (and-nodes over relational leaves) and a permission list of 10,000 items.
#include <rpc/rpc.h>

#include <benchmark/benchmark.h>

#include "bench/support/ratio.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/zqapi.h"
#include "rpcrt/zqxdr.h"

namespace {

// Times encoding, decoding with release, and release alone for two objects that main builds once.
// Register instantiates the same templates for the generated and the hand-written codec and
// records matching name pairs for the ratios. The benchmarks share one buffer, so DecodeFree
// writes its own input before its loop instead of relying on an earlier encode. That input comes
// from the hand-written codec in both cases, so both decoders read the same bytes.
constexpr u_int kNodes = 1000;
constexpr u_int kPermissions = 10000;
// The largest u_int, so that the comparison of a count with this maximum in xdr_array never fails.
constexpr u_int kNoMax = ~0u;

// Large enough for either object: the permission list, for example, takes 4 + 10,000 * 8 = 80,004
// bytes.
std::vector<char> wire(1 << 20);

// --- the hand-written libtirpc sequences

bool_t HandOperand(XDR *x, ZQFieldValueOrArith *o) {
  // The kind is coded first because it selects the arm. In free mode xdr_u_int leaves it
  // unchanged, so the switch then follows the value already in memory.
  if (!xdr_u_int(x, &o->kind)) return FALSE;
  switch (o->kind) {
    case 0:
      return TRUE;
    case 1:
      return xdr_u_int(x, &o->u.fieldId);
    case 52:
      return xdr_int(x, &o->u.integer);
    default:
      return FALSE;
  }
}
bool_t HandRelation(XDR *x, ZQRelOperation *r) {
  return xdr_u_int(x, &r->operation) && HandOperand(x, &r->left) && HandOperand(x, &r->right);
}
bool_t HandQualifier(XDR *x, ZQQualifierStruct *q) {
  if (!xdr_u_int(x, &q->operation)) return FALSE;
  // xdr_pointer takes an untyped procedure, so the function passes itself on through a cast to
  // code the child nodes.
  const xdrproc_t node = reinterpret_cast<xdrproc_t>(HandQualifier);
  switch (q->operation) {
    case 0:
      return TRUE;
    case 1:
    case 2:
      // xdr_pointer codes a flag for null or present before the target. It allocates the node when
      // decoding into a null pointer and frees it in free mode, which is how one function serves
      // all three modes.
      return xdr_pointer(x, reinterpret_cast<char **>(&q->u.pair.left), sizeof(ZQQualifierStruct),
                         node) &&
             xdr_pointer(x, reinterpret_cast<char **>(&q->u.pair.right),
                         sizeof(ZQQualifierStruct), node);
    case 3:
      return xdr_pointer(x, reinterpret_cast<char **>(&q->u.negated), sizeof(ZQQualifierStruct),
                         node);
    case 4:
      return xdr_pointer(x, reinterpret_cast<char **>(&q->u.relation), sizeof(ZQRelOperation),
                         reinterpret_cast<xdrproc_t>(HandRelation));
    case 5:
      return xdr_u_int(x, &q->u.id);
    default:
      return FALSE;
  }
}
bool_t HandPermission(XDR *x, ZQPermissionItem *p) {
  return xdr_u_int(x, &p->groupId) && xdr_u_int(x, &p->level);
}
bool_t HandPermissionList(XDR *x, ZQPermissionList *l) {
  return xdr_array(x, reinterpret_cast<char **>(&l->items), &l->count, kNoMax,
                   sizeof(ZQPermissionItem), reinterpret_cast<xdrproc_t>(HandPermission));
}

// --- the data

// n nodes: a relational leaf, a negation over one subtree, or an and-node over two.
void Tree(ZQQualifierStruct *q, u_int n, u_int *field) {
  // A leaf compares a field with an integer. The shared counter numbers the leaves from 1 in
  // visiting order, so the first has field 1 and value 7, the second field 2 and value 14.
  if (n == 1) {
    q->operation = 4;
    q->u.relation = static_cast<ZQRelOperation *>(calloc(1, sizeof(ZQRelOperation)));
    q->u.relation->operation = 1;
    q->u.relation->left.kind = 1;
    q->u.relation->left.u.fieldId = ++*field;
    q->u.relation->right.kind = 52;
    q->u.relation->right.u.integer = static_cast<int32_t>(*field * 7);
    return;
  }
  if (n == 2) {
    q->operation = 3;
    q->u.negated = static_cast<ZQQualifierStruct *>(calloc(1, sizeof(ZQQualifierStruct)));
    Tree(q->u.negated, 1, field);
    return;
  }
  q->operation = 1;
  q->u.pair.left = static_cast<ZQQualifierStruct *>(calloc(1, sizeof(ZQQualifierStruct)));
  q->u.pair.right = static_cast<ZQQualifierStruct *>(calloc(1, sizeof(ZQQualifierStruct)));
  // This and-node uses up one of the n nodes. For 1,000 the left subtree gets 999 / 2 = 499 and
  // the right one 500; for 3 each gets 1. As n is at least 3 here, neither part is ever 0, a count
  // that Tree has no case for.
  const u_int left = (n - 1) / 2;
  Tree(q->u.pair.left, left, field);
  Tree(q->u.pair.right, n - 1 - left, field);
}

ZQQualifierStruct QualifierTree() {
  ZQQualifierStruct q{};
  u_int field = 0;
  Tree(&q, kNodes, &field);
  return q;
}

ZQPermissionList Permissions() {
  ZQPermissionList l{kPermissions,
                     static_cast<ZQPermissionItem *>(calloc(kPermissions, sizeof(ZQPermissionItem)))};
  // Group ids run from 1 to 10,000 while the level cycles through 0, 1 and 2.
  for (u_int i = 0; i < kPermissions; ++i) l.items[i] = {i + 1, i % 3};
  return l;
}

template <class T>
using Codec = bool_t (*)(XDR *, T *);

template <class T, Codec<T> codec>
void Encode(benchmark::State &state, T *object) {
  for (auto _ : state) {
    XDR x;
    xdrmem_create(&x, wire.data(), static_cast<u_int>(wire.size()), XDR_ENCODE);
    if (!codec(&x, object)) state.SkipWithError("encode failed");
    benchmark::DoNotOptimize(wire.data());
  }
}

// Leaves the encoded object in the shared buffer and returns its length, which then bounds the
// decoding stream.
template <class T, Codec<T> writer>
u_int Written(T *object) {
  XDR w;
  xdrmem_create(&w, wire.data(), static_cast<u_int>(wire.size()), XDR_ENCODE);
  writer(&w, object);
  return xdr_getpos(&w);
}

// Decodes what the writer encoded and releases it in free mode; with freeOnly the decoding is
// left out of the time.
template <class T, Codec<T> codec, Codec<T> writer, bool freeOnly>
void DecodeFree(benchmark::State &state, T *object) {
  const u_int size = Written<T, writer>(object);
  for (auto _ : state) {
    // With freeOnly the clock is stopped from here until the object is decoded, leaving xdr_free
    // as the measured part.
    if (freeOnly) state.PauseTiming();
    T decoded;
    // Decoding allocates where it finds null pointers; leftover values would be taken for existing
    // memory and written through.
    memset(&decoded, 0, sizeof decoded);
    XDR x;
    xdrmem_create(&x, wire.data(), size, XDR_DECODE);
    if (!codec(&x, &decoded)) state.SkipWithError("decode failed");
    if (freeOnly) state.ResumeTiming();
    xdr_free(reinterpret_cast<xdrproc_t>(codec), reinterpret_cast<char *>(&decoded));
  }
}

template <class T, Codec<T> gen, Codec<T> tirpc>
void Register(zq::bench::RatioPairs &pairs, const std::string &name, T *object) {
  const struct {
    const char *step;
    void (*generated)(benchmark::State &, T *);
    void (*hand)(benchmark::State &, T *);
  } steps[] = {
      {"Encode", Encode<T, gen>, Encode<T, tirpc>},
      {"DecodeFree", DecodeFree<T, gen, tirpc, false>, DecodeFree<T, tirpc, tirpc, false>},
      {"Free", DecodeFree<T, gen, tirpc, true>, DecodeFree<T, tirpc, tirpc, true>},
  };
  for (const auto &s : steps) {
    const std::string base = name + s.step;
    // The registration keeps only the object's address, so the object has to live until the
    // benchmarks have run. Names come out as, for example, QualifierTreeEncode/generated.
    benchmark::RegisterBenchmark((base + "/generated").c_str(), s.generated, object);
    benchmark::RegisterBenchmark((base + "/libtirpc").c_str(), s.hand, object);
    pairs.push_back({base + "/generated", base + "/libtirpc"});
  }
}

}  // namespace

int main(int argc, char **argv) {
  ZQQualifierStruct tree = QualifierTree();
  ZQPermissionList permissions = Permissions();
  zq::bench::RatioPairs pairs;
  Register<ZQQualifierStruct, xdr_ZQQualifierStruct, HandQualifier>(pairs, "QualifierTree",
                                                                     &tree);
  Register<ZQPermissionList, xdr_ZQPermissionList, HandPermissionList>(pairs, "PermissionList",
                                                                        &permissions);
  const int rc = zq::bench::RunWithRatios(argc, argv, pairs);
  // Released only now, since the registered benchmarks read both objects during the run.
  FreeQualifierStruct(&tree, 0);
  FreePermissionList(&permissions, 0);
  return rc;
}
