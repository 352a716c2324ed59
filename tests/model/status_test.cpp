// The status list routines: order of entries, texts, merging, changes, copies and their failures.
#include <malloc.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "catalog_support.h"
#include "model/zqapi.h"
#include "support/alloc_fault.h"

namespace {

using zq::test::ForEachAllocationFailure;
using zq::test::InjectedFailure;

// (severity, number) of each entry in order.
using Shape = std::vector<std::pair<unsigned, unsigned>>;

// Reduces a list to its numbers, so one EXPECT_EQ can compare length, order and content at once.
// The texts are left out and need checks of their own.
Shape ShapeOf(const ZQStatusList &list) {
  Shape shape;
  for (unsigned i = 0; i < list.count; ++i) {
    shape.emplace_back(list.entries[i].severity, list.entries[i].messageNumber);
  }
  return shape;
}

// The result equals the shape only if the shape is already sorted from the highest severity down.
// For {{2, 1}, {2, 2}} the entry 2/2 goes in first and 2/1 then lands in front of it. The caller
// owns the entries and must release them with FreeStatusList.
ZQStatusList Build(const Shape &shape) {
  ZQStatusList list{0, nullptr};
  // Added from the last to the first so that each lands behind the more severe or older ones.
  for (auto it = shape.rbegin(); it != shape.rend(); ++it) {
    InsertEmptyStatus(&list, it->first, it->second);
  }
  return list;
}

// Compares each entry with the one before it, so empty and one-entry lists pass. Equal severities
// are allowed; the order of numbers among them is not checked here.
void ExpectSorted(const ZQStatusList &list) {
  for (unsigned i = 1; i < list.count; ++i) {
    EXPECT_GE(list.entries[i - 1].severity, list.entries[i].severity) << "entry " << i;
  }
}

// Gives each test an empty list and releases its entries even when an ASSERT leaves the test
// early. The second argument is 0 because the list struct is a member of the fixture and not a
// heap block.
struct StatusList : ::testing::Test {
  ZQStatusList list{0, nullptr};
  ~StatusList() override { FreeStatusList(&list, 0); }
};

TEST_F(StatusList, NewEntriesGoBeforeTheFirstOfEqualOrLowerSeverity) {
  EXPECT_EQ(AddStatus(&list, 1, 71, nullptr), 1);
  EXPECT_EQ(AddStatus(&list, 1, 72, nullptr), 1);
  EXPECT_EQ(AddStatus(&list, 2, 302, nullptr), 2);
  EXPECT_EQ(ShapeOf(list), (Shape{{2, 302}, {1, 72}, {1, 71}}));
  // The note goes to the end, yet the call returns 2: the result is the severity of entry 0 after
  // the insertion, not that of the added entry.
  EXPECT_EQ(AddStatus(&list, 0, 10, nullptr), 2);
  EXPECT_EQ(AddStatus(&list, 3, 11, nullptr), 3);
  EXPECT_EQ(AddStatus(&list, 1, 73, nullptr), 3);
  EXPECT_EQ(ShapeOf(list), (Shape{{3, 11}, {2, 302}, {1, 73}, {1, 72}, {1, 71}, {0, 10}}));
}

TEST(StatusListNull, NoListGivesTwoAndTouchesNothing) {
  // The 2 does not depend on the severity passed in: 0, 3 and 1 all give it in these calls.
  EXPECT_EQ(AddStatus(nullptr, 0, 71, "x"), 2);
  EXPECT_EQ(AddStatusWithNumber(nullptr, 3, 71, 5), 2);
  EXPECT_EQ(AddStatusFormatted(nullptr, 1, 71, "%d", 5), 2);
  EXPECT_EQ(InsertEmptyStatus(nullptr, 1, 71), 2);
  MergeStatusLists(nullptr, nullptr, nullptr);
  EXPECT_EQ(RemoveStatus(nullptr, 1, 71), 0);
  RemoveStatusAt(nullptr, 0);
  // With no list to search, the fourth argument comes back unchanged as the "not found" result.
  EXPECT_EQ(ReplaceStatusNumber(71, 72, 2, -7, nullptr), -7);
  FreeStatusList(nullptr, 1);
  FreeStatusEntry(nullptr, 1);
}

TEST_F(StatusList, TextsComeFromTheCatalogAndDetailsAreCut) {
  ZQ_REQUIRE_CATALOGS();
  // One detail is over the limit of 255 bytes and one is exactly at it, so the second must come
  // through whole.
  const std::string d300(300, 'd'), d255(255, 'e');
  AddStatus(&list, 0, 302, d300.c_str());
  AddStatus(&list, 0, 71, d255.c_str());
  AddStatus(&list, 0, 8914, "");
  AddStatus(&list, 0, 0, nullptr);
  AddStatus(&list, 0, 10000, "x");
  ASSERT_EQ(list.count, 5u);
  // Newest first among equals.
  EXPECT_STREQ(list.entries[4].messageText, "Entry does not exist");
  EXPECT_EQ(list.entries[4].detailText, d300.substr(0, 255));
  EXPECT_STREQ(list.entries[3].messageText, "Warning seventy-one");
  EXPECT_EQ(list.entries[3].detailText, d255);
  // Entries 0 to 2 are numbers 10000, 0 and 8914. Their message text must be an empty string and
  // not null, while a missing detail is null.
  for (unsigned i : {0u, 1u, 2u}) EXPECT_STREQ(list.entries[i].messageText, "") << i;
  EXPECT_EQ(list.entries[2].detailText, nullptr);  // an empty detail is no detail
  EXPECT_EQ(list.entries[1].detailText, nullptr);
  EXPECT_STREQ(list.entries[0].detailText, "x");
}

// The detail is 150 characters of two bytes each, 300 bytes in all. A plain cut at 255 would split
// the 128th character, so 127 characters, or 254 bytes, must remain.
TEST_F(StatusList, LongMultibyteDetailIsCutAtACharacterBoundary) {
  // A program starts in the "C" locale, and the empty name switches to the one from the
  // environment. Without this step the library's multibyte functions would not see these byte
  // pairs as single characters.
  ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);  // a UTF-8 process (LC_ALL=C.UTF-8)
  std::string detail, expected;
  for (int i = 0; i < 150; ++i) detail += "\xC3\xA9";
  for (int i = 0; i < 127; ++i) expected += "\xC3\xA9";
  AddStatus(&list, 2, 0, detail.c_str());
  ASSERT_EQ(list.count, 1u);
  EXPECT_EQ(list.entries[0].detailText, expected);
  AddStatusFormatted(&list, 2, 0, "%s", detail.c_str());
  EXPECT_EQ(list.entries[0].detailText, expected);
}

