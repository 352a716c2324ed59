// Releases and deep copies of values, under ASan and through every allocation failure.
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "model/zqapi.h"
#include "support/alloc_fault.h"
#include "value_support.h"

namespace {

using namespace zq::test;

// Checks that DupValue and its list and currency relatives build copies owning their own payloads,
// and that the release routines can take apart whatever a copy left, finished or not. The fixture
// builds the sample values afresh for each test and releases them afterwards, so a test may read
// them but must not release them. The failure tests run one lambda under injected allocation
// faults and choose their checks by InjectedFailure: result 300 with nothing half copied, or 0
// with an equal copy. Both paths end in a release, so a leak or double free shows under ASan.
struct Values : ::testing::Test {
  std::vector<ZQValue> values = SampleValues();
  ~Values() override {
    // The elements live in the vector's storage, so the flag is 0. With 1, FreeValue frees the
    // struct as well, which suits only a malloc'd one.
    for (ZQValue &v : values) FreeValue(&v, 0);
  }
};

TEST_F(Values, CopiesAreDeepAndReleasable) {
  for (const ZQValue &source : values) {
    SCOPED_TRACE(source.kind);
    ZQValue copy;
    ASSERT_EQ(DupValue(&copy, &source), 0);
    // SameValue is deep by default, so a copy that merely shared the source's payload pointer
    // would fail here.
    EXPECT_TRUE(SameValue(source, copy));
    FreeValue(&copy, 0);
    EXPECT_EQ(copy.kind, 0u);
    EXPECT_EQ(copy.u.text, nullptr);
    FreeValue(&copy, 0);  // a second release does nothing
  }
}

TEST_F(Values, EveryFailedCopyReportsNoMemoryAndIsReleasable) {
  for (const ZQValue &source : values) {
    SCOPED_TRACE(source.kind);
    ForEachAllocationFailure([&] {
      ZQValue copy;
      int result = DupValue(&copy, &source);
      if (InjectedFailure()) {
        EXPECT_EQ(result, 300);
        // Unlike a failed list copy, a failed value copy keeps the source's kind, so the release
        // below must cope with that kind and a null payload.
        EXPECT_EQ(copy.kind, source.kind);
        if (copy.kind == 12 && copy.u.currency != nullptr) {
          // The zeroed currency record stays in the value and goes with it.
          EXPECT_EQ(copy.u.currency->amount, nullptr);
          EXPECT_EQ(copy.u.currency->details.items, nullptr);
        } else {
          // The text arm stands for the payload pointer of whichever kind is being copied. Kind 12
          // comes here too when the currency record itself could not be allocated.
          EXPECT_EQ(copy.u.text, nullptr);
        }
      } else {
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(SameValue(source, copy));
      }
      FreeValue(&copy, 0);
    });
  }
}

TEST(DupValue, AttachmentLocationsThatCarryNothingBecomeEmpty) {
  struct Case {
    const char *name;
    ZQAttachment *attachment;
  } cases[] = {
      {"buffer of size 0", BufferAttachment("a", "")},
      {"file-name type without a name", FileAttachment("b", nullptr)},
      {"unknown type", BufferAttachment(nullptr, "xyz")},
  };
  // BufferAttachment sets the buffer type itself, so the unknown type has to be written
  // afterwards. The three bytes stay allocated behind it.
  cases[2].attachment->location.locationType = 5;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ZQValue source = AttachmentValue(c.attachment), copy;
    ASSERT_EQ(DupValue(&copy, &source), 0);
    EXPECT_EQ(copy.u.attachment->location.locationType, 0u);
    EXPECT_EQ(copy.u.attachment->location.u.buffer.size, 0u);
    EXPECT_EQ(copy.u.attachment->location.u.buffer.data, nullptr);
    // Only the location is emptied. The name is still copied, and a null name, as in the third
    // case, must stay null.
    EXPECT_TRUE(SameText(copy.u.attachment->name, c.attachment->name));
    FreeValue(&copy, 0);
    c.attachment->location.locationType = ZQ_LOC_BUFFER;  // release as it was allocated
    FreeValue(&source, 0);
  }
}

