// What the record benchmarks share: the hand-written libtirpc sequences of the pieces every record
// holds (texts, name slots, lists, control record, status list) and the encode / decode+free
// loops run on one buffer for the generated codec and its hand-written baseline.
#ifndef ZQ_BENCH_RECORDS_HAND_RECORDS_H
#define ZQ_BENCH_RECORDS_HAND_RECORDS_H

#include <rpc/rpc.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/support/ratio.h"

#include "records/records.h"
#include "rpcrt/zqxdr.h"

namespace zq::bench::hand {

constexpr u_int kNoMax = ~0u;

inline bool_t Text(XDR *x, char **t) { return xdr_string(x, t, kNoMax); }
inline bool_t Slot(XDR *x, char *slot) { return xdr_opaque(x, slot, 255); }
inline bool_t InlineSlot(XDR *x, char *slot) {
  if (x->x_op == XDR_FREE) return TRUE;
  char *p = slot;
  return xdr_string(x, &p, 254);
}
inline bool_t Counted(XDR *x, ZQCountedString *s) {
  return xdr_bytes(x, &s->bytes, &s->length, kNoMax);
}

// A {count; items} list whose items go through elem.
template <auto elem, class L>
bool_t List(XDR *x, L *l) {
  return xdr_array(x, reinterpret_cast<char **>(&l->items), &l->count, kNoMax,
                   sizeof(*l->items), reinterpret_cast<xdrproc_t>(elem));
}
// A list of lists, each inner list through List<elem>.
template <auto elem, class LL>
bool_t ListList(XDR *x, LL *l) {
  using Inner = std::remove_pointer_t<decltype(l->items)>;
  return List<List<elem, Inner>>(x, l);
}

inline bool_t Entry(XDR *x, ZQStatusEntry *e) {
  return xdr_u_int(x, &e->severity) && xdr_int(x, reinterpret_cast<int *>(&e->messageNumber)) &&
         Text(x, &e->messageText) && xdr_string(x, &e->detailText, 256);
}
inline bool_t Status(XDR *x, ZQStatusList *s) {
  return xdr_array(x, reinterpret_cast<char **>(&s->entries), &s->count, kNoMax,
                   sizeof(ZQStatusEntry), reinterpret_cast<xdrproc_t>(Entry));
}
inline bool_t Properties(XDR *x, ZQPropertyList *p) { return List<xdr_ZQPropertyValue>(x, p); }

inline bool_t Control(XDR *x, ZQCallContextRecord *r) {
  char **strings[] = {&r->strings.textA, &r->strings.textB, &r->strings.textC,
                      &r->strings.textD, &r->strings.textE, &r->strings.textF};
  if (!xdr_int(x, reinterpret_cast<int *>(&r->firstNumber)) || !xdr_int(x, &r->time) ||
      !Text(x, &r->firstName) || !Text(x, &r->secondName) || !xdr_u_int(x, &r->byteList.type) ||
      !xdr_array(x, reinterpret_cast<char **>(&r->byteList.bytes.bytes), &r->byteList.bytes.count,
                 kNoMax, 1, reinterpret_cast<xdrproc_t>(xdr_u_char)) ||
      !Text(x, &r->thirdName))
    return FALSE;
  for (char **s : strings)
    if (!Text(x, s)) return FALSE;
  return xdr_u_int(x, &r->numberA) && xdr_u_int(x, &r->numberB) && xdr_u_int(x, &r->numberC) &&
         xdr_u_int(x, &r->numberD) && Properties(x, &r->properties) &&
         xdr_int(x, &r->secondTime) && xdr_u_int(x, &r->numberE) && xdr_u_int(x, &r->numberF) &&
         xdr_u_int(x, &r->numberG) && xdr_u_int(x, &r->numberH) && xdr_int(x, &r->lastNumber) &&
         xdr_u_char(x, &r->flag);
}

// libtirpc cannot send a null text, so every text of the control record is set.
inline void SetControl(ZQCallContextRecord *r) {
  static char empty[] = "";
  r->firstName = r->secondName = r->thirdName = empty;
  r->strings = {empty, empty, empty, empty, empty, empty};
}

inline std::vector<char> &Wire() {
  static std::vector<char> wire(64u << 20);
  return wire;
}

template <class T>
using Codec = bool_t (*)(XDR *, T *);

template <class T, Codec<T> codec>
void Encode(benchmark::State &state, T object) {
  std::vector<char> &wire = Wire();
  for (auto _ : state) {
    XDR x;
    zq_xdrmem_create(&x, wire.data(), static_cast<u_int>(wire.size()), XDR_ENCODE, nullptr);
    if (!codec(&x, &object)) state.SkipWithError("encode failed");
    benchmark::DoNotOptimize(wire.data());
  }
}

// Decodes what the writer encoded, then releases it with the same codec in free mode; the step
// left out (decoding or releasing) runs with the clock stopped.
template <class T, Codec<T> codec, Codec<T> writer, bool timeDecode = true, bool timeFree = true>
void DecodeFree(benchmark::State &state, T object) {
  std::vector<char> &wire = Wire();
  XDR w;
  zq_xdrmem_create(&w, wire.data(), static_cast<u_int>(wire.size()), XDR_ENCODE, nullptr);
  if (!writer(&w, &object)) state.SkipWithError("encode failed");
  const u_int size = xdr_getpos(&w);
  for (auto _ : state) {
    if (!timeDecode) state.PauseTiming();
    T decoded;
    memset(&decoded, 0, sizeof decoded);
    XDR x;
    zq_xdrmem_create(&x, wire.data(), size, XDR_DECODE, nullptr);
    if (!codec(&x, &decoded)) state.SkipWithError("decode failed");
    if (!timeDecode) state.ResumeTiming();
    if (!timeFree) state.PauseTiming();
    XDR f;
    zq_xdrmem_create(&f, nullptr, 0, XDR_FREE, nullptr);
    codec(&f, &decoded);
    if (!timeFree) state.ResumeTiming();
  }
}

// Registers "NAME/generated" and "NAME/libtirpc" for encoding and for decoding+freeing object
// (with split, for decoding and for freeing apart), and adds their ratio pairs.
// The baseline must code what the generated codec codes, or the ratio means nothing.
template <class T, Codec<T> generated, Codec<T> written>
void RegisterPair(const std::string &name, const T &object, RatioPairs *pairs,
                  bool split = false) {
  std::vector<char> a(Wire().size() / 2), b(a.size());
  XDR x, y;
  zq_xdrmem_create(&x, a.data(), static_cast<u_int>(a.size()), XDR_ENCODE, nullptr);
  zq_xdrmem_create(&y, b.data(), static_cast<u_int>(b.size()), XDR_ENCODE, nullptr);
  T copy = object;
  if (!generated(&x, &copy) || !written(&y, &copy) || xdr_getpos(&x) != xdr_getpos(&y) ||
      memcmp(a.data(), b.data(), xdr_getpos(&x)) != 0) {
    std::fprintf(stderr, "%s: the baseline codes other bytes than the generated codec\n",
                 name.c_str());
    std::exit(1);
  }
  using Run = void (*)(benchmark::State &, T);
  struct Step {
    const char *what;
    Run library, baseline;
  };
  const Step together[] = {
      {"Encode", Encode<T, generated>, Encode<T, written>},
      {"DecodeFree", DecodeFree<T, generated, written>, DecodeFree<T, written, written>}};
  const Step apart[] = {
      {"Encode", Encode<T, generated>, Encode<T, written>},
      {"Decode", DecodeFree<T, generated, written, true, false>,
       DecodeFree<T, written, written, true, false>},
      {"Free", DecodeFree<T, generated, written, false, true>,
       DecodeFree<T, written, written, false, true>}};
  auto add = [&](const Step &s) {
    benchmark::RegisterBenchmark((name + s.what + "/generated").c_str(), s.library, object);
    benchmark::RegisterBenchmark((name + s.what + "/libtirpc").c_str(), s.baseline, object);
    pairs->push_back({name + s.what + "/generated", name + s.what + "/libtirpc"});
  };
  if (split) {
    for (const Step &s : apart) add(s);
  } else {
    for (const Step &s : together) add(s);
  }
}

}  // namespace zq::bench::hand

#endif
