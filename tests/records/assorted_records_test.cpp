// The assorted records of the middle generations, the menu-definition results and the
// outside-schema candidates, against bytes worked out by hand from their field tables: element
// types, the generation of each nested union, the versioned address maximum under the library's
// own protocol version, the optional character and the older qualifier.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "records/record_samples.h"
#include "records/record_support.h"
#include "records/records.h"

namespace {

using zq::test::mem::Decode;
using zq::test::mem::Encode;
using zq::test::mem::Release;
using zq::test::record::Coded;
using zq::test::record::Zeroed;
using zq::test::rec::ExpectMaxima;
using zq::test::rec::Slot;
using zq::test::wire::Control;
using zq::test::wire::Zeros;
using namespace zq::test::samples;  // NOLINT: the shared samples and checks
#define ROW ZQ_ROW

template <class L>
using ItemOf = std::remove_pointer_t<decltype(L::items)>;

// --- What the records are filled with, and the same on the wire

int32_t integers[] = {-1, 2};
const Bytes kIntegers = Cat({Word(2), Word(0xFFFFFFFF), Word(2)});

ZQIdText idText = {7, S("ab")};
const Bytes kIdTexts = Cat({Word(1), Word(7), Text("ab")});

ZQLegacyName legacyName = "x";
ZQCountedString countedX = {2, S("x")};  // its NUL counted
ZQCountedString countedY = {2, S("y")};
const Bytes kCountedX = Cat({Word(1), Word(2), Bytes{'x', 0, 0, 0}});
const Bytes kCountedY = Cat({Word(1), Word(2), Bytes{'y', 0, 0, 0}});

const Bytes kKey = [] {
  Bytes b;
  for (int i = 0; i < 20; ++i) b.push_back(static_cast<uint8_t>(0xA0 + i));
  return b;
}();

const Bytes kGuarded = Cat({Word(3), Bytes{'a', 'b', 'c', 0}});

ZQNamedIntPair pair = {"p", {1, {-1, 2}}};
const Bytes kPair = Cat({Slot("p", 255), Word(1), Word(0xFFFFFFFF), Word(2)});

ZQValue integer12 = {2, {}};  // kind 2: the integer set by Integer12()
ZQValue *Integer12() {
  integer12.u.integer = 12;
  return &integer12;
}
const Bytes kInteger12 = Cat({Word(2), Word(12)});
ZQTimestamp times[] = {5, 6};

const std::string kAddress16(16, 'a');
const Bytes kAddress = Cat({Text("srv"), Word(1), Word(2), Text(kAddress16)});

const auto kIntegerList = [](auto &r) { r.values = {2, integers}; };
const auto kIdTextList = [](auto &r) { r.items = {1, &idText}; };
const auto kNameTimes = [](auto &r) {
  r.name = S("n"), r.first = 1, r.second = 2;
  if constexpr (requires { r.third; }) r.third = 3;
};
const auto kTimeWindow = [](auto &r) {
  r.start = 1, r.firstNumber = -2, r.secondNumber = 3, r.first = 4, r.second = 5;
  if constexpr (std::is_same_v<decltype(r.names), ZQLegacyNameList>) {
    r.names = {1, &legacyName};
  } else {
    r.names = {1, &countedX};
    r.texts = {1, &countedY};
  }
  SetStatus(r.status);
};
const auto kKey20 = [](auto &r) {
  memcpy(r.key, kKey.data(), 20);
  if constexpr (requires { r.value; }) r.value = -5;
  if constexpr (requires { r.status; }) SetStatus(r.status);
};
const auto kGuardedFill = [](auto &r) {
  r.data = {3, S("abc")};
  if constexpr (requires { r.value; }) r.value = 9;
  if constexpr (requires { r.status; }) SetStatus(r.status);
};
const auto kPairArgs = [](auto &r) { r.pair = pair, r.number = 3; };
const auto kValueTime = [](auto &r) {
  r.value = *Integer12(), r.time = 5;
  SetStatus(r.status);
};
const auto kPairList = [](auto &r) { r.pairs = {1, &pair}, r.number = 3; };
const auto kValueListTimes = [](auto &r) {
  r.values = {1, Integer12()}, r.times = {2, times};
  SetStatus(r.status);
};
const auto kSchemaValues = [](auto &r) {
  strcpy(r.schemaName, "form");
  r.firstValues = *Values();
};
const auto kNamesSince = [](auto &r) {
  r.changedSince = 1, r.firstName = S("a"), r.number = 2, r.ids = fieldIds, r.secondName = S("b");
};
const auto kTwoLists = [](auto &r) {
  r.first = {1, &countedX};
  SetStatus(r.status);
};
const auto kServerAddress = [](auto &r) {
  r.serverName = S("srv"), r.firstNumber = 1, r.secondNumber = 2;
  r.address = const_cast<char *>(kAddress16.c_str());
};
const auto kNotQualifier = [](auto &r) { r.qualifier.operation = 3; };  // not, no child
const auto kU32Status = [](auto &r) {
  r.value = 0xFFFFFFFF;
  SetStatus(r.status);
};
char abc[] = "abc";  // only the first character travels
const auto kCharPointer = [](auto &r) { r.character = abc, r.number = 7; };
const auto kFileMenu = [](auto &r) {
  r.menu.kind = 3, r.menu.u.file = {4, S("f")};
  SetStatus(r.status);
};
const auto kSchemaType = [](auto &r) { r.schemaType = 2; };
const auto kCandidates = [](auto &r) {
  static ItemOf<decltype(r.schemas)> schema;  // kind 0
  r.schemas = {1, &schema};
  SetStatus(r.status);
};
const auto kCandidateSchema = [](auto &r) { r.schema.kind = 1; };
int32_t dataType4 = 4;
const auto kFieldCandidates = [](auto &r) {
  static ItemOf<decltype(r.mappings)> mapping;
  static ItemOf<decltype(r.limits)> limit;
  mapping.kind = 2, mapping.u.join = {1, 8};
  limit.dataType = 2, limit.u.integer = {-1, 5};
  r.mappings = {1, &mapping}, r.limits = {1, &limit};
  r.dataTypes = {1, reinterpret_cast<uint32_t *>(&dataType4)};
  SetStatus(r.status);
};
const Bytes kFieldCandidatesWire =
    Cat({Word(1), Word(2), Word(1), Word(8), Word(1), Word(2), Word(0xFFFFFFFF), Word(5),
         Word(1), Word(4)});

std::vector<Row> Rows() {
  const Bytes timeWindowA = Cat({Word(1), Word(0xFFFFFFFE), Word(3), Word(1), Slot("x", 31),
                                 Word(4), Word(5)});
  const Bytes timeWindow = Cat({Word(1), Word(0xFFFFFFFE), Word(3), kCountedX, Word(4), Word(5),
                                kCountedY});
  const Bytes namesSince = Cat({Word(1), Text("a"), Word(2), kFieldIds, Text("b")});
  const Bytes fileMenu = Cat({Word(3), Word(4), Text("f")});
  return {
      ROW(ZQIntegerListArgs_G3, kIntegerList, Control(3), kIntegers),
      ROW(ZQIdTextListArgs_G3, kIdTextList, Control(3), kIdTexts),
      ROW(ZQIdTextListArgs_G4, kIdTextList, Control(4), kIdTexts),
      ROW(ZQIdTextListArgs_G5, kIdTextList, Control(5), kIdTexts),
      ROW(ZQNameTimesArgs_G3a, kNameTimes, Control(3), Text("n"), Word(1), Word(2)),
      ROW(ZQNameTimesArgs_G3b, kNameTimes, Control(3), Text("n"), Word(1), Word(2), Word(3)),
      ROW(ZQNameTimesArgs_G4, kNameTimes, Control(4), Text("n"), Word(1), Word(2), Word(3)),
      ROW(ZQNameTimesArgs_G5, kNameTimes, Control(5), Text("n"), Word(1), Word(2), Word(3)),
      ROW(ZQTimeWindowReturn_G3a, kTimeWindow, Control(3), timeWindowA, Status(3)),
      ROW(ZQTimeWindowReturn_G3b, kTimeWindow, Control(3), timeWindow, Status(3)),
      ROW(ZQTimeWindowReturn_G4, kTimeWindow, Control(4), timeWindow, Status(4)),
      ROW(ZQTimeWindowReturn_G5, kTimeWindow, Control(5), timeWindow, Status(5)),
      ROW(ZQKey20Args_G3, kKey20, Control(3), kKey),
      ROW(ZQKey20Args_G4, kKey20, Control(4), kKey),
      ROW(ZQKey20Args_G5, kKey20, Control(5), kKey),
      ROW(ZQKey20Return_G3, kKey20, Control(3), kKey, Word(0xFFFFFFFB), Status(3)),
      ROW(ZQKey20Return_G4, kKey20, Control(4), kKey, Word(0xFFFFFFFB), Status(4)),
      ROW(ZQKey20Return_G5, kKey20, Control(5), kKey, Word(0xFFFFFFFB), Status(5)),
      ROW(ZQGuardedBytesArgs_G3, kGuardedFill, Control(3), Word(9), kGuarded),
      ROW(ZQGuardedBytesArgs_G4, kGuardedFill, Control(4), Word(9), kGuarded),
      ROW(ZQGuardedBytesArgs_G5, kGuardedFill, Control(5), Word(9), kGuarded),
      ROW(ZQGuardedBytesReturn_G3, kGuardedFill, Control(3), kGuarded, Status(3)),
      ROW(ZQGuardedBytesReturn_G4, kGuardedFill, Control(4), kGuarded, Status(4)),
      ROW(ZQGuardedBytesReturn_G5, kGuardedFill, Control(5), kGuarded, Status(5)),
      ROW(ZQNamedIntPairArgs_G3, kPairArgs, Control(3), kPair, Word(3)),
      ROW(ZQNamedIntPairArgs_G4, kPairArgs, Control(4), kPair, Word(3)),
      ROW(ZQNamedIntPairArgs_G5, kPairArgs, Control(5), kPair, Word(3)),
      ROW(ZQValueTimeReturn_G3, kValueTime, Control(3), kInteger12, Word(5), Status(3)),
      ROW(ZQValueTimeReturn_G4, kValueTime, Control(4), kInteger12, Word(5), Status(4)),
      ROW(ZQValueTimeReturn_G5, kValueTime, Control(5), kInteger12, Word(5), Status(5)),
      ROW(ZQNamedIntPairListArgs_G3, kPairList, Control(3), Word(1), kPair, Word(3)),
      ROW(ZQNamedIntPairListArgs_G4, kPairList, Control(4), Word(1), kPair, Word(3)),
      ROW(ZQNamedIntPairListArgs_G5, kPairList, Control(5), Word(1), kPair, Word(3)),
      ROW(ZQValueListTimesReturn_G3, kValueListTimes, Control(3), Word(1), kInteger12, Word(2),
          Word(5), Word(6), Status(3)),
      ROW(ZQValueListTimesReturn_G4, kValueListTimes, Control(4), Word(1), kInteger12, Word(2),
          Word(5), Word(6), Status(4)),
      ROW(ZQValueListTimesReturn_G5, kValueListTimes, Control(5), Word(1), kInteger12, Word(2),
          Word(5), Word(6), Status(5)),
      // the schema name sent whole, then in place in the second G5 version
      ROW(ZQSchemaValuesQualifiersArgs_G3, kSchemaValues, Control(3), Slot("form", 255), kValues,
          Word(0), Word(0)),
      ROW(ZQSchemaValuesQualifiersArgs_G4, kSchemaValues, Control(4), Slot("form", 255), kValues,
          Word(0), Word(0)),
      ROW(ZQSchemaValuesQualifiersArgs_G5a, kSchemaValues, Control(5), Slot("form", 255), kValues,
          Word(0), Word(0)),
      ROW(ZQSchemaValuesQualifiersArgs_G5b, kSchemaValues, Control(5), Text("form"), kValues,
          Word(0), Word(0)),
      ROW(ZQNamesSinceIdsArgs_G3a, kNamesSince, Control(3), namesSince),
      ROW(ZQNamesSinceIdsArgs_G3b, kNamesSince, Control(3), namesSince, Word(0)),
      ROW(ZQNamesSinceIdsArgs_G4, kNamesSince, Control(4), namesSince, Word(0)),
      ROW(ZQNamesSinceIdsArgs_G5, kNamesSince, Control(5), namesSince, Word(0)),
      ROW(ZQTwoTextListsReturn_G3, kTwoLists, Control(3), kCountedX, Word(0), Status(3)),
      ROW(ZQTwoTextListsReturn_G4, kTwoLists, Control(4), kCountedX, Word(0), Status(4)),
      ROW(ZQTwoTextListsReturn_G5, kTwoLists, Control(5), kCountedX, Word(0), Status(5)),
      ROW(ZQServerAddressArgs_G3, kServerAddress, Control(3), kAddress),
      ROW(ZQServerAddressArgs_G4, kServerAddress, Control(4), kAddress),
      ROW(ZQServerAddressArgs_G5, kServerAddress, Control(5), kAddress),
      ROW(ZQQualifierV1Args_G3, kNotQualifier, Control(3), Word(3), Word(0)),
      ROW(ZQQualifierV1Args_G4, kNotQualifier, Control(4), Word(3), Word(0)),
      ROW(ZQQualifierV1Args_G5, kNotQualifier, Control(5), Word(3), Word(0)),
      ROW(ZQU32StatusReturn_G3, kU32Status, Control(3), Word(0xFFFFFFFF), Status(3)),
      ROW(ZQU32StatusReturn_G4, kU32Status, Control(4), Word(0xFFFFFFFF), Status(4)),
      ROW(ZQU32StatusReturn_G5, kU32Status, Control(5), Word(0xFFFFFFFF), Status(5)),
      // present, then the character as a 32-bit unit
      ROW(ZQCharPointerArgs_G3, kCharPointer, Control(3), Word(1), Word(0x61), Word(7)),
      ROW(ZQCharMenuReturn_G3a, kFileMenu, Control(3), fileMenu, Status(3)),
      ROW(ZQCharMenuReturn_G3b, kFileMenu, Control(3), fileMenu, Status(3)),
      ROW(ZQCharMenuReturn_G3c, kFileMenu, Control(3), fileMenu, Status(3)),
      ROW(ZQCharMenuReturn_G4, kFileMenu, Control(4), fileMenu, Status(4)),
      ROW(ZQCharMenuReturn_G5a, kFileMenu, Control(5), fileMenu, Status(5)),
      ROW(ZQCharMenuReturn_G5b, kFileMenu, Control(5), fileMenu, Status(5)),
      ROW(ZQGetListExtSchemaCandidatesArgs_G3, kSchemaType, Control(3), Word(2)),
      ROW(ZQGetListExtSchemaCandidatesArgs_G4, kSchemaType, Control(4), Word(2)),
      ROW(ZQGetListExtSchemaCandidatesArgs_G5, kSchemaType, Control(5), Word(2)),
      ROW(ZQGetListExtSchemaCandidatesReturn_G3, kCandidates, Control(3), Word(1), Word(0),
          Status(3)),
      ROW(ZQGetListExtSchemaCandidatesReturn_G4, kCandidates, Control(4), Word(1), Word(0),
          Status(4)),
      ROW(ZQGetListExtSchemaCandidatesReturn_G5, kCandidates, Control(5), Word(1), Word(0),
          Status(5)),
      ROW(ZQGetMultipleExtFieldCandidatesArgs_G3, kCandidateSchema, Control(3), Word(1)),
      ROW(ZQGetMultipleExtFieldCandidatesArgs_G4, kCandidateSchema, Control(4), Word(1)),
      ROW(ZQGetMultipleExtFieldCandidatesArgs_G5, kCandidateSchema, Control(5), Word(1)),
      ROW(ZQGetMultipleExtFieldCandidatesReturn_G3a, kFieldCandidates, Control(3),
          kFieldCandidatesWire, Status(3)),
      ROW(ZQGetMultipleExtFieldCandidatesReturn_G3b, kFieldCandidates, Control(3),
          kFieldCandidatesWire, Status(3)),
      ROW(ZQGetMultipleExtFieldCandidatesReturn_G4, kFieldCandidates, Control(4),
          kFieldCandidatesWire, Status(4)),
      ROW(ZQGetMultipleExtFieldCandidatesReturn_G5a, kFieldCandidates, Control(5),
          kFieldCandidatesWire, Status(5)),
      ROW(ZQGetMultipleExtFieldCandidatesReturn_G5b, kFieldCandidates, Control(5),
          kFieldCandidatesWire, Status(5)),
      ROW(ZQGetMultipleExtFieldCandidatesReturn_G5c, kFieldCandidates, Control(5),
          kFieldCandidatesWire, Status(5)),
  };
}

TEST(AssortedRecords, EveryVersionAgainstHandWorkedBytes) { CheckVersions(Rows()); }

TEST(AssortedRecords, TruncatedInputFailsAndReleasesCleanly) { CheckTruncations(Rows()); }

TEST(AssortedRecords, TextMaxima) {
  ExpectMaxima({
      ZQ_MAXIMUM(ZQNameTimesArgs_G3a, name, 31),
      ZQ_MAXIMUM(ZQNameTimesArgs_G3b, name, 255),
      ZQ_MAXIMUM(ZQNameTimesArgs_G5, name, 255),
      ZQ_MAXIMUM(ZQNamesSinceIdsArgs_G3a, firstName, 255),
      ZQ_MAXIMUM(ZQNamesSinceIdsArgs_G5, secondName, 255),
      ZQ_MAXIMUM(ZQServerAddressArgs_G3, serverName, 65),
      ZQ_MAXIMUM(ZQServerAddressArgs_G5, serverName, 65),
      // the library's own protocol version is 12: the older address maximum
      ZQ_MAXIMUM(ZQServerAddressArgs_G3, address, 16),
      ZQ_MAXIMUM(ZQServerAddressArgs_G5, address, 16),
  });
}

TEST(AssortedRecords, ServerAddressGoldenBytes) {
  auto r = Zeroed<ZQServerAddressArgs_G5>();
  kServerAddress(r);
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQServerAddressArgs_G5, &r, &wire));
  Bytes want = Zeros(100);
  for (uint8_t b : {0, 0, 0, 3, 0x73, 0x72, 0x76, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0x10})
    want.push_back(b);
  want.insert(want.end(), 16, 0x61);
  EXPECT_EQ(wire, want);
  // a 17-byte address on the wire is refused as well
  Bytes longer = Cat({Control(5), Text("srv"), Word(1), Word(2), Text(std::string(17, 'a'))});
  EXPECT_FALSE(DecodeErased(*Find("ZQServerAddressArgs_G5"), longer));
}

