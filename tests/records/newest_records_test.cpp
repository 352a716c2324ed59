// Records of the newest generation only (service entry, multiple fields, the named object with
// guarded content, the small records), against bytes worked out by hand from their field lists.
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

using zq::test::mem::Decode;
using zq::test::mem::Encode;
using zq::test::mem::Release;
using zq::test::record::DecodesWhole;
using zq::test::record::Zeroed;
using zq::test::wire::Control;
using zq::test::wire::Padded;
using zq::test::wire::Zeros;
using namespace zq::test::samples;  // NOLINT: the shared samples and checks
#define ROW ZQ_ROW

// A fixed 255-byte slot on the wire: the text, NULs to 255 bytes, one byte of padding.
Bytes Slot(const std::string &text) { return Cat({Padded(text), Zeros(256 - Padded(text).size())}); }

// --- What the records are filled with

ZQName names[] = {"f1", "f2"};
ZQAccountName owners[] = {"bob", "ann"};
ZQFlagByte flags[] = {1, 0};
ZQCountedString helps[] = {{2, S("h1")}, {2, S("h2")}};
ZQCountedString diaries[] = {{1, S("d")}, {1, S("e")}};
uint32_t dataTypes[] = {2, 4}, options[] = {1, 2}, modes[] = {3, 4}, fourths[] = {9, 8};
ZQValue defaults[] = {{2, {}}, {2, {}}};
ZQPropertyList noProperties = {0, nullptr};
ZQTimestamp times[] = {10, 11};
uint32_t further[] = {10, 11};

void SetDefaults() { defaults[0].u.integer = 12, defaults[1].u.integer = 13; }

const Bytes kNamesFixed = Cat({Word(2), Slot("f1"), Slot("f2")});
const Bytes kNamesInline = Cat({Word(2), Text("f1"), Text("f2")});
const Bytes kOwnersFixed = Cat({Word(2), Slot("bob"), Slot("ann")});
const Bytes kOwnersInline = Cat({Word(2), Text("bob"), Text("ann")});
const Bytes kFlags = Cat({Word(2), Word(1), Word(0)});
const Bytes kHelps = Cat({Word(2), Text("h1"), Text("h2")});
const Bytes kDiaries = Cat({Word(2), Text("d"), Text("e")});
const Bytes kDefaults = Cat({Word(2), Word(2), Word(12), Word(2), Word(13)});
const Bytes kOneLimit = Cat({Word(1), Word(0)});  // a data type without limits: the kind alone
const Bytes kOneEmptyProperties = Cat({Word(1), Word(0)});
const auto kInts = [](uint32_t a, uint32_t b) { return Cat({Word(2), Word(a), Word(b)}); };

// The parallel lists of the create call: names, limits and owners change type by version, the
// C members stay.
const auto kCreateFields = [](auto &r) {
  SetDefaults();
  r.schema = S("form"), r.fieldIds = fieldIds, r.reserveIds = {2, flags}, r.names = {2, names};
  r.dataTypes = {2, dataTypes}, r.options = {2, options}, r.createModes = {2, modes};
  r.fourthSettings = {2, fourths}, r.defaults = {2, defaults};
  static std::remove_pointer_t<decltype(r.limits.items)> limit{};
  r.limits = {1, &limit};
  r.helpTexts = {2, helps}, r.owners = {2, owners}, r.diaries = {2, diaries};
};
const auto kCreateWithProperties = [](auto &r) {
  kCreateFields(r);
  r.properties = {1, &noProperties};
};
Bytes CreateWire(const Bytes &names, const Bytes &owners) {
  return Cat({Control(5), kSchema, kFieldIds, kFlags, names, Word(0), kInts(2, 4), kInts(1, 2),
              kInts(3, 4), kInts(9, 8), kDefaults, Word(0), kOneLimit, Word(0), kHelps, owners,
              kDiaries});
}
const auto kSetFields = [](auto &r) {
  SetDefaults();
  r.schema = S("form"), r.fieldIds = fieldIds, r.names = {2, names};
  r.changeMasks = {2, dataTypes}, r.options = {2, options}, r.createModes = {2, modes};
  r.fourthSettings = {2, fourths}, r.defaults = {2, defaults};
  static std::remove_pointer_t<decltype(r.limits.items)> limit{};
  r.limits = {1, &limit};
  r.helpTexts = {2, helps}, r.owners = {2, owners}, r.diaries = {2, diaries};
  r.furtherValues = {2, further};
};
const auto kSetWithProperties = [](auto &r) {
  kSetFields(r);
  r.properties = {1, &noProperties};
};
Bytes SetWire(const Bytes &names, const Bytes &owners) {
  return Cat({Control(5), kSchema, kFieldIds, names, kInts(2, 4), Word(0), kInts(1, 2),
              kInts(3, 4), kInts(9, 8), kDefaults, Word(0), kOneLimit, Word(0), kHelps, owners,
              kDiaries, kInts(10, 11)});
}

