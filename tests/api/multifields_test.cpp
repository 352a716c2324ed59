// Creation and change of several fields in one call on the test host: the lists checked against
// each other and per element, the host forms seen while the call runs, the hand-over after it,
// and every allocation failing in turn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "api/frame.h"
#include "api/zqi.h"
#include "support/alloc_fault.h"
#include "testhost/replies.h"
#include "tests/api/definition_support.h"
#include "tests/api/host_support.h"

namespace {

using zq::test::InstallHost;
using zq::test::Status;
using zq::testhost::Host;
using Entries = std::vector<Status::Entry>;

constexpr uint16_t kCreateSlot = 1658, kSetSlot = 1659;

// What the host saw of the live record, checked while the call runs.
std::function<void(const ZQCreateMultipleFieldsArgs &)> gOnCreate;
std::function<void(const ZQSetMultipleFieldsArgs &)> gOnSet;

Host &MultipleHost() {
  Host &host = InstallHost();
  zq::api::StoreServerCharset(65);
  zq::test::Bind<ZQCreateMultipleFieldsArgs, ZQCreateMultipleFieldsReturn>(
      host, kCreateSlot, "ZQCreateMultipleFieldsArgs_G5d",
      [](const ZQCreateMultipleFieldsArgs &args, ZQCreateMultipleFieldsReturn &reply) {
        if (gOnCreate) gOnCreate(args);
        reply.fieldIds.count = args.fieldIds.count;
        reply.fieldIds.items =
            static_cast<ZQNumericId *>(std::calloc(args.fieldIds.count, sizeof(ZQNumericId)));
        for (uint32_t i = 0; i < args.fieldIds.count; ++i) reply.fieldIds.items[i] = 900 + i;
        return 1u;
      });
  zq::test::Bind<ZQSetMultipleFieldsArgs, ZQStatusListListReturn>(
      host, kSetSlot, "ZQSetMultipleFieldsArgs_G5d",
      [](const ZQSetMultipleFieldsArgs &args, ZQStatusListListReturn &reply) {
        if (gOnSet) gOnSet(args);
        reply.fieldStatus.count = args.fieldIds.count;
        reply.fieldStatus.items =
            static_cast<ZQStatusList *>(std::calloc(args.fieldIds.count, sizeof(ZQStatusList)));
        for (uint32_t i = 0; i < args.fieldIds.count; ++i) {
          reply.fieldStatus.items[i] = zq::testhost::StatusList({{1, 60 + i, "", ""}});
        }
        return 1u;
      });
  gOnCreate = nullptr;
  gOnSet = nullptr;
  host.ClearCalls();
  return host;
}

// Three fields with every required list valid.
struct CreateLists {
  ZQNumericId idItems[3] = {536870913, 536870914, 536870915};
  ZQNumericIdList ids{3, idItems};
  ZQFlagByte flagItems[3] = {0, 1, 0};
  ZQFlagByteList flags{3, flagItems};
  char nameA[8] = "Amount", nameC[8] = "Total";
  char *nameItems[3] = {nameA, nullptr, nameC};
  ZQTextList names{3, nameItems};
  ZQFieldMapping mappingItems[3]{};
  ZQFieldMappingList mappings{3, mappingItems};
  uint32_t typeItems[3] = {2, 4, 4}, optionItems[3] = {1, 2, 4}, modeItems[3] = {1, 2, 1},
           fourthItems[3] = {0, 0, 9};
  ZQIntList types{3, typeItems}, options{3, optionItems}, modes{3, modeItems},
      fourths{3, fourthItems};
  char defaultText[8] = "none";
  ZQValue value{};
  void *defaultItems[3] = {nullptr, &value, nullptr};
  ZQPointerList defaults{3, defaultItems};
  ZQPermissionItem permissionItem{3, 1};
  ZQPermissionList permission{1, &permissionItem};
  void *permissionItems[3] = {&permission, nullptr, &permission};
  ZQPointerList permissions{3, permissionItems};
  ZQFieldLimit limit{};
  void *limitItems[3] = {&limit, nullptr, nullptr};
  ZQPointerList limits{3, limitItems};
  ZQDisplayInstance instance{};
  ZQDisplayInstanceList display{};
  void *displayItems[3] = {nullptr, nullptr, &display};
  ZQPointerList displays{3, displayItems};
  char help[16] = "first help";
  char *helpItems[3] = {help, nullptr, help};
  ZQTextList helpTexts{3, helpItems};
  char owner[8] = "Ann";
  char *ownerItems[3] = {owner, owner, nullptr};
  ZQTextList owners{3, ownerItems};
  char *diaryItems[3] = {nullptr, help, nullptr};
  ZQTextList diaries{3, diaryItems};
  ZQPropertyValue property{};
  ZQPropertyList propertyItems[3] = {{1, &property}, {}, {}};
  ZQPropertyListList properties{3, propertyItems};

