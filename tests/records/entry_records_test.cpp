// Entry call records in every version, against bytes worked out by hand from their field tables;
// truncated input and hostile counts; the layouts the interface fills.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "records/record_bytes.h"
#include "records/record_samples.h"
#include "records/records.h"

namespace {

using zq::test::mem::Bytes;
using zq::test::mem::Decode;
using zq::test::mem::Encode;
using zq::test::mem::Release;
using zq::test::record::DecodesWhole;
using zq::test::record::Zeroed;
using zq::test::wire::Cat;
using zq::test::wire::Control;
using zq::test::wire::Text;
using zq::test::wire::Word;
using zq::test::wire::Zeros;
using namespace zq::test::samples;  // NOLINT: the shared samples and checks
#define ROW ZQ_ROW

// --- What the records are filled with, and the same on the wire

ZQSortItem sortItem = {1, 2};
ZQSortList sort = {1, &sortItem};
ZQEntryListField listField = {1, 20, {' '}};
ZQEntryListFieldList listFields = {1, &listField};

const Bytes kSort = Cat({Word(1), Word(1), Word(2)});
const Bytes kListFields = Cat({Word(1), Word(1), Word(20), Bytes{' '}, Zeros(11)});
const Bytes kEmptyQualifier = Word(0);

// --- Fills shared by the versions of one family

const auto kGetEntryOld = [](auto &r) {
  r.schema = S("form"), r.entryId = S("000000000000001"), r.fieldIds = fieldIds;
  r.valuesWanted = 1;
};
const auto kGetEntry = [](auto &r) {
  r.schema = S("form"), r.entryId = id, r.fieldIds = fieldIds, r.valuesWanted = 1;
};
const auto kEntryValues = [](auto &r) {
  r.values = *Values();
  SetStatus(r.status);
};
const auto kMultipleArgs = [](auto &r) {
  static ZQEntryIdListList ids = {1, &id};
  r.schema = S("form"), r.entryIds = ids, r.fieldIds = fieldIds, r.valuesWanted = 1;
};
const auto kMultipleReturn = [](auto &r) {
  static ZQFlagByte found[] = {1, 0};
  static ZQFieldValueListList lists = {1, Values()};
  r.found = {2, found}, r.values = lists, r.firstNumber = -1, r.secondNumber = 3;
  SetStatus(r.status);
};
const Bytes kMultipleReturnFields =
    Cat({Word(2), Word(1), Word(0), Word(1), kValues, Word(0xFFFFFFFF), Word(3)});
const auto kBlob = [](auto &r) { r.schema = S("form"), r.entryId = id, r.fieldId = 0x20000001; };
const auto kSetOld = [](auto &r) {
  r.schema = S("form"), r.entryId = S("000000000000001"), r.values = *Values();
  r.timestamp = 0x5F000000;
};
const auto kSet = [](auto &r) {
  r.schema = S("form"), r.entryId = id, r.values = *Values(), r.timestamp = 0x5F000000;
  r.option = 2;
};
const auto kSetMore = [](auto &r) {  // G5b
  kSet(r);
  r.fieldIds = fieldIds, r.extra = 9;
};
const auto kCreate = [](auto &r) { r.schema = S("form"), r.values = *Values(); };
const auto kCreated = [](auto &r) {
  memcpy(r.entryId, "000000000000001", 16);
  SetStatus(r.status);
};
const auto kDeleteOld = [](auto &r) { r.schema = S("form"), r.entryId = S("000000000000001"); };
const auto kDelete = [](auto &r) { r.schema = S("form"), r.entryId = id, r.option = 3; };
const auto kMergeFlag = [](auto &r) {  // G2a: the option a flag byte
  kCreate(r);
  r.option = 2;
};
const auto kMerge = [](auto &r) { r.schema = S("form"), r.values = *Values(), r.option = 0x10002; };
const auto kMergeQualified = [](auto &r) {  // G5b: an empty qualifier and a number
  kMerge(r);
  r.extra = 4;
};
const auto kListOld = [](auto &r) {  // G1: no list fields and no numbers
  r.schema = S("form"), r.sort = sort;
};
const auto kListWindow = [](auto &r) {  // G2a: the first entry and the number of entries
  r.schema = S("form"), r.sort = sort, r.firstEntry = 10, r.maxEntries = 20;
};
const auto kListWithFields = [](auto &r) {
  r.schema = S("form"), r.listFields = listFields, r.sort = sort;
  r.firstEntry = 10, r.maxEntries = 20;
};
const auto kListCount = [](auto &r) {  // G3b: the count wanted, still no flag
  kListWithFields(r);
  r.countWanted = 1;
};
const auto kList = [](auto &r) {
  kListCount(r);
  r.flag = 0x81;
};
const Bytes kListHead = Cat({kSchema, kEmptyQualifier, kListFields, kSort, Word(10), Word(20)});
const auto kEntriesV1 = [](auto &r) {
  static ZQEntryListItemV1 item = {"000000000000001", S("line")};
  r.entries = {1, &item};
  SetStatus(r.status);
};
const auto kEntriesV1Count = [](auto &r) {
  kEntriesV1(r);
  r.matches = 1;
};
const auto kEntries = [](auto &r) {
  static ZQEntryListItem item = {id, S("line")};
  r.entries = {1, &item};
  r.matches = 1;
  SetStatus(r.status);
};
const Bytes kEntryV1 = Cat({Word(1), kIdPart, Text("line")});
const Bytes kEntry = Cat({Word(1), kId, Text("line")});
const auto kWithFields = [](auto &r) {
  static ZQEntryWithFields item = {id, Values()};
  r.entries = {1, &item};
  r.matches = 1;
  SetStatus(r.status);
};
const auto kWithFieldsNumbers = [](auto &r) {  // G3: two more numbers
  kWithFields(r);
  r.firstNumber = -2, r.secondNumber = 6;
};
const Bytes kWithFieldsList = Cat({Word(1), kId, Word(1), kValues});
const auto kWithFieldsArgs = [](auto &r) {
  r.schema = S("form"), r.listFields = listFields, r.sort = sort, r.flag = 1, r.countWanted = 1;
};
const auto kStatOld = [](auto &r) {
  static ZQStatisticsOperand operand = {3, {1, {}}};
  operand.operand.u.fieldId = 8;
  r.schema = S("form"), r.entryId = id, r.operands = {1, &operand};
};
const auto kStatNoGroups = [](auto &r) {
  r.schema = S("form"), r.target.kind = 1, r.target.u.fieldId = 8, r.operation = 2;
};
const auto kStat = [](auto &r) {
  kStatNoGroups(r);
  r.groupBy = fieldIds;
};
const auto kStatValues = [](auto &r) {
  static ZQValue v = {2, {}};
  v.u.integer = 12;
  r.results = {1, &v};
  SetStatus(r.status);
};
const auto kStatResults = [](auto &r) {
  static ZQValue group = {2, {}};
  static ZQStatisticsResult result = {{1, &group}, {2, {}}};
  group.u.integer = 5, result.result.u.integer = 12;
  r.results = {1, &result};
  SetStatus(r.status);
};
const auto kSql = [](auto &r) { r.sql = S("select 1"), r.maxRows = 100, r.countWanted = 1; };
const auto kRows = [](auto &r) {
  static ZQValue v = {2, {}};
  static ZQValueList row = {1, &v};
  v.u.integer = 12;
  r.rows = {1, &row}, r.matches = 1;
  SetStatus(r.status);
};
const Bytes kRowsWire = Cat({Word(1), Word(1), Word(2), Word(12), Word(1)});
const auto kRowsText = [](auto &r) {
  kRows(r);
  r.text = {3, S("abc")};
};

std::vector<Row> Rows() {
  return {
      // read an entry: a text id up to G2a, a multi-part id after; 30-character names up to G3a
      ROW(ZQGetEntryArgs_G1, kGetEntryOld, Control(1), kSchema, Text("000000000000001"),
          kFieldIds, Word(1)),
      ROW(ZQGetEntryArgs_G2a, kGetEntryOld, Control(2), kSchema, Text("000000000000001"),
          kFieldIds, Word(1)),
      ROW(ZQGetEntryArgs_G2b, kGetEntry, Control(2), kSchema, kId, kFieldIds, Word(1)),
      ROW(ZQGetEntryArgs_G3a, kGetEntry, Control(3), kSchema, kId, kFieldIds, Word(1)),
      ROW(ZQGetEntryArgs_G3b, kGetEntry, Control(3), kSchema, kId, kFieldIds, Word(1)),
      ROW(ZQGetEntryArgs_G4, kGetEntry, Control(4), kSchema, kId, kFieldIds, Word(1)),
      ROW(ZQGetEntryArgs_G5, kGetEntry, Control(5), kSchema, kId, kFieldIds, Word(1)),
      ROW(ZQGetEntryReturn_G1, kEntryValues, Control(1), kValues, Status(1)),
      ROW(ZQGetEntryReturn_G2, kEntryValues, Control(2), kValues, Status(2)),
      ROW(ZQGetEntryReturn_G3, kEntryValues, Control(3), kValues, Status(3)),
      ROW(ZQGetEntryReturn_G4, kEntryValues, Control(4), kValues, Status(4)),
      ROW(ZQGetEntryReturn_G5a, kEntryValues, Control(5), kValues, Status(5)),
      ROW(ZQGetEntryReturn_G5b, kEntryValues, Control(5), kValues, Status(5), Word(0)),
      // several entries
      ROW(ZQGetMultipleEntriesArgs_G2, kMultipleArgs, Control(2), kSchema, Word(1), kId,
          kFieldIds, Word(1)),
      ROW(ZQGetMultipleEntriesArgs_G3a, kMultipleArgs, Control(3), kSchema, Word(1), kId,
          kFieldIds, Word(1)),
      ROW(ZQGetMultipleEntriesArgs_G3b, kMultipleArgs, Control(3), kSchema, Word(1), kId,
          kFieldIds, Word(1)),
      ROW(ZQGetMultipleEntriesArgs_G4, kMultipleArgs, Control(4), kSchema, Word(1), kId,
          kFieldIds, Word(1)),
      ROW(ZQGetMultipleEntriesArgs_G5, kMultipleArgs, Control(5), kSchema, Word(1), kId,
          kFieldIds, Word(1)),
      ROW(ZQGetMultipleEntriesReturn_G2, kMultipleReturn, Control(2), kMultipleReturnFields,
          Status(2)),
      ROW(ZQGetMultipleEntriesReturn_G3, kMultipleReturn, Control(3), kMultipleReturnFields,
          Status(3)),
      ROW(ZQGetMultipleEntriesReturn_G4, kMultipleReturn, Control(4), kMultipleReturnFields,
          Status(4)),
      ROW(ZQGetMultipleEntriesReturn_G5, kMultipleReturn, Control(5), kMultipleReturnFields,
          Status(5)),
      // one large byte value
      ROW(ZQGetEntryBLOBArgs_G3a, kBlob, Control(3), kSchema, kId, Word(0x20000001)),
      ROW(ZQGetEntryBLOBArgs_G3b, kBlob, Control(3), kSchema, kId, Word(0x20000001)),
      ROW(ZQGetEntryBLOBArgs_G4, kBlob, Control(4), kSchema, kId, Word(0x20000001)),
      ROW(ZQGetEntryBLOBArgs_G5, kBlob, Control(5), kSchema, kId, Word(0x20000001)),
      // change: no option up to G2a; G5b appends field ids and a number
      ROW(ZQSetEntryArgs_G1, kSetOld, Control(1), kSchema, Text("000000000000001"), kValues,
          Word(0x5F000000)),
      ROW(ZQSetEntryArgs_G2a, kSetOld, Control(2), kSchema, Text("000000000000001"), kValues,
          Word(0x5F000000)),
      ROW(ZQSetEntryArgs_G2b, kSet, Control(2), kSchema, kId, kValues, Word(0x5F000000), Word(2)),
      ROW(ZQSetEntryArgs_G3a, kSet, Control(3), kSchema, kId, kValues, Word(0x5F000000), Word(2)),
      ROW(ZQSetEntryArgs_G3b, kSet, Control(3), kSchema, kId, kValues, Word(0x5F000000), Word(2)),
      ROW(ZQSetEntryArgs_G4, kSet, Control(4), kSchema, kId, kValues, Word(0x5F000000), Word(2)),
      ROW(ZQSetEntryArgs_G5a, kSet, Control(5), kSchema, kId, kValues, Word(0x5F000000), Word(2)),
      ROW(ZQSetEntryArgs_G5b, kSetMore, Control(5), kSchema, kId, kValues, Word(0x5F000000), Word(2), kFieldIds, Word(9)),
      // create
      ROW(ZQCreateEntryArgs_G1, kCreate, Control(1), kSchema, kValues),
      ROW(ZQCreateEntryArgs_G2, kCreate, Control(2), kSchema, kValues),
      ROW(ZQCreateEntryArgs_G3a, kCreate, Control(3), kSchema, kValues),
      ROW(ZQCreateEntryArgs_G3b, kCreate, Control(3), kSchema, kValues),
      ROW(ZQCreateEntryArgs_G4, kCreate, Control(4), kSchema, kValues),
      ROW(ZQCreateEntryArgs_G5, kCreate, Control(5), kSchema, kValues),
      ROW(ZQCreateEntryReturn_G1, kCreated, Control(1), kIdPart, Status(1)),
      ROW(ZQCreateEntryReturn_G2, kCreated, Control(2), kIdPart, Status(2)),
      ROW(ZQCreateEntryReturn_G3, kCreated, Control(3), kIdPart, Status(3)),
      ROW(ZQCreateEntryReturn_G4, kCreated, Control(4), kIdPart, Status(4)),
      ROW(ZQCreateEntryReturn_G5, kCreated, Control(5), kIdPart, Status(5)),
      // delete: no option up to G2a
      ROW(ZQDeleteEntryArgs_G1, kDeleteOld, Control(1), kSchema, Text("000000000000001")),
      ROW(ZQDeleteEntryArgs_G2a, kDeleteOld, Control(2), kSchema, Text("000000000000001")),
      ROW(ZQDeleteEntryArgs_G2b, kDelete, Control(2), kSchema, kId, Word(3)),
      ROW(ZQDeleteEntryArgs_G3a, kDelete, Control(3), kSchema, kId, Word(3)),
      ROW(ZQDeleteEntryArgs_G3b, kDelete, Control(3), kSchema, kId, Word(3)),
      ROW(ZQDeleteEntryArgs_G4, kDelete, Control(4), kSchema, kId, Word(3)),
      ROW(ZQDeleteEntryArgs_G5, kDelete, Control(5), kSchema, kId, Word(3)),
      // merge: the option a boolean, then a flag byte, then a word; G5b adds a qualifier and a
      // number
      ROW(ZQMergeEntryArgs_G1, kCreate, Control(1), kSchema, kValues, Word(0)),
      ROW(ZQMergeEntryArgs_G2a, kMergeFlag, Control(2), kSchema, kValues, Word(2)),
      ROW(ZQMergeEntryArgs_G2b, kMerge, Control(2), kSchema, kValues, Word(0x10002)),
      ROW(ZQMergeEntryArgs_G3a, kMerge, Control(3), kSchema, kValues, Word(0x10002)),
      ROW(ZQMergeEntryArgs_G3b, kMerge, Control(3), kSchema, kValues, Word(0x10002)),
      ROW(ZQMergeEntryArgs_G4, kMerge, Control(4), kSchema, kValues, Word(0x10002)),
      ROW(ZQMergeEntryArgs_G5a, kMerge, Control(5), kSchema, kValues, Word(0x10002)),
      ROW(ZQMergeEntryArgs_G5b, kMergeQualified, Control(5), kSchema, kValues, Word(0x10002), kEmptyQualifier, Word(4)),
      // list entries: fields join version by version; G3c puts the flag before the last word
      ROW(ZQGetListEntryArgs_G1, kListOld, Control(1), kSchema, kEmptyQualifier, kSort),
      ROW(ZQGetListEntryArgs_G2a, kListWindow, Control(2), kSchema, kEmptyQualifier, kSort,
          Word(10), Word(20)),
      ROW(ZQGetListEntryArgs_G2b, kListWithFields, Control(2), kListHead),
      ROW(ZQGetListEntryArgs_G3a, kListWithFields, Control(3), kListHead),
      ROW(ZQGetListEntryArgs_G3b, kListCount, Control(3), kListHead, Word(1)),
      ROW(ZQGetListEntryArgs_G3c, kList, Control(3), kListHead, Word(0x81), Word(1)),
      ROW(ZQGetListEntryArgs_G4, kList, Control(4), kListHead, Word(0x81), Word(1)),
      ROW(ZQGetListEntryArgs_G5, kList, Control(5), kListHead, Word(0x81), Word(1)),
      ROW(ZQGetListEntryReturn_G1, kEntriesV1, Control(1), kEntryV1, Status(1)),
      ROW(ZQGetListEntryReturn_G2a, kEntriesV1Count, Control(2), kEntryV1, Word(1), Status(2)),
      ROW(ZQGetListEntryReturn_G2b, kEntries, Control(2), kEntry, Word(1), Status(2)),
      ROW(ZQGetListEntryReturn_G3a, kEntries, Control(3), kEntry, Word(1), Status(3)),
      ROW(ZQGetListEntryReturn_G3b, kEntries, Control(3), kEntry, Word(1), Status(3)),
      ROW(ZQGetListEntryReturn_G4, kEntries, Control(4), kEntry, Word(1), Status(4)),
      ROW(ZQGetListEntryReturn_G5, kEntries, Control(5), kEntry, Word(1), Status(5)),
      // entries with their values
      ROW(ZQGetListEntryWithFieldsReturn_G3, kWithFieldsNumbers, Control(3), kWithFieldsList, Word(1), Word(0xFFFFFFFE), Word(6), Status(3)),
      ROW(ZQGetListEntryWithFieldsReturn_G5, kWithFields, Control(5), kWithFieldsList, Word(1),
          Status(5)),
      ROW(ZQGetListEntryWithFieldsArgs_G5, kWithFieldsArgs, Control(5), kSchema, kEmptyQualifier,
          kListFields, kSort, Word(1), Word(1)),
      // statistics: an id and operands first, then a qualifier and one operand, then group ids
      ROW(ZQGetEntryStatisticsArgs_G1, kStatOld, Control(1), kSchema, kId, Word(1), Word(3),
          Word(1), Word(8)),
      ROW(ZQGetEntryStatisticsArgs_G2a, kStatOld, Control(2), kSchema, kId, Word(1), Word(3),
          Word(1), Word(8)),
      ROW(ZQGetEntryStatisticsArgs_G2b, kStatNoGroups, Control(2), kSchema, kEmptyQualifier,
          Word(1), Word(8), Word(2)),
      ROW(ZQGetEntryStatisticsArgs_G2c, kStat, Control(2), kSchema, kEmptyQualifier, Word(1),
          Word(8), Word(2), kFieldIds),
      ROW(ZQGetEntryStatisticsArgs_G3a, kStat, Control(3), kSchema, kEmptyQualifier, Word(1),
          Word(8), Word(2), kFieldIds),
      ROW(ZQGetEntryStatisticsArgs_G3b, kStat, Control(3), kSchema, kEmptyQualifier, Word(1),
          Word(8), Word(2), kFieldIds),
      ROW(ZQGetEntryStatisticsArgs_G4, kStat, Control(4), kSchema, kEmptyQualifier, Word(1),
          Word(8), Word(2), kFieldIds),
      ROW(ZQGetEntryStatisticsArgs_G5, kStat, Control(5), kSchema, kEmptyQualifier, Word(1),
          Word(8), Word(2), kFieldIds),
      ROW(ZQGetEntryStatisticsReturn_G1, kStatValues, Control(1), Word(1), Word(2), Word(12),
          Status(1)),
      ROW(ZQGetEntryStatisticsReturn_G2a, kStatValues, Control(2), Word(1), Word(2), Word(12),
          Status(2)),
      ROW(ZQGetEntryStatisticsReturn_G2b, kStatResults, Control(2), Word(1), Word(1), Word(2),
          Word(5), Word(2), Word(12), Status(2)),
      ROW(ZQGetEntryStatisticsReturn_G3, kStatResults, Control(3), Word(1), Word(1), Word(2),
          Word(5), Word(2), Word(12), Status(3)),
      ROW(ZQGetEntryStatisticsReturn_G4, kStatResults, Control(4), Word(1), Word(1), Word(2),
          Word(5), Word(2), Word(12), Status(4)),
      ROW(ZQGetEntryStatisticsReturn_G5, kStatResults, Control(5), Word(1), Word(1), Word(2),
          Word(5), Word(2), Word(12), Status(5)),
      // SQL rows
      ROW(ZQGetListSQLArgs_G2, kSql, Control(2), Text("select 1"), Word(100), Word(1)),
      ROW(ZQGetListSQLArgs_G3, kSql, Control(3), Text("select 1"), Word(100), Word(1)),
      ROW(ZQGetListSQLArgs_G4, kSql, Control(4), Text("select 1"), Word(100), Word(1)),
      ROW(ZQGetListSQLArgs_G5, kSql, Control(5), Text("select 1"), Word(100), Word(1)),
      ROW(ZQGetListSQLReturn_G2, kRows, Control(2), kRowsWire, Status(2)),
      ROW(ZQGetListSQLReturn_G3, kRows, Control(3), kRowsWire, Status(3)),
      ROW(ZQGetListSQLReturn_G4, kRows, Control(4), kRowsWire, Status(4)),
      ROW(ZQGetListSQLReturn_G5, kRows, Control(5), kRowsWire, Status(5)),
      ROW(ZQGetListSQLWithTextReturn_G3, kRowsText, Control(3), kRowsWire, Text("abc"), Status(3)),
      ROW(ZQGetListSQLWithTextReturn_G4, kRowsText, Control(4), kRowsWire, Text("abc"), Status(4)),
      ROW(ZQGetListSQLWithTextReturn_G5, kRowsText, Control(5), kRowsWire, Text("abc"), Status(5)),
  };
}

TEST(EntryRecords, EveryVersionAgainstHandWorkedBytes) { CheckVersions(Rows()); }

TEST(EntryRecords, TruncatedInputFailsAndReleasesCleanly) { CheckTruncations(Rows()); }

// A count far above the bytes left fails before anything is allocated for it: the decode makes
// no more allocations than one that finds a zero count at that place (and then runs out).
TEST(EntryRecords, HostileCountsAllocateNothingForTheirItems) {
  CheckHostileCounts({
      {"ZQGetListEntryReturn_G5", Control(5)},
      {"ZQGetListEntryReturn_G1", Control(1)},
      {"ZQGetListEntryWithFieldsReturn_G5", Control(5)},
      {"ZQGetMultipleEntriesArgs_G5", Cat({Control(5), kSchema})},
      {"ZQGetMultipleEntriesReturn_G5", Cat({Control(5), Word(0)})},
      {"ZQSetEntryArgs_G5a", Cat({Control(5), kSchema, kId})},
      {"ZQGetListSQLReturn_G5", Control(5)},
      {"ZQGetListSQLReturn_G5", Cat({Control(5), Word(1)})},  // the first row's values
      {"ZQGetEntryStatisticsReturn_G5", Control(5)},
      {"ZQGetListEntryArgs_G5", Cat({Control(5), kSchema, kEmptyQualifier})},
      {"ZQGetEntryReturn_G5b", Cat({Control(5), Word(0), Word(0)})},  // the second status list
  });
}

TEST(EntryRecords, NameAndIdMaxima) {
  // 30-character versions take a name of 31 bytes, not 32; the later ones 255, not 256
  for (size_t n : {31u, 32u, 255u, 256u}) {
    const Bytes tail = Cat({kId, kFieldIds, Word(1)});
    const Bytes name = Text(std::string(n, 'a'));
    EXPECT_EQ(DecodesWhole(xdr_ZQGetEntryArgs_G3a, Cat({Control(3), name, tail})), n <= 31) << n;
    EXPECT_EQ(DecodesWhole(xdr_ZQGetEntryArgs_G3b, Cat({Control(3), name, tail})), n <= 255) << n;
    EXPECT_EQ(DecodesWhole(xdr_ZQCreateEntryArgs_G3a, Cat({Control(3), name, kValues})), n <= 31);
    EXPECT_EQ(DecodesWhole(xdr_ZQCreateEntryArgs_G5, Cat({Control(5), name, kValues})), n <= 255);
    ZQCreateEntryArgs_G2 older = Zeroed<ZQCreateEntryArgs_G2>();
    std::string text(n, 'a');
    older.schema = text.data();
    Bytes wire;
    EXPECT_EQ(Encode(xdr_ZQCreateEntryArgs_G2, &older, &wire), n <= 31) << n;
  }
  // the text id of the first versions holds 16 characters, not 17
  for (const char *text : {"0000000000000016", "00000000000000017"}) {
    bool fits = strlen(text) <= 16;
    Bytes wire;
    ZQGetEntryArgs_G1 get = Zeroed<ZQGetEntryArgs_G1>();
    get.entryId = S(text);
    EXPECT_EQ(Encode(xdr_ZQGetEntryArgs_G1, &get, &wire), fits) << text;
    ZQSetEntryArgs_G2a set = Zeroed<ZQSetEntryArgs_G2a>();
    set.entryId = S(text);
    EXPECT_EQ(Encode(xdr_ZQSetEntryArgs_G2a, &set, &wire), fits) << text;
    ZQDeleteEntryArgs_G1 del = Zeroed<ZQDeleteEntryArgs_G1>();
    del.entryId = S(text);
    EXPECT_EQ(Encode(xdr_ZQDeleteEntryArgs_G1, &del, &wire), fits) << text;
  }
  // a null schema name travels as the empty string and comes back allocated
  ZQDeleteEntryArgs del = Zeroed<ZQDeleteEntryArgs>();
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQDeleteEntryArgs, &del, &wire));
  EXPECT_EQ(wire, Cat({Control(5), Word(0), Word(0), Word(0)}));
  ZQDeleteEntryArgs back = Zeroed<ZQDeleteEntryArgs>();
  ASSERT_TRUE(Decode(xdr_ZQDeleteEntryArgs, wire, &back));
  ASSERT_NE(back.schema, nullptr);
  EXPECT_STREQ(back.schema, "");
  Release(xdr_ZQDeleteEntryArgs, &back);
  EXPECT_EQ(back.schema, nullptr);
}

