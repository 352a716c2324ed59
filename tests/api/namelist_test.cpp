// Name lists between 255-byte slots and the host's counted texts, the holders that carry them,
// and the host-form text lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "api/namelist.h"
#include "api/zqi.h"
#include "support/alloc_fault.h"

namespace {

using zq::test::ForEachAllocationFailure;
using zq::test::InjectedFailure;

char *Heap(const std::string &text) {
  char *copy = static_cast<char *>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

struct Item {
  uint32_t length;
  std::string text;
  bool nullText = false;
};

// A host list as the host allocates it.
ZQCountedStringList *HostList(const std::vector<Item> &items) {
  auto *list = static_cast<ZQCountedStringList *>(std::calloc(1, sizeof(ZQCountedStringList)));
  list->count = static_cast<uint32_t>(items.size());
  list->items = static_cast<ZQCountedString *>(std::calloc(items.size(), sizeof(ZQCountedString)));
  for (size_t i = 0; i < items.size(); ++i) {
    list->items[i].length = items[i].length;
    list->items[i].bytes = items[i].nullText ? nullptr : Heap(items[i].text);
  }
  return list;
}

ZQNameList SlotList(const std::vector<std::string> &names) {
  ZQNameList list{static_cast<uint32_t>(names.size()),
                  static_cast<ZQName *>(std::calloc(names.size(), sizeof(ZQName)))};
  for (size_t i = 0; i < names.size(); ++i) std::strncpy(list.items[i], names[i].c_str(), 254);
  return list;
}

std::vector<std::string> Names(const ZQNameList &list) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < list.count; ++i) out.emplace_back(list.items[i]);
  return out;
}

const std::string k254(254, 'n');
const std::string k255(255, 'n');

TEST(NameListFromHost, LengthsAtAndAroundTheSlot) {
  struct Case {
    const char *what;
    std::vector<Item> items;
    int result;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"terminator counted", {{4, "abc"}}, 0, {"abc"}},
      {"terminator not counted", {{3, "abc"}}, 0, {"abc"}},
      {"254 characters counted with the terminator", {{255, k254}}, 0, {k254}},
      {"254 characters", {{254, k254}}, 0, {k254}},
      {"255 characters", {{255, k255}}, 103, {}},
      {"a length above the slot", {{256, k255}}, 103, {}},
      {"a length shorter than the text bounds the copy", {{3, "abcdef"}}, 0, {"abc"}},
      {"length 0 is an empty slot", {{0, "", true}, {2, "x"}}, 0, {"", "x"}},
      {"a text of length 0 is not read", {{0, "unread"}}, 0, {""}},
      {"the second item too long empties all", {{4, "abc"}, {300, k255}, {2, "z"}}, 103, {}},
  };
  for (const Case &c : cases) {
    ZQCountedStringList *list = HostList(c.items);
    // An item of length 0 is not released either: keep its text to release it here.
    std::vector<char *> unread;
    for (uint32_t i = 0; i < list->count; ++i) {
      if (list->items[i].length == 0) unread.push_back(list->items[i].bytes);
    }
    EXPECT_EQ(NameListFromHost(list), c.result) << c.what;
    auto *names = reinterpret_cast<ZQNameList *>(list);
    EXPECT_EQ(Names(*names), c.names) << c.what;
    if (c.result != 0) {
      EXPECT_EQ(names->items, nullptr) << c.what;
    }
    FreeNameList(names, 1);
    for (char *t : unread) std::free(t);
  }
}

TEST(NameLists, EmptyListsAreLeftAsTheyAre) {
  ZQName slot = "kept";
  ZQNameList names{0, &slot};
  EXPECT_EQ(NameListToHost(&names), 0);
  EXPECT_EQ(names.items, &slot);
  EXPECT_EQ(NameListFromHost(&names), 0);
  EXPECT_EQ(names.items, &slot);
  EXPECT_EQ(NameListToHost(nullptr), 0);
  EXPECT_EQ(NameListFromHost(nullptr), 0);
  ZQNameList noArray{3, nullptr};
  EXPECT_EQ(NameListToHost(&noArray), 0);
  EXPECT_EQ(noArray.count, 3u);
}

