// Generated codecs against hand-written libtirpc sequences on the same data: a list of 10,000
// names (fixed slots and in place) and the name-list result of the list reads. The releases are
// timed alone against freeing the same blocks directly.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/records/hand_records.h"

namespace {

namespace hand = zq::bench::hand;

constexpr u_int kNames = 10000;

ZQName *Names() {
  static std::vector<ZQName> names = [] {
    std::vector<ZQName> v(kNames);
    for (u_int i = 0; i < kNames; ++i) snprintf(v[i], sizeof v[i], "schema-name-%05u", i);
    return v;
  }();
  return names.data();
}

template <bool_t (*Names)(XDR *, ZQAccountNameList *)>
bool_t HandNameListReturn(XDR *x, ZQNameListReturn *r) {
  return hand::Control(x, &r->control) && Names(x, &r->names) && hand::Status(x, &r->status);
}

ZQNameListReturn Result() {
  ZQNameListReturn r;
  memset(&r, 0, sizeof r);
  hand::SetControl(&r.control);
  r.names = {kNames, Names()};
  return r;
}

// Releases are timed alone and interleaved: each round decodes two copies (untimed), releases one
// with the library and one directly, and times both. A release takes some tens of nanoseconds,
// near the clock's step, and a decode thousands of times that: so one iteration runs every round
// and reports the mean of the middle half of each side's times (interrupts and the clock's
// steps fall outside it); the library's is the run's time, the baseline's goes to its counter.
// A smoke run (a tiny --benchmark_min_time) takes a few rounds only.
unsigned releaseRounds = 1000;

void SetReleaseRounds(int argc, char **argv) {
  const char flag[] = "--benchmark_min_time=";
  for (int i = 1; i < argc; ++i)
    if (strncmp(argv[i], flag, sizeof flag - 1) == 0 &&
        strtod(argv[i] + sizeof flag - 1, nullptr) < 0.01)
      releaseRounds = 20;
}

double MiddleMean(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t q = v.size() / 4;
  double sum = 0;
  for (size_t i = q; i < v.size() - q; ++i) sum += v[i];
  return sum / static_cast<double>(v.size() - 2 * q);
}

// The heap keeps the lists' blocks and its pages (as glibc's own thresholds come to do in a long
// run), so a release times the release, not the kernel taking pages back.
void KeepHeap() {
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

template <class L>
bool Released(const L &l) {
  return l.count == 0 && l.items == nullptr;
}
bool Released(const ZQNameListReturn &r) {
  return Released(r.names) && r.control.firstName == nullptr && r.status.entries == nullptr;
}

template <class T, hand::Codec<T> codec, hand::Codec<T> writer, void (*library)(T *),
          void (*baseline)(T *)>
void ReleasePair(benchmark::State &state, T object) {
  std::vector<char> &wire = hand::Wire();
  XDR w;
  zq_xdrmem_create(&w, wire.data(), static_cast<u_int>(wire.size()), XDR_ENCODE, nullptr);
  if (!writer(&w, &object)) {
    state.SkipWithError("encode failed");
    return;
  }
  const u_int size = xdr_getpos(&w);
  for (auto _ : state) {
    std::vector<double> seconds[2];
    for (unsigned round = 0; round < releaseRounds; ++round) {
      T copies[2];
      for (T &c : copies) {
        memset(&c, 0, sizeof c);
        XDR x;
        zq_xdrmem_create(&x, wire.data(), size, XDR_DECODE, nullptr);
        if (!codec(&x, &c)) {
          state.SkipWithError("decode failed");
          return;
        }
      }
      // Each side releases first and second, the older and the newer copy, in turn.
      const bool libraryFirst = (round & 1) != 0, libraryOlder = (round & 2) != 0;
      for (int k = 0; k < 2; ++k) {
        const bool lib = (k == 0) == libraryFirst;
        T *copy = &copies[lib == libraryOlder ? 0 : 1];
        const auto start = std::chrono::steady_clock::now();
        (lib ? library : baseline)(copy);
        const auto end = std::chrono::steady_clock::now();
        seconds[lib ? 0 : 1].push_back(std::chrono::duration<double>(end - start).count());
      }
      if (!Released(copies[0]) || !Released(copies[1])) {
        state.SkipWithError("not released");
        return;
      }
    }
    state.SetIterationTime(MiddleMean(seconds[0]));
    state.counters[zq::bench::kBaselineCounter] = MiddleMean(seconds[1]) * 1e9;
  }
}

template <class T, hand::Codec<T> codec, hand::Codec<T> writer, void (*library)(T *),
          void (*baseline)(T *)>
void RegisterRelease(const std::string &name, const char *baselineName, T object,
                     zq::bench::RatioPairs &pairs) {
  const std::string lib = name + "/generated";
  const std::string run = lib + "/iterations:1/manual_time";
  benchmark::RegisterBenchmark(lib.c_str(), ReleasePair<T, codec, writer, library, baseline>,
                               object)
      ->UseManualTime()
      ->Iterations(1);
  pairs.push_back({run, zq::bench::BaselineOf(run), lib + " / " + name + "/" + baselineName});
}

template <class T, hand::Codec<T> codec>
void FreeMode(T *object) {
  xdr_free(reinterpret_cast<xdrproc_t>(codec), reinterpret_cast<char *>(object));
}
template <class L>
void FreeItems(L *l) {
  free(l->items);
  l->items = nullptr;
  l->count = 0;
}
void FreeNameListRoutine(ZQNameList *l) {
  FreeNameList(l, 0);
}

// The result's release written out directly; the benchmark's data has no properties, so their
// array is all there is to free.
void HandRelease(ZQNameListReturn *r) {
  ZQCallContextRecord &c = r->control;
  char **texts[] = {&c.firstName,     &c.secondName,    &c.thirdName,
                    &c.strings.textA, &c.strings.textB, &c.strings.textC,
                    &c.strings.textD, &c.strings.textE, &c.strings.textF};
  for (char **t : texts) {
    free(*t);
    *t = nullptr;
  }
  free(c.byteList.bytes.bytes);
  c.byteList.bytes = {0, nullptr};
  free(c.properties.items);
  c.properties = {0, nullptr};
  free(r->names.items);
  r->names = {0, nullptr};
  for (u_int i = 0; i < r->status.count; ++i) {
    free(r->status.entries[i].messageText);
    free(r->status.entries[i].detailText);
  }
  free(r->status.entries);
  r->status = {0, nullptr};
}

}  // namespace

int main(int argc, char **argv) {
  KeepHeap();
  SetReleaseRounds(argc, argv);
  ZQNameList list = {kNames, Names()};
  ZQNameListReturn result = Result();
  zq::bench::RatioPairs pairs;
  hand::RegisterPair<ZQNameList, xdr_ZQNameList, hand::List<hand::Slot, ZQNameList>>("NameList",
                                                                                     list, &pairs);
  hand::RegisterPair<ZQNameList, xdr_ZQInlineNameList, hand::List<hand::InlineSlot, ZQNameList>>(
      "InlineNameList", list, &pairs);
  using R = ZQNameListReturn;
  hand::RegisterPair<R, xdr_ZQNameListReturn_G5b,
                     HandNameListReturn<hand::List<hand::InlineSlot, ZQAccountNameList>>>(
      "NameListReturnG5b", result, &pairs);
  hand::RegisterPair<R, xdr_ZQNameListReturn_G5a,
                     HandNameListReturn<hand::List<hand::Slot, ZQAccountNameList>>>(
      "NameListReturnG5a", result, &pairs);
  using L = ZQNameList;
  constexpr hand::Codec<L> libtirpcList = hand::List<hand::Slot, L>;
  constexpr hand::Codec<L> libtirpcInlineList = hand::List<hand::InlineSlot, L>;
  RegisterRelease<L, xdr_ZQNameList, libtirpcList, FreeMode<L, xdr_ZQNameList>, FreeItems<L>>(
      "NameListRelease", "free", list, pairs);
  RegisterRelease<L, xdr_ZQNameList, libtirpcList, FreeNameListRoutine, FreeItems<L>>(
      "NameListFreeRoutine", "free", list, pairs);
  RegisterRelease<L, xdr_ZQInlineNameList, libtirpcInlineList, FreeMode<L, xdr_ZQInlineNameList>,
                  FreeItems<L>>("InlineNameListRelease", "free", list, pairs);
  RegisterRelease<R, xdr_ZQNameListReturn_G5b,
                  HandNameListReturn<hand::List<hand::InlineSlot, ZQAccountNameList>>,
                  FreeMode<R, xdr_ZQNameListReturn_G5b>, HandRelease>("NameListReturnG5bRelease",
                                                                      "hand", result, pairs);
  RegisterRelease<R, xdr_ZQNameListReturn_G5a,
                  HandNameListReturn<hand::List<hand::Slot, ZQAccountNameList>>,
                  FreeMode<R, xdr_ZQNameListReturn_G5a>, HandRelease>("NameListReturnG5aRelease",
                                                                      "hand", result, pairs);
  return zq::bench::RunWithRatios(argc, argv, pairs);
}