TEST_F(StatusList, WrappersPrintTheDetail) {
  // The largest 32-bit unsigned value: printed as signed it would come out as -1.
  EXPECT_EQ(AddStatusWithNumber(&list, 1, 0, 4294967295u), 1);
  EXPECT_STREQ(list.entries[0].detailText, "4294967295");
  EXPECT_EQ(AddStatusFormatted(&list, 1, 0, "%s has %d items", "schema", 3), 1);
  EXPECT_STREQ(list.entries[0].detailText, "schema has 3 items");
  // The width pads "y" to 400 characters, so the printed detail is longer than the limit and only
  // 255 may be stored.
  EXPECT_EQ(AddStatusFormatted(&list, 1, 0, "%400s", "y"), 1);
  EXPECT_EQ(std::strlen(list.entries[0].detailText), 255u);
}

TEST_F(StatusList, EmptyEntriesHaveEmptyTextsAndGiveTheirSeverity) {
  EXPECT_EQ(InsertEmptyStatus(&list, 2, 302), 2);
  EXPECT_EQ(InsertEmptyStatus(&list, 1, 71), 1);  // its own severity, not the first entry's
  EXPECT_EQ(ShapeOf(list), (Shape{{2, 302}, {1, 71}}));
  // Both texts are allocated empty strings here, unlike AddStatus, which leaves the detail null
  // when there is none.
  for (unsigned i = 0; i < 2; ++i) {
    ASSERT_NE(list.entries[i].messageText, nullptr);
    ASSERT_NE(list.entries[i].detailText, nullptr);
    EXPECT_STREQ(list.entries[i].messageText, "");
    EXPECT_STREQ(list.entries[i].detailText, "");
  }
}