TEST(NameListToHost, LengthsCountTheTerminatorAndRoundTrip) {
  std::vector<std::string> names;
  for (size_t n : {0, 1, 31, 200}) names.push_back(std::string(n, static_cast<char>('a' + n % 26)));
  names.push_back(k254);
  ZQNameList list = SlotList(names);
  ASSERT_EQ(NameListToHost(&list), 0);
  auto *host = reinterpret_cast<ZQCountedStringList *>(&list);
  ASSERT_EQ(host->count, names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(host->items[i].length, names[i].size() + 1);
    EXPECT_EQ(std::string(host->items[i].bytes), names[i]);
  }
  ASSERT_EQ(NameListFromHost(&list), 0);
  EXPECT_EQ(Names(list), names);
  FreeNameList(&list, 0);
}

TEST(NameLists, RunningOutOfMemoryEmptiesTheListWithoutALeak) {
  const int toHost = ForEachAllocationFailure([] {
    ZQNameList list = SlotList({"one", "two", "three"});
    const int result = NameListToHost(&list);
    if (InjectedFailure()) {
      EXPECT_EQ(result, 154);
      EXPECT_EQ(list.count, 0u);
      EXPECT_EQ(list.items, nullptr);
    } else {
      EXPECT_EQ(result, 0);
      FreeCountedStringList(reinterpret_cast<ZQCountedStringList *>(&list), 0);
    }
  });
  EXPECT_EQ(toHost, 4);  // the item array and three texts
  const int fromHost = ForEachAllocationFailure([] {
    ZQCountedStringList *list = HostList({{4, "one"}, {4, "two"}});
    const int result = NameListFromHost(list);
    EXPECT_EQ(result, InjectedFailure() ? 154 : 0);
    EXPECT_EQ(list->count, InjectedFailure() ? 0u : 2u);
    FreeNameList(reinterpret_cast<ZQNameList *>(list), 1);
  });
  EXPECT_EQ(fromHost, 1);
}

ZQWorkflowSchemaRef Ref(ZQCountedStringList *names) {
  ZQWorkflowSchemaRef ref{};
  ref.kind = 1;
  ref.u.names = reinterpret_cast<ZQNameList *>(names);  // the host's form under the header
  return ref;
}

TEST(Holders, SchemaReferencesConvertTheirListAndStopAtTheFirstError) {
  EXPECT_EQ(WorkflowSchemaRefFromHost(nullptr), 0);
  EXPECT_EQ(WorkflowSchemaRefToHost(nullptr), 0);
  ZQWorkflowSchemaRef refs[] = {Ref(HostList({{4, "one"}})), Ref(HostList({{300, k255}})),
                                Ref(HostList({{4, "two"}}))};
  ZQWorkflowSchemaRefList list{3, refs};
  EXPECT_EQ(WorkflowSchemaRefListFromHost(&list), 103);
  auto names = [&](int i) { return reinterpret_cast<ZQNameList *>(refs[i].u.names); };
  EXPECT_EQ(Names(*names(0)), (std::vector<std::string>{"one"}));
  EXPECT_EQ(names(1)->count, 0u);
  // The third is still the host's.
  auto *host = reinterpret_cast<ZQCountedStringList *>(refs[2].u.names);
  EXPECT_EQ(host->items[0].length, 4u);
  FreeNameList(names(0), 1);
  FreeNameList(names(1), 1);
  FreeCountedStringList(host, 1);
}

