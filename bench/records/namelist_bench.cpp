// Generated codecs against hand-written libtirpc sequences on the same data: a list of 10,000
// names (fixed slots and in place) and the name-list result of the list reads.
#include <rpc/rpc.h>

#include <benchmark/benchmark.h>

#include "bench/support/ratio.h"

#include <cstdio>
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

// Decodes what the writer encoded, then releases it in free mode.
template <class T, Codec<T> codec, Codec<T> writer>
void DecodeFree(benchmark::State &state, T object) {
  XDR w;
  xdrmem_create(&w, wire.data(), static_cast<u_int>(wire.size()), XDR_ENCODE);
  writer(&w, &object);
  const u_int size = xdr_getpos(&w);
  for (auto _ : state) {
    T decoded;
    memset(&decoded, 0, sizeof decoded);
    XDR x;
    xdrmem_create(&x, wire.data(), size, XDR_DECODE);
    if (!codec(&x, &decoded)) state.SkipWithError("decode failed");
    xdr_free(reinterpret_cast<xdrproc_t>(codec), reinterpret_cast<char *>(&decoded));
  }
}

}  // namespace

int main(int argc, char **argv) {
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
  return zq::bench::RunWithRatios(argc, argv, pairs);
}
