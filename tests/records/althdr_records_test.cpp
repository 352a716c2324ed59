// Records under the alternate call header, against bytes worked out by hand from their field
// tables: both headers, every operation under each, the source text's bound by header.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "records/record_bytes.h"
#include "records/record_samples.h"
#include "records/records.h"

namespace {

using zq::test::mem::Bytes;
using zq::test::mem::Encode;
using zq::test::record::Zeroed;
using zq::test::wire::Cat;
using zq::test::wire::NewerStatus;
using zq::test::wire::Text;
using zq::test::wire::Word;
using zq::test::wire::Zeros;
using namespace zq::test::samples;  // NOLINT: the shared samples and checks
#define ROW ZQ_ROW

// Zeroed headers: the older one 80 bytes (the user a 31-byte slot), the current one 56.
const Bytes kOlder = Zeros(80);
const Bytes kCurrent = Zeros(56);

Bytes Slot(const std::string &s, size_t n) {
  return Cat({Bytes(s.begin(), s.end()), Zeros(((n + 3) & ~size_t{3}) - s.size())});
}

// {-1, 5, "bob", "en_US", {1, [0xAB]}, (no properties,) 1, 2, 3, 4}
const auto kHeader = [](auto &h) {
  h.first = -1, h.timestamp = 5;
  static unsigned char auth[] = {0xAB};
  memcpy(h.locale, "en_US", 6);
  h.authentication = {1, {1, auth}};
  h.second = 1, h.third = 2, h.fourth = 3, h.fifth = 4;
};
const auto kHeaderV1 = [](auto &h) {
  kHeader(h);
  memcpy(h.user, "bob", 4);
};
const auto kHeaderCurrent = [](auto &h) {
  kHeader(h);
  h.user = S("bob");
};
const Bytes kAuth = Cat({Word(1), Word(1), Word(0xAB)});
const Bytes kTail = Cat({Word(1), Word(2), Word(3), Word(4)});

// The prefix of the entry calls: schema "S", source "src", one mapping {"f", 8, 1}, id 9.
ZQAltFieldMapStruct mapItem = {"f", 8, 1};
void SetId(char (&slot)[16]) { memcpy(slot, "000000000000001", 16); }
void SetId(ZQEntryIdList &list) { list = id; }
const auto kMapList = [](auto &l) { l = {1, &mapItem}; };
const auto kPrefix = [](auto &r) {
  memcpy(r.schema, "S", 2);
  r.source = S("src"), r.fieldMap = {1, &mapItem}, r.id = 9;
};
const Bytes kPrefixWire =
    Cat({Slot("S", 255), Text("src"), Word(1), Slot("f", 255), Word(8), Word(1), Word(9)});

const auto kCreate = [](auto &r) {
  kPrefix(r);
  r.values = *Values();
  SetId(r.entryId);
};
const auto kCreated = [](auto &r) {
  SetId(r.entryId);
  SetStatus(r.status);
};
const auto kGet = [](auto &r) {
  kPrefix(r);
  SetId(r.entryId);
  r.fieldIds = fieldIds;
};
const auto kValuesStatus = [](auto &r) {
  r.values = *Values();
  SetStatus(r.status);
};
const auto kSet = [](auto &r) {
  kPrefix(r);
  SetId(r.entryId);
  r.values = *Values(), r.timestamp = 7;
};
const auto kDelete = [](auto &r) {
  kPrefix(r);
  SetId(r.entryId);
  r.flag = 0x81;
};
const auto kBytes = [](auto &r) {
  kPrefix(r);
  SetId(r.entryId);
  r.fieldId = 0x20000001;
};
const auto kData = [](auto &r) {
  r.data = {3, S("abc")};
  SetStatus(r.status);
};
ZQSortItem sortItem = {1, 2};
ZQEntryListField listField = {1, 20, {' '}};
const auto kList = [](auto &r) {
  kPrefix(r);
  r.listFields = {1, &listField}, r.sort = {1, &sortItem}, r.firstEntry = 10, r.maxEntries = 20;
};
const Bytes kListTail = Cat({Word(0), Word(1), Word(1), Word(20), Bytes{' '}, Zeros(11), Word(1),
                             Word(1), Word(2), Word(10), Word(20)});
const auto kWithFields = [](auto &r) {
  static ZQEntryWithFields item = {id, Values()};
  r.entries = {1, &item}, r.matches = 1;
  SetStatus(r.status);
};
const auto kStat = [](auto &r) {
  kPrefix(r);
  r.target.kind = 1, r.target.u.fieldId = 8, r.operation = 2, r.groupBy = fieldIds;
};
const auto kStatResults = [](auto &r) {
  static ZQValue group = {2, {}};
  static ZQStatisticsResult result = {{1, &group}, {2, {}}};
  group.u.integer = 5, result.result.u.integer = 12;
  r.results = {1, &result};
  SetStatus(r.status);
};
const auto kStatusOnly = [](auto &r) { SetStatus(r.status); };
ZQPropertyValue property = {60006, {2, {}}};
ZQPropertyList *Properties() {
  property.value.u.integer = 12;
  static ZQPropertyList list = {1, &property};
  return &list;
}
const Bytes kProperties = Cat({Word(1), Word(60006), Word(2), Word(12)});
const auto kPropertiesArgs = [](auto &r) { r.number = 3, r.properties = *Properties(); };
const auto kPropertiesReturn = [](auto &r) {
  r.properties = *Properties();
  SetStatus(r.status);
};
const auto kNameId = [](auto &r) {
  memcpy(r.name, "n", 2);
  r.id = 9;
};
// One named schema (kind 5), zeroed: its text is 256 characters in the older layout, 2048 in the
// current one, each a 4-byte unit.
template <class L>
void OneNamedSchema(L &list) {
  using Item = std::remove_pointer_t<decltype(list.items)>;
  static Item item;
  item = Zeroed<Item>();
  item.kind = 5;
  list = {1, &item};
}
const Bytes kNamedV2 = Cat({Word(5), Zeros(256 + 4 * 256)});
const Bytes kNamed = Cat({Word(5), Zeros(256 + 4 * 2048)});
const auto kSchemas = [](auto &r) {
  OneNamedSchema(r.schemas);
  SetStatus(r.status);
};
const auto kCandidates = [](auto &r) {
  memcpy(r.name, "n", 2);
  r.schema.kind = 5;
};
const auto kCandidatesReturn = [](auto &r) {
  r.numbers = {2, fieldIdItems};
  SetStatus(r.status);
};
const Bytes kCandidatesWire = Cat({Word(0), Word(0), kFieldIds, NewerStatus()});
ZQValue integer12 = {2, {}};
const auto kNamedValues = [](auto &r) {
  integer12.u.integer = 12;
  memcpy(r.name, "n", 2);
  r.values = {1, &integer12};
};
const auto kValuesBack = [](auto &r) {
  integer12.u.integer = 12;
  r.values = {1, &integer12};
  SetStatus(r.status);
};
const Bytes kValueList = Cat({Word(1), Word(2), Word(12)});
int32_t integers[] = {-1, 2};
const auto kIntegers = [](auto &r) { r.values = {2, integers}; };
const auto kIdTexts = [](auto &r) {
  static ZQIdText item = {7, S("t")};
  r.items = {1, &item};
};
const auto kInfoArgs = [](auto &r) { r.requests = {2, fieldIdItems}; };
const auto kInfo = [](auto &r) {
  static ZQServerInfoItem item = {55, {2, {}}};
  item.value.u.integer = 12;
  r.info = {1, &item};
  SetStatus(r.status);
};
const Bytes kKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
const auto kKeyArgs = [](auto &r) { memcpy(r.key, kKey.data(), 20); };
const auto kKeyReturn = [](auto &r) {
  kKeyArgs(r);
  r.number = -1;
  SetStatus(r.status);
};
const auto kBytesArgs = [](auto &r) { r.number = -1, r.data = {2, S("xy")}; };

std::vector<Row> Rows() {
  return {
      // entry calls on an outside schema: one entry id part, then a list
      ROW(ZQAltCreateEntryArgs_Older, kCreate, kOlder, kPrefixWire, kValues, kIdPart),
      ROW(ZQAltCreateEntryArgs_Current, kCreate, kCurrent, kPrefixWire, kValues, kId),
      ROW(ZQAltCreateEntryReturn_Older, kCreated, kOlder, kIdPart, NewerStatus()),
      ROW(ZQAltCreateEntryReturn_Current, kCreated, kCurrent, kId, NewerStatus()),
      ROW(ZQAltGetEntryArgs_Older, kGet, kOlder, kPrefixWire, kIdPart, kFieldIds),
      ROW(ZQAltGetEntryArgs_Current, kGet, kCurrent, kPrefixWire, kId, kFieldIds),
      ROW(ZQAltGetEntryReturn_Older, kValuesStatus, kOlder, kValues, NewerStatus()),
      ROW(ZQAltGetEntryReturn_Current, kValuesStatus, kCurrent, kValues, NewerStatus()),
      ROW(ZQAltSetEntryArgs_Older, kSet, kOlder, kPrefixWire, kIdPart, kValues, Word(7)),
      ROW(ZQAltSetEntryArgs_Current, kSet, kCurrent, kPrefixWire, kId, kValues, Word(7)),
      ROW(ZQAltDeleteEntryArgs_Older, kDelete, kOlder, kPrefixWire, kIdPart, Word(0x81)),
      ROW(ZQAltDeleteEntryArgs_Current, kDelete, kCurrent, kPrefixWire, kId, Word(0x81)),
      ROW(ZQAltGetEntryBytesArgs_Older, kBytes, kOlder, kPrefixWire, kIdPart, Word(0x20000001)),
      ROW(ZQAltGetEntryBytesArgs_Current, kBytes, kCurrent, kPrefixWire, kId, Word(0x20000001)),
      ROW(ZQAltGetEntryBytesReturn_Older, kData, kOlder, Text("abc"), NewerStatus()),
      ROW(ZQAltGetEntryBytesReturn_Current, kData, kCurrent, Text("abc"), NewerStatus()),
      ROW(ZQAltGetListEntryWithFieldsArgs_Older, kList, kOlder, kPrefixWire, kListTail),
      ROW(ZQAltGetListEntryWithFieldsArgs_Current, kList, kCurrent, kPrefixWire, kListTail),
      ROW(ZQAltGetListEntryWithFieldsReturn_Older, kWithFields, kOlder, Word(1), kId, Word(1),
          kValues, Word(1), NewerStatus()),
      ROW(ZQAltGetListEntryWithFieldsReturn_Current, kWithFields, kCurrent, Word(1), kId,
          Word(1), kValues, Word(1), NewerStatus()),
      ROW(ZQAltStatisticsArgs_Older, kStat, kOlder, kPrefixWire, Word(0), Word(1), Word(8),
          Word(2), kFieldIds),
      ROW(ZQAltStatisticsArgs_Current, kStat, kCurrent, kPrefixWire, Word(0), Word(1), Word(8),
          Word(2), kFieldIds),
      ROW(ZQAltStatisticsReturn_Older, kStatResults, kOlder, Word(1), Word(1), Word(2), Word(5),
          Word(2), Word(12), NewerStatus()),
      ROW(ZQAltStatisticsReturn_Current, kStatResults, kCurrent, Word(1), Word(1), Word(2),
          Word(5), Word(2), Word(12), NewerStatus()),
      ROW(ZQAltStatusReturn_Older, kStatusOnly, kOlder, NewerStatus()),
      ROW(ZQAltStatusReturn_Current, kStatusOnly, kCurrent, NewerStatus()),
      // the other operations
      ROW(ZQAltPropertiesArgs_Older, kPropertiesArgs, kOlder, Word(3), kProperties),
      ROW(ZQAltPropertiesArgs_Current, kPropertiesArgs, kCurrent, Word(3), kProperties),
      ROW(ZQAltPropertiesReturn_Older, kPropertiesReturn, kOlder, kProperties, NewerStatus()),
      ROW(ZQAltPropertiesReturn_Current, kPropertiesReturn, kCurrent, kProperties, NewerStatus()),
      ROW(ZQAltNameIdArgs_Older, kNameId, kOlder, Slot("n", 255), Word(9)),
      ROW(ZQAltNameIdArgs_Current, kNameId, kCurrent, Slot("n", 255), Word(9)),
      ROW(ZQAltControlOnlyArgs_Older, [](auto &) {}, kOlder),
      ROW(ZQAltControlOnlyArgs_Current, [](auto &) {}, kCurrent),
      ROW(ZQAltControlOnlyReturn_Older, kSchemas, kOlder, Word(1), kNamedV2, NewerStatus()),
      ROW(ZQAltControlOnlyReturn_Current, kSchemas, kCurrent, Word(1), kNamed, NewerStatus()),
      ROW(ZQAltExtFieldCandidatesArgs_Older, kCandidates, kOlder, Slot("n", 255), kNamedV2),
      ROW(ZQAltExtFieldCandidatesArgs_Current, kCandidates, kCurrent, Slot("n", 255), kNamed),
      ROW(ZQAltExtFieldCandidatesReturn_Oldera, kCandidatesReturn, kOlder, kCandidatesWire),
      ROW(ZQAltExtFieldCandidatesReturn_Olderb, kCandidatesReturn, kOlder, kCandidatesWire),
      ROW(ZQAltExtFieldCandidatesReturn_Currenta, kCandidatesReturn, kCurrent, kCandidatesWire),
      ROW(ZQAltExtFieldCandidatesReturn_Currentb, kCandidatesReturn, kCurrent, kCandidatesWire),
      ROW(ZQAltNamedValuesArgs_Older, kNamedValues, kOlder, Slot("n", 255), kValueList),
      ROW(ZQAltNamedValuesArgs_Current, kNamedValues, kCurrent, Slot("n", 255), kValueList),
      ROW(ZQAltNamedValuesReturn_Older, kValuesBack, kOlder, kValueList, NewerStatus()),
      ROW(ZQAltNamedValuesReturn_Current, kValuesBack, kCurrent, kValueList, NewerStatus()),
      ROW(ZQAltIntegerListArgs_Older, kIntegers, kOlder, Word(2), Word(0xFFFFFFFF), Word(2)),
      ROW(ZQAltIdTextListArgs_Older, kIdTexts, kOlder, Word(1), Word(7), Text("t")),
      ROW(ZQAltIdTextListArgs_Current, kIdTexts, kCurrent, Word(1), Word(7), Text("t")),
      ROW(ZQAltServerInfoArgs_Older, kInfoArgs, kOlder, kFieldIds),
      ROW(ZQAltServerInfoArgs_Current, kInfoArgs, kCurrent, kFieldIds),
      ROW(ZQAltServerInfoReturn_Older, kInfo, kOlder, Word(1), Word(55), Word(2), Word(12),
          NewerStatus()),
      ROW(ZQAltServerInfoReturn_Current, kInfo, kCurrent, Word(1), Word(55), Word(2), Word(12),
          NewerStatus()),
      ROW(ZQAltKey20Args_Older, kKeyArgs, kOlder, kKey),
      ROW(ZQAltKey20Args_Current, kKeyArgs, kCurrent, kKey),
      ROW(ZQAltKey20Return_Older, kKeyReturn, kOlder, kKey, Word(0xFFFFFFFF), NewerStatus()),
      ROW(ZQAltKey20Return_Current, kKeyReturn, kCurrent, kKey, Word(0xFFFFFFFF), NewerStatus()),
      ROW(ZQAltBytesArgs_Older, kBytesArgs, kOlder, Word(0xFFFFFFFF), Text("xy")),
      ROW(ZQAltBytesArgs_Current, kBytesArgs, kCurrent, Word(0xFFFFFFFF), Text("xy")),
      ROW(ZQAltBytesReturn_Older, kData, kOlder, Text("abc"), NewerStatus()),
      ROW(ZQAltBytesReturn_Current, kData, kCurrent, Text("abc"), NewerStatus()),
  };
}

// The headers themselves, the field mapping and the headerless property records.
std::vector<Row> Plain() {
  return {
      // the older user a fixed 31-byte slot (32 on the wire), the current one a counted string;
      // the locale 16 bytes in both
      ROW(ZQAltControlStructV1, kHeaderV1, Word(0xFFFFFFFF), Word(5), Slot("bob", 31),
          Slot("en_US", 16), kAuth, kTail),
      ROW(ZQAltControlStruct, kHeaderCurrent, Word(0xFFFFFFFF), Word(5), Text("bob"),
          Slot("en_US", 16), kAuth, Word(0), kTail),
      ROW(ZQAltFieldMapStruct, [](auto &m) { m = mapItem; }, Slot("f", 255), Word(8), Word(1)),
      ROW(ZQAltFieldMapList, kMapList, Word(1), Slot("f", 255),
          Word(8), Word(1)),
      ROW(ZQPropertyRequest, kPropertiesArgs, Word(3), kProperties),
      ROW(ZQPropertyReply, kPropertiesReturn, kProperties, NewerStatus()),
  };
}

TEST(AltHeaderRecords, EveryVersionAgainstHandWorkedBytes) {
  CheckVersions(Rows());
  for (const Row &r : Plain()) EXPECT_EQ(r.got, r.want) << r.version;
}

TEST(AltHeaderRecords, TruncatedInputFailsAndReleasesCleanly) {
  CheckTruncations(Rows());
  CheckTruncations(Plain());
}

TEST(AltHeaderRecords, HostileCountsAllocateNothingForTheirItems) {
  CheckHostileCounts({
      {"ZQAltControlStruct", Zeros(8 + 4 + 16 + 4)},  // the authentication bytes
      {"ZQAltControlStruct", Zeros(8 + 4 + 16 + 8)},  // the properties
      {"ZQAltCreateEntryArgs_Current", Cat({kCurrent, Zeros(256 + 4)})},
      {"ZQAltCreateEntryArgs_Older", Cat({kOlder, Zeros(256 + 4 + 4 + 4)})},
      {"ZQAltGetListEntryWithFieldsReturn_Current", kCurrent},
      {"ZQAltControlOnlyReturn_Older", kOlder},
      {"ZQAltExtFieldCandidatesReturn_Currentb", Cat({kCurrent, Word(0)})},
  });
}

// Zeroed, the older header takes 80 bytes and the current one 56.
TEST(AltHeaderRecords, ZeroedHeaders) {
  ZQAltControlStructV1 older = Zeroed<ZQAltControlStructV1>();
  ZQAltControlStruct current = Zeroed<ZQAltControlStruct>();
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQAltControlStructV1, &older, &wire));
  EXPECT_EQ(wire, Zeros(80));
  ASSERT_TRUE(Encode(xdr_ZQAltControlStruct, &current, &wire));
  EXPECT_EQ(wire, Zeros(56));
}

