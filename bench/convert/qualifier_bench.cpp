// QualifierToCurrent then QualifierToLegacy on a balanced tree of 2^14 nodes with mixed operands,
// against a hand-written recursive converter making the same allocations; prints the ratio
// (library time / hand-written time). Releasing the results is not timed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "bench/support/ratio.h"
#include "convert/convert.h"
#include "rpcrt/rpcrt.h"
#include "rpcrt/zqxdr.h"

namespace {

template <class T>
T *New() {
  return static_cast<T *>(std::calloc(1, sizeof(T)));
}

ZQFieldValueOrArithV1 Operand(unsigned i) {
  ZQFieldValueOrArithV1 o = {};
  switch (i % 4) {
    case 0:
      o.kind = 1;
      o.u.fieldId = i;
      break;
    case 1:
      o.kind = 2;
      o.u.value.kind = 2;
      o.u.value.u.integer = static_cast<int32_t>(i);
      break;
    case 2:
      o.kind = 4;
      o.u.intPair = {1, static_cast<int32_t>(i)};
      break;
    default:
      o.kind = 3;
      o.u.arith = New<ZQArithOperationV1>();
      o.u.arith->operation = 1;
      o.u.arith->left.kind = 1;
      o.u.arith->left.u.fieldId = i;
      o.u.arith->right.kind = 99;
      o.u.arith->right.u.fieldId = 2;
  }
  return o;
}

// 2^13 relational leaves under 2^13 - 1 and/or nodes.
void Build(ZQQualifierStructV1 *node, unsigned depth, unsigned &leaf) {
  if (depth == 0) {
    node->operation = 4;
    node->u.relation = New<ZQRelOperationV1>();
    node->u.relation->operation = 1 + leaf % 6;
    node->u.relation->left = Operand(leaf);
    node->u.relation->right = Operand(leaf + 1);
    ++leaf;
    return;
  }
  node->operation = 1 + depth % 2;
  node->u.pair.left = New<ZQQualifierStructV1>();
  node->u.pair.right = New<ZQQualifierStructV1>();
  Build(node->u.pair.left, depth - 1, leaf);
  Build(node->u.pair.right, depth - 1, leaf);
}

// ---- The hand-written converter: the same kinds, the same allocations, no tables.
template <class S, class D>
void HandOperand(S *s, D *d);
template <class S, class D>
void HandNode(S *s, D *d);

template <class SA, class DA>
DA *HandArith(SA *s) {
  auto *d = New<DA>();
  d->operation = s->operation;
  HandOperand(&s->left, &d->left);
  HandOperand(&s->right, &d->right);
  return d;
}

template <class S, class D>
void HandOperand(S *s, D *d) {
  std::memset(d, 0, sizeof *d);
  d->kind = s->kind;
  switch (s->kind) {
    case 1:
    case 99:
      d->u.fieldId = s->u.fieldId;
      break;
    case 2:
      d->u.value = s->u.value;
      std::memset(&s->u.value, 0, sizeof s->u.value);
      break;
    case 4:
      d->u.intPair = s->u.intPair;
      break;
    case 3:
      d->u.arith = HandArith<std::remove_pointer_t<decltype(s->u.arith)>,
                             std::remove_pointer_t<decltype(d->u.arith)>>(s->u.arith);
      break;
  }
}

template <class S, class D>
void HandNode(S *s, D *d) {
  std::memset(d, 0, sizeof *d);
  d->operation = s->operation;
  if (s->operation == 4) {
    using DR = std::remove_pointer_t<decltype(d->u.relation)>;
    auto *r = New<DR>();
    r->operation = s->u.relation->operation;
    HandOperand(&s->u.relation->left, &r->left);
    HandOperand(&s->u.relation->right, &r->right);
    d->u.relation = r;
    return;
  }
  using DN = std::remove_pointer_t<decltype(d->u.pair.left)>;
  d->u.pair.left = New<DN>();
  HandNode(s->u.pair.left, d->u.pair.left);
  d->u.pair.right = New<DN>();
  HandNode(s->u.pair.right, d->u.pair.right);
}

template <class T>
void Release(bool_t (*codec)(XDR *, T *), T *object) {
  rpc_xdr_free(nullptr, zq_xdrproc(reinterpret_cast<zq_xdrproc_t>(codec)), object);
}

struct Tree {
  Tree() {
    unsigned leaf = 0;
    Build(&root, 13, leaf);
  }
  ~Tree() { Release(xdr_ZQQualifierStructV1, &root); }
  ZQQualifierStructV1 root = {};
};

void Library(benchmark::State &state) {
  Tree tree;
  for (auto _ : state) {
    ZQQualifierStruct up;
    ZQQualifierStructV1 down;
    if (QualifierToCurrent(&tree.root, &up) != 0 || QualifierToLegacy(&up, &down) != 0)
      state.SkipWithError("conversion failed");
    state.PauseTiming();
    // The values went to the result and back: return them to the source for the next round.
    Release(xdr_ZQQualifierStruct, &up);
    Release(xdr_ZQQualifierStructV1, &tree.root);
    tree.root = down;
    state.ResumeTiming();
  }
}

void Hand(benchmark::State &state) {
  Tree tree;
  for (auto _ : state) {
    ZQQualifierStruct up;
    ZQQualifierStructV1 down;
    HandNode(&tree.root, &up);
    HandNode(&up, &down);
    state.PauseTiming();
    Release(xdr_ZQQualifierStruct, &up);
    Release(xdr_ZQQualifierStructV1, &tree.root);
    tree.root = down;
    state.ResumeTiming();
  }
}

BENCHMARK(Library)->Unit(benchmark::kMicrosecond);
BENCHMARK(Hand)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
  return zq::bench::RunWithRatios(
      argc, argv, {{"Library", "Hand", "QualifierToCurrent+ToLegacy 2^14 nodes / hand-written"}});
}
