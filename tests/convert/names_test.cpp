// Names, name lists, counted strings and schema references between the layouts, in the process's
// default single-byte charset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "convert_support.h"

namespace {

using namespace zq::test::conv;

struct NameCase {
  size_t length;
  size_t kept;
};

TEST(Names, CutKeepsAtMostThirtyBytes) {
  for (NameCase c :
       std::vector<NameCase>{{0, 0}, {1, 1}, {30, 30}, {31, 30}, {40, 30}, {254, 30}}) {
    SCOPED_TRACE(c.length);
    ZQName name;
    Put(name, Repeat('n', c.length));
    ZQLegacyName slot;
    std::memset(slot, 0x7f, sizeof slot);
    EXPECT_EQ(CopyNameToLegacy(name, slot), 0);
    EXPECT_EQ(std::string(slot), Repeat('n', c.kept));
    // Nothing after the terminator is written.
    for (size_t i = c.kept + 1; i < sizeof slot; ++i) EXPECT_EQ(slot[i], 0x7f);
  }
}

TEST(Names, UpCopiesTheWholeText) {
  for (size_t n : {0, 1, 30}) {
    ZQLegacyName name;
    Put(name, Repeat('u', n));
    ZQName slot = {};
    EXPECT_EQ(CopyNameToCurrent(name, slot), 0);
    EXPECT_EQ(std::string(slot), Repeat('u', n));
  }
  // A legacy slot without its terminator is read no further than its 30 bytes of text.
  ZQLegacyName full;
  std::memset(full, 'f', sizeof full);
  ZQName slot = {};
  EXPECT_EQ(CopyNameToCurrent(full, slot), 0);
  EXPECT_EQ(std::string(slot), Repeat('f', 30));
}

TEST(Names, NullPointers) {
  ZQName name = "abc";
  ZQLegacyName legacy = "abc";
  EXPECT_EQ(CopyNameToCurrent(nullptr, name), 233);
  EXPECT_STREQ(name, "abc");
  EXPECT_EQ(CopyNameToCurrent(legacy, nullptr), 233);
  EXPECT_EQ(CopyNameToLegacy(nullptr, legacy), 0);
  EXPECT_STREQ(legacy, "abc");
  EXPECT_EQ(CopyNameToLegacy(name, nullptr), 0);

  ZQNameList names = {3, nullptr};
  ZQLegacyNameList legacyNames = {7, nullptr};
  ZQCountedStringList counted = {5, nullptr};
  ZQWorkflowSchemaRef ref = {1, {nullptr}};
  ZQWorkflowSchemaRefV2 refV2 = {1, {nullptr}};
  EXPECT_EQ(NameListToCurrent(nullptr, &names), 233);
  EXPECT_EQ(names.count, 3u);
  EXPECT_EQ(NameListToLegacy(nullptr, &legacyNames), 233);
  EXPECT_EQ(legacyNames.count, 7u);
  EXPECT_EQ(NameListToCurrent(&legacyNames, nullptr), 233);
  EXPECT_EQ(LegacyNameListToCountedStrings(nullptr, &counted), 233);
  EXPECT_EQ(NameListToCountedStrings(&names, nullptr), 233);
  EXPECT_EQ(CountedStringsToLegacyNameList(nullptr, &legacyNames), 233);
  EXPECT_EQ(counted.count, 5u);
  EXPECT_EQ(WorkflowSchemaRefToCurrent(nullptr, &ref), 233);
  EXPECT_EQ(ref.kind, 1u);
  EXPECT_EQ(WorkflowSchemaRefToLegacy(&ref, nullptr), 233);
  EXPECT_EQ(WorkflowSchemaRefToLegacy(nullptr, &refV2), 233);
  EXPECT_EQ(refV2.kind, 1u);
}

ZQNameList MakeNames(Slots<ZQName> &slots) {
  return {slots.count(), slots.items()};
}

std::vector<std::string> Names(const ZQLegacyNameList &list) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < list.count; ++i) out.emplace_back(list.items[i]);
  return out;
}

TEST(NameLists, DownDropsWhatTheCutWouldChange) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> kept;
  };
  const std::string n30 = Repeat('t', 30), n31 = Repeat('o', 31), n40 = Repeat('f', 40);
  for (const Case &c : std::vector<Case>{
           {{"first", n40, "third"}, {"first", "third"}},
           {{n30, n31}, {n30}},
           {{n31, n40}, {}},
           {{"", "x"}, {"", "x"}},
       }) {
    Slots<ZQName> slots(c.names);
    ZQNameList source = MakeNames(slots);
    Held<ZQLegacyNameList> down(xdr_ZQLegacyNameList);
    ASSERT_EQ(NameListToLegacy(&source, down.get()), 0);
    EXPECT_EQ(Names(*down), c.kept);
    // Even with every name dropped the array belongs to the destination.
    EXPECT_NE(down->items, nullptr);
  }
}