// The source text of every entry call holds 256 bytes under the older header and 2048 under the
// current one: the maximum encodes and decodes, one more fails.
TEST(AltHeaderRecords, SourceTextBoundByHeader) {
  struct Case {
    const char *codec;
    size_t offset;  // of the source text in the record
    size_t header;  // zeroed header bytes on the wire
    size_t max;
  };
#define OLDER(F) {#F "_Older", offsetof(F##_Older, source), 80, 256}
#define CURRENT(F) {#F "_Current", offsetof(F##_Current, source), 56, 2048}
#define BOTH(F) OLDER(F), CURRENT(F)
  const Case cases[] = {
      BOTH(ZQAltCreateEntryArgs),   BOTH(ZQAltGetEntryArgs),
      BOTH(ZQAltSetEntryArgs),      BOTH(ZQAltDeleteEntryArgs),
      BOTH(ZQAltGetEntryBytesArgs), BOTH(ZQAltGetListEntryWithFieldsArgs),
      BOTH(ZQAltStatisticsArgs),
  };
#undef BOTH
#undef CURRENT
#undef OLDER
  for (const Case &k : cases) {
    const zq::gen::CodecInfo *c = Find(k.codec);
    ASSERT_NE(c, nullptr) << k.codec;
    for (size_t n : {size_t{257}, k.max, k.max + 1}) {
      SCOPED_TRACE(std::string(k.codec) + " " + std::to_string(n));
      std::string source(n, 's');
      std::vector<char> record(c->size, 0);
      char *text = source.data();
      memcpy(record.data() + k.offset, &text, sizeof text);
      std::vector<char> buf(16384);
      XDR x;
      zq_xdrmem_create(&x, buf.data(), static_cast<u_int>(buf.size()), XDR_ENCODE, nullptr);
      const bool fits = n <= k.max;
      EXPECT_EQ(c->codec(&x, record.data()), fits);
      if (!fits) continue;
      // what was encoded decodes whole; with one more byte of source it is refused
      Bytes wire(buf.begin(), buf.begin() + xdr_getpos(&x));
      EXPECT_TRUE(DecodeErased(*c, wire));
      const size_t at = k.header + 256;
      Bytes longer(wire.begin(), wire.begin() + static_cast<long>(at));
      longer = Cat({longer, Text(source + "s"),
                    Bytes(wire.begin() + static_cast<long>(at + Text(source).size()), wire.end())});
      EXPECT_EQ(DecodeErased(*c, longer), n + 1 <= k.max);
    }
  }
}

// A statistics target of operand kind 0 codes its kind alone.
TEST(AltHeaderRecords, EmptyStatisticsTarget) {
  ZQAltStatisticsArgs_Current args = Zeroed<ZQAltStatisticsArgs_Current>();
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQAltStatisticsArgs_Current, &args, &wire));
  // header, schema slot, source, mapping, id, qualifier, target kind, operation, group ids
  EXPECT_EQ(wire, Cat({kCurrent, Zeros(256), Zeros(4 * 7)}));
}

}  // namespace