struct MergeCase {
  const char *name;
  Shape host, caller, expected;
};

// The caller's list is both an input and the result in each case, so the merge must not lose its
// entries while writing to it. Among equal severities the caller's entries come first.
TEST(MergeStatusLists, Runs) {
  const MergeCase cases[] = {
      {"part example", {{2, 302}, {0, 8914}}, {{1, 71}}, {{2, 302}, {1, 71}, {0, 8914}}},
      {"groups",
       {{2, 4}, {1, 5}, {0, 6}},
       {{2, 1}, {1, 2}, {0, 3}},
       {{2, 1}, {2, 4}, {1, 2}, {1, 5}, {0, 3}, {0, 6}}},
      {"caller first among equals", {{2, 3}}, {{2, 1}, {2, 2}}, {{2, 1}, {2, 2}, {2, 3}}},
      // A host's fatal entry goes before the caller's error, so entry 0 tells the worst.
      {"fatal before error",
       {{3, 11}, {2, 12}},
       {{2, 10}, {1, 13}},
       {{3, 11}, {2, 10}, {2, 12}, {1, 13}}},
      {"notes only", {{0, 2}}, {{0, 1}}, {{0, 1}, {0, 2}}},
      {"only the caller", {}, {{1, 1}}, {{1, 1}}},
      {"only the host", {{1, 2}, {0, 3}}, {}, {{1, 2}, {0, 3}}},
      {"both empty", {}, {}, {}},
  };
  for (const MergeCase &c : cases) {
    SCOPED_TRACE(c.name);
    ZQStatusList host = Build(c.host), caller = Build(c.caller);
    std::vector<char *> texts;  // the records move with their texts: nothing is copied
    // The addresses are collected before the merge because the host list has no entries
    // afterwards.
    for (unsigned i = 0; i < caller.count; ++i) texts.push_back(caller.entries[i].messageText);
    for (unsigned i = 0; i < host.count; ++i) texts.push_back(host.entries[i].messageText);
    MergeStatusLists(&host, &caller, &caller);
    EXPECT_EQ(ShapeOf(caller), c.expected);
    EXPECT_EQ(host.count, 0u);
    EXPECT_EQ(host.entries, nullptr);
    for (char *text : texts) {
      bool found = false;
      // Compares addresses, not contents: Build gives every entry an empty text, so equal contents
      // would prove nothing.
      for (unsigned i = 0; i < caller.count; ++i) found |= caller.entries[i].messageText == text;
      EXPECT_TRUE(found);
    }
    FreeStatusList(&caller, 0);
  }
}

TEST(MergeStatusLists, HostListOutOfOrderIsPutInOrder) {
  // A host may send its entries in any order; the merged list keeps the most severe first.
  ZQStatusList host{3, static_cast<ZQStatusEntry *>(std::calloc(3, sizeof(ZQStatusEntry)))};
  // Filled by hand because Build would sort the entries. The array and texts come from calloc and
  // strdup, as they pass into the merged list and are released with it.
  host.entries[0] = {0, 1, strdup("n"), nullptr};
  host.entries[1] = {2, 2, strdup("e"), nullptr};
  host.entries[2] = {1, 4, strdup("w"), nullptr};
  ZQStatusList caller = Build({{2, 5}, {1, 3}});
  MergeStatusLists(&host, &caller, &caller);
  EXPECT_EQ(ShapeOf(caller), (Shape{{2, 5}, {2, 2}, {1, 3}, {1, 4}, {0, 1}}));
  FreeStatusList(&caller, 0);
}

TEST(MergeStatusLists, IntoAThirdList) {
  ZQStatusList host = Build({{1, 2}}), caller = Build({{2, 1}}), result{0, nullptr};
  MergeStatusLists(&host, &caller, &result);
  EXPECT_EQ(ShapeOf(result), (Shape{{2, 1}, {1, 2}}));
  EXPECT_EQ(ShapeOf(host), Shape{});
  EXPECT_EQ(ShapeOf(caller), Shape{});
  EXPECT_EQ(caller.entries, nullptr);
  FreeStatusList(&result, 0);
  // The first merge left the host empty and FreeStatusList reset the result, so both can be used
  // again without setup.
  caller = Build({{2, 1}});
  MergeStatusLists(&host, &caller, &result);  // only the caller has entries: they move
  EXPECT_EQ(ShapeOf(result), (Shape{{2, 1}}));
  EXPECT_EQ(caller.entries, nullptr);
  FreeStatusList(&result, 0);
}

