// Releases and deep copies of field-value lists, property lists and display instances.
#include <cstdlib>

#include <gtest/gtest.h>

#include "model/zqapi.h"
#include "support/alloc_fault.h"
#include "value_support.h"

namespace {

using namespace zq::test;

// Gives three pairs with consecutive ids and values of different sorts. The caller owns the array
// and whatever the values hold, and hands them back through FreePropertyList.
ZQPropertyList Properties(unsigned firstId) {
  ZQPropertyList list{3, static_cast<ZQPropertyValue *>(calloc(3, sizeof(ZQPropertyValue)))};
  list.items[0] = {firstId, TextValue(4, "label")};
  list.items[1] = {firstId + 1, CurrencyValue("3.10", 1)};
  list.items[2] = {firstId + 2, IntValue(2, 9)};
  return list;
}

ZQFieldValueList FieldValues() {
  std::vector<ZQValue> values = SampleValues();
  ZQFieldValueList list{static_cast<unsigned>(values.size()),
                        static_cast<ZQFieldValue *>(calloc(values.size(), sizeof(ZQFieldValue)))};
  // The values are copied shallowly out of the vector, so the list becomes the owner of what they
  // point to. Ids count up from 1000.
  for (unsigned i = 0; i < list.count; ++i) list.items[i] = {1000 + i, values[i]};
  return list;
}

ZQDisplayInstanceList Instances(unsigned count) {
  ZQDisplayInstanceList list{
      Properties(1), count,
      static_cast<ZQDisplayInstance *>(calloc(count, sizeof(ZQDisplayInstance)))};
  // Each instance gets its own id range, 0 to 2, 10 to 12, 20 to 22, so properties attached to the
  // wrong instance would not compare equal.
  for (unsigned i = 0; i < count; ++i) list.instances[i] = {500 + i, Properties(10 * i)};
  return list;
}

// Both arrays must hold at least count pairs, which is why callers check the copied count with
// ASSERT before they come here.
template <class Pair>
bool SameItems(const Pair *a, const Pair *b, unsigned count) {
  for (unsigned i = 0; i < count; ++i) {
    // The id has a different name in each pair type, fieldId or propertyId, so it is compared as
    // the leading bytes of the pair. This needs the id to stay the first member and to be as wide
    // as an unsigned.
    if (std::memcmp(&a[i], &b[i], sizeof(unsigned)) != 0 || !SameValue(a[i].value, b[i].value)) {
      return false;
    }
  }
  return true;
}

TEST(DupFieldValueList, CopiesEveryPairOrLeavesTheCopyEmpty) {
  ZQFieldValueList source = FieldValues();
  int points = ForEachAllocationFailure([&] {
    // The copy starts with a stale count and the source's own array. If DupFieldValueList left
    // them there on failure, the release below would free the source.
    ZQFieldValueList copy{5, source.items};
    int result = DupFieldValueList(&copy, &source);
    if (InjectedFailure()) {
      ExpectFailedCopy(result, copy);
    } else {
      ASSERT_EQ(result, 0);
      ASSERT_EQ(copy.count, source.count);
      EXPECT_TRUE(SameItems(source.items, copy.items, copy.count));
    }
    FreeFieldValueList(&copy, 0);
  });
  // The bound shows that failures were tried deep among the sample values and not just at the
  // list's array.
  EXPECT_GT(points, 15);
  ZQFieldValueList empty{0, nullptr}, copy{3, source.items};
  EXPECT_EQ(DupFieldValueList(&copy, &empty), 0);
  EXPECT_EQ(copy.items, nullptr);
  // The stale contents are put back so that the null source has something to clear; otherwise the
  // previous call would already have left the copy empty.
  copy = {3, source.items};
  EXPECT_EQ(DupFieldValueList(&copy, nullptr), 0);
  EXPECT_EQ(copy.count, 0u);
  EXPECT_EQ(copy.items, nullptr);
  FreeFieldValueList(&source, 0);
}

TEST(DupFieldValue, FailureReleasesWhatItMadeAndZeroes) {
  ZQFieldValue source{7, CurrencyValue("1.00", 2)};
  ForEachAllocationFailure([&] {
    ZQFieldValue copy;
    int result = DupFieldValue(&copy, &source);
    if (InjectedFailure()) {
      EXPECT_EQ(result, 300);
      EXPECT_EQ(copy.fieldId, 0u);
      EXPECT_EQ(copy.value.kind, 0u);
      // The release below runs after a failure too, so kind and pointer must both be cleared for
      // it to find nothing to free.
      EXPECT_EQ(copy.value.u.currency, nullptr);  // and LeakSanitizer finds nothing left behind
    } else {
      EXPECT_EQ(copy.fieldId, 7u);
      EXPECT_TRUE(SameValue(source.value, copy.value));
    }
    FreeFieldValue(&copy, 0);
  });
  FreeFieldValue(&source, 0);
}

TEST(DupPropertyList, CopiesEveryPairOrNone) {
  // Ids 60000 to 60002 exceed the signed 16-bit maximum of 32767, so a copy through such a type
  // would be noticed.
  ZQPropertyList source = Properties(60000);
  ForEachAllocationFailure([&] {
    ZQPropertyList copy;
    int result = DupPropertyList(&copy, &source);
    if (InjectedFailure()) {
      ExpectFailedCopy(result, copy);
    } else {
      ASSERT_EQ(copy.count, 3u);
      EXPECT_TRUE(SameItems(source.items, copy.items, 3));
    }
    FreePropertyList(&copy, 0);
  });
  FreePropertyList(&source, 0);
}

TEST(FreePropertyValue, KeepsThePairEmpty) {
  ZQPropertyList list = Properties(5);
  // The pair is emptied in place and the count stays 3. The list release that follows meets it
  // again and must not free its currency twice.
  FreePropertyValue(&list.items[1], 0);
  EXPECT_EQ(list.items[1].propertyId, 0u);
  EXPECT_EQ(list.items[1].value.kind, 0u);
  EXPECT_EQ(list.items[1].value.u.currency, nullptr);
  FreePropertyList(&list, 0);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.items, nullptr);
  auto *heap = static_cast<ZQPropertyListList *>(calloc(1, sizeof(ZQPropertyListList)));
  heap->count = 2;
  heap->items = static_cast<ZQPropertyList *>(calloc(2, sizeof(ZQPropertyList)));
  heap->items[0] = Properties(1);
  heap->items[1] = Properties(2);
  // One call has to go down three levels: the values in each list, the two arrays of pairs, then
  // the outer array and its record.
  FreePropertyListList(heap, 1);
  auto *rows = static_cast<ZQFieldValueListList *>(calloc(1, sizeof(ZQFieldValueListList)));
  rows->count = 1;
  rows->items = static_cast<ZQFieldValueList *>(calloc(1, sizeof(ZQFieldValueList)));
  rows->items[0] = FieldValues();
  FreeFieldValueListList(rows, 1);
}