  CreateLists() {
    value.kind = 4;
    value.u.text = defaultText;
    limit.dataType = 2;
    limit.u.integer.high = 9;
    instance.viewId = 5;
    display.instancesCount = 1;
    display.instances = &instance;
    property.propertyId = 90;
    property.value.kind = 2;
    property.value.u.integer = 91;
  }

  uint32_t Run(ZQCallContext *context, ZQStatusList *status) {
    return ZQICreateMultipleFields(context, "Orders", ids_, flags_, names_, mappings_, types_,
                                   options_, modes_, fourths_, defaults_, permissions_, limits_,
                                   displays_, help_, owners_, diaries_, properties_, status);
  }
  ZQNumericIdList *ids_ = &ids;
  const ZQFlagByteList *flags_ = &flags;
  const ZQTextList *names_ = &names;
  const ZQFieldMappingList *mappings_ = &mappings;
  const ZQIntList *types_ = &types, *options_ = &options, *modes_ = &modes, *fourths_ = &fourths;
  const ZQPointerList *defaults_ = &defaults, *permissions_ = &permissions, *limits_ = &limits,
                      *displays_ = &displays;
  const ZQTextList *help_ = &helpTexts, *owners_ = &owners, *diaries_ = &diaries;
  const ZQPropertyListList *properties_ = &properties;
};

// Two fields; nothing given until a case gives it.
struct SetLists {
  ZQNumericId idItems[2] = {536870913, 536870914};
  ZQNumericIdList ids{2, idItems};
  char name[8] = "Renamed";
  char *nameItems[2] = {nullptr, name};
  ZQTextList names{2, nameItems};
  uint32_t option = 3, badOption = 0, mode = 2, badMode = 3;
  void *optionItems[2] = {&option, nullptr};
  ZQPointerList options{2, optionItems};
  void *modeItems[2] = {nullptr, &mode};
  ZQPointerList modes{2, modeItems};
  char help[8] = "help";
  char *helpItems[2] = {nullptr, help};
  ZQTextList helpTexts{2, helpItems};
  uint32_t furtherItems[2] = {7, 8};
  ZQIntList further{2, furtherItems};
  ZQPropertyValue property{};
  ZQPropertyList propertyItems[2] = {{}, {1, &property}};
  ZQPropertyListList properties{2, propertyItems};
  ZQStatusListList fieldStatus{};

  const ZQNumericIdList *ids_ = &ids;
  const ZQTextList *names_ = nullptr, *help_ = nullptr;
  const ZQPointerList *options_ = nullptr, *modes_ = nullptr;
  const ZQIntList *further_ = nullptr;
  const ZQPropertyListList *properties_ = nullptr;
  ZQStatusListList *fieldStatus_ = &fieldStatus;

