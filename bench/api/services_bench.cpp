// The workflow-internal entry calls against calling their host slots directly with the same
// records and the same copies, on the test host's procedures that do nothing: a change of 10 and
// 100 text values (slot 1688) and a read of 10 fields (slot 1695).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "api/frame.h"
#include "api/zqi.h"
#include "bench/support/ratio.h"
#include "testhost/testhost.h"

namespace {

using zq::testhost::Binding;
using zq::testhost::Host;

// Each benchmark comes in two forms, the entry call and a hand-written loop that fills the host's
// records, calls the slot, merges the status and frees the copies. Both forms use the same global
// schema, entry and field lists, and both reach the host through TheHost() before their loop
// starts, so its one-time setup stays out of the timing. main then divides the first form's time
// by the second's, finding the runs by name.
char gSchema[] = "Sales";
ZQEntryId gIdPart = "000000000000001";
ZQEntryIdList gEntry{1, &gIdPart};
ZQNumericId gIds[10] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
ZQNumericIdList gFields{10, gIds};

// Ids run upwards from 100, so n = 10 gives 100 to 109. All the values point at one static buffer,
// which outlives the vector; they are never passed to FreeFieldValueList, only their copies are.
std::vector<ZQFieldValue> TextValues(uint32_t n) {
  static char text[] = "a text value of an entry";
  std::vector<ZQFieldValue> v(n);
  for (uint32_t i = 0; i < n; ++i) {
    v[i] = {};
    v[i].fieldId = 100 + i;
    v[i].value.kind = 4;
    v[i].value.u.text = text;
  }
  return v;
}

// The offset comes from the record type, so the type given here must be the one the slot is called
// with: ZQHostStatusReturn for 1688, ZQWfGetEntryReturn for 1695.
template <class Result>
Binding Quiet() {
  Binding b;
  b.statusOffset = offsetof(Result, status);
  return b;
}

Host &TheHost() {
  static Host &host = []() -> Host & {
    Host &h = Host::Instance();
    h.Reset();
    h.Bind(1688, Quiet<ZQHostStatusReturn>());
    h.Bind(1695, Quiet<ZQWfGetEntryReturn>());
    h.SetLogging(false);
    ZQStatusList status{};
    ZQIInitialization(&h.Table(), &status);
    zq::api::StoreServerCharset(65);
    return h;
  }();
  return host;
}

// Going through TheHost() means the slots are bound before the table is read.
ZQHostProcedure Procedure(uint16_t slot) {
  return reinterpret_cast<ZQHostProcedure>(TheHost().Table().entries[slot].function);
}

void WfSetEntry(benchmark::State &state) {
  TheHost();
  ZQStatusList status{};
  auto values = TextValues(static_cast<uint32_t>(state.range(0)));
  // The list only borrows the vector's storage, so values must stay alive and unresized while the
  // loop runs.
  ZQFieldValueList list{static_cast<uint32_t>(values.size()), values.data()};
  for (auto _ : state) {
    benchmark::DoNotOptimize(ZQIWfSetEntry(gSchema, &gEntry, &list, 0, &status));
  }
}

void WfSetEntryDirect(benchmark::State &state) {
  auto procedure = Procedure(1688);
  auto values = TextValues(static_cast<uint32_t>(state.range(0)));
  ZQFieldValueList list{static_cast<uint32_t>(values.size()), values.data()};
  ZQStatusList status{};
  for (auto _ : state) {
    ZQWfSetEntryArgs args;
    ZQHostStatusReturn result;
    zq::api::ZeroRecord(&args);
    zq::api::ZeroRecord(&result);
    args.schema = gSchema;
    // The copies are made inside the loop on purpose: they are part of the cost being compared.
    if (DupFieldValueList(&args.values, &list) != 0 ||
        DupEntryIdList(&args.entryId, &gEntry) != 0) {
      state.SkipWithError("copy");
    }
    benchmark::DoNotOptimize(procedure(&args, &result, nullptr));
    FreeFieldValueList(&args.values, 0);
    FreeEntryIdList(&args.entryId, 0);
    MergeStatusLists(&result.status, &status, &status);
  }
}

void WfGetEntry(benchmark::State &state) {
  TheHost();
  ZQStatusList status{};
  for (auto _ : state) {
    ZQFieldValueList values{};
    benchmark::DoNotOptimize(ZQIWfGetEntry(gSchema, &gEntry, &gFields, &values, &status));
    FreeFieldValueList(&values, 0);
  }
}

void WfGetEntryDirect(benchmark::State &state) {
  auto procedure = Procedure(1695);
  ZQStatusList status{};
  for (auto _ : state) {
    ZQWfGetEntryArgs args;
    ZQWfGetEntryReturn result;
    zq::api::ZeroRecord(&args);
    zq::api::ZeroRecord(&result);
    args.schema = gSchema;
    args.valuesWanted = 1;
    if (DupEntryIdList(&args.entryId, &gEntry) != 0 ||
        DupNumericIdList(&args.fieldIds, &gFields) != 0) {
      state.SkipWithError("copy");
    }
    benchmark::DoNotOptimize(procedure(&args, &result, nullptr));
    FreeEntryIdList(&args.entryId, 0);
    FreeNumericIdList(&args.fieldIds, 0);
    MergeStatusLists(&result.status, &status, &status);
    // This copies only the count and the pointer, so both lists now name the same storage and just
    // one of them may be freed.
    ZQFieldValueList values = result.values;
    FreeFieldValueList(&values, 0);
  }
}

BENCHMARK(WfSetEntry)->Arg(10)->Arg(100);
BENCHMARK(WfSetEntryDirect)->Arg(10)->Arg(100);
BENCHMARK(WfGetEntry);
BENCHMARK(WfGetEntryDirect);

}  // namespace

int main(int argc, char **argv) {
  return zq::bench::RunWithRatios(argc, argv, [](const zq::bench::RatioReporter &) {
    zq::bench::RatioPairs pairs;
    // These strings must match the Arg values registered above: "10" pairs WfSetEntry/10 with
    // WfSetEntryDirect/10.
    for (const char *n : {"10", "100"}) {
      pairs.emplace_back(std::string("WfSetEntry/") + n, std::string("WfSetEntryDirect/") + n,
                         std::string("workflow set of ") + n + " text values / direct slot call");
    }
    pairs.emplace_back("WfGetEntry", "WfGetEntryDirect",
                       "workflow get of 10 fields / direct slot call");
    return pairs;
  });
}
