// CopyQualifierStruct against the model's DupQualifierStruct on one balanced tree of 2^14 nodes
// (and/or inner nodes, relational leaves on a field and a text value): the same work, so the
// ratio (copy time / Dup time) shows what the copy's own rules cost. Releasing is not timed; the
// two are timed in the same iterations.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "bench/support/interleave.h"
#include "bench/support/ratio.h"
#include "convert/convert.h"
#include "rpcrt/rpcrt.h"
#include "rpcrt/zqxdr.h"

namespace {

ZQQualifierStruct *Node() {
  return static_cast<ZQQualifierStruct *>(std::calloc(1, sizeof(ZQQualifierStruct)));
}

void Fill(ZQQualifierStruct *node, int depth) {
  if (depth == 0) {
    node->operation = 4;
    auto *rel = static_cast<ZQRelOperation *>(std::calloc(1, sizeof(ZQRelOperation)));
    rel->operation = 1;
    rel->left.kind = 1;
    rel->left.u.fieldId = 536870913;
    rel->right.kind = 2;
    rel->right.u.value.kind = 4;
    rel->right.u.value.u.text = strdup("some value");
    node->u.relation = rel;
    return;
  }
  node->operation = depth % 2 ? 1 : 2;
  node->u.pair = {Node(), Node()};
  Fill(node->u.pair.left, depth - 1);
  Fill(node->u.pair.right, depth - 1);
}

struct Tree {
  Tree() { Fill(&root, 13); }  // 2^13 leaves and 2^13 - 1 inner nodes
  ~Tree() { Release(&root); }
  static void Release(ZQQualifierStruct *node) {
    rpc_xdr_free(nullptr, zq_xdrproc(reinterpret_cast<zq_xdrproc_t>(xdr_ZQQualifierStruct)), node);
  }
  ZQQualifierStruct root{};
};

void Interleaved(benchmark::State &state) {
  static Tree tree;
  zq::bench::Interleave(state, [&](bool library) {
    ZQQualifierStruct copy;
    int rc = 0;
    const double seconds = zq::bench::Seconds([&] {
      rc = library ? CopyQualifierStruct(&copy, &tree.root) : DupQualifierStruct(&copy, &tree.root);
    });
    benchmark::DoNotOptimize(copy.u.pair.left);
    if (rc != 0) state.SkipWithError("copy failed");
    Tree::Release(&copy);
    return seconds;
  });
}

BENCHMARK(Interleaved)->Name("Copy")->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
  return zq::bench::RunWithRatios(
      argc, argv, {{"Copy/manual_time", zq::bench::BaselineOf("Copy/manual_time"),
        "CopyQualifierStruct / DupQualifierStruct 2^14 nodes"}});
}