  uint32_t Run(ZQCallContext *context, ZQStatusList *status) {
    return ZQISetMultipleFields(context, "Orders", ids_, names_, nullptr, options_, modes_,
                                nullptr, nullptr, nullptr, nullptr, nullptr, help_, nullptr,
                                nullptr, further_, properties_, fieldStatus_, status);
  }
  ~SetLists() { FreeStatusListList(&fieldStatus, 0); }
};

TEST(MultipleFieldChecks, ListsAreCheckedBeforeTheHost) {
  Host &host = MultipleHost();
  struct CreateCase {
    const char *what;
    std::function<void(CreateLists &)> give;
    Entries entries;  // empty: passes
  };
  static ZQNumericIdList noIds{0, nullptr};
  static char *two[2] = {nullptr, nullptr};
  static ZQTextList twoNames{2, two};
  static ZQTextList zeroNames{0, nullptr};
  static uint32_t shortItems[2] = {1, 1};
  static ZQIntList shortList{2, shortItems};
  static ZQIntList emptyInts{0, nullptr};
  const std::vector<CreateCase> creates = {
      {"all valid", [](CreateLists &) {}, {}},
      {"names of count 0", [](CreateLists &k) { k.names_ = &zeroNames; }, {}},
      {"names of count 2", [](CreateLists &k) { k.names_ = &twoNames; }, {{2, 486, ""}}},
      {"no ids", [](CreateLists &k) { k.ids_ = nullptr; }, {{2, 178, ""}}},
      {"ids of count 0", [](CreateLists &k) { k.ids_ = &noIds; }, {{2, 178, ""}}},
      {"options of count 2", [](CreateLists &k) { k.options_ = &shortList; }, {{2, 486, ""}}},
      {"options of count 0", [](CreateLists &k) { k.options_ = &emptyInts; }, {{2, 486, ""}}},
      {"no flags", [](CreateLists &k) { k.flags_ = nullptr; }, {{2, 485, ""}}},
      {"no flags, no types", [](CreateLists &k) { k.flags_ = nullptr; k.types_ = nullptr; },
       {{2, 485, ""}}},
      {"no types", [](CreateLists &k) { k.types_ = nullptr; }, {{2, 110, ""}}},
      {"third type 44", [](CreateLists &k) { k.typeItems[2] = 44; }, {{2, 110, "536870915"}}},
      {"first type 1", [](CreateLists &k) { k.typeItems[0] = 1; }, {{2, 110, "536870913"}}},
      {"no options", [](CreateLists &k) { k.options_ = nullptr; }, {{2, 118, ""}}},
      {"second option 5", [](CreateLists &k) { k.optionItems[1] = 5; }, {{2, 118, "536870914"}}},
      {"no create modes", [](CreateLists &k) { k.modes_ = nullptr; }, {{2, 119, ""}}},
      {"first create mode 0", [](CreateLists &k) { k.modeItems[0] = 0; },
       {{2, 119, "536870913"}}},
      {"no fourth settings", [](CreateLists &k) { k.fourths_ = nullptr; }, {{2, 118, ""}}},
  };
  for (const CreateCase &k : creates) {
    SCOPED_TRACE(k.what);
    host.ClearCalls();
    CreateLists lists;
    k.give(lists);
    ZQCallContext context{};
    Status status;
    const uint32_t r = lists.Run(&context, &status);
    if (k.entries.empty()) {
      EXPECT_EQ(r, 0u);
      EXPECT_EQ(host.CallsOf(kCreateSlot).size(), 1u);
      if (lists.ids_ == &lists.ids) FreeNumericIdList(&lists.ids, 0);  // the host's ids
      continue;
    }
    EXPECT_EQ(r, 2u);
    EXPECT_EQ(status.Entries(), k.entries);
    EXPECT_TRUE(host.CallsOf(kCreateSlot).empty());
  }

  struct SetCase {
    const char *what;
    std::function<void(SetLists &)> give;
    Entries entries;
  };
  const std::vector<SetCase> sets = {
      {"every list null", [](SetLists &) {}, {{1, 54, ""}}},
      {"only further values", [](SetLists &k) { k.further_ = &k.further; }, {{1, 54, ""}}},
      {"names of count 2", [](SetLists &k) { k.names_ = &k.names; }, {}},
      {"names of count 3 for two ids",
       [](SetLists &k) {
         k.names.count = 3;
         k.names_ = &k.names;
       },
       {{2, 486, ""}}},
      {"further values of count 1",
       [](SetLists &k) {
         k.names_ = &k.names;
         k.further.count = 1;
         k.further_ = &k.further;
       },
       {{2, 486, ""}}},
      {"no ids", [](SetLists &k) { k.ids_ = nullptr; }, {{2, 178, ""}}},
      {"first option 0",
       [](SetLists &k) {
         k.optionItems[0] = &k.badOption;
         k.options_ = &k.options;
       },
       {{2, 118, "536870913"}}},
      {"second create mode 3",
       [](SetLists &k) {
         k.modeItems[1] = &k.badMode;
         k.modes_ = &k.modes;
       },
       {{2, 119, "536870914"}}},
      {"no per-field status output",
       [](SetLists &k) {
         k.names_ = &k.names;
         k.fieldStatus_ = nullptr;
       },
       {{2, 487, ""}}},
  };
  for (const SetCase &k : sets) {
    SCOPED_TRACE(k.what);
    host.ClearCalls();
    SetLists lists;
    k.give(lists);
    ZQCallContext context{};
    Status status;
    const uint32_t r = lists.Run(&context, &status);
    if (k.entries.empty()) {
      EXPECT_EQ(r, 0u);
      EXPECT_EQ(host.CallsOf(kSetSlot).size(), 1u);
      continue;
    }
    EXPECT_EQ(r, k.entries[0].severity);
    EXPECT_EQ(status.Entries(), k.entries);
    EXPECT_TRUE(host.CallsOf(kSetSlot).empty());
  }
  Status none;
  CreateLists create;
  EXPECT_EQ(create.Run(nullptr, nullptr), 4u);
  SetLists set;
  EXPECT_EQ(set.Run(nullptr, nullptr), 4u);
}

TEST(MultipleFieldForms, CreateBuildsTheHostListsAndHandsTheNewIdsOver) {
  MultipleHost();
  CreateLists k;
  ZQNumericId *callersIds = k.ids.items;
  bool seen = false;
  gOnCreate = [&](const ZQCreateMultipleFieldsArgs &args) {
    seen = true;
    EXPECT_STREQ(args.schema, "Orders");
    ASSERT_EQ(args.fieldIds.count, 3u);
    EXPECT_NE(args.fieldIds.items, callersIds);
    EXPECT_EQ(args.fieldIds.items[2], 536870915);
    ASSERT_EQ(args.reserveIds.count, 3u);
    EXPECT_EQ(args.reserveIds.items[1], 1);
    ASSERT_EQ(args.names.count, 3u);
    EXPECT_STREQ(args.names.items[0], "Amount");
    EXPECT_STREQ(args.names.items[1], "");
    EXPECT_EQ(args.mappings.items, k.mappingItems);  // the caller's header
    EXPECT_EQ(args.dataTypes.items[0], 2u);
    EXPECT_NE(args.dataTypes.items, k.typeItems);
    EXPECT_EQ(args.fourthSettings.items[2], 9u);
    ASSERT_EQ(args.defaults.count, 3u);
    EXPECT_EQ(args.defaults.items[0].kind, 0u);
    ASSERT_EQ(args.defaults.items[1].kind, 4u);
    EXPECT_STREQ(args.defaults.items[1].u.text, "none");
    EXPECT_NE(args.defaults.items[1].u.text, k.defaultText);
    ASSERT_EQ(args.permissions.count, 3u);
    EXPECT_EQ(args.permissions.items[2].items[0].groupId, 3);
    EXPECT_EQ(args.permissions.items[1].count, 0u);
    EXPECT_EQ(args.limits.items[0].u.integer.high, 9);
    EXPECT_EQ(args.displays.items[2].instancesCount, 1u);
    ASSERT_EQ(args.helpTexts.count, 3u);
    EXPECT_EQ(args.helpTexts.items[0].length, std::strlen(k.help) + 1);
    EXPECT_EQ(args.helpTexts.items[0].bytes, k.help);
    EXPECT_EQ(args.helpTexts.items[1].length, 0u);
    ASSERT_NE(args.helpTexts.items[1].bytes, nullptr);
    EXPECT_STREQ(args.helpTexts.items[1].bytes, "");
    EXPECT_STREQ(args.owners.items[1], "Ann");
    EXPECT_STREQ(args.owners.items[2], "");
    EXPECT_EQ(args.diaries.items[1].bytes, k.help);
    ASSERT_EQ(args.properties.count, 3u);
    ASSERT_EQ(args.properties.items[0].count, 1u);
    EXPECT_NE(args.properties.items[0].items, &k.property);
  };
  ZQCallContext context{};
  Status status;
  ASSERT_EQ(k.Run(&context, &status), 0u);
  EXPECT_TRUE(seen);
  ASSERT_EQ(k.ids.count, 3u);
  EXPECT_NE(k.ids.items, callersIds);  // the caller's array is not released: it is k.idItems
  EXPECT_EQ(k.ids.items[0], 900);
  EXPECT_EQ(k.ids.items[2], 902);
  FreeNumericIdList(&k.ids, 0);
  EXPECT_EQ(std::string(k.nameA), "Amount");  // caller's texts untouched
}

TEST(MultipleFieldForms, NamesAreCutAtACharacterBoundary) {
  MultipleHost();
  CreateLists k;
  // 253 ASCII bytes, then a two-byte character that would end past the slot.
  std::string name(253, 'a');
  name += "\xC3\xA9";
  k.nameItems[0] = name.data();
  zq::api::StoreServerCharset(65);
  size_t seenLength = 0;
  gOnCreate = [&](const ZQCreateMultipleFieldsArgs &args) {
    seenLength = strnlen(args.names.items[0], sizeof(ZQName));
  };
  ZQCallContext context{};
  Status status;
  ASSERT_EQ(k.Run(&context, &status), 0u);
  EXPECT_LE(seenLength, 254u);
  EXPECT_GE(seenLength, 253u);
  FreeNumericIdList(&k.ids, 0);
}

TEST(MultipleFieldForms, SetSendsMasksAndHandsThePerFieldListsOver) {
  MultipleHost();
  SetLists k;
  k.names_ = &k.names;
  k.help_ = &k.helpTexts;
  k.further_ = &k.further;
  k.options_ = &k.options;
  k.properties_ = &k.properties;
  // A pre-filled per-field output: cleared before the host is called.
  ZQStatusList *earlier = static_cast<ZQStatusList *>(std::calloc(1, sizeof(ZQStatusList)));
  k.fieldStatus = {1, earlier};
  bool seen = false;
  gOnSet = [&](const ZQSetMultipleFieldsArgs &args) {
    seen = true;
    EXPECT_EQ(k.fieldStatus.count, 0u);
    EXPECT_EQ(k.fieldStatus.items, nullptr);
    ASSERT_EQ(args.changeMasks.count, 2u);
    EXPECT_EQ(args.changeMasks.items[0], 4u | 4096u);       // option, properties
    EXPECT_EQ(args.changeMasks.items[1], 1u | 512u | 4096u);  // name, help, properties
    EXPECT_STREQ(args.names.items[0], "");
    EXPECT_STREQ(args.names.items[1], "Renamed");
    EXPECT_EQ(args.options.items[0], 3u);
    EXPECT_EQ(args.helpTexts.items[0].length, 0u);
    EXPECT_EQ(args.helpTexts.items[0].bytes, nullptr);
    EXPECT_EQ(args.helpTexts.items[1].length, 5u);
    EXPECT_EQ(args.helpTexts.items[1].bytes, k.help);
    EXPECT_EQ(args.furtherValues.items, k.furtherItems);  // the caller's header
    EXPECT_EQ(args.createModes.count, 0u);
    EXPECT_EQ(args.properties.items[1].count, 1u);
  };
  ZQCallContext context{};
  Status status;
  status.count = 1;  // a warning the caller already holds stays
  status.entries = static_cast<ZQStatusEntry *>(std::calloc(1, sizeof(ZQStatusEntry)));
  status.entries[0].severity = 1;
  status.entries[0].messageNumber = 71;
  ASSERT_EQ(k.Run(&context, &status), 1u);
  EXPECT_TRUE(seen);
  EXPECT_EQ(status.Entries(), (Entries{{1, 71, ""}}));
  ASSERT_EQ(k.fieldStatus.count, 2u);
  ASSERT_EQ(k.fieldStatus.items[1].count, 1u);
  EXPECT_EQ(k.fieldStatus.items[1].entries[0].messageNumber, 61u);
  std::free(earlier);

  // Only the second field renamed: masks {0, 1}.
  SetLists only;
  only.names_ = &only.names;
  gOnSet = [](const ZQSetMultipleFieldsArgs &args) {
    ASSERT_EQ(args.changeMasks.count, 2u);
    EXPECT_EQ(args.changeMasks.items[0], 0u);
    EXPECT_EQ(args.changeMasks.items[1], 1u);
  };
  Status fresh;
  ASSERT_EQ(only.Run(&context, &fresh), 0u);
}

TEST(MultipleFieldRequests, ReleasesTouchOnlyWhatTheCallBuilt) {
  ZQCreateMultipleFieldsArgs create{};
  FreeCreateMultipleFieldsRequest(&create);
  FreeCreateMultipleFieldsRequest(nullptr);
  ZQSetMultipleFieldsArgs set{};
  uint32_t further[1] = {1};
  set.furtherValues = {1, further};
  set.changeMasks.items = static_cast<uint32_t *>(std::malloc(sizeof(uint32_t)));
  set.changeMasks.count = 1;
  char text[] = "caller's";
  set.helpTexts.items = static_cast<ZQCountedString *>(std::malloc(sizeof(ZQCountedString)));
  set.helpTexts.items[0] = {9, text};
  set.helpTexts.count = 1;
  FreeSetMultipleFieldsRequest(&set);
  EXPECT_EQ(set.changeMasks.items, nullptr);
  EXPECT_EQ(set.helpTexts.items, nullptr);
  EXPECT_EQ(set.furtherValues.count, 0u);
  EXPECT_STREQ(text, "caller's");
  FreeSetMultipleFieldsRequest(&set);  // a second release does nothing
  FreeSetMultipleFieldsRequest(nullptr);
}

// Every allocation of the builds fails in turn: the call adds its error, the host is not asked,
// and nothing leaks.
TEST(MultipleFieldFailures, EveryAllocationFailingReleasesWhatWasBuilt) {
  Host &host = MultipleHost();
  host.SetLogging(false);
  struct Case {
    const char *what;
    uint16_t slot;
    std::function<uint32_t(ZQStatusList *)> call;
  };
  const std::vector<Case> cases = {
      {"create", kCreateSlot,
       [](ZQStatusList *status) {
         CreateLists k;
         ZQCallContext context{};
         const uint32_t r = k.Run(&context, status);
         if (r == 0) FreeNumericIdList(&k.ids, 0);
         return r;
       }},
      {"set", kSetSlot,
       [](ZQStatusList *status) {
         SetLists k;
         k.names_ = &k.names;
         k.help_ = &k.helpTexts;
         k.options_ = &k.options;
         k.properties_ = &k.properties;
         ZQCallContext context{};
         return k.Run(&context, status);
       }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    // The host's own answer allocates: a failure there is not the call's.
    zq::test::Answer<ZQStatusListListReturn>(host, kSetSlot, [](ZQStatusListListReturn &) {});
    zq::test::Answer<ZQCreateMultipleFieldsReturn>(host, kCreateSlot,
                                                   [](ZQCreateMultipleFieldsReturn &) {});
    const int points = zq::test::ForEachAllocationFailure([&] {
      Status status;
      const uint32_t r = k.call(&status);
      if (!zq::test::InjectedFailure()) {
        EXPECT_EQ(r, 0u);
        return;
      }
      EXPECT_EQ(r, 2u);
      ASSERT_EQ(status.count, 1u);
      const uint32_t number = status.entries[0].messageNumber;
      EXPECT_TRUE(number == 300 || number == 154) << number;
    });
    EXPECT_GE(points, 7);  // set: ids, four arrays, the masks, one property copy
  }
  host.SetLogging(true);
}

}  // namespace
