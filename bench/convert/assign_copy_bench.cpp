// CopyFieldAssignmentList against the model's DupFieldAssignmentList on one list of 4096 field
// assignments (arithmetic on a text and a text value, a text, a field reference with a qualifier):
// the same work, so the ratio (copy time / Dup time) shows what the copy's own rules cost.
// Releasing is not timed; the two are timed in the same iterations.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "bench/support/interleave.h"
#include "bench/support/ratio.h"
#include "convert/convert.h"
#include "rpcrt/rpcrt.h"
#include "rpcrt/zqxdr.h"

namespace {

template <class T>
T *Zeroed() {
  return static_cast<T *>(std::calloc(1, sizeof(T)));
}

ZQAssignment TextAssignment(const char *text) {
  ZQAssignment a{};
  a.kind = 3;
  a.u.text = strdup(text);
  return a;
}

ZQAssignment Item(uint32_t i) {
  ZQAssignment a{};
  switch (i % 3) {
    case 0: {
      a.kind = 4;
      a.u.arith = Zeroed<ZQAssignArith>();
      a.u.arith->operation = 1;
      a.u.arith->left = TextAssignment("left operand");
      a.u.arith->right.kind = 1;
      a.u.arith->right.u.value.kind = 4;
      a.u.arith->right.u.value.u.text = strdup("a text value");
      break;
    }
    case 1:
      a = TextAssignment("an assigned text");
      break;
    default:
      a.kind = 2;
      a.u.field = Zeroed<ZQAssignField>();
      std::strcpy(a.u.field->schema, "Orders");
      a.u.field->qualifier.operation = 3;
      a.u.field->qualifier.u.negated = Zeroed<ZQQualifierStruct>();
      a.u.field->target.kind = 1;
      a.u.field->target.u.fieldId = 536870913 + i;
      break;
  }
  return a;
}

void Release(ZQFieldAssignmentList *list) {
  rpc_xdr_free(nullptr, zq_xdrproc(reinterpret_cast<zq_xdrproc_t>(xdr_ZQFieldAssignmentList)),
               list);
}

struct List {
  static constexpr uint32_t kItems = 4096;
  List() {
    list.count = kItems;
    list.items = static_cast<ZQFieldAssignment *>(std::calloc(kItems, sizeof(ZQFieldAssignment)));
    for (uint32_t i = 0; i < kItems; ++i) list.items[i] = {i + 1, Item(i)};
  }
  ~List() { Release(&list); }
  ZQFieldAssignmentList list{};
};

void Interleaved(benchmark::State &state) {
  static List source;
  zq::bench::Interleave(state, [&](bool library) {
    ZQFieldAssignmentList copy;
    int rc = 0;
    const double seconds = zq::bench::Seconds([&] {
      rc = library ? CopyFieldAssignmentList(&copy, &source.list)
                   : DupFieldAssignmentList(&copy, &source.list);
    });
    benchmark::DoNotOptimize(copy.items);
    if (rc != 0) state.SkipWithError("copy failed");
    Release(&copy);
    return seconds;
  });
}

BENCHMARK(Interleaved)->Name("Copy")->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
  return zq::bench::RunWithRatios(
      argc, argv,
      {{"Copy/manual_time", zq::bench::BaselineOf("Copy/manual_time"),
        "CopyFieldAssignmentList / DupFieldAssignmentList 4096 assignments"}});
}
