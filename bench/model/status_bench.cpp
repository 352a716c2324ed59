// AddStatus with a reachable catalog, without and with a cached handle, against a plain strdup of
// the same text; MergeStatusLists against a hand-written merge of the same entries.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "model/zqapi.h"

namespace {

void BM_AddStatus(benchmark::State &state) {
  for (auto _ : state) {
    ZQStatusList list{0, nullptr};
    benchmark::DoNotOptimize(AddStatus(&list, 2, 302, "detail of the entry"));
    FreeStatusList(&list, 0);
  }
}

void BM_AddStatusCached(benchmark::State &state) {
  ReopenCatalog();
  BM_AddStatus(state);
}

// The baseline: the same two texts copied into one entry by hand.
void BM_StrdupEntry(benchmark::State &state) {
  char text[256];
  GetMessageText(302, text);
  for (auto _ : state) {
    ZQStatusEntry *entry = static_cast<ZQStatusEntry *>(std::malloc(sizeof(ZQStatusEntry)));
    entry->messageText = strdup(text);
    entry->detailText = strdup("detail of the entry");
    benchmark::DoNotOptimize(entry);
    std::free(entry->messageText);
    std::free(entry->detailText);
    std::free(entry);
  }
}

ZQStatusList Entries(unsigned count, unsigned number) {
  ZQStatusList list{0, nullptr};
  for (unsigned i = 0; i < count; ++i) InsertEmptyStatus(&list, i % 3, number + i);
  return list;
}

void BM_MergeStatusLists(benchmark::State &state) {
  unsigned n = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ZQStatusList host = Entries(n, 1000), caller = Entries(n, 2000);
    state.ResumeTiming();
    MergeStatusLists(&host, &caller, &caller);
    state.PauseTiming();
    FreeStatusList(&caller, 0);
    state.ResumeTiming();
  }
}

// The baseline: one new block filled by a two-way merge of the sorted runs.
void BM_HandMerge(benchmark::State &state) {
  unsigned n = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ZQStatusList host = Entries(n, 1000), caller = Entries(n, 2000);
    state.ResumeTiming();
    auto *merged = static_cast<ZQStatusEntry *>(std::malloc(2 * n * sizeof(ZQStatusEntry)));
    unsigned h = 0, c = 0, out = 0;
    while (h < n || c < n) {
      bool takeCaller = h == n || (c < n && caller.entries[c].severity >= host.entries[h].severity);
      merged[out++] = takeCaller ? caller.entries[c++] : host.entries[h++];
    }
    std::free(host.entries);
    std::free(caller.entries);
    caller = ZQStatusList{out, merged};
    state.PauseTiming();
    FreeStatusList(&caller, 0);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_AddStatus);
BENCHMARK(BM_AddStatusCached);
BENCHMARK(BM_StrdupEntry);
BENCHMARK(BM_MergeStatusLists)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_HandMerge)->Arg(1)->Arg(10)->Arg(100);

}  // namespace

int main(int argc, char **argv) {
  // The test catalogs of the build tree, when they were built.
  setenv("NLSPATH", ZQ_BENCH_CATALOG, 0);
  return zq::bench::RunWithRatios(argc, argv,
                                  {{"BM_AddStatus", "BM_StrdupEntry"},
                                   {"BM_AddStatusCached", "BM_StrdupEntry"},
                                   {"BM_MergeStatusLists/1", "BM_HandMerge/1"},
                                   {"BM_MergeStatusLists/10", "BM_HandMerge/10"},
                                   {"BM_MergeStatusLists/100", "BM_HandMerge/100"}});
}
