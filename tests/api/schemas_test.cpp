// The schema operations on the test host: a schema created, changed one attribute at a time and
// read back through the host's definition store; the masks of the reads and the change; the
// defaults of absent arguments; the checks in their order; the failure paths; the schedule
// information between the caller's layout and the host's.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "api/frame.h"
#include "api/zqi.h"
#include "support/alloc_fault.h"
#include "testhost/schemahost.h"
#include "tests/api/definition_support.h"
#include "tests/api/host_support.h"

namespace {

using zq::test::Answer;
using zq::test::InstallHost;
using zq::test::Inspect;
using zq::test::Sent;
using zq::test::Slot;
using zq::test::Slots;
using zq::test::Status;
using zq::testhost::Binding;
using zq::testhost::Call;
using zq::testhost::Host;
using Entries = std::vector<Status::Entry>;

constexpr uint16_t kGetSlot = 1538, kWfGetSlot = 1701, kSetSlot = 1539, kCreateSlot = 1540,
                   kDeleteSlot = 1541, kListSlot = 1542, kWfListSlot = 1703, kMultipleSlot = 1626;
constexpr uint16_t kBegin = 1526, kEnd = 1527, kVersion = 1680, kPermission = 1686;

Host &SchemaHost() {
  Host &host = InstallHost();
  zq::api::StoreServerCharset(65);  // no charset query in front of the calls
  zq::testhost::ServeSchemas(host);
  return host;
}

// --- The caller's side: every attribute of a schema, in the caller's own memory.

struct Attributes {
  ZQCompoundSchema compound{};
  ZQPermissionItem permissionItems[2] = {{3, 1}, {4, 2}};
  ZQPermissionList permissions{2, permissionItems};
  ZQNumericId idItems[3] = {536, 537, 538};
  ZQNumericIdList ids{3, idItems};
  ZQEntryListField fieldItems[1] = {{8, 20, "|"}};
  ZQEntryListFieldList listFields{1, fieldItems};
  ZQSortItem sortItems[2] = {{8, 1}, {7, 2}};
  ZQSortList sort{2, sortItems};
  ZQIndexDef indexItems[1]{};
  ZQIndexDefList indexes{1, indexItems};
  ZQScheduleInfo schedule{};
  ZQSchemaLinkInfo link{};
  ZQPropertyValue propertyItems[1]{};
  ZQPropertyList properties{1, propertyItems};

  Attributes() {
    compound.kind = 5;
    std::strcpy(compound.u.named.name, "Base");
    std::strcpy(compound.u.named.text, "named text");
    indexItems[0].fieldCount = 2;
    indexItems[0].fieldIds[0] = 7;
    indexItems[0].fieldIds[1] = 8;
    indexItems[0].flag = 1;
    std::strcpy(indexItems[0].name, "byName");
    schedule.firstNumber = 9;
    schedule.flags = 0x01 | 0x20 | 0x40;
    std::strcpy(schedule.target.name, "Target");
    schedule.time = {1, 2, 3, 4};
    schedule.qualifier.operation = 5;
    schedule.qualifier.u.id = 77;
    std::strcpy(schedule.name, "Second");
    link.firstNumber = 1;
    link.secondNumber = 2;
    std::strcpy(link.name, "Linked");
    link.lastNumber = 3;
    propertyItems[0].propertyId = 90;
    propertyItems[0].value.kind = 2;
    propertyItems[0].value.u.integer = 91;
  }
};

// The arguments of a set, all absent.
struct Change {
  const char *newName = nullptr;
  const ZQCompoundSchema *compound = nullptr;
  const ZQSchemaRelationList *relations = nullptr;
  const ZQPermissionList *permissions = nullptr;
  const ZQNumericIdList *ids = nullptr;
  const ZQEntryListFieldList *listFields = nullptr;
  const ZQSortList *sort = nullptr;
  const ZQIndexDefList *indexes = nullptr;
  const ZQScheduleInfo *schedule = nullptr;
  const ZQSchemaLinkInfo *link = nullptr;
  const char *trailingName = nullptr;
  const char *helpText = nullptr;
  const char *owner = nullptr;
  const char *changeDiary = nullptr;
  const ZQPropertyList *properties = nullptr;
  const void *further = nullptr;

  uint32_t Set(ZQCallContext *context, const char *name, ZQStatusList *status) const {
    return ZQISetSchema(context, name, newName, compound, relations, permissions, ids, listFields,
                        sort, indexes, schedule, link, trailingName, helpText, owner,
                        changeDiary, properties, further, status);
  }
  uint32_t Create(ZQCallContext *context, const char *name, ZQStatusList *status) const {
    return ZQICreateSchema(context, name, compound, relations, permissions, ids, listFields, sort,
                           indexes, schedule, link, trailingName, helpText, owner, changeDiary,
                           properties, status);
  }
};

// Everything a read can hand over, released at the end.
struct Read {
  ZQCompoundSchema compound{};
  ZQSchemaRelationList relations{};
  ZQPermissionList permissions{};
  ZQNumericIdList ids{};
  ZQEntryListFieldList listFields{};
  ZQSortList sort{};
  ZQIndexDefList indexes{};
  ZQScheduleInfo schedule{};
  ZQSchemaLinkInfo link{};
  char trailingName[255] = "unchanged";
  char *helpText = nullptr;
  ZQTimestamp timestamp = 0;
  char owner[255] = "x";
  char lastChangedBy[255] = "x";
  char *changeDiary = nullptr;
  ZQPropertyList properties{};

  ~Read() {
    FreeCompoundSchema(&compound, 0);
    FreeSchemaRelationList(&relations, 0);
    FreePermissionList(&permissions, 0);
    FreeNumericIdList(&ids, 0);
    FreeEntryListFieldList(&listFields, 0);
    FreeSortList(&sort, 0);
    FreeIndexDefList(&indexes, 0);
    FreeSchemaScheduleSpec(&schedule, 0);
    FreeSchemaLinkInfo(&link, 0);
    std::free(helpText);
    std::free(changeDiary);
    FreePropertyList(&properties, 0);
  }
  uint32_t Get(ZQCallContext *context, const char *name, ZQStatusList *status) {
    return ZQIGetSchema(context, name, &compound, &relations, &permissions, &ids, &listFields,
                        &sort, &indexes, &schedule, &link, trailingName, &helpText, &timestamp,
                        owner, lastChangedBy, &changeDiary, &properties, status);
  }
};

// The outputs of a read, all absent: each case gives one.
struct Outputs {
  ZQCompoundSchema *compound = nullptr;
  ZQSchemaRelationList *relations = nullptr;
  ZQPermissionList *permissions = nullptr;
  ZQNumericIdList *ids = nullptr;
  ZQEntryListFieldList *listFields = nullptr;
  ZQSortList *sort = nullptr;
  ZQIndexDefList *indexes = nullptr;
  ZQScheduleInfo *schedule = nullptr;
  ZQSchemaLinkInfo *link = nullptr;
  char *trailingName = nullptr;
  char **helpText = nullptr;
  ZQTimestamp *timestamp = nullptr;
  char *owner = nullptr;
  char *lastChangedBy = nullptr;
  char **changeDiary = nullptr;
  ZQPropertyList *properties = nullptr;