TEST(NameLists, EmptyAndArraylessSourcesGiveEmptyLists) {
  for (uint32_t count : {0u, 4u}) {
    ZQNameList names = {count, nullptr};
    ZQLegacyNameList legacy = {count, nullptr};
    ZQCountedStringList counted = {count, nullptr};
    ZQLegacyNameList legacyOut = {9, reinterpret_cast<ZQLegacyName *>(1)};
    ZQNameList namesOut = {9, reinterpret_cast<ZQName *>(1)};
    ZQCountedStringList countedOut = {9, reinterpret_cast<ZQCountedString *>(1)};
    EXPECT_EQ(NameListToLegacy(&names, &legacyOut), 0);
    EXPECT_TRUE(AllZero(legacyOut));
    EXPECT_EQ(NameListToCurrent(&legacy, &namesOut), 0);
    EXPECT_TRUE(AllZero(namesOut));
    countedOut = {9, reinterpret_cast<ZQCountedString *>(1)};
    EXPECT_EQ(NameListToCountedStrings(&names, &countedOut), 0);
    EXPECT_TRUE(AllZero(countedOut));
    countedOut = {9, reinterpret_cast<ZQCountedString *>(1)};
    EXPECT_EQ(LegacyNameListToCountedStrings(&legacy, &countedOut), 0);
    EXPECT_TRUE(AllZero(countedOut));
    legacyOut = {9, reinterpret_cast<ZQLegacyName *>(1)};
    EXPECT_EQ(CountedStringsToLegacyNameList(&counted, &legacyOut), 0);
    EXPECT_TRUE(AllZero(legacyOut));
  }
}

TEST(NameLists, UpAndCountedForms) {
  ZQLegacyName slots[3];
  Put(slots[0], "ab");
  Put(slots[1], "");
  Put(slots[2], Repeat('z', 30));
  ZQLegacyNameList legacy = {3, slots};

  Held<ZQNameList> up(xdr_ZQNameList);
  ASSERT_EQ(NameListToCurrent(&legacy, up.get()), 0);
  ASSERT_EQ(up->count, 3u);
  EXPECT_STREQ(up->items[0], "ab");
  EXPECT_STREQ(up->items[1], "");
  EXPECT_EQ(std::string(up->items[2]), Repeat('z', 30));

  // Counted strings count the terminator: "ab" is 3 bytes, the empty name 1.
  Held<ZQCountedStringList> counted(xdr_ZQCountedStringList);
  ASSERT_EQ(LegacyNameListToCountedStrings(&legacy, counted.get()), 0);
  EXPECT_EQ(counted.Encoded(), Cat({Hex("00000003 00000003 61620000 00000001 00000000 0000001f"),
                                    XdrSlot(Repeat('z', 30), 32)}));
  Held<ZQCountedStringList> fromNames(xdr_ZQCountedStringList);
  ASSERT_EQ(NameListToCountedStrings(up.get(), fromNames.get()), 0);
  EXPECT_EQ(fromNames.Encoded(), counted.Encoded());
}

TEST(NameLists, CountedStringsAreReadWithinTheirLength) {
  char unterminated[] = {'a', 'b', 'c', 'd', 'e', 'f'};
  char nul[] = "";
  std::string longText = Repeat('l', 31);
  ZQCountedString items[] = {
      {3, unterminated},  // "abc": the length bounds the read
      {0, nullptr},       // no text: left out
      {7, nullptr},       // no text: left out
      {static_cast<uint32_t>(longText.size() + 1), longText.data()},  // too long: left out
      {1, nul},                                                       // the empty name
      {3, const_cast<char *>("cd")},
  };
  ZQCountedStringList source = {6, items};
  Held<ZQLegacyNameList> down(xdr_ZQLegacyNameList);
  ASSERT_EQ(CountedStringsToLegacyNameList(&source, down.get()), 0);
  EXPECT_EQ(Names(*down), (std::vector<std::string>{"abc", "", "cd"}));
}