// When the merge cannot get memory, one list survives whole and an entry 2/154 records the loss.
// The list with the worse first entry wins, and a tie goes to the caller. The new entry follows
// the usual order: behind 3/11 in the first case, but before 2/303 in the others.
TEST(MergeStatusLists, OutOfMemoryKeepsTheMoreSevereList) {
  struct Case {
    const char *name;
    Shape host, caller, expected;
  } cases[] = {
      {"host worse", {{3, 11}}, {{1, 71}, {0, 1}}, {{3, 11}, {2, 154}}},
      {"tie keeps the caller", {{2, 302}}, {{2, 303}}, {{2, 154}, {2, 303}}},
      {"caller worse", {{1, 71}}, {{2, 303}}, {{2, 154}, {2, 303}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ZQStatusList host = Build(c.host), caller = Build(c.caller);
    {
      // The lists are built before this scope so that the failure hits the merge and not Build.
      // The check of InjectedFailure below makes sure that it really struck.
      zq::test::FailNthAllocation fail(1);
      MergeStatusLists(&host, &caller, &caller);
      EXPECT_TRUE(InjectedFailure());
    }
    EXPECT_EQ(ShapeOf(caller), c.expected);
    EXPECT_EQ(ShapeOf(host), Shape{});
    EXPECT_EQ(host.entries, nullptr);
    FreeStatusList(&caller, 0);
  }
}

TEST(MergeStatusLists, EveryAllocationFailureLeavesAValidList) {
  int points = ForEachAllocationFailure([] {
    // The lists are built inside the body, so a failure may strike an AddStatus call as well as
    // the merge. After a failure only the order and the emptied host can be expected, not a fixed
    // shape.
    ZQStatusList host{0, nullptr}, caller{0, nullptr};
    AddStatus(&host, 2, 302, "host");
    AddStatus(&host, 0, 8914, nullptr);
    AddStatus(&caller, 1, 71, "caller");
    MergeStatusLists(&host, &caller, &caller);
    ExpectSorted(caller);
    if (!InjectedFailure()) {
      EXPECT_EQ(ShapeOf(caller), (Shape{{2, 302}, {1, 71}, {0, 8914}}));
    }
    EXPECT_EQ(host.count, 0u);
    FreeStatusList(&host, 0);
    FreeStatusList(&caller, 0);
  });
  // Guards against a run that passes because hardly any allocation was reached.
  EXPECT_GT(points, 5);
}

TEST(AddStatus, EveryAllocationFailureGivesThreeAndAValidList) {
  ForEachAllocationFailure([] {
    ZQStatusList list{0, nullptr};
    int first = AddStatus(&list, 1, 71, "first");
    int second = AddStatus(&list, 2, 302, "second");
    if (!InjectedFailure()) {
      EXPECT_EQ(first, 1);
      EXPECT_EQ(second, 2);
      EXPECT_EQ(ShapeOf(list), (Shape{{2, 302}, {1, 71}}));
    } else {
      // Either call may be the one that fails, and the other can still succeed. The severities
      // used are 1 and 2, so a 3 can only mean failure here.
      EXPECT_TRUE(first == 3 || second == 3);
      ExpectSorted(list);
    }
    FreeStatusList(&list, 0);
    EXPECT_EQ(list.entries, nullptr);
  });
}

TEST_F(StatusList, ReplaceNumberKeepsPlaceAndDetail) {
  ZQ_REQUIRE_CATALOGS();
  AddStatus(&list, 1, 71, "kept");
  AddStatus(&list, 2, 555, nullptr);
  // The arguments are the old number, the new number, the new severity and the result for "not
  // found". A match returns the new severity.
  EXPECT_EQ(ReplaceStatusNumber(71, 302, 3, -1, &list), 3);
  // The entry stays in its place although its severity rose to 3, so after a replacement the list
  // may no longer be sorted.
  EXPECT_EQ(ShapeOf(list), (Shape{{2, 555}, {3, 302}}));
  EXPECT_STREQ(list.entries[1].messageText, "Entry does not exist");
  EXPECT_STREQ(list.entries[1].detailText, "kept");
  EXPECT_EQ(ReplaceStatusNumber(71, 302, 3, -1, &list), -1);
  ZQStatusList empty{0, nullptr};
  EXPECT_EQ(ReplaceStatusNumber(71, 302, 3, 9, &empty), 9);
  // Out of memory the entry keeps no text of the old number.
  {
    zq::test::FailNthAllocation fail(1);
    // The call still returns the new severity and changes the number when the text cannot be
    // allocated. The message text is then null, which code reading the list must allow for.
    EXPECT_EQ(ReplaceStatusNumber(555, 71, 1, -1, &list), 1);
  }
  EXPECT_EQ(list.entries[0].messageNumber, 71u);
  EXPECT_EQ(list.entries[0].messageText, nullptr);
}

TEST_F(StatusList, RemoveMatchesSeverityAndNumber) {
  list = Build({{2, 302}, {1, 71}, {1, 72}});
  // The result is the severity of the first entry left: 2 while 2/302 is there, 1 once it is gone,
  // and 0 for an empty list.
  EXPECT_EQ(RemoveStatus(&list, 2, 71), 2);  // wrong severity: nothing removed
  EXPECT_EQ(list.count, 3u);
  EXPECT_EQ(RemoveStatus(&list, 2, 302), 1);
  EXPECT_EQ(ShapeOf(list), (Shape{{1, 71}, {1, 72}}));
  RemoveStatusAt(&list, 2);  // beyond the end
  EXPECT_EQ(list.count, 2u);
  RemoveStatusAt(&list, 1);
  EXPECT_EQ(ShapeOf(list), (Shape{{1, 71}}));
  RemoveStatusAt(&list, 0);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.entries, nullptr);
  // Assigning a new list is fine only because the old one has just been emptied; otherwise its
  // entries would leak.
  list = Build({{1, 71}});
  EXPECT_EQ(RemoveStatus(&list, 1, 71), 0);
  EXPECT_EQ(list.entries, nullptr);
}

// For severity 0 with number 8914 the text and its terminator are rounded up to blocks of 8192
// bytes. A length of 8191 needs 8192 and fits one block, while 8192 needs 8193 and takes two.
// Changing either the severity or the number gives the plain length plus one, 101 for 100
// characters.
TEST(DupStatusEntry, FreeTextNoteGetsWholeBlocks) {
  struct Case {
    unsigned severity, number;
    std::size_t length, block;
  } cases[] = {{0, 8914, 100, 8192},   {0, 8914, 0, 8192},  {0, 8914, 8191, 8192},
               {0, 8914, 8192, 16384}, {1, 8914, 100, 101}, {0, 8915, 100, 101}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.length);
    std::string text(c.length, 'n');
    ZQStatusEntry source{c.severity, c.number, text.data(), nullptr}, copy;
    ASSERT_EQ(DupStatusEntry(&copy, &source), 0);
    EXPECT_EQ(copy.messageText, text);
    // The allocator may hand out more than was asked for, so only a lower bound can be tested.
    EXPECT_GE(malloc_usable_size(copy.messageText), c.block);
    EXPECT_EQ(copy.detailText, nullptr);
    FreeStatusEntry(&copy, 0);
  }
}

