// Entry lists: wire forms of the three generations, releases and copies.
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "model/zqapi.h"
#include "support/alloc_fault.h"
#include "value_support.h"
#include "xdr_support.h"

namespace {

using namespace zq::test;

// Makes an id of one part on the heap, to be released by the caller. strncpy pads the rest of the
// part with zeros, and a text that fills the part would be stored without a terminator.
ZQEntryIdList Id(const char *part) {
  ZQEntryIdList id{1, static_cast<ZQEntryId *>(calloc(1, sizeof(ZQEntryId)))};
  std::strncpy(id.items[0], part, sizeof(ZQEntryId));
  return id;
}

// The separator holds ten bytes in memory and is padded to twelve on the wire, so a field takes 4
// + 4 + 12 = 20 bytes.
TEST(EntryListWire, FieldSeparatorIsTwelveBytes) {
  ZQEntryListField field{536870913, 20, {','}};
  EXPECT_EQ(Encode(xdr_ZQEntryListField, &field),
            Hex("20000001 00000014 2c000000 00000000 00000000"));
  ZQEntryListField decoded;
  ASSERT_TRUE(
      Decode(xdr_ZQEntryListField, Hex("00000001 00000002 2c2c2c2c 2c2c2c2c 2c2c0000"), &decoded));
  // All ten bytes are commas, leaving no terminator, so the length is given explicitly. Reading up
  // to a NUL would run past the array.
  EXPECT_EQ(std::string(decoded.separator, 10), std::string(10, ','));  // passed through whole
}

// The same 130-character text is refused by the two older item codecs and accepted by the current
// one.
TEST(EntryListWire, TextMaximumDependsOnTheGeneration) {
  std::string text130(130, 't');
  ZQEntryListItemV1 v1{};
  // Sixteen characters fill the id completely, with no terminator, as the wire form checked
  // further down shows.
  std::memcpy(v1.entryId, "0000000000000001", 16);
  v1.text = text130.data();
  bool ok;
  Encode(xdr_ZQEntryListItemV1, &v1, &ok);
  EXPECT_FALSE(ok);
  ZQEntryListItemV2 v2{Id("000000000000002"), text130.data()};
  Encode(xdr_ZQEntryListItemV2, &v2, &ok);
  EXPECT_FALSE(ok);
  // Borrows the id of v2 and the string's buffer. The id is therefore released once, through v2,
  // and this item is never released.
  ZQEntryListItem v3{v2.entryId, text130.data()};
  Bytes wire = Encode(xdr_ZQEntryListItem, &v3, &ok);
  EXPECT_TRUE(ok);
  // Id count 4, one id part 16, text length 4, and 130 characters padded to the next multiple of
  // four, 132: 156 bytes.
  EXPECT_EQ(wire.size(), 4 + 16 + 4 + 132u);
  v1.text = nullptr;  // a null text goes as the empty string
  EXPECT_EQ(Encode(xdr_ZQEntryListItemV1, &v1),
            Hex("30303030 30303030 30303030 30303031 00000000"));
  ZQEntryList list{1, &v3};
  ZQEntryList decoded;
  wire = Encode(xdr_ZQEntryList, &list);
  ASSERT_TRUE(Decode(xdr_ZQEntryList, wire, &decoded));
  EXPECT_EQ(decoded.items[0].text, text130);
  EXPECT_EQ(decoded.items[0].entryId.count, 1u);
  // The flag 0 releases what the list holds but not the list itself, which is on the stack.
  FreeEntryList(&decoded, 0);
  EXPECT_EQ(decoded.items, nullptr);
  FreeEntryIdList(&v2.entryId, 0);
}

// The value list is an optional pointer, sent as a flag word. A null one ends the entry with a
// single zero.
TEST(EntryListWire, EntriesCarryOptionalValues) {
  ZQEntryWithFields entry{Id("abc"), nullptr};
  EXPECT_EQ(Encode(xdr_ZQEntryWithFields, &entry),
            Hex("00000001 61626300 00000000 00000000 00000000 00000000"));
  // The holder needs its own heap block because releasing the entry frees it as well as the array
  // inside.
  entry.fieldValues = static_cast<ZQFieldValueList *>(calloc(1, sizeof(ZQFieldValueList)));
  entry.fieldValues->count = 1;
  entry.fieldValues->items = static_cast<ZQFieldValue *>(calloc(1, sizeof(ZQFieldValue)));
  entry.fieldValues->items[0] = {8, IntValue(2, 1)};
  Bytes wire = Encode(xdr_ZQEntryWithFields, &entry);
  // After the id come the presence flag 1, the count 1, field 8, and value kind 2 with the number
  // 1.
  EXPECT_EQ(wire, Hex("00000001 61626300 00000000 00000000 00000000 00000001 "
                      "00000001 00000008 00000002 00000001"));
  ZQEntryWithFields decoded;
  ASSERT_TRUE(Decode(xdr_ZQEntryWithFields, wire, &decoded));
  ASSERT_NE(decoded.fieldValues, nullptr);
  EXPECT_EQ(decoded.fieldValues->items[0].fieldId, 8u);
  FreeEntryWithFields(&decoded, 0);
  EXPECT_EQ(decoded.fieldValues, nullptr);
  EXPECT_EQ(decoded.entryId.items, nullptr);
  FreeEntryWithFields(&entry, 0);
  // Without a value list only the id list goes.
  ZQEntryWithFields bare{Id("x"), nullptr};
  FreeEntryWithFields(&bare, 0);
  EXPECT_EQ(bare.entryId.count, 0u);
}

// Items without pointers need one allocation for the array, hence the single failure point.
TEST(EntryListCopies, FlatListsAreExactOrEmpty) {
  ZQSortItem items[3] = {{1, 1}, {2, 0}, {3, 1}};
  ZQSortList source{3, items};
  int points = ForEachAllocationFailure([&] {
    // The destination starts with a wrong count and a pointer to a stack array. The copy must
    // overwrite both without releasing the old pointer.
    ZQSortList copy{9, items};
    int result = DupSortList(&copy, &source);
    if (InjectedFailure()) {
      EXPECT_EQ(result, 300);  // never 0 for a copy that holds nothing
      EXPECT_EQ(copy.count, 0u);
      EXPECT_EQ(copy.items, nullptr);
    } else {
      ASSERT_EQ(result, 0);
      ASSERT_EQ(copy.count, 3u);
      EXPECT_NE(copy.items, items);
      EXPECT_EQ(std::memcmp(copy.items, items, sizeof items), 0);
    }
    FreeSortList(&copy, 0);
  });
  EXPECT_EQ(points, 1);
  ZQSortList empty{0, nullptr}, copy{};
  EXPECT_EQ(DupSortList(&copy, &empty), 0);
  EXPECT_EQ(copy.items, nullptr);
  // A null source is treated like an empty one: result 0 and an empty destination.
  EXPECT_EQ(DupSortList(&copy, nullptr), 0);
  EXPECT_EQ(copy.count, 0u);

  ZQEntryListField fields[2] = {{1, 10, {' '}}, {2, 20, {';'}}};
  ZQEntryListFieldList fieldSource{2, fields};
  ForEachAllocationFailure([&] {
    ZQEntryListFieldList fieldCopy;
    int result = DupEntryListFieldList(&fieldCopy, &fieldSource);
    EXPECT_EQ(result, InjectedFailure() ? 300 : 0);
    EXPECT_EQ(fieldCopy.count, InjectedFailure() ? 0u : 2u);
    FreeEntryListFieldList(&fieldCopy, 0);
  });
}

// The first entry has a text and a currency value, the second no value list. Failures can
// therefore hit after the first entry is complete, when everything copied so far has to be given
// back.
TEST(EntryListCopies, EntriesWithFieldsCopyWholeOrNothing) {
  ZQEntryWithFieldsList source{
      2, static_cast<ZQEntryWithFields *>(calloc(2, sizeof(ZQEntryWithFields)))};
  source.items[0].entryId = Id("first");
  source.items[0].fieldValues =
      static_cast<ZQFieldValueList *>(calloc(1, sizeof(ZQFieldValueList)));
  source.items[0].fieldValues->count = 2;
  source.items[0].fieldValues->items = static_cast<ZQFieldValue *>(calloc(2, sizeof(ZQFieldValue)));
  source.items[0].fieldValues->items[0] = {1, TextValue(4, "one")};
  source.items[0].fieldValues->items[1] = {2, CurrencyValue("2", 1)};
  source.items[1].entryId = Id("second");
  ForEachAllocationFailure([&] {
    ZQEntryWithFieldsList copy;
    int result = DupEntryWithFieldsList(&copy, &source);
    if (InjectedFailure()) {
      ExpectFailedCopy(result, copy);
    } else {
      ASSERT_EQ(result, 0);
      ASSERT_EQ(copy.count, 2u);
      EXPECT_STREQ(copy.items[1].entryId.items[0], "second");
      ASSERT_EQ(copy.items[0].fieldValues->count, 2u);
      EXPECT_TRUE(SameValue(copy.items[0].fieldValues->items[1].value,
                            source.items[0].fieldValues->items[1].value));
      // An entry without values gets an empty list of its own.
      ASSERT_NE(copy.items[1].fieldValues, nullptr);
      EXPECT_EQ(copy.items[1].fieldValues->count, 0u);
    }
    FreeEntryWithFieldsList(&copy, 0);
  });
  FreeEntryWithFieldsList(&source, 0);
}

}  // namespace