TEST(EntryRecords, OptionWidthsAndListTexts) {
  // the boolean option of the first merge: any non-zero option goes as 1 and comes back as 1
  ZQMergeEntryArgs_G1 merge = Zeroed<ZQMergeEntryArgs_G1>();
  merge.option = 5;
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQMergeEntryArgs_G1, &merge, &wire));
  EXPECT_EQ(wire, Cat({Control(1), Word(0), Word(0), Word(1)}));
  ZQMergeEntryArgs_G1 back = Zeroed<ZQMergeEntryArgs_G1>();
  ASSERT_TRUE(Decode(xdr_ZQMergeEntryArgs_G1, Cat({Control(1), Word(0), Word(0), Word(5)}), &back));
  EXPECT_EQ(back.option, 1);
  Release(xdr_ZQMergeEntryArgs_G1, &back);

  // list texts hold 129 bytes in the older entry lists and 255 in the newest
  for (size_t n : {129u, 130u, 255u, 256u}) {
    // one entry, no matches, an empty status list
    const Bytes wire = Cat({Control(3), Word(1), kId, Text(std::string(n, 't')), Word(0), Word(0)});
    EXPECT_EQ(DecodesWhole(xdr_ZQGetListEntryReturn_G3a, wire), n <= 129) << n;
    EXPECT_EQ(DecodesWhole(xdr_ZQGetListEntryReturn_G3b, wire), n <= 255) << n;
  }
  // the one-text status entries of generation 2 do not read the newer entries, and back
  const Bytes fields = kValues;
  EXPECT_FALSE(DecodesWhole(xdr_ZQGetEntryReturn_G2,
                            Cat({Control(2), fields, zq::test::wire::NewerStatus()})));
  EXPECT_FALSE(DecodesWhole(xdr_ZQGetEntryReturn_G3,
                            Cat({Control(3), fields, zq::test::wire::OlderStatus()})));
  // G5a and G5b read the same bytes up to the first status list; G5b then wants a second
  const Bytes one = Cat({Control(5), fields, Status(5)});
  EXPECT_TRUE(DecodesWhole(xdr_ZQGetEntryReturn_G5a, one));
  EXPECT_FALSE(DecodesWhole(xdr_ZQGetEntryReturn_G5b, one));
  EXPECT_TRUE(DecodesWhole(xdr_ZQGetEntryReturn_G5b, Cat({one, Status(5)})));
}