TEST(DupValue, GuardedAttachmentsAreShared) {
  ZQAttachment *attachment = BufferAttachment("g", "data");
  // Both passes use the same attachment, so a release under kind 49 or 50 that freed it would
  // leave the second pass reading freed memory.
  for (unsigned kind : {49u, 50u}) {
    ZQValue source = AttachmentValue(attachment, kind), copy;
    ASSERT_EQ(DupValue(&copy, &source), 0);
    EXPECT_EQ(copy.u.attachment, attachment);
    FreeValue(&copy, 0);  // releases nothing
    EXPECT_EQ(copy.kind, 0u);
  }
  // The default kind 11 owns its attachment, so this one release frees what the shared values left
  // alone.
  ZQValue owner = AttachmentValue(attachment);
  FreeValue(&owner, 0);
}

TEST(DupValue, NullSourceGivesAZeroedCopy) {
  // Kind 4 with integer 1 looks like a text with a bogus pointer. DupValue must overwrite its
  // target and not release what it held.
  ZQValue copy = IntValue(4, 1);
  EXPECT_EQ(DupValue(&copy, nullptr), 0);
  EXPECT_EQ(copy.kind, 0u);
  EXPECT_EQ(DupValue(nullptr, &copy), 0);
  ZQValueList list{3, nullptr};
  EXPECT_EQ(DupValueList(&list, nullptr), 0);
  EXPECT_EQ(list.count, 0u);
  ZQCurrencyValue currency{};
  // The filler makes sure that the zeros checked below were written by DupCurrencyValue.
  std::memset(&currency, 0xff, sizeof currency);
  EXPECT_EQ(DupCurrencyValue(&currency, nullptr), 0);
  EXPECT_EQ(currency.amount, nullptr);
  EXPECT_EQ(currency.details.count, 0u);
}

TEST_F(Values, ValueListCopyIsAllOrNothing) {
  ZQValueList source{static_cast<unsigned>(values.size()), values.data()};
  int points = ForEachAllocationFailure([&] {
    // The stale count and pointer must be replaced even on failure, or the FreeValueList below
    // would release the fixture's own values.
    ZQValueList copy{9, values.data()};
    int result = DupValueList(&copy, &source);
    if (InjectedFailure()) {
      ExpectFailedCopy(result, copy);
    } else {
      ASSERT_EQ(result, 0);
      ASSERT_EQ(copy.count, source.count);
      for (unsigned i = 0; i < copy.count; ++i)
        EXPECT_TRUE(SameValue(source.items[i], copy.items[i]));
    }
    FreeValueList(&copy, 0);
  });
  // Shows that the faults really reached deep into the copy: the array, records, texts and buffers
  // together need more than 15 allocations.
  EXPECT_GT(points, 15);
  ZQValueList empty{0, nullptr}, copy{};
  EXPECT_EQ(DupValueList(&copy, &empty), 0);
  EXPECT_EQ(copy.items, nullptr);
}

TEST(DupCurrencyValue, FailureLeavesAnEmptyRecordAndNoSourcePointer) {
  ZQValue source = CurrencyValue("99.99", 3);
  ForEachAllocationFailure([&] {
    ZQCurrencyValue copy;
    int result = DupCurrencyValue(&copy, source.u.currency);
    if (InjectedFailure()) {
      EXPECT_EQ(result, 300);
      EXPECT_EQ(copy.amount, nullptr);  // no amount silently dropped behind a success
      EXPECT_EQ(copy.details.count, 0u);
      EXPECT_EQ(copy.details.items, nullptr);
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(SameCurrency(copy, *source.u.currency));
      // SameCurrency compares contents only, so separate ownership of the detail array needs a
      // check of its own.
      EXPECT_NE(copy.details.items, source.u.currency->details.items);
    }
    FreeCurrencyValue(&copy, 0);
  });
  // An empty detail list never hands over the source's array pointer.
  ZQCurrencyDetailList odd{0, source.u.currency->details.items}, copy{};
  EXPECT_EQ(DupCurrencyDetailList(&copy, &odd), 0);
  EXPECT_EQ(copy.items, nullptr);
  FreeValue(&source, 0);
}

