// The generated entry-batch codec against a hand-written libtirpc sequence on the same data: a
// batch of 1,000 create items of 20 values each. Both code the control records and the value
// lists with the library's codecs; the batch, its union and the create record are the ones
// compared.
#include <string>
#include <vector>

#include "bench/records/hand_records.h"

namespace {

namespace hand = zq::bench::hand;

constexpr u_int kItems = 1000;
constexpr u_int kValues = 20;

// --- the hand-written libtirpc sequence

bool_t HandCreate(XDR *x, ZQCreateEntryArgs_G5 *a) {
  return xdr_ZQCallContextRecord(x, &a->control) && xdr_string(x, &a->schema, 255) &&
         xdr_ZQFieldValueList(x, &a->values);
}

template <class T, bool_t (*codec)(XDR *, T *)>
bool_t Arm(XDR *x, void *p) {
  return codec(x, static_cast<T *>(p));
}

// Every arm of the union, as libtirpc's union primitive takes them.
const xdr_discrim kArms[] = {
    {1, reinterpret_cast<xdrproc_t>(Arm<ZQCreateEntryArgs_G5, HandCreate>)},
    {2, reinterpret_cast<xdrproc_t>(Arm<ZQSetEntryArgs_G5a, xdr_ZQSetEntryArgs_G5a>)},
    {3, reinterpret_cast<xdrproc_t>(Arm<ZQDeleteEntryArgs_G5, xdr_ZQDeleteEntryArgs_G5>)},
    {4, reinterpret_cast<xdrproc_t>(Arm<ZQMergeEntryArgs_G5b, xdr_ZQMergeEntryArgs_G5b>)},
    {5, reinterpret_cast<xdrproc_t>(Arm<ZQEntryBatchTextArgs_G5, xdr_ZQEntryBatchTextArgs_G5>)},
    {6, reinterpret_cast<xdrproc_t>(Arm<ZQEntryBatchTextArgs2_G5, xdr_ZQEntryBatchTextArgs2_G5>)},
    {7, reinterpret_cast<xdrproc_t>(Arm<ZQEntryBatchTextArgs3_G5, xdr_ZQEntryBatchTextArgs3_G5>)},
    {__dontcare__, nullptr},
};

bool_t HandNothing(XDR *, void *) { return TRUE; }

bool_t HandItem(XDR *x, ZQEntryCallUnion_G5b *u) {
  return xdr_union(x, reinterpret_cast<enum_t *>(&u->kind), reinterpret_cast<char *>(&u->u),
                   kArms, u->kind == 0 ? reinterpret_cast<xdrproc_t>(HandNothing) : nullptr);
}

bool_t HandBatch(XDR *x, ZQEntryBatchArgs_G5b *b) {
  return xdr_ZQCallContextRecord(x, &b->control) && hand::List<HandItem>(x, &b->calls);
}

// --- the data: every other value an integer, the others texts

ZQEntryBatchArgs_G5b Batch() {
  static std::vector<std::string> texts;
  static std::vector<ZQFieldValue> values(kItems * kValues);
  static std::vector<ZQEntryCallUnion_G5b> items(kItems);
  static char schema[] = "a schema";
  for (u_int i = 0; i < kValues; ++i) texts.push_back("value " + std::to_string(i));
  for (u_int n = 0; n < kItems; ++n) {
    ZQFieldValue *v = &values[n * kValues];
    for (u_int i = 0; i < kValues; ++i) {
      v[i].fieldId = 536870913 + i;
      if (i % 2) {
        v[i].value.kind = 4, v[i].value.u.text = texts[i].data();
      } else {
        v[i].value.kind = 2, v[i].value.u.integer = static_cast<int32_t>(n);
      }
    }
    ZQEntryCallUnion_G5b &item = items[n];
    memset(&item, 0, sizeof item);
    item.kind = 1;
    hand::SetControl(&item.u.create.control);
    item.u.create.schema = schema;
    item.u.create.values = {kValues, v};
  }
  ZQEntryBatchArgs_G5b b;
  memset(&b, 0, sizeof b);
  hand::SetControl(&b.control);
  b.calls = {kItems, items.data()};
  return b;
}

}  // namespace

int main(int argc, char **argv) {
  zq::bench::RatioPairs pairs;
  hand::RegisterPair<ZQEntryBatchArgs_G5b, xdr_ZQEntryBatchArgs_G5b, HandBatch>("EntryBatchArgs",
                                                                                Batch(), &pairs);
  return zq::bench::RunWithRatios(argc, argv, pairs);
}
