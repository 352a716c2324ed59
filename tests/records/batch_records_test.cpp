// Entry-batch records in every version, against bytes worked out by hand from their field
// tables: the text-document records, the batch unions with whole entry records as arms, their
// lists, the batch and its result, and the neighbouring records of the block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "records/record_bytes.h"
#include "records/record_samples.h"
#include "records/records.h"

namespace {

using zq::test::mem::Bytes;
using zq::test::mem::Decode;
using zq::test::mem::Encode;
using zq::test::mem::Release;
using zq::test::record::Zeroed;
using zq::test::wire::Cat;
using zq::test::wire::Control;
using zq::test::wire::NewerStatus;
using zq::test::wire::Text;
using zq::test::wire::Word;
using zq::test::wire::Zeros;
using namespace zq::test::samples;  // NOLINT: the shared samples and checks
#define ROW ZQ_ROW

Bytes Slot255(const std::string &s) { return Cat({Bytes(s.begin(), s.end()), Zeros(256 - s.size())}); }

const auto kFourTexts = [](auto &r) {
  r.first = S("a"), r.second = S("bc"), r.third = S(""), r.fourth = S("d");
};
const Bytes kFourTextsWire = Cat({Text("a"), Text("bc"), Text(""), Text("d")});
const auto kFiveTexts = [](auto &r) {
  kFourTexts(r);
  r.fifth = S("e");
};
const auto kSixTexts = [](auto &r) {
  kFiveTexts(r);
  r.sixth = S("f");
};
const auto kData = [](auto &r) {
  r.data = {3, S("abc")};
  SetStatus(r.status);
};
const auto kStatusOnly = [](auto &r) { SetStatus(r.status); };

// One create item of the union of generation g (fills any union version).
const auto kCreateItem = [](auto &u) {
  u.kind = 1;
  u.u.create.schema = S("form"), u.u.create.values = *Values();
};
const auto kItem = [](int g) { return Cat({Word(1), Control(g), kSchema, kValues}); };
template <class U>
U *CreateItem() {
  static U u;
  u = Zeroed<U>();
  kCreateItem(u);
  return &u;
}
// One result item: a status result of kind 2 (fills any result union version).
template <class U>
U *StatusItem() {
  static U u;
  u = Zeroed<U>();
  u.kind = 2;
  SetStatus(u.u.status.status);
  return &u;
}
const auto kResultItem = [](int g) { return Cat({Word(2), Control(g), NewerStatus()}); };

const auto kUpdate = [](auto &r) {
  memcpy(r.schema, "form", 5);
  r.first = 1, r.second = -1, r.timestamp = 5, r.values = *Values(), r.third = 3, r.fourth = 4;
};
const Bytes kUpdateWire = Cat({Slot255("form"), Word(1), Word(0xFFFFFFFF), Word(5), kValues,
                               Word(0), Word(3), Word(4)});
const auto kUpdate2 = [](auto &r) {
  memcpy(r.schema, "form", 5);
  r.first = 1, r.second = -1, r.third = -2, r.timestamp = 5, r.values = *Values(), r.fourth = 4;
};
const Bytes kUpdate2Wire = Cat({Slot255("form"), Word(1), Word(0xFFFFFFFF), Word(0xFFFFFFFE),
                                Word(5), kValues, Word(0), Word(4)});
int32_t times[] = {5, 6};
const auto kTimes = [](auto &r) { r.timestamps = {2, times}; };
const auto kStrings = [](auto &r) {
  static ZQCountedString s = {3, S("abc")};
  r.strings = {1, &s};
  SetStatus(r.status);
};
ZQName typeName = "ab";
int32_t types[] = {-1};
const auto kTypeQuery = [](auto &r) {
  r.first = 1, r.timestamp = 5, r.names = {1, &typeName}, r.types = {1, types};
  memcpy(r.name, "n", 2);
  r.second = 2, r.third = 3;
};
const Bytes kTypeQueryTail = Cat({Word(1), Word(0xFFFFFFFF)});
uint32_t kinds[] = {7};
const auto kDetail = [](auto &r) {
  r.names = {1, &typeName}, r.kinds = {1, kinds}, r.secondNames = {1, &typeName};
  SetStatus(r.status);
};
const auto kDetailWire = [](const Bytes &name) {
  return Cat({Word(1), name, Word(1), Word(7), Word(0), Word(1), name, Zeros(4 * 8)});
};
ZQSortItem sortItem = {1, 2};
ZQEntryListField listField = {1, 20, {' '}};
const auto kQuery = [](auto &r) {
  r.schema = S("form"), r.listFields = {1, &listField}, r.sort = {1, &sortItem};
  r.first = 1, r.second = 2, r.third = 3, r.flag = 0x81, r.fourth = 4;
};
const Bytes kQueryWire = Cat({kSchema, Word(0), Word(1), Word(1), Word(20), Bytes{' '},
                              Zeros(11), Word(1), Word(1), Word(2), Word(1), Word(2), Word(3),
                              Word(0x81), Word(4)});
const auto kBlobs = [](auto &r) {
  static ZQBlob b = {2, S("xy")};
  r.blobs = {1, &b}, r.first = 1, r.second = 2;
  SetStatus(r.status);
};

// Fills of any version: lists of one item, the batch holding them.
template <class U>
using Item = std::remove_pointer_t<U>;
const auto kResultUnion = [](auto &u) { u = *StatusItem<std::remove_reference_t<decltype(u)>>(); };
const auto kCreateList = [](auto &l) {
  l.count = 1;
  l.items = CreateItem<Item<decltype(l.items)>>();
};
const auto kResultList = [](auto &l) {
  l.count = 1;
  l.items = StatusItem<Item<decltype(l.items)>>();
};
const auto kBatchHeld = [](auto &r) {  // G3: the list is the record's own count and array
  r.callsCount = 1;
  r.calls = CreateItem<Item<decltype(r.calls)>>();
};
const auto kBatch = [](auto &r) { kCreateList(r.calls); };
const auto kResultHeld = [](auto &r) {
  SetStatus(r.status);
  r.resultsCount = 1;
  r.results = StatusItem<Item<decltype(r.results)>>();
};
const auto kResult = [](auto &r) {
  SetStatus(r.status);
  kResultList(r.results);
};

std::vector<Row> Rows() {
  return {
      // text-document records and their results
      ROW(ZQEntryBatchTextArgs_G3, kFourTexts, Control(3), kFourTextsWire),
      ROW(ZQEntryBatchTextArgs_G4, kFourTexts, Control(4), kFourTextsWire),
      ROW(ZQEntryBatchTextArgs_G5, kFourTexts, Control(5), kFourTextsWire),
      ROW(ZQEntryBatchTextArgs2_G3, kSixTexts, Control(3), kFourTextsWire, Text("e"), Text("f")),
      ROW(ZQEntryBatchTextArgs2_G4, kSixTexts, Control(4), kFourTextsWire, Text("e"), Text("f")),
      ROW(ZQEntryBatchTextArgs2_G5, kSixTexts, Control(5), kFourTextsWire, Text("e"), Text("f")),
      ROW(ZQEntryBatchTextArgs3_G3, kFiveTexts, Control(3), kFourTextsWire, Text("e")),
      ROW(ZQEntryBatchTextArgs3_G4, kFiveTexts, Control(4), kFourTextsWire, Text("e")),
      ROW(ZQEntryBatchTextArgs3_G5, kFiveTexts, Control(5), kFourTextsWire, Text("e")),
      ROW(ZQEntryBatchTextReturn_G3, kData, Control(3), Text("abc"), NewerStatus()),
      ROW(ZQEntryBatchTextReturn_G4, kData, Control(4), Text("abc"), NewerStatus()),
      ROW(ZQEntryBatchTextReturn_G5, kData, Control(5), Text("abc"), NewerStatus()),
      ROW(ZQEntryBatchTextReturn2_G3, kStatusOnly, Control(3), NewerStatus()),
      ROW(ZQEntryBatchTextReturn2_G4, kStatusOnly, Control(4), NewerStatus()),
      ROW(ZQEntryBatchTextReturn2_G5, kStatusOnly, Control(5), NewerStatus()),
      // the unions: the kind, then the whole record of the arm (every arm: below)
      ROW(ZQEntryCallUnion_G3, kCreateItem, kItem(3)),
      ROW(ZQEntryCallUnion_G4, kCreateItem, kItem(4)),
      ROW(ZQEntryCallUnion_G5a, kCreateItem, kItem(5)),
      ROW(ZQEntryCallUnion_G5b, kCreateItem, kItem(5)),
      ROW(ZQEntryCallReturnUnion_G3, kResultUnion, kResultItem(3)),
      ROW(ZQEntryCallReturnUnion_G4, kResultUnion, kResultItem(4)),
      ROW(ZQEntryCallReturnUnion_G5, kResultUnion, kResultItem(5)),
      // lists of them
      ROW(ZQEntryCallList_G4, kCreateList, Word(1), kItem(4)),
      ROW(ZQEntryCallList_G5a, kCreateList, Word(1), kItem(5)),
      ROW(ZQEntryCallList_G5b, kCreateList, Word(1), kItem(5)),
      ROW(ZQEntryCallReturnList_G4, kResultList, Word(1), kResultItem(4)),
      ROW(ZQEntryCallReturnList_G5, kResultList, Word(1), kResultItem(5)),
      // the batch: the G3 list held in the record; the result's status before the items
      ROW(ZQEntryBatchArgs_G3, kBatchHeld, Control(3), Word(1), kItem(3)),
      ROW(ZQEntryBatchArgs_G4, kBatch, Control(4), Word(1), kItem(4)),
      ROW(ZQEntryBatchArgs_G5a, kBatch, Control(5), Word(1), kItem(5)),
      ROW(ZQEntryBatchArgs_G5b, kBatch, Control(5), Word(1), kItem(5)),
      ROW(ZQEntryBatchReturn_G3, kResultHeld, Control(3), NewerStatus(), Word(1), kResultItem(3)),
      ROW(ZQEntryBatchReturn_G4, kResult, Control(4), NewerStatus(), Word(1), kResultItem(4)),
      ROW(ZQEntryBatchReturn_G5, kResult, Control(5), NewerStatus(), Word(1), kResultItem(5)),
      // neighbouring records
      ROW(ZQFieldValuesUpdateArgs_G3, kUpdate, Control(3), kUpdateWire),
      ROW(ZQFieldValuesUpdateArgs_G4, kUpdate, Control(4), kUpdateWire),
      ROW(ZQFieldValuesUpdateArgs_G5, kUpdate, Control(5), kUpdateWire),
      ROW(ZQFieldValuesUpdateArgs2_G3, kUpdate2, Control(3), kUpdate2Wire),
      ROW(ZQFieldValuesUpdateArgs2_G4, kUpdate2, Control(4), kUpdate2Wire),
      ROW(ZQFieldValuesUpdateArgs2_G5, kUpdate2, Control(5), kUpdate2Wire),
      ROW(ZQTimestampListArgs_G3, kTimes, Control(3), Word(2), Word(5), Word(6)),
      ROW(ZQTimestampListArgs_G4, kTimes, Control(4), Word(2), Word(5), Word(6)),
      ROW(ZQTimestampListArgs_G5, kTimes, Control(5), Word(2), Word(5), Word(6)),
      ROW(ZQCountedStringListReturn_G3, kStrings, Control(3), Word(1), Text("abc"), NewerStatus()),
      ROW(ZQCountedStringListReturn_G4, kStrings, Control(4), Word(1), Text("abc"), NewerStatus()),
      ROW(ZQCountedStringListReturn_G5, kStrings, Control(5), Word(1), Text("abc"), NewerStatus()),
      // names fixed (256 bytes on the wire) up to G5a, in place in G5b
      ROW(ZQNamedTypeQueryArgs_G3, kTypeQuery, Control(3), Word(1), Word(5), Word(1),
          Slot255("ab"), kTypeQueryTail, Slot255("n"), Word(2), Word(3)),
      ROW(ZQNamedTypeQueryArgs_G4, kTypeQuery, Control(4), Word(1), Word(5), Word(1),
          Slot255("ab"), kTypeQueryTail, Slot255("n"), Word(2), Word(3)),
      ROW(ZQNamedTypeQueryArgs_G5a, kTypeQuery, Control(5), Word(1), Word(5), Word(1),
          Slot255("ab"), kTypeQueryTail, Slot255("n"), Word(2), Word(3)),
      ROW(ZQNamedTypeQueryArgs_G5b, kTypeQuery, Control(5), Word(1), Word(5), Word(1), Text("ab"),
          kTypeQueryTail, Text("n"), Word(2), Word(3)),
      ROW(ZQContainerListDetailReturn_G3, kDetail, Control(3), kDetailWire(Slot255("ab")),
          NewerStatus()),
      ROW(ZQContainerListDetailReturn_G4, kDetail, Control(4), kDetailWire(Slot255("ab")),
          NewerStatus()),
      ROW(ZQContainerListDetailReturn_G5a, kDetail, Control(5), kDetailWire(Slot255("ab")),
          NewerStatus()),
      ROW(ZQContainerListDetailReturn_G5b, kDetail, Control(5), kDetailWire(Text("ab")),
          NewerStatus()),
      ROW(ZQEntryQueryArgs_G4, kQuery, Control(4), kQueryWire),
      ROW(ZQEntryQueryArgs_G5, kQuery, Control(5), kQueryWire),
      ROW(ZQBlobListReturn_G4, kBlobs, Control(4), Word(1), Text("xy"), Word(1), Word(2),
          NewerStatus()),
      ROW(ZQBlobListReturn_G5, kBlobs, Control(5), Word(1), Text("xy"), Word(1), Word(2),
          NewerStatus()),
  };
}

TEST(BatchRecords, EveryVersionAgainstHandWorkedBytes) { CheckVersions(Rows()); }

TEST(BatchRecords, TruncatedInputFailsAndReleasesCleanly) { CheckTruncations(Rows()); }

TEST(BatchRecords, HostileCountsAllocateNothingForTheirItems) {
  CheckHostileCounts({
      {"ZQEntryBatchArgs_G3", Control(3)},
      {"ZQEntryBatchArgs_G5b", Control(5)},
      {"ZQEntryBatchArgs_G5b", Cat({Control(5), Word(1), Word(1), Control(5), kSchema})},
      {"ZQEntryBatchReturn_G5", Cat({Control(5), Word(0)})},
      {"ZQEntryCallReturnList_G4", {}},
      {"ZQContainerListDetailReturn_G5b", Control(5)},
  });
}

// Every arm of every union version, zeroed: the kind, then the zeroed record of the arm; a kind
// without an arm fails. Sizes after the kind worked out from the entry records' field lists
// (c = the control record: 140, 184 and 100 bytes in G3, G4 and G5).
TEST(BatchRecords, EveryArmOfEveryUnion) {
  struct Case {
    const char *codec;
    int generation;
    size_t after[8];  // bytes after the control record, by kind; 0: nothing at all
  };
  //                              create set delete merge four six five
  const Case cases[] = {
      {"ZQEntryCallUnion_G3", 3, {0, 8, 20, 12, 12, 16, 24, 20}},
      {"ZQEntryCallUnion_G4", 4, {0, 8, 20, 12, 12, 16, 24, 20}},
      {"ZQEntryCallUnion_G5a", 5, {0, 8, 20, 12, 12, 16, 24, 20}},
      {"ZQEntryCallUnion_G5b", 5, {0, 8, 20, 12, 20, 16, 24, 20}},
      //                          created status status created data data status
      {"ZQEntryCallReturnUnion_G3", 3, {0, 20, 4, 4, 20, 8, 8, 4}},
      {"ZQEntryCallReturnUnion_G4", 4, {0, 20, 4, 4, 20, 8, 8, 4}},
      {"ZQEntryCallReturnUnion_G5", 5, {0, 20, 4, 4, 20, 8, 8, 4}},
  };
  for (const Case &k : cases) {
    const zq::gen::CodecInfo *c = Find(k.codec);
    ASSERT_NE(c, nullptr) << k.codec;
    for (uint32_t kind = 0; kind <= 9; ++kind) {
      SCOPED_TRACE(std::string(k.codec) + " kind " + std::to_string(kind));
      std::vector<char> item(c->size, 0);
      memcpy(item.data(), &kind, sizeof kind);
      std::vector<char> buf(4096);
      XDR x;
      zq_xdrmem_create(&x, buf.data(), static_cast<u_int>(buf.size()), XDR_ENCODE, nullptr);
      bool ok = c->codec(&x, item.data());
      EXPECT_EQ(ok, kind <= 7);
      const size_t control = Control(k.generation).size();
      Bytes want = kind > 7 ? Word(kind)
                   : kind == 0 ? Word(0)
                               : Cat({Word(kind), Zeros(control + k.after[kind])});
      EXPECT_EQ(Bytes(buf.begin(), buf.begin() + xdr_getpos(&x)), want);
      EXPECT_EQ(DecodeErased(*c, Cat({want, kind > 7 ? Zeros(400) : Bytes{}})), kind <= 7);
    }
  }
  // the merge arm alone tells the two G5 unions apart: 116 and 124 bytes
  ZQEntryCallUnion_G5a a = Zeroed<ZQEntryCallUnion_G5a>();
  ZQEntryCallUnion_G5b b = Zeroed<ZQEntryCallUnion_G5b>();
  a.kind = b.kind = 4;
  Bytes wa, wb;
  ASSERT_TRUE(Encode(xdr_ZQEntryCallUnion_G5a, &a, &wa));
  ASSERT_TRUE(Encode(xdr_ZQEntryCallUnion_G5b, &b, &wb));
  EXPECT_EQ(wa.size(), 116u);
  EXPECT_EQ(wb.size(), 124u);
}

TEST(BatchRecords, EmptyAndFailingBatches) {
  ZQEntryBatchArgs_G5b batch = Zeroed<ZQEntryBatchArgs_G5b>();
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQEntryBatchArgs_G5b, &batch, &wire));
  EXPECT_EQ(wire, Cat({Control(5), Word(0)}));
  ZQEntryCallUnion_G5b item = Zeroed<ZQEntryCallUnion_G5b>();  // kind 0: the kind alone
  batch.calls = {1, &item};
  ASSERT_TRUE(Encode(xdr_ZQEntryBatchArgs_G5b, &batch, &wire));
  EXPECT_EQ(wire, Cat({Control(5), Word(1), Word(0)}));
  // kind 8 fails the union, the list and the record, encoding and decoding
  item.kind = 8;
  EXPECT_FALSE(Encode(xdr_ZQEntryCallUnion_G5b, &item, &wire));
  EXPECT_FALSE(Encode(xdr_ZQEntryCallList_G5b, &batch.calls, &wire));
  EXPECT_FALSE(Encode(xdr_ZQEntryBatchArgs_G5b, &batch, &wire));
  for (const char *codec : {"ZQEntryBatchArgs_G3", "ZQEntryBatchArgs_G4", "ZQEntryBatchArgs_G5a",
                            "ZQEntryBatchArgs_G5b"}) {
    const zq::gen::CodecInfo *c = Find(codec);
    ASSERT_NE(c, nullptr);
    const int g = codec[strlen(codec) - 1] == '3' ? 3 : codec[strlen(codec) - 1] == '4' ? 4 : 5;
    EXPECT_TRUE(DecodeErased(*c, Cat({Control(g), Word(2), kItem(g), Word(0)}))) << codec;
    EXPECT_FALSE(DecodeErased(*c, Cat({Control(g), Word(2), kItem(g), Word(8)}))) << codec;
  }
  // a result of one status entry {2, 9905, "", ""} and no items
  ZQStatusEntry entry = {2, 9905, S(""), S("")};
  ZQEntryBatchReturn_G5 result = Zeroed<ZQEntryBatchReturn_G5>();
  result.status = {1, &entry};
  ASSERT_TRUE(Encode(xdr_ZQEntryBatchReturn_G5, &result, &wire));
  EXPECT_EQ(wire, Cat({Control(5), Word(1), Word(2), Word(0x26B1), Word(0), Word(0), Word(0)}));
}

// Decoding a batch allocates the item array and what the arm records point to, never the arms.
TEST(BatchRecords, ArmsLieInTheItems) {
  const Bytes wire = Cat({Control(5), Word(2), kItem(5), Word(3), Control(5), kSchema, kId,
                          Word(4)});
  ZQEntryBatchArgs_G5b back = Zeroed<ZQEntryBatchArgs_G5b>();
  ASSERT_TRUE(Decode(xdr_ZQEntryBatchArgs_G5b, wire, &back));
  ASSERT_EQ(back.calls.count, 2u);
  EXPECT_EQ(back.calls.items[0].kind, 1u);
  EXPECT_STREQ(back.calls.items[0].u.create.schema, "form");
  EXPECT_EQ(back.calls.items[0].u.create.values.items[0].value.u.integer, 12);
  EXPECT_EQ(back.calls.items[1].kind, 3u);
  EXPECT_EQ(back.calls.items[1].u.remove.option, 4u);
  EXPECT_STREQ(back.calls.items[1].u.remove.entryId.items[0], "000000000000001");
  Release(xdr_ZQEntryBatchArgs_G5b, &back);
  EXPECT_EQ(back.calls.items, nullptr);
  EXPECT_EQ(back.calls.count, 0u);
}

}  // namespace