const auto kServiceArgs = [](auto &r) {
  r.schema = S("form"), r.entryId = id, r.values = *Values(), r.fieldIds = fieldIds;
  r.valuesWanted = 1;
};
const auto kServiceReturn = [](auto &r) {
  r.values = *Values();
  SetStatus(r.status);
};
const auto kCreatedIds = [](auto &r) {
  r.fieldIds = fieldIds;
  SetStatus(r.status);
};
const auto kFieldStatus = [](auto &r) {
  static ZQStatusList perField[2] = {{0, nullptr}, {0, nullptr}};
  SetStatus(perField[1]);
  r.fieldStatus = {2, perField};
  SetStatus(r.status);
};

// --- The named object
const auto kObjectSingle = [](auto &r) {
  static char content[] = {1, 2, 3, 4, 5};
  r.bytesA = {1, S("a")}, r.changed = 77;
  memcpy(r.owner, "bob", 4), memcpy(r.lastChangedBy, "ann", 4);
  r.bytesB = {1, S("b")}, r.bytesC = {0, nullptr}, r.bytesD = {2, S("dd")};
  r.bytesE = {1, S("e")}, r.content = {5, content};
  SetStatus(r.status);
};
const Bytes kObjectSingleWire =
    Cat({Control(5), Text("a"), Word(77), Slot("bob"), Slot("ann"), Word(0), Text("b"), Word(0),
         Text("dd"), Text("e"), Word(5), Bytes{1, 2, 3, 4, 5, 0, 0, 0}, Status(5)});
const auto kObjectGet = [](auto &r) { r.names = {2, names}, r.changedSince = 5, r.number = 6; };
const auto kObjectMultiple = [](auto &r) {
  static ZQPropertyList props[] = {{0, nullptr}};
  static ZQCountedString one[] = {{1, S("x")}};
  r.found = {2, flags}, r.names = {2, names}, r.textsA = {2, helps}, r.changed = {2, times};
  r.textsB = {1, one}, r.textsC = {0, nullptr}, r.owners = {2, owners};
  r.lastChangedBy = {2, owners}, r.textsD = {2, diaries}, r.properties = {1, props};
  r.numbers = {2, options}, r.textsE = {1, one}, r.bytes = {3, S("xyz")};
  SetStatus(r.status);
};
Bytes MultipleWire(const Bytes &names, const Bytes &owners) {
  return Cat({Control(5), kFlags, names, kHelps, kInts(10, 11), Word(1), Text("x"), Word(0),
              owners, owners, kDiaries, kOneEmptyProperties, kInts(1, 2), Word(1), Text("x"),
              Text("xyz"), Status(5)});
}
const auto kObjectSet = [](auto &r) {
  r.name = S("obj"), r.number = 2, r.textA = S("a"), r.textB = S("b"), r.textC = S("c");
  r.textD = nullptr, r.textE = S("e"), r.textF = S("f"), r.content = {2, S("zz")};
};
const Bytes kObjectSetWire = Cat({Control(5), Text("obj"), Word(2), Text("a"), Text("b"),
                                  Text("c"), Word(0), Text("e"), Text("f"), Word(0), Text("zz")});
const auto kObjectSetMore = [](auto &r) {
  kObjectSet(r);
  r.textG = S("g"), r.textH = S("h");
};
const auto kObjectDelete = [](auto &r) { r.name = S("obj"), r.flag = 1; };
const auto kObjectDeleteMore = [](auto &r) {
  kObjectDelete(r);
  r.textA = S("t"), r.textB = S("u");
};