  uint32_t Get(ZQCallContext *context, const char *name, ZQStatusList *status) const {
    return ZQIGetSchema(context, name, compound, relations, permissions, ids, listFields, sort,
                        indexes, schedule, link, trailingName, helpText, timestamp, owner,
                        lastChangedBy, changeDiary, properties, status);
  }
  uint32_t WfGet(const char *name, ZQStatusList *status) const {
    return ZQIWfGetSchema(name, compound, relations, permissions, ids, listFields, sort, indexes,
                          schedule, link, trailingName, helpText, timestamp, owner,
                          lastChangedBy, changeDiary, properties, status);
  }
};

struct Lists {
  ZQFlagByteList *flags = nullptr;
  ZQNameList *names = nullptr;
  ZQCompoundSchemaList *compounds = nullptr;
  ZQSchemaRelationListList *relations = nullptr;
  ZQPermissionListList *permissions = nullptr;
  ZQNumericIdListList *ids = nullptr;
  ZQEntryListFieldListList *listFields = nullptr;
  ZQSortListList *sorts = nullptr;
  ZQIndexDefListList *indexes = nullptr;
  ZQSchemaScheduleSpecList *schedules = nullptr;
  ZQSchemaLinkInfoList *links = nullptr;
  ZQNameList *trailing = nullptr;
  ZQTextList *help = nullptr;
  ZQTimestampList *times = nullptr;
  ZQAccountNameList *owners = nullptr;
  ZQAccountNameList *changers = nullptr;
  ZQTextList *diaries = nullptr;
  ZQPropertyListList *properties = nullptr;

  // The multiple read with these outputs; the inputs as given.
  uint32_t Get(ZQCallContext *context, ZQTimestamp since, const ZQIntList *ints,
               const ZQNameList *asked, const ZQNumericIdList *idsAsked,
               ZQStatusList *status) const {
    return ZQIGetMultipleSchemas(context, since, ints, asked, idsAsked, flags, names, compounds,
                                 relations, permissions, ids, listFields, sorts, indexes,
                                 schedules, links, trailing, help, times, owners, changers,
                                 diaries, properties, status);
  }
};

struct Caller {
  ZQCallContext context{};
  Status status;
};

uint32_t CreateBase(const char *name) {
  Caller c;
  ZQCompoundSchema compound{};
  compound.kind = 1;
  Change create;
  create.compound = &compound;
  return create.Create(&c.context, name, &c.status);
}

// --- Create, then every attribute changed on its own, each read back in its place

TEST(SchemaStore, EveryAttributeSetAloneIsReadBackInItsPlace) {
  Host &host = SchemaHost();
  ASSERT_EQ(CreateBase("Orders"), 0u);

  {  // Defaults of the create: empty lists, empty texts, a zero schedule and link.
    Caller c;
    Read r;
    ASSERT_EQ(r.Get(&c.context, "Orders", &c.status), 0u);
    EXPECT_EQ(c.status.count, 0u);
    EXPECT_EQ(r.compound.kind, 1u);
    EXPECT_EQ(r.permissions.count + r.ids.count + r.listFields.count + r.sort.count +
                  r.indexes.count + r.properties.count + r.relations.count,
              0u);
    ASSERT_NE(r.helpText, nullptr);
    EXPECT_STREQ(r.helpText, "");
    ASSERT_NE(r.changeDiary, nullptr);
    EXPECT_STREQ(r.changeDiary, "");
    EXPECT_STREQ(r.owner, "");
    EXPECT_STREQ(r.trailingName, "");
    EXPECT_EQ(r.schedule.flags, 0u);
    EXPECT_EQ(r.link.firstNumber, 0u);
    EXPECT_EQ(r.timestamp, zq::testhost::kSchemaTime);
    EXPECT_STREQ(r.lastChangedBy, zq::testhost::kSchemaChanger);
  }

  Attributes a;
  struct Case {
    const char *what;
    uint32_t bit;
    std::function<void(Change &)> give;
    std::function<void(const Read &)> shows;
  };
  const std::vector<Case> cases = {
      {"compound", 2, [&](Change &s) { s.compound = &a.compound; },
       [](const Read &r) {
         EXPECT_EQ(r.compound.kind, 5u);
         EXPECT_EQ(Slot(r.compound.u.named.name), "Base");
         EXPECT_STREQ(r.compound.u.named.text, "named text");
       }},
      {"permissions", 4, [&](Change &s) { s.permissions = &a.permissions; },
       [](const Read &r) {
         ASSERT_EQ(r.permissions.count, 2u);
         EXPECT_EQ(r.permissions.items[1].groupId, 4u);
         EXPECT_EQ(r.permissions.items[1].level, 2u);
       }},
      {"ids", 8, [&](Change &s) { s.ids = &a.ids; },
       [](const Read &r) {
         ASSERT_EQ(r.ids.count, 3u);
         EXPECT_EQ(r.ids.items[2], 538u);
       }},
      {"entry-list fields", 16, [&](Change &s) { s.listFields = &a.listFields; },
       [](const Read &r) {
         ASSERT_EQ(r.listFields.count, 1u);
         EXPECT_EQ(r.listFields.items[0].columnWidth, 20u);
       }},
      {"sort", 32, [&](Change &s) { s.sort = &a.sort; },
       [](const Read &r) {
         ASSERT_EQ(r.sort.count, 2u);
         EXPECT_EQ(r.sort.items[1].fieldId, 7u);
       }},
      {"indexes", 64, [&](Change &s) { s.indexes = &a.indexes; },
       [](const Read &r) {
         ASSERT_EQ(r.indexes.count, 1u);
         EXPECT_EQ(r.indexes.items[0].fieldIds[1], 8u);
         EXPECT_EQ(Slot(r.indexes.items[0].name), "byName");
       }},
      {"help text", 128, [](Change &s) { s.helpText = "Help"; },
       [](const Read &r) { EXPECT_STREQ(r.helpText, "Help"); }},
      {"owner", 256, [](Change &s) { s.owner = "Owner"; },
       [](const Read &r) { EXPECT_STREQ(r.owner, "Owner"); }},
      {"change diary", 512, [](Change &s) { s.changeDiary = "Diary"; },
       [](const Read &r) { EXPECT_STREQ(r.changeDiary, "Diary"); }},
      {"properties", 1024, [&](Change &s) { s.properties = &a.properties; },
       [](const Read &r) {
         ASSERT_EQ(r.properties.count, 1u);
         EXPECT_EQ(r.properties.items[0].propertyId, 90u);
         EXPECT_EQ(r.properties.items[0].value.u.integer, 91);
       }},
      {"trailing name", 2048, [](Change &s) { s.trailingName = "Trailing"; },
       [](const Read &r) { EXPECT_STREQ(r.trailingName, "Trailing"); }},
      {"schedule", 4096, [&](Change &s) { s.schedule = &a.schedule; },
       [](const Read &r) {
         EXPECT_EQ(r.schedule.firstNumber, 9u);
         EXPECT_EQ(r.schedule.flags, 0x61u);
         EXPECT_EQ(Slot(r.schedule.target.name), "Target");
         EXPECT_EQ(r.schedule.time.numberC, 3);
         EXPECT_EQ(r.schedule.qualifier.operation, 5u);
         EXPECT_EQ(r.schedule.qualifier.u.id, 77u);
         EXPECT_EQ(Slot(r.schedule.name), "Second");
       }},
      {"link", 8192, [&](Change &s) { s.link = &a.link; },
       [](const Read &r) {
         EXPECT_EQ(r.link.secondNumber, 2u);
         EXPECT_EQ(Slot(r.link.name), "Linked");
         EXPECT_EQ(r.link.lastNumber, 3u);
       }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    host.ClearCalls();
    Caller c;
    Change change;
    k.give(change);
    ASSERT_EQ(change.Set(&c.context, "Orders", &c.status), 0u);
    EXPECT_EQ(Sent<ZQSetSchemaArgs>(host, kSetSlot).mask, k.bit);
    EXPECT_STREQ(Sent<ZQSetSchemaArgs>(host, kSetSlot).newName, "");
    Read r;
    ASSERT_EQ(r.Get(&c.context, "Orders", &c.status), 0u);
    k.shows(r);
  }
  // All of them together, each still in its place.
  Caller c;
  Read r;
  ASSERT_EQ(r.Get(&c.context, "Orders", &c.status), 0u);
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    k.shows(r);
  }

  // The new name: bit 1, the schema found under it only.
  Change rename;
  rename.newName = "Renamed";
  host.ClearCalls();
  ASSERT_EQ(rename.Set(&c.context, "Orders", &c.status), 0u);
  EXPECT_EQ(Sent<ZQSetSchemaArgs>(host, kSetSlot).mask, 1u);
  EXPECT_EQ(host.definitions().Names("schema"), std::vector<std::string>{"Renamed"});

  // Listed, then deleted.
  ZQNameList names{};
  ASSERT_EQ(ZQIGetListSchema(&c.context, 0, 0, nullptr, nullptr, nullptr, &names, &c.status), 0u);
  ASSERT_EQ(names.count, 1u);
  EXPECT_EQ(Slot(names.items[0]), "Renamed");
  FreeNameList(&names, 0);
  ASSERT_EQ(ZQIDeleteSchema(&c.context, "Renamed", 0, &c.status), 0u);
  EXPECT_TRUE(host.definitions().Names("schema").empty());
  EXPECT_EQ(ZQIDeleteSchema(&c.context, "Renamed", 0, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, zq::testhost::kNoSuchSchema, ""}}));
}

