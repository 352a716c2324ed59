// Generated codecs against hand-written libtirpc sequences on the same data: the entry list
// result with 10,000 entries and the change of an entry with 1,000 values.
#include <string>
#include <vector>

#include "bench/records/hand_records.h"

namespace {

namespace hand = zq::bench::hand;

constexpr u_int kEntries = 10000;
constexpr u_int kValues = 1000;

// --- the hand-written libtirpc sequences

bool_t HandIdPart(XDR *x, char *part) { return xdr_opaque(x, part, sizeof(ZQEntryId)); }
bool_t HandListItem(XDR *x, ZQEntryListItem *i) {
  return hand::List<HandIdPart>(x, &i->entryId) && xdr_string(x, &i->text, 255);
}
bool_t HandListReturn(XDR *x, ZQGetListEntryReturn *r) {
  return hand::Control(x, &r->control) && hand::List<HandListItem>(x, &r->entries) &&
         xdr_u_int(x, &r->matches) && hand::Status(x, &r->status);
}
// The value kinds of the data: integers and texts.
bool_t HandFieldValue(XDR *x, ZQFieldValue *v) {
  // The kind is coded before the value because the next line picks the member of u by it, when
  // decoding and freeing as well. Kind 2 is an integer and anything else is taken as text, so the
  // data must keep to these two forms.
  if (!xdr_u_int(x, &v->fieldId) || !xdr_u_int(x, &v->value.kind)) return FALSE;
  return v->value.kind == 2 ? xdr_int(x, &v->value.u.integer) : hand::Text(x, &v->value.u.text);
}
bool_t HandSetArgs(XDR *x, ZQSetEntryArgs *a) {
  return hand::Control(x, &a->control) && xdr_string(x, &a->schema, 255) &&
         hand::List<HandIdPart>(x, &a->entryId) && hand::List<HandFieldValue>(x, &a->values) &&
         xdr_int(x, &a->timestamp) && xdr_u_int(x, &a->option);
}

// --- the data

ZQEntryId idPart = "000000000000001";

ZQGetListEntryReturn ListResult() {
  static std::vector<std::string> texts;
  static std::vector<ZQEntryListItem> items(kEntries);
  // All texts are added before a pointer to one is taken: a growing vector moves its strings, and
  // a short string may keep its characters inside itself. Both vectors are static because the
  // returned record only points into them.
  for (u_int i = 0; i < kEntries; ++i) texts.push_back("entry line " + std::to_string(i));
  for (u_int i = 0; i < kEntries; ++i) items[i] = {{1, &idPart}, texts[i].data()};
  ZQGetListEntryReturn r;
  // Leaves the status list, and the properties and byte list of the control record, empty.
  // SetControl has to come after it, since this would null the text pointers set there.
  memset(&r, 0, sizeof r);
  hand::SetControl(&r.control);
  r.entries = {kEntries, items.data()};
  r.matches = kEntries;
  return r;
}

// Every other value an integer, the others texts.
ZQSetEntryArgs SetArgs() {
  static std::vector<std::string> texts;
  static std::vector<ZQFieldValue> values(kValues);
  static char schema[] = "a schema";
  for (u_int i = 0; i < kValues; ++i) texts.push_back("value " + std::to_string(i));
  for (u_int i = 0; i < kValues; ++i) {
    values[i].fieldId = 536870913 + i;
    // i = 0 gives kind 2 with the integer 0, i = 1 gives kind 4 with the text "value 1". Kind and
    // member of u must be set together, as HandFieldValue goes by the kind alone.
    if (i % 2) {
      values[i].value.kind = 4, values[i].value.u.text = texts[i].data();
    } else {
      values[i].value.kind = 2, values[i].value.u.integer = static_cast<int32_t>(i);
    }
  }
  ZQSetEntryArgs a;
  memset(&a, 0, sizeof a);
  hand::SetControl(&a.control);
  a.schema = schema;
  a.entryId = {1, &idPart};
  a.values = {kValues, values.data()};
  a.timestamp = 1700000000;
  return a;
}

}  // namespace

int main(int argc, char **argv) {
  zq::bench::RatioPairs pairs;
  hand::RegisterPair<ZQGetListEntryReturn, xdr_ZQGetListEntryReturn, HandListReturn>(
      "GetListEntryReturn", ListResult(), &pairs);
  hand::RegisterPair<ZQSetEntryArgs, xdr_ZQSetEntryArgs, HandSetArgs>("SetEntryArgs", SetArgs(),
                                                                        &pairs);
  return zq::bench::RunWithRatios(argc, argv, pairs);
}