TEST(Holders, AWholeConversionNeverLeavesAListInTheOtherForm) {
  auto *refs = static_cast<ZQWorkflowSchemaRef *>(std::calloc(3, sizeof(ZQWorkflowSchemaRef)));
  refs[0] = Ref(HostList({{4, "one"}}));
  refs[1] = Ref(HostList({{300, k255}}));
  refs[2] = Ref(HostList({{4, "two"}, {4, "six"}}));
  ZQWorkflowSchemaRefList list{3, refs};
  EXPECT_EQ(zq::api::SchemaRefListFromHostWhole(&list), 103);
  std::vector<size_t> counts;
  for (uint32_t i = 0; i < 3; ++i) counts.push_back(refs[i].u.names->count);
  EXPECT_EQ(counts, (std::vector<size_t>{1, 0, 0}));
  EXPECT_STREQ(reinterpret_cast<ZQNameList *>(refs[0].u.names)->items[0], "one");
  // Every list is now in the caller's form and released as such.
  zq::api::ReleaseSchemaRefListCallerForm(&list);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.items, nullptr);
  zq::api::ReleaseSchemaRefListCallerForm(&list);  // a second release does nothing

  // Export items the other way round, with memory running out on the second list.
  const int points = ForEachAllocationFailure([] {
    ZQExportItem items[3] = {};
    for (ZQExportItem &item : items) {
      ZQNameList names = SlotList({"a", "b"});
      std::memcpy(static_cast<void *>(&item.elements), &names, sizeof names);
    }
    ZQExportItemList list{3, items};
    const int result = zq::api::ExportItemListToHostWhole(&list);
    EXPECT_EQ(result, InjectedFailure() ? 154 : 0);
    for (ZQExportItem &item : items) {
      FreeCountedStringList(reinterpret_cast<ZQCountedStringList *>(&item.elements), 0);
    }
  });
  EXPECT_EQ(points, 9);
}

TEST(Holders, ExportItemsConvertEachElementList) {
  ZQExportItem items[2] = {};
  for (ZQExportItem &item : items) {
    ZQNameList names = SlotList({"field", "view"});
    std::memcpy(static_cast<void *>(&item.elements), &names, sizeof names);
  }
  ZQExportItemList list{2, items};
  ASSERT_EQ(ExportItemListToHost(&list), 0);
  ZQCountedStringList host;  // the host's form under the same header
  std::memcpy(static_cast<void *>(&host), &items[1].elements, sizeof host);
  EXPECT_EQ(host.items[1].length, 5u);
  ASSERT_EQ(ExportItemListFromHost(&list), 0);
  for (ZQExportItem &item : items) {
    auto *names = reinterpret_cast<ZQNameList *>(&item.elements);
    EXPECT_EQ(Names(*names), (std::vector<std::string>{"field", "view"}));
    FreeNameList(names, 0);
  }
  EXPECT_EQ(ExportItemListToHost(nullptr), 0);
}

TEST(CountedStringLists, TextsMoveToATextList) {
  ZQCountedStringList *host = HostList({{4, "one"}, {0, "", true}, {4, "two"}});
  ZQTextList texts{};
  ASSERT_EQ(CountedStringListToTextList(&texts, host), 0);
  ASSERT_EQ(texts.count, 3u);
  EXPECT_STREQ(texts.items[0], "one");
  EXPECT_EQ(texts.items[1], nullptr);
  EXPECT_STREQ(texts.items[2], "two");
  EXPECT_EQ(host->count, 0u);
  EXPECT_EQ(host->items, nullptr);
  FreeTextList(&texts, 0);
  FreeCountedStringList(host, 1);

  ZQCountedStringList empty{};
  ZQTextList none{};
  EXPECT_EQ(CountedStringListToTextList(&none, &empty), 0);
  EXPECT_EQ(none.count, 0u);
  EXPECT_EQ(none.items, nullptr);
}

TEST(CountedStringLists, OutOfMemoryReleasesTheHostList) {
  ZQCountedStringList *host = HostList({{4, "one"}, {4, "two"}});
  ZQTextList texts{};
  {
    zq::test::FailNthAllocation fail(1);
    EXPECT_EQ(CountedStringListToTextList(&texts, host), 300);
  }
  EXPECT_EQ(texts.count, 0u);
  EXPECT_EQ(texts.items, nullptr);
  EXPECT_EQ(host->count, 0u);
  EXPECT_EQ(host->items, nullptr);
  FreeCountedStringList(host, 1);
  FreeCountedStringList(nullptr, 1);
}

}  // namespace