// --- Masks

TEST(SchemaMasks, EachReadOutputAskedAloneSendsItsBit) {
  Host &host = SchemaHost();
  ASSERT_EQ(CreateBase("Orders"), 0u);
  Read r;
  struct Case {
    const char *what;
    uint32_t mask;
    std::function<void(Outputs &)> give;
  };
  const std::vector<Case> cases = {
      {"none", 0, [](Outputs &) {}},
      {"compound", 1, [&](Outputs &o) { o.compound = &r.compound; }},
      {"relations", 0, [&](Outputs &o) { o.relations = &r.relations; }},
      {"permissions", 2, [&](Outputs &o) { o.permissions = &r.permissions; }},
      {"ids", 4, [&](Outputs &o) { o.ids = &r.ids; }},
      {"entry-list fields", 8, [&](Outputs &o) { o.listFields = &r.listFields; }},
      {"sort", 16, [&](Outputs &o) { o.sort = &r.sort; }},
      {"indexes", 32, [&](Outputs &o) { o.indexes = &r.indexes; }},
      {"help text", 64, [&](Outputs &o) { o.helpText = &r.helpText; }},
      {"change diary", 128, [&](Outputs &o) { o.changeDiary = &r.changeDiary; }},
      {"properties", 256, [&](Outputs &o) { o.properties = &r.properties; }},
      {"schedule", 512, [&](Outputs &o) { o.schedule = &r.schedule; }},
      {"link", 1024, [&](Outputs &o) { o.link = &r.link; }},
      {"owner", 2048, [&](Outputs &o) { o.owner = r.owner; }},
      {"last changed by", 4096, [&](Outputs &o) { o.lastChangedBy = r.lastChangedBy; }},
      {"trailing name", 0, [&](Outputs &o) { o.trailingName = r.trailingName; }},
      {"timestamp", 0, [&](Outputs &o) { o.timestamp = &r.timestamp; }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    host.ClearCalls();
    Caller c;
    Outputs o;
    k.give(o);
    ASSERT_EQ(o.Get(&c.context, "Orders", &c.status), 0u);
    EXPECT_EQ(Sent<ZQGetByNameArgs>(host, kGetSlot).mask, k.mask);
    EXPECT_STREQ(Sent<ZQGetByNameArgs>(host, kGetSlot).name, "Orders");
  }
  // The outputs without a bit are handed over all the same.
  EXPECT_EQ(r.timestamp, zq::testhost::kSchemaTime);
  EXPECT_STREQ(r.trailingName, "");
}

TEST(SchemaMasks, ReadWithNoOutputsWritesOnlyStatusAndEcho) {
  Host &host = SchemaHost();
  ASSERT_EQ(CreateBase("Orders"), 0u);
  host.SetEcho(31, 32);
  host.ClearCalls();
  Caller c;
  Outputs none;
  ASSERT_EQ(none.Get(&c.context, "Orders", &c.status), 0u);
  EXPECT_EQ(c.context.firstWord, 31u);
  EXPECT_EQ(c.context.secondWord, 32u);
  EXPECT_EQ(Slots(host.Calls()),
            (std::vector<uint16_t>{kVersion, kBegin, kGetSlot, kEnd}));
}

TEST(SchemaMasks, MultipleReadSendsOneBitPerOutputList) {
  Host &host = SchemaHost();
  ZQFlagByteList flags{};
  ZQNameList names{}, trailing{};
  ZQCompoundSchemaList compounds{};
  ZQSchemaRelationListList relations{};
  ZQPermissionListList permissions{};
  ZQNumericIdListList ids{};
  ZQEntryListFieldListList listFields{};
  ZQSortListList sorts{};
  ZQIndexDefListList indexes{};
  ZQSchemaScheduleSpecList schedules{};
  ZQSchemaLinkInfoList links{};
  ZQTextList help{}, diaries{};
  ZQTimestampList times{};
  ZQAccountNameList owners{}, changers{};
  ZQPropertyListList properties{};
  struct Case {
    const char *what;
    uint32_t mask;
    std::function<void(Lists &)> give;
  };
  const std::vector<Case> cases = {
      {"none", 0, [](Lists &) {}},
      {"flags", 1, [&](Lists &o) { o.flags = &flags; }},
      {"names", 2, [&](Lists &o) { o.names = &names; }},
      {"compounds", 4, [&](Lists &o) { o.compounds = &compounds; }},
      {"relations", 0, [&](Lists &o) { o.relations = &relations; }},
      {"permissions", 8, [&](Lists &o) { o.permissions = &permissions; }},
      {"ids", 16, [&](Lists &o) { o.ids = &ids; }},
      {"entry-list fields", 32, [&](Lists &o) { o.listFields = &listFields; }},
      {"sorts", 64, [&](Lists &o) { o.sorts = &sorts; }},
      {"indexes", 128, [&](Lists &o) { o.indexes = &indexes; }},
      {"trailing names", 256, [&](Lists &o) { o.trailing = &trailing; }},
      {"help texts", 512, [&](Lists &o) { o.help = &help; }},
      {"timestamps", 1024, [&](Lists &o) { o.times = &times; }},
      {"owners", 2048, [&](Lists &o) { o.owners = &owners; }},
      {"last changed by", 4096, [&](Lists &o) { o.changers = &changers; }},
      {"change diaries", 8192, [&](Lists &o) { o.diaries = &diaries; }},
      {"properties", 16384, [&](Lists &o) { o.properties = &properties; }},
      {"schedules", 32768, [&](Lists &o) { o.schedules = &schedules; }},
      {"links", 65536, [&](Lists &o) { o.links = &links; }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    host.ClearCalls();
    Caller c;
    Lists o;
    k.give(o);
    ASSERT_EQ(o.Get(&c.context, 5, nullptr, nullptr, nullptr, &c.status), 0u);
    const auto &sent = Sent<ZQGetMultipleSchemasArgs>(host, kMultipleSlot);
    EXPECT_EQ(sent.mask, k.mask);
    EXPECT_EQ(sent.timestamp, 5);
    EXPECT_EQ(sent.names.count, 0u);  // a null names list is sent empty
    EXPECT_EQ(sent.ids, nullptr);     // no id list: no pointer
  }
}

TEST(SchemaStore, MultipleReadGivesParallelListsInTheOrderAsked) {
  Host &host = SchemaHost();
  Attributes a;
  ZQCompoundSchema compound{};
  compound.kind = 1;
  for (const auto &[name, help, sort] :
       {std::tuple<const char *, const char *, const ZQSortList *>{"A", "first", nullptr},
        {"B", "second", &a.sort}}) {
    Caller c;
    Change create;
    create.compound = &compound;
    create.helpText = help;
    create.owner = name;
    create.sort = sort;
    ASSERT_EQ(create.Create(&c.context, name, &c.status), 0u);
  }
  ZQName asked[3] = {"B", "Missing", "A"};
  ZQNameList names{3, asked};
  ZQFlagByteList found{};
  ZQNameList foundNames{};
  ZQTextList help{};
  ZQAccountNameList owners{};
  ZQSortListList sorts{};
  ZQTimestampList times{};
  Lists wanted;
  wanted.flags = &found;
  wanted.names = &foundNames;
  wanted.help = &help;
  wanted.owners = &owners;
  wanted.sorts = &sorts;
  wanted.times = &times;
  Caller c;
  ASSERT_EQ(wanted.Get(&c.context, 0, nullptr, &names, nullptr, &c.status), 0u);
  EXPECT_EQ(Sent<ZQGetMultipleSchemasArgs>(host, kMultipleSlot).mask,
            1u | 2u | 64u | 512u | 1024u | 2048u);
  ASSERT_EQ(found.count, 3u);
  EXPECT_EQ(std::vector<int>(found.items, found.items + 3), (std::vector<int>{1, 0, 1}));
  ASSERT_EQ(foundNames.count, 3u);
  EXPECT_EQ(Slot(foundNames.items[0]), "B");
  EXPECT_EQ(Slot(foundNames.items[2]), "A");
  ASSERT_EQ(help.count, 3u);
  EXPECT_STREQ(help.items[0], "second");
  EXPECT_EQ(help.items[1], nullptr);
  EXPECT_STREQ(help.items[2], "first");
  ASSERT_EQ(owners.count, 3u);
  EXPECT_EQ(Slot(owners.items[0]), "B");
  ASSERT_EQ(sorts.count, 3u);
  EXPECT_EQ(sorts.items[0].count, 2u);
  EXPECT_EQ(sorts.items[2].count, 0u);
  ASSERT_EQ(times.count, 3u);
  EXPECT_EQ(times.items[2], zq::testhost::kSchemaTime);
  FreeFlagByteList(&found, 0);
  FreeNameList(&foundNames, 0);
  FreeTextList(&help, 0);
  FreeAccountNameList(&owners, 0);
  FreeSortListList(&sorts, 0);
  std::free(times.items);
}

// --- Change: nothing to change, the new name, defaults of absent arguments

TEST(SchemaChange, NothingToChangeWarnsWithoutTheHost) {
  Host &host = SchemaHost();
  ASSERT_EQ(CreateBase("Orders"), 0u);
  ZQSchemaRelationList relations{};
  const int further = 0;
  struct Case {
    const char *what;
    std::function<void(Change &)> give;
  };
  const std::vector<Case> cases = {
      {"nothing", [](Change &) {}},
      {"the same name", [](Change &s) { s.newName = "Orders"; }},
      {"an empty name", [](Change &s) { s.newName = ""; }},
      {"only relations and the further pointer",
       [&](Change &s) {
         s.relations = &relations;
         s.further = &further;
       }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    host.ClearCalls();
    Caller c;
    Change change;
    k.give(change);
    EXPECT_EQ(change.Set(&c.context, "Orders", &c.status), 1u);
    EXPECT_EQ(c.status.Entries(), (Entries{{1, 54, ""}}));
    EXPECT_TRUE(host.Calls().empty());
  }
}

TEST(SchemaChange, UnchangedNameIsSentEmptyBesideAChange) {
  Host &host = SchemaHost();
  ASSERT_EQ(CreateBase("Orders"), 0u);
  Attributes a;
  for (const char *name : {"Orders", ""}) {
    SCOPED_TRACE(name);
    host.ClearCalls();
    Caller c;
    Change change;
    change.newName = name;
    change.sort = &a.sort;
    ASSERT_EQ(change.Set(&c.context, "Orders", &c.status), 0u);
    EXPECT_EQ(Sent<ZQSetSchemaArgs>(host, kSetSlot).mask, 32u);
    EXPECT_STREQ(Sent<ZQSetSchemaArgs>(host, kSetSlot).newName, "");
  }
}

TEST(SchemaChange, AbsentArgumentsTakeTheirDefaults) {
  Host &host = SchemaHost();
  ASSERT_EQ(CreateBase("Orders"), 0u);
  bool seen = false;
  Inspect<ZQSetSchemaArgs>(host, kSetSlot, [&](const ZQSetSchemaArgs &s) {
    seen = true;
    // Absent texts are the empty text, never null; the further texts stay null.
    for (const char *text : {s.newName, s.extraName, s.owner, s.changeDiary}) {
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text, "");
    }
    EXPECT_STREQ(s.helpText, "Only");
    EXPECT_EQ(s.firstText, nullptr);
    EXPECT_EQ(s.secondText, nullptr);
    EXPECT_EQ(s.compound.kind, 0u);
    EXPECT_EQ(s.permissions.count + s.ids.count + s.listFields.count + s.sort.count +
                  s.indexes.count + s.properties.count + s.relations.count,
              0u);
    EXPECT_TRUE(zq::test::AllZero(s.schedule));
    EXPECT_TRUE(zq::test::AllZero(s.link));
    EXPECT_EQ(s.extra, 0u);
  });
  Caller c;
  Change change;
  change.helpText = "Only";
  ASSERT_EQ(change.Set(&c.context, "Orders", &c.status), 0u);
  EXPECT_TRUE(seen);
}

TEST(SchemaCreate, InputsAreCopiesOrTheCallersPointers) {
  Host &host = SchemaHost();
  Attributes a;
  Change create;
  create.compound = &a.compound;
  create.permissions = &a.permissions;
  create.helpText = "Help";
  const char *owner = "Owner";
  create.owner = owner;
  bool seen = false;
  Inspect<ZQCreateSchemaArgs>(host, kCreateSlot, [&](const ZQCreateSchemaArgs &s) {
    seen = true;
    EXPECT_EQ(s.owner, owner);  // texts are the caller's
    EXPECT_NE(s.permissions.items, a.permissions.items);  // lists are copies
    EXPECT_EQ(s.permissions.count, 2u);
    EXPECT_STREQ(s.changeDiary, "");
    EXPECT_STREQ(s.extraName, "");
  });
  Caller c;
  ASSERT_EQ(create.Create(&c.context, "Orders", &c.status), 0u);
  EXPECT_TRUE(seen);
  EXPECT_EQ(Slots(host.Calls()), (std::vector<uint16_t>{kVersion, kPermission, kBegin,
                                                        kCreateSlot, kEnd}));
}

// --- Checks, in their order, before the host

TEST(SchemaChecks, RefusedArgumentsNeverReachTheHost) {
  Host &host = SchemaHost();
  ASSERT_EQ(CreateBase("Orders"), 0u);
  const std::string longName(255, 'n');
  const std::string longest(254, 'n');
  ZQCompoundSchema compound{};
  struct Case {
    const char *what;
    std::function<uint32_t(Caller &)> call;
    uint32_t value;
    Entries entries;
  };
  const std::vector<Case> cases = {
      {"get, name of 255", [&](Caller &c) { return Outputs{}.Get(&c.context, longName.c_str(), &c.status); },
       2, {{2, 103, ""}}},
      {"set, new name of 255",
       [&](Caller &c) {
         Change s;
         s.newName = longName.c_str();
         return s.Set(&c.context, "Orders", &c.status);
       },
       2, {{2, 103, ""}}},
      {"create, owner of 255",
       [&](Caller &c) {
         Change s;
         s.compound = &compound;
         s.owner = longName.c_str();
         return s.Create(&c.context, "Other", &c.status);
       },
       2, {{2, 103, ""}}},
      {"create, no compound schema",
       [&](Caller &c) { return Change{}.Create(&c.context, "Other", &c.status); }, 2,
       {{2, 233, ""}}},
      {"delete, name of 255",
       [&](Caller &c) { return ZQIDeleteSchema(&c.context, longName.c_str(), 0, &c.status); }, 2,
       {{2, 103, ""}}},
      {"list, no output",
       [&](Caller &c) {
         return ZQIGetListSchema(&c.context, 0, 0, "Orders", nullptr, nullptr, nullptr, &c.status);
       },
       2, {{2, 105, ""}}},
      {"workflow list, no output",
       [&](Caller &c) {
         return ZQIWfGetListSchema(0, 0, "Orders", nullptr, nullptr, nullptr, &c.status);
       },
       2, {{2, 105, ""}}},
      // The operation's own checks first, then the names, then the copies.
      {"create, name of 255 and no compound schema",
       [&](Caller &c) { return Change{}.Create(&c.context, longName.c_str(), &c.status); }, 2,
       {{2, 233, ""}}},
      {"set, owner of 255 and a schedule the host cannot carry",
       [&](Caller &c) {
         ZQScheduleInfo schedule{};
         schedule.flags = 0x05;
         Change s;
         s.schedule = &schedule;
         s.owner = longName.c_str();
         return s.Set(&c.context, "Orders", &c.status);
       },
       2, {{2, 103, ""}}},
      {"set, schedule naming a target and a text",
       [&](Caller &c) {
         ZQScheduleInfo schedule{};
         schedule.flags = 0x05;
         Change s;
         s.schedule = &schedule;
         return s.Set(&c.context, "Orders", &c.status);
       },
       310, {}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    host.ClearCalls();
    Caller c;
    EXPECT_EQ(k.call(c), k.value);
    EXPECT_EQ(c.status.Entries(), k.entries);
    for (uint16_t slot : {kGetSlot, kSetSlot, kCreateSlot, kDeleteSlot, kListSlot, kWfListSlot}) {
      EXPECT_TRUE(host.CallsOf(slot).empty());
    }
  }
  // 254 characters are a name.
  Caller c;
  Change s;
  s.compound = &compound;
  s.owner = longest.c_str();
  EXPECT_EQ(s.Create(&c.context, longest.c_str(), &c.status), 0u);
}

TEST(SchemaChecks, NullStatusListEndsEveryCall) {
  Host &host = SchemaHost();
  ZQCompoundSchema compound{};
  ZQNameList names{};
  Change create;
  create.compound = &compound;
  ZQCallContext context{};
  EXPECT_EQ(Outputs{}.Get(&context, "Orders", nullptr), 4u);
  EXPECT_EQ(Outputs{}.WfGet("Orders", nullptr), 4u);
  EXPECT_EQ(create.Set(&context, "Orders", nullptr), 4u);
  EXPECT_EQ(create.Create(&context, "Orders", nullptr), 4u);
  EXPECT_EQ(ZQIDeleteSchema(&context, "Orders", 0, nullptr), 4u);
  EXPECT_EQ(ZQIGetListSchema(&context, 0, 0, nullptr, nullptr, nullptr, &names, nullptr), 4u);
  EXPECT_EQ(ZQIWfGetListSchema(0, 0, nullptr, nullptr, nullptr, &names, nullptr), 4u);
  EXPECT_EQ(Lists{}.Get(&context, 0, nullptr, nullptr, nullptr, nullptr), 4u);
  EXPECT_TRUE(host.Calls().empty());
}

// --- Failures of the host and refusals

TEST(SchemaFailures, RefusalAndFailedProcedureReportTheirNames) {
  Host &host = SchemaHost();
  ASSERT_EQ(CreateBase("Orders"), 0u);
  Attributes a;
  struct Case {
    const char *what;
    uint16_t slot;
    const char *detail;
    bool asksPermission;
    std::function<uint32_t(Caller &)> call;
  };
  ZQNameList names{};
  const std::vector<Case> cases = {
      {"get", kGetSlot, "ZQIGetSchema", false,
       [](Caller &c) { return Outputs{}.Get(&c.context, "Orders", &c.status); }},
      {"workflow get", kWfGetSlot, "ZQIWfGetSchema", false,
       [](Caller &c) { return Outputs{}.WfGet("Orders", &c.status); }},
      {"set", kSetSlot, "ZQISetSchema", true,
       [&](Caller &c) {
         Change s;
         s.permissions = &a.permissions;
         s.schedule = &a.schedule;
         s.properties = &a.properties;
         return s.Set(&c.context, "Orders", &c.status);
       }},
      {"create", kCreateSlot, "ZQICreateSchema", true,
       [&](Caller &c) {
         Change s;
         s.compound = &a.compound;
         s.ids = &a.ids;
         s.indexes = &a.indexes;
         return s.Create(&c.context, "New", &c.status);
       }},
      {"delete", kDeleteSlot, "ZQIDeleteSchema", true,
       [](Caller &c) { return ZQIDeleteSchema(&c.context, "Orders", 0, &c.status); }},
      {"list", kListSlot, "ZQIGetListSchema", false,
       [&](Caller &c) {
         return ZQIGetListSchema(&c.context, 0, 0, nullptr, &a.ids, &a.properties, &names,
                                 &c.status);
       }},
      {"workflow list", kWfListSlot, "ZQIWfGetListSchema", false,
       [&](Caller &c) {
         return ZQIWfGetListSchema(0, 0, nullptr, nullptr, nullptr, &names, &c.status);
       }},
      {"multiple", kMultipleSlot, "ZQIGetMulitpleSchemas", false,
       [&](Caller &c) {
         ZQNameList asked{1, nullptr};
         ZQName one = "Orders";
         asked.items = &one;
         return Lists{}.Get(&c.context, 0, nullptr, &asked, &a.ids, &c.status);
       }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    // The host fails: its messages are not merged.
    host.SetAnswer(k.slot, 0);
    host.SetReplyStatus(k.slot, {{2, 77, "host", ""}});
    Caller c;
    EXPECT_EQ(k.call(c), 2u);
    EXPECT_EQ(c.status.Entries(), (Entries{{2, 9905, k.detail}}));
    EXPECT_EQ(host.CallsOf(k.slot).size(), 1u);
    host.SetAnswer(k.slot, 1);
    host.SetReplyStatus(k.slot, {});
    if (!k.asksPermission) continue;
    // A refusal: exactly one entry, no procedure call.
    host.ClearCalls();
    host.SetPermission(0);
    Caller refused;
    EXPECT_EQ(k.call(refused), 2u);
    EXPECT_EQ(refused.status.Entries(),
              (Entries{{2, 9905,
                        std::string(k.detail) + " - Cache Changing call from a Non-Admin thread"}}));
    EXPECT_TRUE(host.CallsOf(k.slot).empty());
    host.SetPermission(1);
  }
}

TEST(SchemaFailures, WorkflowCallsSendNoContextAndCopyNoEcho) {
  Host &host = SchemaHost();
  ASSERT_EQ(CreateBase("Orders"), 0u);
  host.ClearCalls();
  host.SetEcho(41, 42);
  host.SetReplyStatus(kWfGetSlot, {{1, 66, "note", ""}});
  bool seen = false;
  Inspect<ZQGetByNameArgs>(host, kWfGetSlot, [&](const ZQGetByNameArgs &s) {
    seen = true;
    EXPECT_TRUE(zq::test::AllZero(s.control));
  });
  Caller c;
  AddStatus(&c.status, 2, 1, "before");  // reset, not added to
  ZQStatusList before = c.status;
  char owner[255] = "x";
  Outputs o;
  o.owner = owner;
  EXPECT_EQ(o.WfGet("Orders", &c.status), 1u);
  FreeStatusList(&before, 0);
  EXPECT_TRUE(seen);
  EXPECT_EQ(c.status.Entries(), (Entries{{1, 66, ""}}));
  EXPECT_STREQ(owner, "");
  const auto calls = host.Calls();
  ASSERT_EQ(Slots(calls), std::vector<uint16_t>{kWfGetSlot});
  EXPECT_TRUE(calls[0].thirdNull);
  EXPECT_EQ(Sent<ZQGetByNameArgs>(host, kWfGetSlot).mask, 2048u);
  EXPECT_EQ(c.context.firstWord, 0u);

  ZQNameList names{};
  host.ClearCalls();
  Caller l;
  EXPECT_EQ(ZQIWfGetListSchema(0, 0, nullptr, nullptr, nullptr, &names, &l.status), 0u);
  EXPECT_EQ(Slots(host.Calls()), std::vector<uint16_t>{kWfListSlot});
  ASSERT_EQ(names.count, 1u);
  FreeNameList(&names, 0);
}

// The copies of inputs fail one allocation after another: the call ends with the copy's number
// before the host, and nothing leaks.
TEST(SchemaFailures, FailedInputCopiesReturnTheirNumber) {
  Host &host = InstallHost();
  zq::api::StoreServerCharset(65);
  Attributes a;
  a.schedule.flags = 0x04;
  char text[] = "target text";
  a.schedule.target.text = text;
  ZQName asked[2] = {"A", "B"};
  ZQNameList names{2, asked};
  uint32_t intItems[2] = {1, 2};
  ZQIntList ints{2, intItems};
  struct Case {
    const char *what;
    uint16_t slot;
    std::function<uint32_t(Caller &)> call;
  };
  const std::vector<Case> cases = {
      {"set", kSetSlot,
       [&](Caller &c) {
         Change s;
         s.permissions = &a.permissions;
         s.ids = &a.ids;
         s.listFields = &a.listFields;
         s.sort = &a.sort;
         s.indexes = &a.indexes;
         s.schedule = &a.schedule;
         s.properties = &a.properties;
         return s.Set(&c.context, "Orders", &c.status);
       }},
      {"create", kCreateSlot,
       [&](Caller &c) {
         Change s;
         s.compound = &a.compound;
         s.permissions = &a.permissions;
         s.schedule = &a.schedule;
         s.properties = &a.properties;
         return s.Create(&c.context, "Orders", &c.status);
       }},
      {"list", kListSlot,
       [&](Caller &c) {
         ZQNameList out{};
         const uint32_t r =
             ZQIGetListSchema(&c.context, 0, 0, nullptr, &a.ids, &a.properties, &out, &c.status);
         FreeNameList(&out, 0);
         return r;
       }},
      {"multiple", kMultipleSlot,
       [&](Caller &c) {
         return Lists{}.Get(&c.context, 0, &ints, &names, &a.ids, &c.status);
       }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    const int points = zq::test::ForEachAllocationFailure([&] {
      host.ClearCalls();
      Caller c;
      const uint32_t r = k.call(c);
      if (!zq::test::InjectedFailure()) {
        EXPECT_EQ(r, 0u);
        EXPECT_EQ(host.CallsOf(k.slot).size(), 1u);
        return;
      }
      EXPECT_EQ(r, 300u);
      EXPECT_EQ(c.status.count, 0u);
      EXPECT_TRUE(host.CallsOf(k.slot).empty());
    });
    EXPECT_GE(points, 2);
  }
}

// --- Hand-over of the reads

ZQSchemaScheduleInfo HostSchedule(uint32_t second, uint32_t kind, const char *payload) {
  ZQSchemaScheduleInfo s{};
  s.firstNumber = 12;
  s.secondNumber = second;
  s.target.kind = kind;
  if ((kind & 1) != 0) {
    std::strcpy(s.target.u.name, payload);
  } else if ((kind & 0x0C) != 0) {
    s.target.u.text = zq::testhost::HeapText(payload);
  }
  s.time = {5, 6, 7, 8};
  s.qualifier.operation = 5;
  s.qualifier.u.id = 99;
  std::strcpy(s.name, "Second");
  return s;
}

TEST(SchemaSchedule, HostLayoutAndCallersLayoutMapBothWays) {
  Host &host = SchemaHost();
  ASSERT_EQ(CreateBase("Orders"), 0u);
  struct Case {
    uint32_t second;
    uint32_t kind;
    uint32_t flags;  // the caller's kind bits
  };
  // 0x20 stands for the host's second number 1, 0x40 for 2, both for 3.
  const Case cases[] = {
      {0, 0, 0x00}, {1, 1, 0x21}, {2, 2, 0x42}, {3, 4, 0x64}, {3, 8, 0x68}, {1, 3, 0x23},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.flags);
    Answer<ZQGetSchemaReturn>(host, kGetSlot, [k](ZQGetSchemaReturn &r) {
      r.schedule = HostSchedule(k.second, k.kind, "Payload");
    });
    Caller c;
    ZQScheduleInfo schedule{};
    Outputs o;
    o.schedule = &schedule;
    ASSERT_EQ(o.Get(&c.context, "Orders", &c.status), 0u);
    EXPECT_EQ(schedule.flags, k.flags);
    EXPECT_EQ(schedule.firstNumber, 12u);
    EXPECT_EQ(schedule.time.numberD, 8u);
    EXPECT_EQ(schedule.qualifier.u.id, 99u);
    EXPECT_EQ(Slot(schedule.name), "Second");
    if ((k.kind & 1) != 0) {
      EXPECT_EQ(Slot(schedule.target.name), "Payload");
    } else if ((k.kind & 0x0C) != 0) {
      EXPECT_STREQ(schedule.target.text, "Payload");  // now the caller's
    }

    // Sent back unchanged, the host gets its own layout again.
    bool seen = false;
    Inspect<ZQSetSchemaArgs>(host, kSetSlot, [&](const ZQSetSchemaArgs &s) {
      seen = true;
      EXPECT_EQ(s.schedule.secondNumber, k.second);
      EXPECT_EQ(s.schedule.target.kind, k.kind);
      EXPECT_EQ(s.schedule.firstNumber, 12u);
      EXPECT_EQ(s.schedule.qualifier.u.id, 99u);
      if ((k.kind & 0x0C) != 0) {
        EXPECT_STREQ(s.schedule.target.u.text, "Payload");
        EXPECT_NE(s.schedule.target.u.text, schedule.target.text);  // a copy
      }
    });
    Change change;
    change.schedule = &schedule;
    ASSERT_EQ(change.Set(&c.context, "Orders", &c.status), 0u);
    EXPECT_TRUE(seen);
    FreeSchemaScheduleSpec(&schedule, 0);
    zq::testhost::ServeSchemas(host);
  }
}

TEST(SchemaHandOver, FixedNamesAreCutAndTerminated) {
  Host &host = SchemaHost();
  Answer<ZQGetSchemaReturn>(host, kGetSlot, [](ZQGetSchemaReturn &r) {
    std::memset(r.owner, 'o', sizeof r.owner);  // no terminator in the host's slot
    std::memset(r.extraName, 't', sizeof r.extraName);
    std::strcpy(r.lastChangedBy, "Someone");
    r.firstPermissions.count = 1;  // never read, released
    r.firstPermissions.items =
        static_cast<ZQPermissionItem *>(std::calloc(1, sizeof(ZQPermissionItem)));
    r.relations.count = 1;  // owns no bit, handed over whenever asked
    r.relations.items = static_cast<ZQSchemaRelation *>(std::calloc(1, sizeof(ZQSchemaRelation)));
    std::strcpy(r.relations.items[0].name, "Related");
  });
  {
    Caller c;
    ZQSchemaRelationList relations{};
    Outputs o;
    o.relations = &relations;
    ASSERT_EQ(o.Get(&c.context, "Orders", &c.status), 0u);
    EXPECT_EQ(Sent<ZQGetByNameArgs>(host, kGetSlot).mask, 0u);
    ASSERT_EQ(relations.count, 1u);
    EXPECT_EQ(Slot(relations.items[0].name), "Related");
    FreeSchemaRelationList(&relations, 0);
  }
  Caller c;
  Read r;
  ASSERT_EQ(r.Get(&c.context, "Orders", &c.status), 0u);
  EXPECT_EQ(std::string(r.owner), std::string(254, 'o'));
  EXPECT_EQ(std::string(r.trailingName), std::string(254, 't'));
  EXPECT_STREQ(r.lastChangedBy, "Someone");
}

TEST(SchemaHandOver, ListConvertsHostNamesAndReportsTheirErrors) {
  Host &host = SchemaHost();
  bool seen = false;
  Inspect<ZQGetListSchemaArgs>(host, kListSlot, [&](const ZQGetListSchemaArgs &s) {
    seen = true;
    ASSERT_NE(s.name, nullptr);
    EXPECT_STREQ(s.name, "");  // a null name is sent as the empty text
    EXPECT_EQ(s.number, 6u);
    EXPECT_EQ(s.timestamp, 44);
    EXPECT_EQ(s.extra, 0u);
  });
  ASSERT_EQ(CreateBase("A"), 0u);
  ASSERT_EQ(CreateBase("B"), 0u);
  Caller c;
  ZQNameList names{};
  ASSERT_EQ(ZQIGetListSchema(&c.context, 44, 6, nullptr, nullptr, nullptr, &names, &c.status),
            0u);
  EXPECT_TRUE(seen);
  ASSERT_EQ(names.count, 2u);
  EXPECT_EQ(Slot(names.items[0]), "A");
  EXPECT_EQ(Slot(names.items[1]), "B");
  FreeNameList(&names, 0);

  Answer<ZQNameListReturn>(host, kListSlot, [](ZQNameListReturn &r) {
    ZQCountedStringList host = zq::testhost::CountedStrings({"A", std::string(300, 'x')});
    std::memcpy(static_cast<void *>(&r.names), &host, sizeof host);
  });
  Caller bad;
  names.count = 9;
  EXPECT_EQ(ZQIGetListSchema(&bad.context, 0, 0, "A", nullptr, nullptr, &names, &bad.status), 2u);
  EXPECT_EQ(bad.status.Entries(), (Entries{{2, 103, ""}}));
  EXPECT_EQ(names.count, 0u);
}

TEST(SchemaHandOver, MultipleReadHandsOverParallelLists) {
  Host &host = SchemaHost();
  Answer<ZQGetMultipleSchemasReturn>(host, kMultipleSlot, [](ZQGetMultipleSchemasReturn &r) {
    r.flags.count = 2;
    r.flags.items = static_cast<ZQFlagByte *>(std::calloc(2, sizeof(ZQFlagByte)));
    r.flags.items[0] = 1;
    r.helpTexts = zq::testhost::CountedStrings({"first", "second"});
    r.changeDiaries = {};  // an empty list
    r.schedules.count = 2;
    r.schedules.items =
        static_cast<ZQSchemaScheduleInfo *>(std::calloc(2, sizeof(ZQSchemaScheduleInfo)));
    r.schedules.items[0] = HostSchedule(3, 4, "text");
    r.schedules.items[1] = HostSchedule(1, 1, "name");
    r.firstPermissions.count = 1;  // never read, released
    r.firstPermissions.items =
        static_cast<ZQPermissionList *>(std::calloc(1, sizeof(ZQPermissionList)));
  });
  ZQNumericId idItems[1] = {5};
  ZQNumericIdList ids{1, idItems};
  ZQFlagByteList flags{};
  ZQTextList help{}, diaries{};
  diaries.count = 7;
  ZQSchemaScheduleSpecList schedules{};
  Caller c;
  Lists wanted;
  wanted.flags = &flags;
  wanted.schedules = &schedules;
  wanted.help = &help;
  wanted.diaries = &diaries;
  ASSERT_EQ(wanted.Get(&c.context, 0, nullptr, nullptr, &ids, &c.status), 0u);
  const auto &sent = Sent<ZQGetMultipleSchemasArgs>(host, kMultipleSlot);
  ASSERT_NE(sent.ids, nullptr);
  ASSERT_EQ(sent.ids->count, 1u);
  EXPECT_EQ(sent.ids->items[0], 5u);
  EXPECT_EQ(sent.mask, 1u | 512u | 8192u | 32768u);
  ASSERT_EQ(flags.count, 2u);
  EXPECT_EQ(flags.items[0], 1);
  ASSERT_EQ(help.count, 2u);
  EXPECT_STREQ(help.items[1], "second");
  EXPECT_EQ(diaries.count, 0u);
  EXPECT_EQ(diaries.items, nullptr);
  ASSERT_EQ(schedules.count, 2u);
  EXPECT_EQ(schedules.items[0].flags, 0x64u);
  EXPECT_STREQ(schedules.items[0].target.text, "text");
  EXPECT_EQ(schedules.items[1].flags, 0x21u);
  EXPECT_EQ(Slot(schedules.items[1].target.name), "name");
  FreeFlagByteList(&flags, 0);
  FreeTextList(&help, 0);
  FreeSchemaScheduleSpecList(&schedules, 0);

  // The conversions' allocations fail: error 300 for that list, handed over empty.
  host.SetLogging(false);  // no snapshots: only the library allocates
  const int points = zq::test::ForEachAllocationFailure([&] {
    Caller f;
    ZQTextList texts{};
    ZQSchemaScheduleSpecList converted{};
    Lists some;
    some.schedules = &converted;
    some.help = &texts;
    const uint32_t r = some.Get(&f.context, 0, nullptr, nullptr, nullptr, &f.status);
    if (!zq::test::InjectedFailure()) {
      EXPECT_EQ(r, 0u);
      EXPECT_EQ(texts.count, 2u);
      EXPECT_EQ(converted.count, 2u);
    } else {
      EXPECT_EQ(r, 2u);
      EXPECT_EQ(f.status.Entries(), (Entries{{2, 300, ""}}));
      EXPECT_NE(texts.count == 0, converted.count == 0);  // one of the two failed
    }
    FreeTextList(&texts, 0);
    FreeSchemaScheduleSpecList(&converted, 0);
  });
  EXPECT_GE(points, 2);
}

}  // namespace