// Every failure point of a currency copy leaves the record all zero, also when the amount is the
// copy that fails: no code or timestamp stays behind without the amount they belong to.
TEST(DupCurrencyValue, EveryFailureLeavesTheRecordZeroed) {
  ZQValue source = CurrencyValue("99.99", 1);
  const ZQCurrencyValue zero{};
  ForEachAllocationFailure([&] {
    ZQCurrencyValue copy;
    // The whole record is compared byte by byte, so anything the failure path leaves unwritten
    // shows up as 0xa5.
    std::memset(&copy, 0xa5, sizeof copy);
    int result = DupCurrencyValue(&copy, source.u.currency);
    if (InjectedFailure()) {
      EXPECT_EQ(result, 300);
      EXPECT_EQ(std::memcmp(&copy, &zero, sizeof copy), 0);
    } else {
      EXPECT_EQ(result, 0);
    }
    FreeCurrencyValue(&copy, 0);
  });
  // The record a failed value copy keeps is the zeroed one.
  {
    ZQValue copy;
    zq::test::FailNthAllocation fail(2);  // the record, then its amount
    ASSERT_EQ(DupValue(&copy, &source), 300);
    ASSERT_NE(copy.u.currency, nullptr);
    EXPECT_EQ(std::memcmp(copy.u.currency, &zero, sizeof zero), 0);
    FreeValue(&copy, 0);
  }
  FreeValue(&source, 0);
}

TEST(FreeValue, ReleaseRoutinesResetTheirRecords) {
  ZQValue v = AttachmentValue(BufferAttachment("n", "abc"));
  ZQAttachment *a = v.u.attachment;
  // With flag 0 the record is emptied but stays allocated. That is why its fields can still be
  // read, and why FreeValue must still release it through v.
  FreeAttachment(a, 0);
  EXPECT_EQ(a->name, nullptr);
  EXPECT_EQ(a->firstSize, 0u);
  EXPECT_EQ(a->secondSize, 0u);
  EXPECT_EQ(a->location.locationType, 0u);
  EXPECT_EQ(a->location.u.buffer.data, nullptr);
  FreeValue(&v, 0);
  // Flag 1 hands the struct to the release routine as well, so it has to come from malloc.
  auto *heap = static_cast<ZQValue *>(malloc(sizeof(ZQValue)));
  *heap = CurrencyValue("1", 1);
  FreeValue(heap, 1);
  ZQValue bytes = ByteListValue(1, {9, 9});
  FreeByteList(bytes.u.byteList, 0);
  EXPECT_EQ(bytes.u.byteList->bytes.count, 0u);
  EXPECT_EQ(bytes.u.byteList->bytes.bytes, nullptr);
  FreeValue(&bytes, 0);
  FreeValue(nullptr, 1);
  FreeValueList(nullptr, 1);
  FreeValueListList(nullptr, 1);
}

TEST(FreeValue, ValueListListReleasesEveryRow) {
  // The rows and their items are separate heap blocks that the table owns. The table itself is a
  // local, hence flag 0 below.
  auto *rows = static_cast<ZQValueList *>(calloc(2, sizeof(ZQValueList)));
  for (int r = 0; r < 2; ++r) {
    rows[r].count = 2;
    rows[r].items = static_cast<ZQValue *>(calloc(2, sizeof(ZQValue)));
    rows[r].items[0] = TextValue(4, "row");
    rows[r].items[1] = CoordinateValue({{r, r}});
  }
  ZQValueListList table{2, rows};
  FreeValueListList(&table, 0);
  EXPECT_EQ(table.count, 0u);
  EXPECT_EQ(table.items, nullptr);
}

}  // namespace