// One character travels; it decodes into a terminated one-character text. A character above 127
// goes sign-extended and comes back the same.
TEST(AssortedRecords, OptionalCharacterReadsAsATerminatedText) {
  auto back = Zeroed<ZQCharPointerArgs_G3>();
  ASSERT_TRUE(Decode(xdr_ZQCharPointerArgs_G3, Cat({Control(3), Word(1), Word(0x61), Word(7)}),
                     &back));
  ASSERT_NE(back.character, nullptr);
  EXPECT_STREQ(back.character, "a");
  EXPECT_EQ(back.number, 7u);
  Release(xdr_ZQCharPointerArgs_G3, &back);
  EXPECT_EQ(back.character, nullptr);

  struct Case {
    const char *character;
    Bytes wire;
  } cases[] = {
      {nullptr, Word(0)},
      {"\xE9", Cat({Word(1), Word(0xFFFFFFE9)})},
      {"", Cat({Word(1), Word(0)})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.wire.size());
    auto r = Zeroed<ZQCharPointerArgs_G3>();
    r.character = const_cast<char *>(c.character);
    Bytes wire;
    ASSERT_TRUE(Encode(xdr_ZQCharPointerArgs_G3, &r, &wire));
    EXPECT_EQ(wire, Cat({Control(3), c.wire, Word(0)}));
    auto d = Zeroed<ZQCharPointerArgs_G3>();
    ASSERT_TRUE(Decode(xdr_ZQCharPointerArgs_G3, wire, &d));
    if (c.character == nullptr) {
      EXPECT_EQ(d.character, nullptr);
    } else {
      ASSERT_NE(d.character, nullptr);
      EXPECT_STREQ(d.character, c.character);
    }
    Release(xdr_ZQCharPointerArgs_G3, &d);
  }
}