TEST(DupStatusEntry, FailuresLeaveNoTexts) {
  char message[] = "message", detail[] = "detail";
  ZQStatusEntry source{2, 302, message, detail};
  ForEachAllocationFailure([&] {
    // Left uninitialized on purpose of the checks below: null texts after a failure must have been
    // written by the call. If the message was copied and the detail failed, the message has to be
    // given up too.
    ZQStatusEntry copy;
    int result = DupStatusEntry(&copy, &source);
    EXPECT_EQ(result, InjectedFailure() ? 300 : 0);
    if (result != 0) {
      EXPECT_EQ(copy.messageText, nullptr);
      EXPECT_EQ(copy.detailText, nullptr);
    } else {
      EXPECT_STREQ(copy.messageText, "message");
      EXPECT_STREQ(copy.detailText, "detail");
    }
    EXPECT_EQ(copy.severity, 2u);
    FreeStatusEntry(&copy, 0);
  });
  ZQStatusEntryV1 v1{1, 71, message}, v1copy;
  ForEachAllocationFailure([&] {
    int result = DupStatusEntryV1(&v1copy, &v1);
    EXPECT_EQ(result, InjectedFailure() ? 300 : 0);
    if (result == 0) {
      EXPECT_STREQ(v1copy.messageText, "message");
    }
    // Runs after failures as well, so it relies on the call setting the pointer to null then. The
    // variable outlives each run, and a pointer left from the run before would be freed twice.
    std::free(v1copy.messageText);
  });
}

