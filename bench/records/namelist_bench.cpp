// Generated codecs against hand-written libtirpc sequences on the same data: a list of 10,000
// names (fixed slots and in place) and the name-list result of the list reads. The releases are
// timed alone against freeing the same blocks directly.
#include <rpc/rpc.h>

#include <benchmark/benchmark.h>

#include "bench/support/ratio.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "records/records.h"
#include "rpcrt/zqxdr.h"

namespace {

constexpr u_int kNames = 10000;
constexpr u_int kNoMax = ~0u;

std::vector<char> wire(kNames * 260 + 4096);

ZQName *Names() {
  static std::vector<ZQName> names = [] {
    std::vector<ZQName> v(kNames);
    for (u_int i = 0; i < kNames; ++i) snprintf(v[i], sizeof v[i], "schema-name-%05u", i);
    return v;
  }();
  return names.data();
}

// --- the hand-written libtirpc sequences

bool_t HandSlot(XDR *x, char *slot) {
  return xdr_opaque(x, slot, 255);
}
bool_t HandInlineSlot(XDR *x, char *slot) {
  if (x->x_op == XDR_FREE) return TRUE;
  char *p = slot;
  return xdr_string(x, &p, 254);
}
template <class L>
bool_t HandNameList(XDR *x, L *l) {
  return xdr_array(x, reinterpret_cast<char **>(&l->items), &l->count, kNoMax, sizeof(ZQName),
                   reinterpret_cast<xdrproc_t>(HandSlot));
}
template <class L>
bool_t HandInlineNameList(XDR *x, L *l) {
  return xdr_array(x, reinterpret_cast<char **>(&l->items), &l->count, kNoMax, sizeof(ZQName),
                   reinterpret_cast<xdrproc_t>(HandInlineSlot));
}
bool_t HandText(XDR *x, char **t) {
  return xdr_string(x, t, kNoMax);
}
bool_t HandEntry(XDR *x, ZQStatusEntry *e) {
  return xdr_u_int(x, &e->severity) && xdr_int(x, reinterpret_cast<int *>(&e->messageNumber)) &&
         HandText(x, &e->messageText) && xdr_string(x, &e->detailText, 256);
}
bool_t HandControl(XDR *x, ZQCallContextRecord *r) {
  char **strings[] = {&r->strings.textA, &r->strings.textB, &r->strings.textC,
                      &r->strings.textD, &r->strings.textE, &r->strings.textF};
  if (!xdr_int(x, reinterpret_cast<int *>(&r->firstNumber)) || !xdr_int(x, &r->time) ||
      !HandText(x, &r->firstName) || !HandText(x, &r->secondName) ||
      !xdr_u_int(x, &r->byteList.type) ||
      !xdr_array(x, reinterpret_cast<char **>(&r->byteList.bytes.bytes), &r->byteList.bytes.count,
                 kNoMax, 1, reinterpret_cast<xdrproc_t>(xdr_u_char)) ||
      !HandText(x, &r->thirdName))
    return FALSE;
  for (char **s : strings)
    if (!HandText(x, s)) return FALSE;
  return xdr_u_int(x, &r->numberA) && xdr_u_int(x, &r->numberB) && xdr_u_int(x, &r->numberC) &&
         xdr_u_int(x, &r->numberD) &&
         xdr_array(x, reinterpret_cast<char **>(&r->properties.items), &r->properties.count, kNoMax,
                   sizeof(ZQPropertyValue), reinterpret_cast<xdrproc_t>(xdr_ZQPropertyValue)) &&
         xdr_int(x, &r->secondTime) && xdr_u_int(x, &r->numberE) && xdr_u_int(x, &r->numberF) &&
         xdr_u_int(x, &r->numberG) && xdr_u_int(x, &r->numberH) && xdr_int(x, &r->lastNumber) &&
         xdr_u_char(x, &r->flag);
}
template <bool_t (*Names)(XDR *, ZQAccountNameList *)>
bool_t HandNameListReturn(XDR *x, ZQNameListReturn *r) {
  return HandControl(x, &r->control) && Names(x, &r->names) &&
         xdr_array(x, reinterpret_cast<char **>(&r->status.entries), &r->status.count, kNoMax,
                   sizeof(ZQStatusEntry), reinterpret_cast<xdrproc_t>(HandEntry));
}

// --- the data: libtirpc cannot send a null text, so every text is set

char empty[] = "";
ZQNameListReturn Result() {
  ZQNameListReturn r;
  memset(&r, 0, sizeof r);
  r.control.firstName = r.control.secondName = r.control.thirdName = empty;
  r.control.strings = {empty, empty, empty, empty, empty, empty};
  r.names = {kNames, Names()};
  return r;
}

template <class T>
using Codec = bool_t (*)(XDR *, T *);

template <class T, Codec<T> codec>
void Encode(benchmark::State &state, T object) {
  for (auto _ : state) {
    XDR x;
    xdrmem_create(&x, wire.data(), static_cast<u_int>(wire.size()), XDR_ENCODE);
    if (!codec(&x, &object)) state.SkipWithError("encode failed");
    benchmark::DoNotOptimize(wire.data());
  }
}

// Encodes the object into the wire buffer; the size written.
template <class T>
u_int Write(Codec<T> writer, T *object) {
  XDR w;
  xdrmem_create(&w, wire.data(), static_cast<u_int>(wire.size()), XDR_ENCODE);
  writer(&w, object);
  return xdr_getpos(&w);
}

// Decodes what the writer encoded, then releases it in free mode.
template <class T, Codec<T> codec, Codec<T> writer>
void DecodeFree(benchmark::State &state, T object) {
  const u_int size = Write(writer, &object);
  for (auto _ : state) {
    T decoded;
    memset(&decoded, 0, sizeof decoded);
    XDR x;
    xdrmem_create(&x, wire.data(), size, XDR_DECODE);
    if (!codec(&x, &decoded)) state.SkipWithError("decode failed");
    xdr_free(reinterpret_cast<xdrproc_t>(codec), reinterpret_cast<char *>(&decoded));
  }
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

template <class T, Codec<T> codec, Codec<T> writer, void (*library)(T *), void (*baseline)(T *)>
void ReleasePair(benchmark::State &state, T object) {
  const u_int size = Write(writer, &object);
  for (auto _ : state) {
    std::vector<double> seconds[2];
    for (unsigned round = 0; round < releaseRounds; ++round) {
      T copies[2];
      for (T &c : copies) {
        memset(&c, 0, sizeof c);
        XDR x;
        xdrmem_create(&x, wire.data(), size, XDR_DECODE);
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

template <class T, Codec<T> codec, Codec<T> writer, void (*library)(T *), void (*baseline)(T *)>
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

template <class T, Codec<T> codec>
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
  benchmark::RegisterBenchmark("NameListEncode/generated", Encode<ZQNameList, xdr_ZQNameList>,
                               list);
  benchmark::RegisterBenchmark("NameListEncode/libtirpc",
                               Encode<ZQNameList, HandNameList<ZQNameList>>, list);
  benchmark::RegisterBenchmark("NameListDecodeFree/generated",
                               DecodeFree<ZQNameList, xdr_ZQNameList, HandNameList<ZQNameList>>,
                               list);
  benchmark::RegisterBenchmark(
      "NameListDecodeFree/libtirpc",
      DecodeFree<ZQNameList, HandNameList<ZQNameList>, HandNameList<ZQNameList>>, list);
  benchmark::RegisterBenchmark("InlineNameListEncode/generated",
                               Encode<ZQNameList, xdr_ZQInlineNameList>, list);
  benchmark::RegisterBenchmark("InlineNameListEncode/libtirpc",
                               Encode<ZQNameList, HandInlineNameList<ZQNameList>>, list);
  benchmark::RegisterBenchmark(
      "InlineNameListDecodeFree/generated",
      DecodeFree<ZQNameList, xdr_ZQInlineNameList, HandInlineNameList<ZQNameList>>, list);
  benchmark::RegisterBenchmark(
      "InlineNameListDecodeFree/libtirpc",
      DecodeFree<ZQNameList, HandInlineNameList<ZQNameList>, HandInlineNameList<ZQNameList>>, list);
  using R = ZQNameListReturn;
  benchmark::RegisterBenchmark("NameListReturnG5bEncode/generated",
                               Encode<R, xdr_ZQNameListReturn_G5b>, result);
  benchmark::RegisterBenchmark("NameListReturnG5bEncode/libtirpc",
                               Encode<R, HandNameListReturn<HandInlineNameList<ZQAccountNameList>>>,
                               result);
  benchmark::RegisterBenchmark(
      "NameListReturnG5bDecodeFree/generated",
      DecodeFree<R, xdr_ZQNameListReturn_G5b,
                 HandNameListReturn<HandInlineNameList<ZQAccountNameList>>>,
      result);
  benchmark::RegisterBenchmark(
      "NameListReturnG5bDecodeFree/libtirpc",
      DecodeFree<R, HandNameListReturn<HandInlineNameList<ZQAccountNameList>>,
                 HandNameListReturn<HandInlineNameList<ZQAccountNameList>>>,
      result);
  benchmark::RegisterBenchmark("NameListReturnG5aEncode/generated",
                               Encode<R, xdr_ZQNameListReturn_G5a>, result);
  benchmark::RegisterBenchmark("NameListReturnG5aEncode/libtirpc",
                               Encode<R, HandNameListReturn<HandNameList<ZQAccountNameList>>>,
                               result);
  benchmark::RegisterBenchmark(
      "NameListReturnG5aDecodeFree/generated",
      DecodeFree<R, xdr_ZQNameListReturn_G5a, HandNameListReturn<HandNameList<ZQAccountNameList>>>,
      result);
  benchmark::RegisterBenchmark("NameListReturnG5aDecodeFree/libtirpc",
                               DecodeFree<R, HandNameListReturn<HandNameList<ZQAccountNameList>>,
                                          HandNameListReturn<HandNameList<ZQAccountNameList>>>,
                               result);
  zq::bench::RatioPairs pairs;
  for (const char *name :
       {"NameListEncode", "NameListDecodeFree", "InlineNameListEncode", "InlineNameListDecodeFree",
        "NameListReturnG5bEncode", "NameListReturnG5bDecodeFree", "NameListReturnG5aEncode",
        "NameListReturnG5aDecodeFree"}) {
    pairs.push_back({std::string(name) + "/generated", std::string(name) + "/libtirpc"});
  }
  using L = ZQNameList;
  RegisterRelease<L, xdr_ZQNameList, HandNameList<L>, FreeMode<L, xdr_ZQNameList>, FreeItems<L>>(
      "NameListRelease", "free", list, pairs);
  RegisterRelease<L, xdr_ZQNameList, HandNameList<L>, FreeNameListRoutine, FreeItems<L>>(
      "NameListFreeRoutine", "free", list, pairs);
  RegisterRelease<L, xdr_ZQInlineNameList, HandInlineNameList<L>, FreeMode<L, xdr_ZQInlineNameList>,
                  FreeItems<L>>("InlineNameListRelease", "free", list, pairs);
  RegisterRelease<R, xdr_ZQNameListReturn_G5b,
                  HandNameListReturn<HandInlineNameList<ZQAccountNameList>>,
                  FreeMode<R, xdr_ZQNameListReturn_G5b>, HandRelease>("NameListReturnG5bRelease",
                                                                      "hand", result, pairs);
  RegisterRelease<R, xdr_ZQNameListReturn_G5a, HandNameListReturn<HandNameList<ZQAccountNameList>>,
                  FreeMode<R, xdr_ZQNameListReturn_G5a>, HandRelease>("NameListReturnG5aRelease",
                                                                      "hand", result, pairs);
  return zq::bench::RunWithRatios(argc, argv, pairs);
}