// --- The small records
const auto kIdCount = [](auto &r) {
  r.ids = fieldIds, r.number = 3;
  if constexpr (requires { r.status; }) SetStatus(r.status);
};
const auto kNamesSince = [](auto &r) { r.since = 9, r.names = {2, names}, r.text = S("q"); };
const auto kNamesSinceProps = [](auto &r) {
  static ZQPropertyValue p = {4, {2, {}}};
  p.value.u.integer = 1;
  kNamesSince(r);
  r.properties = {1, &p};
};
const auto kTriples = [](auto &r) {
  static ZQTimeTriple t = {1, 2, 3, -4};
  r.triples = {1, &t};
  SetStatus(r.status);
};
const auto kU32 = [](auto &r) {
  r.value = 0xA0B0C0D0;
  if constexpr (requires { r.status; }) SetStatus(r.status);
};
const auto kU32Triple = [](auto &r) {
  r.first = 1, r.second = 2, r.third = 3;
  SetStatus(r.status);
};
const auto kEntryDetail = [](auto &r) {
  r.textA = S("a"), r.textB = S("bb"), r.entryId = id, r.textC = S("ccc"), r.numberA = 4;
  r.flagA = 1, r.numberB = 5, r.textD = S("dddd"), r.flagB = 0xFE;
  SetStatus(r.status);
};
const auto kValuePair = [](auto &r) {
  r.first = *Values(), r.second = {0, nullptr};
  if constexpr (requires { r.status; }) SetStatus(r.status);
};
const auto kQualifier = [](auto &r) {
  r.qualifier.operation = 5, r.qualifier.u.id = 9;
  SetStatus(r.status);
};
const auto kFlag = [](auto &r) { r.flag = 0x7F; };
const auto kValue = [](auto &r) {
  r.value.kind = 4, r.value.u.text = S("v");
  SetStatus(r.status);
};
ZQQualifiedRuleStruct Rule() {
  ZQQualifiedRuleStruct rule = Zeroed<ZQQualifiedRuleStruct>();
  rule.first = 1, rule.flag = 2, rule.second = 3, rule.qualifier.operation = 5;
  rule.qualifier.u.id = 9, rule.nameA = S("n"), rule.nameB = S("m"), rule.third = 4;
  rule.fourth = 5, rule.lastFlag = 6;
  return rule;
}
const Bytes kRuleWire = Cat({Word(1), Word(2), Word(3), Word(5), Word(9), Text("n"), Text("m"),
                             Word(4), Word(5), Word(6)});
const auto kRule = [](auto &r) { r.rule = Rule(); };
const auto kRules = [](auto &r) {
  static ZQQualifiedRuleStruct rules[1];
  rules[0] = Rule();
  r.rules = {1, rules};
  SetStatus(r.status);
};