TEST(SchemaRefs, KindsAndHolders) {
  ZQLegacyName slots[2];
  Put(slots[0], "ab");
  Put(slots[1], "");
  ZQLegacyNameList legacy = {2, slots};

  ZQWorkflowSchemaRefV2 source = {1, {&legacy}};
  Held<ZQWorkflowSchemaRef> up(xdr_ZQWorkflowSchemaRef);
  ASSERT_EQ(WorkflowSchemaRefToCurrent(&source, up.get()), 0);
  // kind 1, list present, two counted strings "ab" and "".
  EXPECT_EQ(up.Encoded(), Hex("00000001 00000001 00000002 00000003 61620000 00000001 00000000"));

  Held<ZQWorkflowSchemaRefV2> down(xdr_ZQWorkflowSchemaRefV2);
  ASSERT_EQ(WorkflowSchemaRefToLegacy(up.get(), down.get()), 0);
  EXPECT_EQ(down.Encoded(),
            Cat({Hex("00000001 00000001 00000002"), XdrSlot("ab", 31), XdrSlot("", 31)}));

  for (uint32_t kind : {0u, 1u}) {
    ZQWorkflowSchemaRefV2 bare = {kind, {nullptr}};
    ZQWorkflowSchemaRef out = {7, {reinterpret_cast<ZQNameList *>(1)}};
    EXPECT_EQ(WorkflowSchemaRefToCurrent(&bare, &out), 0);
    EXPECT_EQ(out.kind, kind);
    EXPECT_EQ(out.u.names, nullptr);
    ZQWorkflowSchemaRef bareCurrent = {kind, {nullptr}};
    ZQWorkflowSchemaRefV2 outV2 = {7, {reinterpret_cast<ZQLegacyNameList *>(1)}};
    EXPECT_EQ(WorkflowSchemaRefToLegacy(&bareCurrent, &outV2), 0);
    EXPECT_EQ(outV2.kind, kind);
    EXPECT_EQ(outV2.u.names, nullptr);
  }
  for (uint32_t kind : {2u, 3u, 0xffffffffu}) {
    ZQWorkflowSchemaRefV2 other = {kind, {&legacy}};
    ZQWorkflowSchemaRef out = {7, {reinterpret_cast<ZQNameList *>(1)}};
    EXPECT_EQ(WorkflowSchemaRefToCurrent(&other, &out), 310);
    EXPECT_TRUE(AllZero(out));
    ZQWorkflowSchemaRef otherCurrent = {kind, {nullptr}};
    ZQWorkflowSchemaRefV2 outV2 = {7, {reinterpret_cast<ZQLegacyNameList *>(1)}};
    EXPECT_EQ(WorkflowSchemaRefToLegacy(&otherCurrent, &outV2), 310);
    EXPECT_TRUE(AllZero(outV2));
  }
}

// Every allocation of every converter of the family fails in turn: 154, a zero destination,
// nothing leaks (the sanitizer's leak check), and without a failure the result is complete.
TEST(NamesAllocation, EveryFailureLeavesAZeroDestination) {
  ZQLegacyName legacySlots[3];
  Put(legacySlots[0], "one");
  Put(legacySlots[1], "two");
  Put(legacySlots[2], "three");
  ZQLegacyNameList legacy = {3, legacySlots};
  Slots<ZQName> slots({"one", Repeat('x', 40), "three"});
  ZQNameList names = MakeNames(slots);

  Held<ZQCountedStringList> counted(xdr_ZQCountedStringList);
  ASSERT_EQ(NameListToCountedStrings(&names, counted.get()), 0);

  auto check = [](int rc, const auto &destination, uint32_t fullCount) {
    if (InjectedFailure()) {
      EXPECT_EQ(rc, 154);
      EXPECT_TRUE(AllZero(destination));
    } else {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(destination.count, fullCount);
    }
  };
  struct Family {
    const char *name;
    std::function<void()> attempt;
  };
  std::vector<Family> families = {
      {"NameListToCurrent",
       [&] {
         Held<ZQNameList> d(xdr_ZQNameList);
         check(NameListToCurrent(&legacy, d.get()), *d, 3);
       }},
      {"NameListToLegacy",
       [&] {
         Held<ZQLegacyNameList> d(xdr_ZQLegacyNameList);
         check(NameListToLegacy(&names, d.get()), *d, 2);
       }},
      {"LegacyNameListToCountedStrings",
       [&] {
         Held<ZQCountedStringList> d(xdr_ZQCountedStringList);
         check(LegacyNameListToCountedStrings(&legacy, d.get()), *d, 3);
       }},
      {"NameListToCountedStrings",
       [&] {
         Held<ZQCountedStringList> d(xdr_ZQCountedStringList);
         check(NameListToCountedStrings(&names, d.get()), *d, 3);
       }},
      {"CountedStringsToLegacyNameList",
       [&] {
         Held<ZQLegacyNameList> d(xdr_ZQLegacyNameList);
         check(CountedStringsToLegacyNameList(counted.get(), d.get()), *d, 2);
       }},
      {"WorkflowSchemaRef",
       [&] {
         ZQWorkflowSchemaRefV2 source = {1, {&legacy}};
         Held<ZQWorkflowSchemaRef> up(xdr_ZQWorkflowSchemaRef);
         int rc = WorkflowSchemaRefToCurrent(&source, up.get());
         if (InjectedFailure()) {
           EXPECT_EQ(rc, 154);
           EXPECT_TRUE(up.IsZero());
           return;
         }
         ASSERT_EQ(rc, 0);
         Held<ZQWorkflowSchemaRefV2> down(xdr_ZQWorkflowSchemaRefV2);
         rc = WorkflowSchemaRefToLegacy(up.get(), down.get());
         if (InjectedFailure()) {
           EXPECT_EQ(rc, 154);
           EXPECT_TRUE(down.IsZero());
           return;
         }
         ASSERT_EQ(rc, 0);
         ASSERT_NE(down->u.names, nullptr);
         EXPECT_EQ(Names(*down->u.names), (std::vector<std::string>{"one", "two", "three"}));
       }},
  };
  for (const Family &f : families) {
    SCOPED_TRACE(f.name);
    EXPECT_GT(ForEachAllocationFailure(f.attempt), 0);
  }
}

}  // namespace