TEST(EntryRecords, NewEntryIdFillsSixteenBytes) {
  // a short id goes with NULs to 16 bytes; 16 bytes without a NUL come back as 15 characters
  ZQCreateEntryReturn r = Zeroed<ZQCreateEntryReturn>();
  memcpy(r.entryId, "7", 2);
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQCreateEntryReturn, &r, &wire));
  EXPECT_EQ(wire, Cat({Control(5), Bytes{'7'}, Zeros(15), Word(0)}));
  ZQCreateEntryReturn back = Zeroed<ZQCreateEntryReturn>();
  ASSERT_TRUE(Decode(xdr_ZQCreateEntryReturn,
                     Cat({Control(5), Bytes(16, 'A'), Word(0)}), &back));
  EXPECT_EQ(std::string(back.entryId), std::string(15, 'A'));
  Release(xdr_ZQCreateEntryReturn, &back);
}

// The layouts the interface fills, for x86-64: the control record is 168 bytes (alignment 8), a
// list or a counted text 16, a pointer 8, a qualifier node 24.
TEST(EntryRecords, InterfaceLayouts) {
  struct Case {
    const char *name;
    size_t size, want;
  } cases[] = {
      {"ZQGetEntryArgs", sizeof(ZQGetEntryArgs), 168 + 8 + 16 + 16 + 4 + 4},
      {"ZQGetEntryReturn", sizeof(ZQGetEntryReturn), 168 + 16 + 16},
      {"ZQGetMultipleEntriesArgs", sizeof(ZQGetMultipleEntriesArgs), 168 + 8 + 16 + 16 + 8},
      {"ZQGetMultipleEntriesReturn", sizeof(ZQGetMultipleEntriesReturn), 168 + 16 + 16 + 8 + 16},
      {"ZQGetEntryBLOBArgs", sizeof(ZQGetEntryBLOBArgs), 168 + 8 + 16 + 8},
      {"ZQSetEntryArgs", sizeof(ZQSetEntryArgs), 168 + 8 + 16 + 16 + 4 + 4},
      {"ZQCreateEntryArgs", sizeof(ZQCreateEntryArgs), 168 + 8 + 16},
      {"ZQCreateEntryReturn", sizeof(ZQCreateEntryReturn), 168 + 16 + 16},
      {"ZQDeleteEntryArgs", sizeof(ZQDeleteEntryArgs), 168 + 8 + 16 + 8},
      // option, padding to the qualifier, qualifier, last word, padding
      {"ZQMergeEntryArgs", sizeof(ZQMergeEntryArgs), 168 + 8 + 16 + 8 + 24 + 8},
      // schema, qualifier, two lists, two words, flag and padding, the last word
      {"ZQGetListEntryArgs", sizeof(ZQGetListEntryArgs), 168 + 8 + 24 + 16 + 16 + 8 + 4 + 4},
      {"ZQGetListEntryReturn", sizeof(ZQGetListEntryReturn), 168 + 16 + 8 + 16},
      {"ZQGetListSQLArgs", sizeof(ZQGetListSQLArgs), 168 + 8 + 8},
      {"ZQGetListSQLReturn", sizeof(ZQGetListSQLReturn), 168 + 16 + 8 + 16},
      // the number of matches, padding, the pointer to the host's list, the status list
      {"ZQListPointerReturn", sizeof(ZQListPointerReturn), 168 + 8 + 8 + 16},
  };
  for (const Case &c : cases) EXPECT_EQ(c.size, c.want) << c.name;
  EXPECT_EQ(offsetof(ZQGetListEntryArgs, flag), 240u);
  EXPECT_EQ(offsetof(ZQGetListEntryArgs, countWanted), 244u);
  EXPECT_EQ(offsetof(ZQMergeEntryArgs, qualifier), 200u);
  EXPECT_EQ(offsetof(ZQListPointerReturn, entries), 176u);
}

}  // namespace