std::vector<Row> Rows() {
  return {
      ROW(ZQServiceEntryArgs_G5, kServiceArgs, Control(5), kSchema, kId, kValues, kFieldIds,
          Word(1)),
      ROW(ZQServiceEntryReturn_G5, kServiceReturn, Control(5), kValues, Status(5)),
      // multiple fields: fixed names and older limits, then in-place names, then the properties
      ROW(ZQCreateMultipleFieldsArgs_G5a, kCreateFields, CreateWire(kNamesFixed, kOwnersFixed)),
      ROW(ZQCreateMultipleFieldsArgs_G5b, kCreateFields, CreateWire(kNamesFixed, kOwnersFixed)),
      ROW(ZQCreateMultipleFieldsArgs_G5c, kCreateFields, CreateWire(kNamesInline, kOwnersInline)),
      ROW(ZQCreateMultipleFieldsArgs_G5d, kCreateWithProperties,
          CreateWire(kNamesInline, kOwnersInline), kOneEmptyProperties),
      ROW(ZQCreateMultipleFieldsReturn_G5, kCreatedIds, Control(5), kFieldIds, Status(5)),
      ROW(ZQSetMultipleFieldsArgs_G5a, kSetFields, SetWire(kNamesFixed, kOwnersFixed)),
      ROW(ZQSetMultipleFieldsArgs_G5b, kSetFields, SetWire(kNamesFixed, kOwnersFixed)),
      ROW(ZQSetMultipleFieldsArgs_G5c, kSetFields, SetWire(kNamesInline, kOwnersInline)),
      ROW(ZQSetMultipleFieldsArgs_G5d, kSetWithProperties, SetWire(kNamesInline, kOwnersInline),
          kOneEmptyProperties),
      // one status list per field (the first empty), then the call's own
      ROW(ZQStatusListListReturn_G5, kFieldStatus, Control(5), Word(2), Word(0), Status(5),
          Status(5)),
      // the named object
      ROW(ZQBinaryObjectReturn_G5, kObjectSingle, kObjectSingleWire),
      ROW(ZQBinaryObjectArgs_G5a, kObjectGet, Control(5), kNamesFixed, Word(5), Word(6)),
      ROW(ZQBinaryObjectArgs_G5b, kObjectGet, Control(5), kNamesInline, Word(5), Word(6)),
      ROW(ZQBinaryObjectReturn2_G5a, kObjectMultiple, MultipleWire(kNamesFixed, kOwnersFixed)),
      ROW(ZQBinaryObjectReturn2_G5b, kObjectMultiple, MultipleWire(kNamesInline, kOwnersInline)),
      ROW(ZQBinaryObjectArgs2_G5a, kObjectSet, kObjectSetWire),
      ROW(ZQBinaryObjectArgs2_G5b, kObjectSetMore, kObjectSetWire, Text("g"), Text("h")),
      ROW(ZQBinaryObjectArgs3_G5a, kObjectDelete, Control(5), Text("obj"), Word(1)),
      ROW(ZQBinaryObjectArgs3_G5b, kObjectDeleteMore, Control(5), Text("obj"), Word(1), Text("t"),
          Text("u")),
      // the small records
      ROW(ZQIdListArgs_G5, kIdCount, Control(5), kFieldIds, Word(3)),
      ROW(ZQIdListCountReturn_G5, kIdCount, Control(5), kFieldIds, Word(3), Status(5)),
      ROW(ZQNamesSinceArgs_G5a, kNamesSince, Control(5), Word(9), kNamesFixed, Text("q")),
      ROW(ZQNamesSinceArgs_G5b, kNamesSince, Control(5), Word(9), kNamesInline, Text("q")),
      ROW(ZQNamesSinceArgs_G5c, kNamesSinceProps, Control(5), Word(9), kNamesInline, Text("q"),
          Word(1), Word(4), Word(2), Word(1)),
      ROW(ZQTimeTripleListReturn_G5, kTriples, Control(5), Word(1), Word(1), Word(2), Word(3),
          Word(0xFFFFFFFC), Status(5)),
      ROW(ZQU32Args_G5, kU32, Control(5), Word(0xA0B0C0D0)),
      ROW(ZQU32Return_G5, kU32, Control(5), Word(0xA0B0C0D0), Status(5)),
      ROW(ZQU32TripleReturn_G5, kU32Triple, Control(5), Word(1), Word(2), Word(3), Status(5)),
      ROW(ZQEntryDetailReturn_G5, kEntryDetail, Control(5), Text("a"), Text("bb"), kId,
          Text("ccc"), Word(4), Word(1), Word(5), Text("dddd"), Word(0xFE), Status(5)),
      ROW(ZQFieldValuePairArgs_G5, kValuePair, Control(5), kValues, Word(0)),
      ROW(ZQFieldValuePairReturn_G5, kValuePair, Control(5), kValues, Word(0), Status(5)),
      ROW(ZQQualifierReturn_G5, kQualifier, Control(5), Word(5), Word(9), Status(5)),
      ROW(ZQFlagArgs_G5, kFlag, Control(5), Word(0x7F)),
      ROW(ZQValueReturn_G5, kValue, Control(5), Word(4), Text("v"), Status(5)),
      ROW(ZQQualifiedRuleArgs_G5, kRule, Control(5), kRuleWire),
      ROW(ZQQualifiedRuleListReturn_G5, kRules, Control(5), Word(1), kRuleWire, Status(5)),
  };
}

TEST(NewestRecords, EveryVersionAgainstHandWorkedBytes) { CheckVersions(Rows()); }

TEST(NewestRecords, TruncatedInputFailsAndReleasesCleanly) { CheckTruncations(Rows()); }

TEST(NewestRecords, FourthMultipleFieldVersionsAppendOneList) {
  // the fourth versions are the third followed by one count-prefixed list
  Bytes third, fourth;
  ZQCreateMultipleFieldsArgs_G5c c = Zeroed<ZQCreateMultipleFieldsArgs_G5c>();
  ZQCreateMultipleFieldsArgs_G5d d = Zeroed<ZQCreateMultipleFieldsArgs_G5d>();
  kCreateFields(c), kCreateFields(d);
  ASSERT_TRUE(Encode(xdr_ZQCreateMultipleFieldsArgs_G5c, &c, &third));
  ASSERT_TRUE(Encode(xdr_ZQCreateMultipleFieldsArgs_G5d, &d, &fourth));
  EXPECT_EQ(fourth, Cat({third, Word(0)}));
  ZQSetMultipleFieldsArgs_G5c sc = Zeroed<ZQSetMultipleFieldsArgs_G5c>();
  ZQSetMultipleFieldsArgs_G5d sd = Zeroed<ZQSetMultipleFieldsArgs_G5d>();
  kSetFields(sc), kSetWithProperties(sd);
  ASSERT_TRUE(Encode(xdr_ZQSetMultipleFieldsArgs_G5c, &sc, &third));
  ASSERT_TRUE(Encode(xdr_ZQSetMultipleFieldsArgs_G5d, &sd, &fourth));
  EXPECT_EQ(fourth, Cat({third, kOneEmptyProperties}));
}