TEST(DupStatusList, CopiesEveryEntryOrNothing) {
  ZQStatusList source{0, nullptr};
  AddStatus(&source, 2, 302, "one");
  AddStatus(&source, 1, 71, nullptr);
  AddStatus(&source, 0, 8914, nullptr);
  int points = ForEachAllocationFailure([&] {
    // The target starts with a false count and a pointer to foreign memory. The call must
    // overwrite both without reading or releasing them, even when it fails.
    ZQStatusList copy{7, reinterpret_cast<ZQStatusEntry *>(&source)};
    int result = DupStatusList(&copy, &source);
    if (InjectedFailure()) {
      EXPECT_EQ(result, 300);
      EXPECT_EQ(copy.count, 0u);
      EXPECT_EQ(copy.entries, nullptr);
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(ShapeOf(copy), ShapeOf(source));
      EXPECT_STREQ(copy.entries[0].detailText, "one");
      // Different addresses show that the text was duplicated, so each list can be freed on its
      // own.
      EXPECT_NE(copy.entries[0].detailText, source.entries[0].detailText);
    }
    FreeStatusList(&copy, 0);
  });
  // The floor of five matches one entry array, three message texts and one detail text.
  EXPECT_GE(points, 5);
  ZQStatusList empty{0, nullptr}, copy{1, nullptr};
  EXPECT_EQ(DupStatusList(&copy, &empty), 0);
  EXPECT_EQ(copy.count, 0u);
  FreeStatusList(&source, 0);
}

TEST(GrowArray, BoundsAndZeroSize) {
  void *array = nullptr;
  ASSERT_TRUE(GrowArray(&array, 8, 4));
  ASSERT_NE(array, nullptr);
  void *before = array;
  // The product is 268435456, which still fits in 32 bits, so the request is refused for its size
  // and not for an overflow. The old pointer must survive the refusal.
  EXPECT_FALSE(GrowArray(&array, 1, 0x10000000u));
  EXPECT_EQ(array, before);
  {
    zq::test::FailNthAllocation fail(1);
    // A failed allocation also leaves the old block in place, still owned by the caller.
    EXPECT_FALSE(GrowArray(&array, 8, 8));
  }
  EXPECT_EQ(array, before);
  // Size zero releases the block and nulls the pointer, so the test needs no free of its own.
  EXPECT_TRUE(GrowArray(&array, 8, 0));
  EXPECT_EQ(array, nullptr);
  EXPECT_EQ(StatusNoOp(1, 2), 0);
}

TEST(FreeStatusList, SecondReleaseDoesNothing) {
  // The struct itself is on the heap because the last call passes 1, which releases it along with
  // its entries. Zeroed memory is a valid empty list.
  auto *list = static_cast<ZQStatusList *>(std::calloc(1, sizeof(ZQStatusList)));
  AddStatus(list, 2, 302, "detail");
  FreeStatusList(list, 0);
  EXPECT_EQ(list->count, 0u);
  EXPECT_EQ(list->entries, nullptr);
  FreeStatusList(list, 0);
  // A list released with 0 can be filled again. After the call with 1 the pointer must not be
  // used.
  AddStatus(list, 2, 302, "detail");
  FreeStatusList(list, 1);
}

}  // namespace