TEST(DupDisplayInstanceList, WithoutInstancesTheCopyIsEmpty) {
  // The source still has three common properties. Having no instances decides the matter, and the
  // copy leaves them out as well.
  ZQDisplayInstanceList source = Instances(0);
  ZQDisplayInstanceList copy;
  EXPECT_EQ(DupDisplayInstanceList(&copy, &source), 0);
  EXPECT_EQ(copy.common.count, 0u);
  EXPECT_EQ(copy.common.items, nullptr);
  EXPECT_EQ(copy.instancesCount, 0u);
  FreeDisplayInstanceList(&source, 0);
  EXPECT_EQ(source.common.items, nullptr);
}

TEST(DupDisplayInstanceList, CopiesEveryInstanceOrNothing) {
  ZQDisplayInstanceList source = Instances(3);
  ForEachAllocationFailure([&] {
    ZQDisplayInstanceList copy;
    int result = DupDisplayInstanceList(&copy, &source);
    if (InjectedFailure()) {
      EXPECT_EQ(result, 300);
      EXPECT_EQ(copy.instancesCount, 0u);
      EXPECT_EQ(copy.instances, nullptr);
      // The common properties must be given up too, even when the failure comes while an instance
      // is being copied.
      EXPECT_EQ(copy.common.items, nullptr);
    } else {
      ASSERT_EQ(copy.instancesCount, 3u);
      EXPECT_TRUE(SameItems(source.common.items, copy.common.items, 3));
      for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(copy.instances[i].viewId, 500 + i);
        EXPECT_TRUE(
            SameItems(source.instances[i].properties.items, copy.instances[i].properties.items, 3));
      }
    }
    FreeDisplayInstanceList(&copy, 0);
  });
  auto *both =
      static_cast<ZQDisplayInstanceListList *>(calloc(1, sizeof(ZQDisplayInstanceListList)));
  both->count = 1;
  // Plain malloc is enough because the next statement overwrites the whole record.
  both->items = static_cast<ZQDisplayInstanceList *>(malloc(sizeof(ZQDisplayInstanceList)));
  // The blocks of source now belong to the outer list, so source itself is not released
  // afterwards.
  both->items[0] = source;
  FreeDisplayInstanceListList(both, 1);
}

}  // namespace