TEST(NewestRecords, InPlaceNamesHoldAtMost254Bytes) {
  for (size_t n : {254u, 255u}) {
    const Bytes wire = Cat({Control(5), Word(0), Word(1), Text(std::string(n, 'a')), Text("")});
    EXPECT_EQ(DecodesWhole(xdr_ZQNamesSinceArgs_G5b, wire), n <= 254) << n;
    // the fixed-slot version reads 255 bytes whatever they hold and ends them with a NUL
    ZQNamesSinceArgs_G5a fixed = Zeroed<ZQNamesSinceArgs_G5a>();
    const Bytes slot = Cat({Control(5), Word(0), Word(1), Bytes(255, 'a'), Zeros(1), Text("")});
    ASSERT_TRUE(Decode(xdr_ZQNamesSinceArgs_G5a, slot, &fixed));
    ASSERT_EQ(fixed.names.count, 1u);
    EXPECT_EQ(strlen(fixed.names.items[0]), 254u);
    Release(xdr_ZQNamesSinceArgs_G5a, &fixed);
  }
  // a slot without a NUL in its 255 bytes does not go in place
  ZQName full;
  memset(full, 'a', sizeof full);
  ZQBinaryObjectArgs_G5b get = Zeroed<ZQBinaryObjectArgs_G5b>();
  get.names = {1, &full};
  Bytes wire;
  EXPECT_FALSE(Encode(xdr_ZQBinaryObjectArgs_G5b, &get, &wire));
  full[254] = 0;
  EXPECT_TRUE(Encode(xdr_ZQBinaryObjectArgs_G5b, &get, &wire));
}

// The guarded group codes nothing of its own: the hooks sit between the fields without a byte
// on the wire, and an empty guarded list is a zero count.
TEST(NewestRecords, GuardedGroupsAddNoBytes) {
  ZQBinaryObjectReturn2_G5b r = Zeroed<ZQBinaryObjectReturn2_G5b>();
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQBinaryObjectReturn2_G5b, &r, &wire));
  EXPECT_EQ(wire, Cat({Control(5), Zeros(4 * 14)}));  // 13 lists and counted texts, the status
  ZQBinaryObjectArgs2_G5a set = Zeroed<ZQBinaryObjectArgs2_G5a>();
  ASSERT_TRUE(Encode(xdr_ZQBinaryObjectArgs2_G5a, &set, &wire));
  EXPECT_EQ(wire, Cat({Control(5), Zeros(4 * 10)}));  // eight texts, a number, a list, the content
}

// Layouts for x86-64: control record 168 bytes, a list or counted text 16, a pointer 8.
TEST(NewestRecords, InterfaceLayouts) {
  struct Case {
    const char *name;
    size_t size, want;
  } cases[] = {
      {"ZQServiceEntryArgs", sizeof(ZQServiceEntryArgs), 168 + 8 + 16 + 16 + 16 + 8},
      {"ZQServiceEntryReturn", sizeof(ZQServiceEntryReturn), 168 + 16 + 16},
      // schema, then fifteen lists; the fourth version adds the sixteenth
      {"ZQCreateMultipleFieldsArgs", sizeof(ZQCreateMultipleFieldsArgs), 168 + 8 + 16 * 16},
      {"ZQSetMultipleFieldsArgs", sizeof(ZQSetMultipleFieldsArgs), 168 + 8 + 16 * 16},
      {"ZQCreateMultipleFieldsReturn", sizeof(ZQCreateMultipleFieldsReturn), 168 + 16 + 16},
      {"ZQStatusListListReturn", sizeof(ZQStatusListListReturn), 168 + 16 + 16},
      {"ZQU32Args", sizeof(ZQU32Args), 168 + 8},
  };
  for (const Case &c : cases) EXPECT_EQ(c.size, c.want) << c.name;
  static_assert(std::is_same_v<ZQU32Args, ZQControlIntArgs>);
  EXPECT_EQ(offsetof(ZQCreateMultipleFieldsArgs, properties), 168u + 8 + 15 * 16);
}

}  // namespace
