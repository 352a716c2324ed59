// Generated codecs against hand-written libtirpc sequences on the same data: a list of 10,000
// names (fixed slots and in place) and the name-list result of the list reads.
#include <cstdio>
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

}  // namespace

int main(int argc, char **argv) {
  ZQNameList list = {kNames, Names()};
  ZQNameListReturn result = Result();
  zq::bench::RatioPairs pairs;
  hand::RegisterPair<ZQNameList, xdr_ZQNameList, hand::List<hand::Slot, ZQNameList>>(
      "NameList", list, &pairs);
  hand::RegisterPair<ZQNameList, xdr_ZQInlineNameList, hand::List<hand::InlineSlot, ZQNameList>>(
      "InlineNameList", list, &pairs);
  using R = ZQNameListReturn;
  hand::RegisterPair<R, xdr_ZQNameListReturn_G5b,
                     HandNameListReturn<hand::List<hand::InlineSlot, ZQAccountNameList>>>(
      "NameListReturnG5b", result, &pairs);
  hand::RegisterPair<R, xdr_ZQNameListReturn_G5a,
                     HandNameListReturn<hand::List<hand::Slot, ZQAccountNameList>>>(
      "NameListReturnG5a", result, &pairs);
  return zq::bench::RunWithRatios(argc, argv, pairs);
}
