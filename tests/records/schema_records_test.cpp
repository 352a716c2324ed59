// Schema call records in every version, against bytes worked out by hand from their field
// tables; truncated input and hostile counts; name maxima; versions that must not agree.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <type_traits>
#include <vector>

#include "records/record_bytes.h"
#include "records/record_samples.h"
#include "records/records.h"

namespace {

using zq::test::mem::Bytes;
using zq::test::mem::Encode;
using zq::test::record::Coded;
using zq::test::record::DecodesWhole;
using zq::test::record::Zeroed;
using zq::test::wire::Cat;
using zq::test::wire::Control;
using zq::test::wire::Text;
using zq::test::wire::Word;
using zq::test::wire::Zeros;
using namespace zq::test::samples;  // NOLINT: the shared samples and checks
#define ROW ZQ_ROW

// A name slot: the characters, then zeros to the slot's size on the wire (31 -> 32, 255 -> 256).
Bytes Slot(const std::string &s, size_t wireSize) {
  Bytes b(s.begin(), s.end());
  b.resize(wireSize, 0);
  return b;
}
Bytes Legacy(const std::string &s) { return Slot(s, 32); }
Bytes Name(const std::string &s) { return Slot(s, 256); }

// --- What the records are filled with

ZQPermissionItem permItem = {3, 1}, firstPermItem = {4, 2};
ZQPermissionList perms = {1, &permItem}, firstPerms = {1, &firstPermItem};
uint32_t secondIdItem = 9;
ZQNumericIdList secondIds = {1, &secondIdItem};
ZQSortItem sortItem = {1, 2};
ZQSortList sort = {1, &sortItem};
ZQEntryListField listField = {1, 20, {' '}};
ZQEntryListFieldList listFields = {1, &listField};
ZQIndexDefV1 indexV1 = {1, {5}, 1};
ZQIndexDefListV1 indexesV1 = {1, &indexV1};
ZQIndexDef index = {1, {5}, 1, "ix", 2};
ZQIndexDefList indexes = {1, &index};

template <class T>
void SetIndexes(T &l) {
  if constexpr (std::is_same_v<T, ZQIndexDefListV1>)
    l = indexesV1;
  else
    l = indexes;
}
// a slot gets the characters, a name argument points at them
template <class T>
void SetName(T &m, const char *text) {
  if constexpr (std::is_array_v<T>)
    strcpy(m, text);
  else
    m = S(text);
}
template <class T>
void SetLink(T &link) {
  link.firstNumber = 2;
  if constexpr (requires { link.lastNumber; }) link.lastNumber = 3;
}

// --- The same on the wire

const Bytes kPerms = Cat({Word(1), Word(3), Word(1)});
const Bytes kFirstPerms = Cat({Word(1), Word(4), Word(2)});
const Bytes kSecondIds = Cat({Word(1), Word(9)});
const Bytes kSort = Cat({Word(1), Word(1), Word(2)});
const Bytes kListFields = Cat({Word(1), Word(1), Word(20), Bytes{' '}, Zeros(11)});
// count, field count, the 16 id slots whatever the count, the flag byte as a word
const Bytes kIndexV1 = Cat({Word(1), Word(5), Zeros(60), Word(1)});
const Bytes kIndexesV1 = Cat({Word(1), kIndexV1});
const Bytes kIndexes = Cat({Word(1), kIndexV1, Name("ix"), Word(2)});
// two numbers, target kind 0, four time numbers, an empty qualifier, an empty name slot
const Bytes kSchedule = Cat({Word(1), Zeros(4 + 4 + 16 + 4 + 256)});
// two numbers, an empty name slot, an empty qualifier (and a last number)
const Bytes kLinkV1 = Cat({Word(2), Zeros(4 + 256 + 4)});
const Bytes kLink = Cat({kLinkV1, Word(3)});
const Bytes kEmpty = Word(0);  // a compound schema of kind 0, an empty list
const Bytes kHelp = Text("help");
const Bytes kStamp = Word(0x5F000000);
const Bytes kDiary = Text("log");

// --- Fills: one per family, setting what the version has

const auto kDefinition = [](auto &r) {
  if constexpr (requires { r.firstPermissions; }) r.firstPermissions = firstPerms;
  if constexpr (requires { r.permissions; }) r.permissions = perms;
  if constexpr (requires { r.ids; }) r.ids = fieldIds;
  if constexpr (requires { r.secondIds; }) r.secondIds = secondIds;
  if constexpr (requires { r.listFields; }) r.listFields = listFields;
  if constexpr (requires { r.sort; }) r.sort = sort;
  if constexpr (requires { r.indexes; }) SetIndexes(r.indexes);
  if constexpr (requires { r.schedule; }) r.schedule.firstNumber = 1;
  if constexpr (requires { r.link; }) SetLink(r.link);
  if constexpr (requires { r.extraName; }) SetName(r.extraName, "x2");
  if constexpr (requires { r.owner; }) SetName(r.owner, "me");
  if constexpr (requires { r.lastChangedBy; }) SetName(r.lastChangedBy, "you");
};
const auto kRead = [](auto &r) {
  kDefinition(r);
  r.helpText = {4, S("help")}, r.timestamp = 0x5F000000;
  if constexpr (requires { r.changeDiary; }) r.changeDiary = {3, S("log")};
  SetStatus(r.status);
};
const auto kCreate = [](auto &r) {
  kDefinition(r);
  r.name = S("form"), r.helpText = S("help");
  if constexpr (requires { r.changeDiary; }) r.changeDiary = S("log");
  if constexpr (requires { r.firstText; }) r.firstText = S("a"), r.secondText = S("b");
};
const auto kSet = [](auto &r) {
  kCreate(r);
  r.mask = 0x3FFF, r.newName = S("new");
  if constexpr (requires { r.extra; }) r.extra = 4;
};
const auto kDelete = [](auto &r) { r.name = S("form"), r.option = 1; };
const auto kDeleteFlag = [](auto &r) { r.name = S("form"), r.option = 3; };
const auto kList = [](auto &r) {
  r.timestamp = 0x5F000000, r.name = S("form"), r.number = 7;
  if constexpr (requires { r.ids; }) r.ids = fieldIds;
  if constexpr (requires { r.extra; }) r.extra = 5;
};
const auto kMultipleArgs = [](auto &r) {
  static ZQName name = "form";
  static uint32_t ints[] = {6};
  r.names = {1, &name}, r.mask = 0x3FF, r.timestamp = 0x5F000000, r.ints = {1, ints};
  r.ids = &fieldIds;
};
// one item in every list of the several-schema result; each item is kept apart (a deque does
// not move what it holds)
template <class L, class T>
void One(L &list, const T &item) {
  static std::deque<T> held;
  held.push_back(item);
  list = {1, &held.back()};
}
const auto kMultipleReturn = [](auto &r) {
  static ZQFlagByte flag = 1;
  static ZQName name = "form", extra = "x2", owner = "me", changer = "you";
  static ZQPropertyList noProperties = {0, nullptr};
  static ZQSchemaRelationList noRelations = {0, nullptr};
  r.flags = {1, &flag}, r.names = {1, &name}, r.extraNames = {1, &extra};
  r.owners = {1, reinterpret_cast<decltype(r.owners.items)>(owner)};
  r.lastChangedBy = {1, reinterpret_cast<decltype(r.lastChangedBy.items)>(changer)};
  using Compound = std::remove_pointer_t<decltype(r.compounds.items)>;
  One(r.compounds, Zeroed<Compound>());
  if constexpr (requires { r.relations; }) One(r.relations, noRelations);
  if constexpr (requires { r.firstPermissions; }) One(r.firstPermissions, firstPerms);
  One(r.permissions, perms), One(r.ids, fieldIds), One(r.listFields, listFields);
  One(r.sorts, sort);
  using Indexes = std::remove_pointer_t<decltype(r.indexes.items)>;
  Indexes i{};
  SetIndexes(i);
  One(r.indexes, i);
  if constexpr (requires { r.schedules; }) {
    ZQSchemaScheduleInfo s = Zeroed<ZQSchemaScheduleInfo>();
    s.firstNumber = 1;
    One(r.schedules, s);
  }
  if constexpr (requires { r.links; }) {
    auto link = Zeroed<std::remove_pointer_t<decltype(r.links.items)>>();
    SetLink(link);
    One(r.links, link);
  }
  One(r.helpTexts, ZQCountedString{4, S("help")}), One(r.timestamps, ZQTimestamp{0x5F000000});
  One(r.changeDiaries, ZQCountedString{3, S("log")}), One(r.properties, noProperties);
  SetStatus(r.status);
};

// the common tail of a definition read: help text, timestamp, owner, last changed by, diary
Bytes ReadTail(const Bytes &owner, const Bytes &changer) {
  return Cat({kHelp, kStamp, owner, changer, kDiary});
}
// what generation 2 and the first of generation 3 read and send before the help text
const Bytes kDefG2c = Cat({kEmpty, kPerms, kFieldIds, kListFields, kSort, kIndexesV1});
const Bytes kDefG3c = Cat({kDefG2c, Name("x2")});
const Bytes kDefG3d =
    Cat({kEmpty, kEmpty, kPerms, kFieldIds, kListFields, kSort, kIndexes, kSchedule});
const Bytes kDefG5a = Cat({kDefG3d, kLinkV1});
const Bytes kDefG5b = Cat({kDefG3d, kLink});
// the several-schema result: one item in each list
const Bytes kMultiHead = Cat({Word(1), Word(1)});  // the flags
const Bytes kMultiDefV2 = Cat({Word(1), kEmpty, Word(1), kPerms, Word(1), kFieldIds,
                               Word(1), kListFields, Word(1), kSort});
Bytes MultiTail(const Bytes &owner, const Bytes &changer) {
  return Cat({Word(1), kHelp, Word(1), kStamp, Word(1), owner, Word(1), changer, Word(1), kDiary,
              Word(1), kEmpty});
}
// compound schemas, relations, permissions ... sort lists, index lists, schedules (G3b on)
const Bytes kMultiDefG3b = Cat({Word(1), kEmpty, Word(1), kEmpty, Word(1), kPerms, Word(1),
                                kFieldIds, Word(1), kListFields, Word(1), kSort, Word(1),
                                kIndexes, Word(1), kSchedule});
// the set and create arguments after the index list
Bytes ArgsTail(const Bytes &owner) { return Cat({kHelp, owner, kDiary}); }
const Bytes kSetHead = Cat({kSchema, Word(0x3FFF), Text("new")});

std::vector<Row> Rows() {
  return {
      // read a schema: the definition grows version by version; G5c adds the first permission
      // list and codes the three name slots in place
      ROW(ZQGetSchemaReturn_G1, kRead, Control(1), kHelp, kStamp, Status(1)),
      ROW(ZQGetSchemaReturn_G2a, kRead, Control(2), kFieldIds, kListFields, kIndexesV1,
          ReadTail(Legacy("me"), Legacy("you")), Status(2)),
      ROW(ZQGetSchemaReturn_G2b, kRead, Control(2), kFieldIds, kSecondIds, kListFields,
          kIndexesV1, ReadTail(Legacy("me"), Legacy("you")), Status(2)),
      ROW(ZQGetSchemaReturn_G2c, kRead, Control(2), kDefG2c,
          ReadTail(Legacy("me"), Legacy("you")), Status(2)),
      ROW(ZQGetSchemaReturn_G3a, kRead, Control(3), kDefG2c,
          ReadTail(Legacy("me"), Legacy("you")), Status(3)),
      ROW(ZQGetSchemaReturn_G3b, kRead, Control(3), kDefG2c,
          ReadTail(Legacy("me"), Legacy("you")), kEmpty, Status(3)),
      ROW(ZQGetSchemaReturn_G3c, kRead, Control(3), kDefG3c,
          ReadTail(Legacy("me"), Legacy("you")), kEmpty, Status(3)),
      ROW(ZQGetSchemaReturn_G3d, kRead, Control(3), kDefG3d, Name("x2"),
          ReadTail(Legacy("me"), Legacy("you")), kEmpty, Status(3)),
      ROW(ZQGetSchemaReturn_G4, kRead, Control(4), kDefG3d, Name("x2"),
          ReadTail(Legacy("me"), Legacy("you")), kEmpty, Status(4)),
      ROW(ZQGetSchemaReturn_G5a, kRead, Control(5), kDefG5a, Name("x2"),
          ReadTail(Name("me"), Name("you")), kEmpty, Status(5)),
      ROW(ZQGetSchemaReturn_G5b, kRead, Control(5), kDefG5b, Name("x2"),
          ReadTail(Name("me"), Name("you")), kEmpty, Status(5)),
      ROW(ZQGetSchemaReturn_G5c, kRead, Control(5), kEmpty, kEmpty, kFirstPerms, kPerms,
          kFieldIds, kListFields, kSort, kIndexes, kSchedule, kLink, Text("x2"),
          ReadTail(Text("me"), Text("you")), kEmpty, Status(5)),
      // read several: the names coded in place from G5b; the id list optional
      ROW(ZQGetMultipleSchemasArgs_G3, kMultipleArgs, Control(3), Word(1), Name("form"),
          Word(0x3FF), kStamp, Word(1), Word(6), Word(1), kFieldIds),
      ROW(ZQGetMultipleSchemasArgs_G4, kMultipleArgs, Control(4), Word(1), Name("form"),
          Word(0x3FF), kStamp, Word(1), Word(6), Word(1), kFieldIds),
      ROW(ZQGetMultipleSchemasArgs_G5a, kMultipleArgs, Control(5), Word(1), Name("form"),
          Word(0x3FF), kStamp, Word(1), Word(6), Word(1), kFieldIds),
      ROW(ZQGetMultipleSchemasArgs_G5b, kMultipleArgs, Control(5), Word(1), Text("form"),
          Word(0x3FF), kStamp, Word(1), Word(6), Word(1), kFieldIds),
      ROW(ZQGetMultipleSchemasReturn_G3a, kMultipleReturn, Control(3), kMultiHead, Word(1),
          Name("form"), kMultiDefV2, Word(1), kIndexesV1, Word(1), Name("x2"),
          MultiTail(Legacy("me"), Legacy("you")), Status(3)),
      ROW(ZQGetMultipleSchemasReturn_G3b, kMultipleReturn, Control(3), kMultiHead, Word(1),
          Name("form"), kMultiDefG3b, Word(1), Name("x2"),
          MultiTail(Legacy("me"), Legacy("you")), Status(3)),
      ROW(ZQGetMultipleSchemasReturn_G4, kMultipleReturn, Control(4), kMultiHead, Word(1),
          Name("form"), kMultiDefG3b, Word(1), Name("x2"),
          MultiTail(Legacy("me"), Legacy("you")), Status(4)),
      ROW(ZQGetMultipleSchemasReturn_G5a, kMultipleReturn, Control(5), kMultiHead, Word(1),
          Name("form"), kMultiDefG3b, Word(1), kLinkV1, Word(1), Name("x2"),
          MultiTail(Name("me"), Name("you")), Status(5)),
      ROW(ZQGetMultipleSchemasReturn_G5b, kMultipleReturn, Control(5), kMultiHead, Word(1),
          Name("form"), kMultiDefG3b, Word(1), kLink, Word(1), Name("x2"),
          MultiTail(Name("me"), Name("you")), Status(5)),
      ROW(ZQGetMultipleSchemasReturn_G5c, kMultipleReturn, Control(5), kMultiHead, Word(1),
          Text("form"), Word(1), kEmpty, Word(1), kEmpty, Word(1), kFirstPerms, Word(1), kPerms,
          Word(1), kFieldIds, Word(1), kListFields, Word(1), kSort, Word(1), kIndexes, Word(1),
          kSchedule, Word(1), kLink, Word(1), Text("x2"), MultiTail(Text("me"), Text("you")),
          Status(5)),
      // change a schema
      ROW(ZQSetSchemaArgs_G1, kSet, Control(1), kSetHead, kHelp),
      ROW(ZQSetSchemaArgs_G2a, kSet, Control(2), kSetHead, kFieldIds, kListFields, kIndexesV1,
          ArgsTail(Text("me"))),
      ROW(ZQSetSchemaArgs_G2b, kSet, Control(2), kSetHead, kFieldIds, kSecondIds, kListFields,
          kIndexesV1, ArgsTail(Text("me"))),
      ROW(ZQSetSchemaArgs_G2c, kSet, Control(2), kSetHead, kDefG2c, ArgsTail(Text("me"))),
      ROW(ZQSetSchemaArgs_G3a, kSet, Control(3), kSetHead, kDefG2c, ArgsTail(Text("me"))),
      ROW(ZQSetSchemaArgs_G3b, kSet, Control(3), kSetHead, kDefG2c, ArgsTail(Text("me")),
          kEmpty),
      ROW(ZQSetSchemaArgs_G3c, kSet, Control(3), kSetHead, kDefG2c, Text("x2"),
          ArgsTail(Text("me")), kEmpty),
      ROW(ZQSetSchemaArgs_G3d, kSet, Control(3), kSetHead, kDefG3d, Text("x2"),
          ArgsTail(Text("me")), kEmpty, Word(4)),
      ROW(ZQSetSchemaArgs_G4, kSet, Control(4), kSetHead, kDefG3d, Text("x2"),
          ArgsTail(Text("me")), kEmpty, Word(4)),
      ROW(ZQSetSchemaArgs_G5a, kSet, Control(5), kSetHead, kDefG5a, Text("x2"),
          ArgsTail(Text("me")), kEmpty, Word(4)),
      ROW(ZQSetSchemaArgs_G5b, kSet, Control(5), kSetHead, kDefG5b, Text("x2"),
          ArgsTail(Text("me")), kEmpty, Word(4)),
      ROW(ZQSetSchemaArgs_G5c, kSet, Control(5), kSetHead, kDefG5b, Text("x2"),
          ArgsTail(Text("me")), kEmpty, Word(4), Text("a"), Text("b")),
      // create a schema: the change arguments without mask, new name and number
      ROW(ZQCreateSchemaArgs_G1, kCreate, Control(1), kSchema, kHelp),
      ROW(ZQCreateSchemaArgs_G2a, kCreate, Control(2), kSchema, kFieldIds, kListFields,
          kIndexesV1, ArgsTail(Text("me"))),
      ROW(ZQCreateSchemaArgs_G2b, kCreate, Control(2), kSchema, kFieldIds, kSecondIds,
          kListFields, kIndexesV1, ArgsTail(Text("me"))),
      ROW(ZQCreateSchemaArgs_G2c, kCreate, Control(2), kSchema, kDefG2c, ArgsTail(Text("me"))),
      ROW(ZQCreateSchemaArgs_G3a, kCreate, Control(3), kSchema, kDefG2c, ArgsTail(Text("me"))),
      ROW(ZQCreateSchemaArgs_G3b, kCreate, Control(3), kSchema, kDefG2c, ArgsTail(Text("me")),
          kEmpty),
      ROW(ZQCreateSchemaArgs_G3c, kCreate, Control(3), kSchema, kDefG2c, Text("x2"),
          ArgsTail(Text("me")), kEmpty),
      ROW(ZQCreateSchemaArgs_G3d, kCreate, Control(3), kSchema, kDefG3d, Text("x2"),
          ArgsTail(Text("me")), kEmpty),
      ROW(ZQCreateSchemaArgs_G4, kCreate, Control(4), kSchema, kDefG3d, Text("x2"),
          ArgsTail(Text("me")), kEmpty),
      ROW(ZQCreateSchemaArgs_G5a, kCreate, Control(5), kSchema, kDefG5a, Text("x2"),
          ArgsTail(Text("me")), kEmpty),
      ROW(ZQCreateSchemaArgs_G5b, kCreate, Control(5), kSchema, kDefG5b, Text("x2"),
          ArgsTail(Text("me")), kEmpty),
      ROW(ZQCreateSchemaArgs_G5c, kCreate, Control(5), kSchema, kDefG5b, Text("x2"),
          ArgsTail(Text("me")), kEmpty, Text("a"), Text("b")),
      // delete: the option a boolean, a flag byte, then a word
      ROW(ZQDeleteSchemaArgs_G1, kDelete, Control(1), kSchema, Word(1)),
      ROW(ZQDeleteSchemaArgs_G2a, kDeleteFlag, Control(2), kSchema, Word(3)),
      ROW(ZQDeleteSchemaArgs_G2b, kDeleteFlag, Control(2), kSchema, Word(3)),
      ROW(ZQDeleteSchemaArgs_G3a, kDeleteFlag, Control(3), kSchema, Word(3)),
      ROW(ZQDeleteSchemaArgs_G3b, kDeleteFlag, Control(3), kSchema, Word(3)),
      // list schema names
      ROW(ZQGetListSchemaArgs_G2, kList, Control(2), kStamp, kSchema, Word(7)),
      ROW(ZQGetListSchemaArgs_G3a, kList, Control(3), kStamp, kSchema, Word(7)),
      ROW(ZQGetListSchemaArgs_G3b, kList, Control(3), kStamp, kSchema, Word(7), kFieldIds),
      ROW(ZQGetListSchemaArgs_G3c, kList, Control(3), kStamp, kSchema, Word(7), kFieldIds,
          kEmpty),
      ROW(ZQGetListSchemaArgs_G4, kList, Control(4), kStamp, kSchema, Word(7), kFieldIds,
          kEmpty),
      ROW(ZQGetListSchemaArgs_G5a, kList, Control(5), kStamp, kSchema, Word(7), kFieldIds,
          kEmpty),
      ROW(ZQGetListSchemaArgs_G5b, kList, Control(5), kStamp, kSchema, Word(7), kFieldIds,
          kEmpty, Word(5)),
  };
}

TEST(SchemaRecords, EveryVersionAgainstHandWorkedBytes) { CheckVersions(Rows()); }

TEST(SchemaRecords, TruncatedInputFailsAndReleasesCleanly) { CheckTruncations(Rows()); }

// A count far above the bytes left fails before anything is allocated for it.
TEST(SchemaRecords, HostileCountsAllocateNothingForTheirItems) {
  CheckHostileCounts({
      {"ZQGetSchemaReturn_G5c", Cat({Control(5), kEmpty})},          // relations
      {"ZQGetSchemaReturn_G5c", Cat({Control(5), kEmpty, kEmpty})},  // first permissions
      {"ZQGetSchemaReturn_G2b", Cat({Control(2), kFieldIds})},        // the second id list
      {"ZQGetMultipleSchemasArgs_G5b", Control(5)},
      {"ZQGetMultipleSchemasReturn_G5c", Control(5)},
      {"ZQGetMultipleSchemasReturn_G5c", Cat({Control(5), kEmpty, kEmpty})},  // compounds
      {"ZQSetSchemaArgs_G5c", Cat({Control(5), kSetHead, kEmpty})},          // relations
      {"ZQCreateSchemaArgs_G5c", Cat({Control(5), kSchema, kEmpty, kEmpty})},  // permissions
      {"ZQGetListSchemaArgs_G5b", Cat({Control(5), kStamp, kSchema, Word(7)})},
  });
}

TEST(SchemaRecords, NameMaxima) {
  // G3c takes schema names of 255 while its owner keeps 31; G5a widens the owner
  for (size_t n : {31u, 32u, 255u, 256u}) {
    std::string text(n, 'a');
    Bytes wire;
    ZQSetSchemaArgs_G3c set = Zeroed<ZQSetSchemaArgs_G3c>();
    set.owner = text.data();
    EXPECT_EQ(Encode(xdr_ZQSetSchemaArgs_G3c, &set, &wire), n <= 31) << n;
    set.owner = nullptr, set.name = text.data();
    EXPECT_EQ(Encode(xdr_ZQSetSchemaArgs_G3c, &set, &wire), n <= 255) << n;
    ZQSetSchemaArgs_G3b older = Zeroed<ZQSetSchemaArgs_G3b>();
    older.newName = text.data();
    EXPECT_EQ(Encode(xdr_ZQSetSchemaArgs_G3b, &older, &wire), n <= 31) << n;
    ZQCreateSchemaArgs_G5a create = Zeroed<ZQCreateSchemaArgs_G5a>();
    create.owner = text.data();
    EXPECT_EQ(Encode(xdr_ZQCreateSchemaArgs_G5a, &create, &wire), n <= 255) << n;
    ZQCreateSchemaArgs_G3d createOld = Zeroed<ZQCreateSchemaArgs_G3d>();
    createOld.owner = text.data();
    EXPECT_EQ(Encode(xdr_ZQCreateSchemaArgs_G3d, &createOld, &wire), n <= 31) << n;
    // the name of the list call and of the delete call grow in G3b
    const Bytes name = Text(text);
    EXPECT_EQ(DecodesWhole(xdr_ZQGetListSchemaArgs_G3a, Cat({Control(3), kStamp, name, Word(7)})),
              n <= 31) << n;
    EXPECT_EQ(DecodesWhole(xdr_ZQGetListSchemaArgs_G3b,
                           Cat({Control(3), kStamp, name, Word(7), kEmpty})),
              n <= 255) << n;
    EXPECT_EQ(DecodesWhole(xdr_ZQDeleteSchemaArgs_G3a, Cat({Control(3), name, Word(0)})), n <= 31);
    EXPECT_EQ(DecodesWhole(xdr_ZQDeleteSchemaArgs_G3b, Cat({Control(3), name, Word(0)})), n <= 255);
  }
  // an in-place name holds 254 characters of its 255-byte slot
  for (size_t n : {254u, 255u}) {
    ZQGetSchemaReturn_G5c r = Zeroed<ZQGetSchemaReturn_G5c>();
    memset(r.owner, 'o', n);  // a slot filled to its end has no terminator
    Bytes wire;
    EXPECT_EQ(Encode(xdr_ZQGetSchemaReturn_G5c, &r, &wire), n <= 254) << n;
  }
}

TEST(SchemaRecords, NeighbouringVersionsDoNotAgree) {
  // G5b and G5c of the read differ in the first permission list and the coding of three slots
  const Bytes g5b = Coded(xdr_ZQGetSchemaReturn_G5b, kRead);
  const Bytes g5c = Coded(xdr_ZQGetSchemaReturn_G5c, kRead);
  EXPECT_FALSE(DecodesWhole(xdr_ZQGetSchemaReturn_G5c, g5b));
  EXPECT_FALSE(DecodesWhole(xdr_ZQGetSchemaReturn_G5b, g5c));
  // the last delete codes the bytes of the generic delete of generation 3
  ZQDeleteByNameArgs_G3 generic = Zeroed<ZQDeleteByNameArgs_G3>();
  generic.name = S("form"), generic.option = 3;
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQDeleteByNameArgs_G3, &generic, &wire));
  EXPECT_EQ(Coded(xdr_ZQDeleteSchemaArgs_G3b, kDeleteFlag), wire);
  // the first delete sends any non-zero option as 1
  ZQDeleteSchemaArgs_G1 del = Zeroed<ZQDeleteSchemaArgs_G1>();
  del.option = 5;
  ASSERT_TRUE(Encode(xdr_ZQDeleteSchemaArgs_G1, &del, &wire));
  EXPECT_EQ(wire, Cat({Control(1), kEmpty, Word(1)}));
}

TEST(SchemaRecords, AbsentIdListIsOneWord) {
  ZQGetMultipleSchemasArgs r = Zeroed<ZQGetMultipleSchemasArgs>();
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQGetMultipleSchemasArgs, &r, &wire));
  EXPECT_EQ(wire, Cat({Control(5), kEmpty, Word(0), Word(0), kEmpty, Word(0)}));
  EXPECT_TRUE(DecodesWhole(xdr_ZQGetMultipleSchemasArgs, wire));
  EXPECT_FALSE(DecodesWhole(xdr_ZQGetMultipleSchemasArgs, Cat({wire, kEmpty})));
}

}  // namespace