// The older qualifier in every generation: operation 5 has no arm there, while the qualifier
// list of the schema-values record takes it.
TEST(AssortedRecords, OlderQualifierRefusesOperationFive) {
  auto refused = [](auto r, auto codec) {
    r.qualifier.operation = 5;
    Bytes wire;
    return !Encode(codec, &r, &wire);
  };
  EXPECT_TRUE(refused(Zeroed<ZQQualifierV1Args_G3>(), xdr_ZQQualifierV1Args_G3));
  EXPECT_TRUE(refused(Zeroed<ZQQualifierV1Args_G4>(), xdr_ZQQualifierV1Args_G4));
  EXPECT_TRUE(refused(Zeroed<ZQQualifierV1Args_G5>(), xdr_ZQQualifierV1Args_G5));
  EXPECT_FALSE(DecodeErased(*Find("ZQQualifierV1Args_G5"), Cat({Control(5), Word(5), Word(9)})));
  EXPECT_TRUE(DecodeErased(*Find("ZQSchemaValuesQualifiersArgs_G5b"),
                           Cat({Control(5), Text("f"), Word(0), Word(0), Word(1), Word(5),
                                Word(9)})));
}

// The raw key is not terminated: its last byte comes back as sent.
TEST(AssortedRecords, KeyBytesComeBackWhole) {
  auto r = Zeroed<ZQKey20Args_G5>();
  ASSERT_TRUE(Decode(xdr_ZQKey20Args_G5, Cat({Control(5), kKey}), &r));
  EXPECT_EQ(Bytes(r.key, r.key + 20), kKey);
  Release(xdr_ZQKey20Args_G5, &r);
}

// Each version codes the nested union of its own generation. Zeroed payloads, sizes worked out
// from the member tables: a name slot 256, a legacy slot 32, a server name 68, an empty in-place
// name, a null text, a number or an empty qualifier 4; a character vector four bytes a character.
TEST(AssortedRecords, NestedUnionsOfEachGeneration) {
  // a query menu: V2 schema, server, qualifier, five ids, id, flag (356); V3 adds a schema and a
  // server (680); the newest codes both schemas in place (176)
  auto query = [](auto r, auto codec) {
    r.menu.kind = 2;
    Bytes wire;
    EXPECT_TRUE(Encode(codec, &r, &wire));
    return wire;
  };
  EXPECT_EQ(query(Zeroed<ZQCharMenuReturn_G3a>(), xdr_ZQCharMenuReturn_G3a),
            Cat({Control(3), Word(2), Zeros(356), Word(0)}));
  EXPECT_EQ(query(Zeroed<ZQCharMenuReturn_G3b>(), xdr_ZQCharMenuReturn_G3b),
            Cat({Control(3), Word(2), Zeros(680), Word(0)}));
  EXPECT_EQ(query(Zeroed<ZQCharMenuReturn_G4>(), xdr_ZQCharMenuReturn_G4),
            Cat({Control(4), Word(2), Zeros(680), Word(0)}));
  EXPECT_EQ(query(Zeroed<ZQCharMenuReturn_G5a>(), xdr_ZQCharMenuReturn_G5a),
            Cat({Control(5), Word(2), Zeros(680), Word(0)}));
  EXPECT_EQ(query(Zeroed<ZQCharMenuReturn_G5b>(), xdr_ZQCharMenuReturn_G5b),
            Cat({Control(5), Word(2), Zeros(176), Word(0)}));
  // kind 7 has no arm in any of them
  struct Version {
    const char *name;
    int generation;
  } versions[] = {{"ZQCharMenuReturn_G3a", 3}, {"ZQCharMenuReturn_G3c", 3},
                  {"ZQCharMenuReturn_G5b", 5}};
  for (const Version &v : versions)
    EXPECT_FALSE(DecodeErased(*Find(v.name), Cat({Control(v.generation), Word(7), Word(0)})))
        << v.name;

  // a text compound schema: 256 characters and a name slot (1280), then 2048 (8448)
  auto text = [](auto r, auto codec) {
    if constexpr (requires { r.schemas; }) {
      static ItemOf<decltype(r.schemas)> schema;
      schema.kind = 3;
      r.schemas = {1, &schema};
    } else {
      r.schema.kind = 3;
    }
    Bytes wire;
    EXPECT_TRUE(Encode(codec, &r, &wire));
    return wire;
  };
  EXPECT_EQ(text(Zeroed<ZQGetMultipleExtFieldCandidatesArgs_G3>(),
                 xdr_ZQGetMultipleExtFieldCandidatesArgs_G3),
            Cat({Control(3), Word(3), Zeros(1280)}));
  EXPECT_EQ(text(Zeroed<ZQGetMultipleExtFieldCandidatesArgs_G5>(),
                 xdr_ZQGetMultipleExtFieldCandidatesArgs_G5),
            Cat({Control(5), Word(3), Zeros(8448)}));
  EXPECT_EQ(text(Zeroed<ZQGetListExtSchemaCandidatesReturn_G4>(),
                 xdr_ZQGetListExtSchemaCandidatesReturn_G4),
            Cat({Control(4), Word(1), Word(3), Zeros(1280), Word(0)}));
  EXPECT_EQ(text(Zeroed<ZQGetListExtSchemaCandidatesReturn_G5>(),
                 xdr_ZQGetListExtSchemaCandidatesReturn_G5),
            Cat({Control(5), Word(1), Word(3), Zeros(8448), Word(0)}));

  // two limits, a character limit (data type 4) and a table limit (33), and one mapping of
  // kind 5, which the older mapping refuses. Character limit: three numbers, a name slot, a text,
  // one number (276) up to V7; two numbers more in V8 (284); the newest codes the name in place
  // (32). Table limit: number, qualifier, number, name slot, server (336) in V5; a second slot
  // and server (660) from V6 to V8; both names in place (156) in the newest.
  auto limits = [](auto r, auto codec) {
    static ItemOf<decltype(r.limits)> two[2];
    memset(two, 0, sizeof two);
    two[0].dataType = 4, two[1].dataType = 33;
    r.limits = {2, two};
    Bytes wire;
    EXPECT_TRUE(Encode(codec, &r, &wire));
    static ItemOf<decltype(r.mappings)> mapping;
    mapping.kind = 5;
    r.mappings = {1, &mapping};
    Bytes refused;
    bool mapped = Encode(codec, &r, &refused);
    if (mapped) {
      // the mapping: kind, a name slot, two numbers
      EXPECT_EQ(refused.size(), wire.size() + 4 + 264);
    }
    return std::make_pair(wire, mapped);
  };
  auto limitsWire = [](int g, size_t character, size_t table) {
    return Cat({Control(g), Word(0), Word(2), Word(4), Zeros(character), Word(33), Zeros(table),
                Word(0), Word(0)});
  };
  EXPECT_EQ(limits(Zeroed<ZQGetMultipleExtFieldCandidatesReturn_G3a>(),
                   xdr_ZQGetMultipleExtFieldCandidatesReturn_G3a),
            std::make_pair(limitsWire(3, 276, 336), false));
  EXPECT_EQ(limits(Zeroed<ZQGetMultipleExtFieldCandidatesReturn_G3b>(),
                   xdr_ZQGetMultipleExtFieldCandidatesReturn_G3b),
            std::make_pair(limitsWire(3, 276, 660), true));
  EXPECT_EQ(limits(Zeroed<ZQGetMultipleExtFieldCandidatesReturn_G4>(),
                   xdr_ZQGetMultipleExtFieldCandidatesReturn_G4),
            std::make_pair(limitsWire(4, 276, 660), true));
  EXPECT_EQ(limits(Zeroed<ZQGetMultipleExtFieldCandidatesReturn_G5a>(),
                   xdr_ZQGetMultipleExtFieldCandidatesReturn_G5a),
            std::make_pair(limitsWire(5, 276, 660), true));
  EXPECT_EQ(limits(Zeroed<ZQGetMultipleExtFieldCandidatesReturn_G5b>(),
                   xdr_ZQGetMultipleExtFieldCandidatesReturn_G5b),
            std::make_pair(limitsWire(5, 284, 660), true));
  EXPECT_EQ(limits(Zeroed<ZQGetMultipleExtFieldCandidatesReturn_G5c>(),
                   xdr_ZQGetMultipleExtFieldCandidatesReturn_G5c),
            std::make_pair(limitsWire(5, 32, 156), true));
}

TEST(AssortedRecords, HostileCountsAllocateNothingForTheirItems) {
  CheckHostileCounts({
      {"ZQIntegerListArgs_G3", Control(3)},
      {"ZQIdTextListArgs_G5", Control(5)},
      {"ZQTimeWindowReturn_G3a", Cat({Control(3), Zeros(12)})},
      {"ZQTimeWindowReturn_G5", Cat({Control(5), Zeros(12)})},
      {"ZQNamedIntPairListArgs_G5", Control(5)},
      {"ZQValueListTimesReturn_G5", Control(5)},
      {"ZQGetListExtSchemaCandidatesReturn_G5", Control(5)},
      {"ZQGetMultipleExtFieldCandidatesReturn_G5c", Control(5)},
  });
}

}  // namespace
