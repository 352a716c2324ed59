// The active-link operations on the test host: an active link created, changed one attribute at
// a time and read back through the host's definition store; the masks; the defaults of absent
// arguments; copied and borrowed inputs; the checks in their order with the warning that lets the
// call go on; copy failures; the bytes of a change.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "api/frame.h"
#include "api/zqi.h"
#include "common/alloc.h"
#include "support/alloc_fault.h"
#include "testhost/workflowhost.h"
#include "tests/api/definition_support.h"
#include "tests/api/family_checks.h"
#include "tests/api/host_support.h"

namespace {

using zq::test::Answer;
using zq::test::Caller;
using zq::test::InstallHost;
using zq::test::Inspect;
using zq::test::Sent;
using zq::test::Slot;
using zq::test::Slots;
using zq::test::Status;
using zq::testhost::Host;
using Entries = std::vector<Status::Entry>;

constexpr uint16_t kGetSlot = 1565, kSetSlot = 1566, kCreateSlot = 1568, kDeleteSlot = 1569,
                   kListSlot = 1570, kMultipleSlot = 1567;
constexpr uint16_t kBegin = 1526, kEnd = 1527, kVersion = 1680, kPermission = 1686;

// Each test starts here. The procedures are bound after the host is installed, and the stored
// charset keeps the call log down to the calls of the operation itself, which the last test
// compares entry by entry.
Host &ActiveLinkHost() {
  Host &host = InstallHost();
  zq::api::StoreServerCharset(65);  // no charset query in front of the calls
  zq::testhost::ServeActiveLinks(host);
  return host;
}

// --- The caller's side: every attribute of an active link, in the caller's own memory.

struct Attributes {
  // The values differ from what a plain create leaves behind, so a set that did nothing can't pass
  // for one that worked. Order 1000 and mask 0x1FFFFF are also the highest values the limit checks
  // below accept.
  uint32_t order = 1000;
  ZQName schemaNames[2] = {"Orders", "Lines"};
  // This list and the ones below point at arrays in the same object, so an Attributes must be used
  // where it was made: a copy would still point into the first one.
  ZQNameList schemaList{2, schemaNames};
  ZQWorkflowSchemaRef schemas{1, {}};
  ZQNumericId groupIds[2] = {3, 7};
  ZQNumericIdList groups{2, groupIds};
  uint32_t executeMask = 0x1FFFFF;
  ZQNumericId firstFieldId = 536870913;
  ZQNumericId secondFieldId = 8;
  // A create without an enable stores 1, so 0 is the value that shows a change.
  uint32_t enable = 0;
  ZQQualifierStruct inner{};
  ZQQualifierStruct query{};
  char text[6] = "Hello";
  ZQActiveLinkAction actionItems[2]{};
  ZQActiveLinkActionList actions{2, actionItems};
  ZQActiveLinkAction elseItems[1]{};
  ZQActiveLinkActionList elseActions{1, elseItems};
  ZQPropertyValue propertyItems[1]{};
  ZQPropertyList properties{1, propertyItems};
  uint32_t trailingNumber = 77;

  Attributes() {
    // The pointers inside unions are set here. Schema kind 1 uses the name list, and query
    // operation 3 points at a second node, which gives the tests one nested level to follow.
    schemas.u.names = &schemaList;
    inner.operation = 5;
    inner.u.id = 9;
    query.operation = 3;
    query.u.negated = &inner;
    // The two actions use different members of the union, kind 3 a text and kind 12 a flag, so a
    // codec or copy that mixed them up would show in the read back.
    actionItems[0].kind = 3;
    actionItems[0].u.text = text;
    actionItems[1].kind = 12;
    actionItems[1].u.flag = 1;
    elseItems[0].kind = 3;
    elseItems[0].u.text = text;
    propertyItems[0].propertyId = 90;
    propertyItems[0].value.kind = 2;
    propertyItems[0].value.u.integer = 91;
  }
};

// A create without groups goes on but returns 1 with warning 71. Tests that expect a plain 0 pass
// this list.
ZQNumericId kOneGroup[1] = {1};
const ZQNumericIdList kGroups{1, kOneGroup};

// The arguments of a set (and a create), all absent.
struct Change {
  // Null means absent. In a set each pointer given turns on one mask bit, so a fresh Change with
  // one member filled is a change of one attribute.
  const char *newName = nullptr;
  const uint32_t *order = nullptr;
  const ZQWorkflowSchemaRef *schemas = nullptr;
  const ZQNumericIdList *groups = nullptr;
  const uint32_t *executeMask = nullptr;
  const ZQNumericId *firstFieldId = nullptr;
  const ZQNumericId *secondFieldId = nullptr;
  const uint32_t *enable = nullptr;
  const ZQQualifierStruct *query = nullptr;
  const ZQActiveLinkActionList *actions = nullptr;
  const ZQActiveLinkActionList *elseActions = nullptr;
  const char *helpText = nullptr;
  const char *owner = nullptr;
  const char *changeDiary = nullptr;
  const ZQPropertyList *properties = nullptr;
  const uint32_t *trailingNumber = nullptr;
  const char *trailingName = nullptr;

  uint32_t Set(ZQCallContext *context, const char *name, ZQStatusList *status) const {
    return ZQISetActiveLink(context, name, newName, order, schemas, groups, executeMask,
                            firstFieldId, secondFieldId, enable, query, actions, elseActions,
                            helpText, owner, changeDiary, properties, trailingNumber,
                            trailingName, status);
  }
  // The create's values: those given, else 0 (enable 1).
  uint32_t Create(ZQCallContext *context, const char *name, ZQStatusList *status) const {
    // Order, execute mask, enable and trailing number go in by value here, so a create can't tell
    // an absent one from its default; the other arguments stay pointers and may be null.
    return ZQICreateActiveLink(context, name, order ? *order : 0, schemas, groups,
                               executeMask ? *executeMask : 0, firstFieldId, secondFieldId,
                               enable ? *enable : 1, query, actions, elseActions, helpText,
                               owner, changeDiary, properties,
                               trailingNumber ? *trailingNumber : 0, trailingName, status);
  }
};

// Everything a read can hand over, released at the end.
struct Read {
  // 99 and "x" are marks that no expected value equals, so an output the call leaves untouched
  // fails the comparison instead of passing as a default.
  uint32_t order = 99;
  ZQWorkflowSchemaRef schemas{};
  ZQNumericIdList groups{};
  uint32_t executeMask = 99;
  ZQNumericId firstFieldId = 99;
  ZQNumericId secondFieldId = 99;
  uint32_t enable = 99;
  ZQQualifierStruct query{};
  ZQActiveLinkActionList actions{};
  ZQActiveLinkActionList elseActions{};
  char *helpText = nullptr;
  ZQTimestamp changed = 0;
  char owner[255] = "x";
  char lastChangedBy[255] = "x";
  char *changeDiary = nullptr;
  ZQPropertyList properties{};
  uint32_t trailingNumber = 99;
  char trailingName[255] = "x";

  ~Read() {
    // The object owns what a Get handed over. A second Get on the same object would overwrite
    // these pointers and lose the first results, so use a new Read for each call or release the
    // parts in between.
    FreeWorkflowSchemaRef(&schemas, 0);
    FreeNumericIdList(&groups, 0);
    FreeQualifierStruct(&query, 0);
    FreeActiveLinkActionList(&actions, 0);
    FreeActiveLinkActionList(&elseActions, 0);
    std::free(helpText);
    std::free(changeDiary);
    FreePropertyList(&properties, 0);
  }
  uint32_t Get(ZQCallContext *context, const char *name, ZQStatusList *status) {
    return ZQIGetActiveLink(context, name, &order, &schemas, &groups, &executeMask,
                            &firstFieldId, &secondFieldId, &enable, &query, &actions,
                            &elseActions, &helpText, &changed, owner, lastChangedBy,
                            &changeDiary, &properties, &trailingNumber, trailingName, status);
  }
};

uint32_t CreatePlain(const char *name) {
  Caller c;
  Change create;
  // With the group list the create returns 0; without it the callers' check for 0 would meet the
  // warning's 1.
  create.groups = &kGroups;
  return create.Create(&c.context, name, &c.status);
}

// --- Create, then every attribute changed on its own, each read back in its place

TEST(ActiveLinkStore, EveryAttributeSetAloneIsReadBackInItsPlace) {
  // The test has three passes: the defaults after a plain create, then each attribute set alone
  // and read back, then one read that repeats all the checks. The last pass shows that no later
  // set disturbed what an earlier one stored. The rename comes after them because the passes
  // address the link as "Open".
  Host &host = ActiveLinkHost();
  ASSERT_EQ(CreatePlain("Open"), 0u);

  {  // Defaults of the create: enable 1, kind 0, empty lists and texts.
    Caller c;
    Read r;
    ASSERT_EQ(r.Get(&c.context, "Open", &c.status), 0u);
    EXPECT_EQ(c.status.count, 0u);
    EXPECT_EQ(r.order, 0u);
    EXPECT_EQ(r.schemas.kind, 0u);
    ASSERT_EQ(r.groups.count, 1u);
    EXPECT_EQ(r.groups.items[0], 1u);
    EXPECT_EQ(r.executeMask, 0u);
    EXPECT_EQ(r.firstFieldId + r.secondFieldId, 0u);
    EXPECT_EQ(r.enable, 1u);
    EXPECT_EQ(r.query.operation, 0u);
    EXPECT_EQ(r.actions.count + r.elseActions.count + r.properties.count, 0u);
    // An empty text comes back as an allocated empty string and not as null, so the caller has
    // something to free even here. The null check is an ASSERT because the comparison after it
    // needs a string.
    ASSERT_NE(r.helpText, nullptr);
    EXPECT_STREQ(r.helpText, "");
    ASSERT_NE(r.changeDiary, nullptr);
    EXPECT_STREQ(r.changeDiary, "");
    EXPECT_STREQ(r.owner, "");
    EXPECT_STREQ(r.trailingName, "");
    EXPECT_EQ(r.trailingNumber, 0u);
    // Time and last changer are stamped by the host, as the create has no arguments for them.
    EXPECT_EQ(r.changed, zq::testhost::kWorkflowTime);
    EXPECT_STREQ(r.lastChangedBy, zq::testhost::kWorkflowChanger);
  }

  // The cases capture this object by reference and hand out pointers into it, so it has to live
  // until the last of them has run.
  Attributes a;
  struct Case {
    const char *what;
    uint32_t bit;
    std::function<void(Change &)> give;
    std::function<void(const Read &)> shows;
  };
  // The bits double from 2 for the order to 65536 for the trailing name. Bit 1 is missing because
  // it stands for the new name, which the rename below covers.
  const std::vector<Case> cases = {
      {"order", 2, [&](Change &s) { s.order = &a.order; },
       [](const Read &r) { EXPECT_EQ(r.order, 1000u); }},
      {"schemas", 4, [&](Change &s) { s.schemas = &a.schemas; },
       [](const Read &r) {
         ASSERT_EQ(r.schemas.kind, 1u);
         EXPECT_EQ(zq::test::NameStrings(r.schemas.u.names), (std::vector<std::string>{"Orders", "Lines"}));
       }},
      {"groups", 8, [&](Change &s) { s.groups = &a.groups; },
       [](const Read &r) {
         ASSERT_EQ(r.groups.count, 2u);
         EXPECT_EQ(r.groups.items[1], 7u);
       }},
      {"execute mask", 16, [&](Change &s) { s.executeMask = &a.executeMask; },
       [](const Read &r) { EXPECT_EQ(r.executeMask, 0x1FFFFFu); }},
      {"first field id", 32, [&](Change &s) { s.firstFieldId = &a.firstFieldId; },
       [](const Read &r) { EXPECT_EQ(r.firstFieldId, 536870913u); }},
      {"second field id", 64, [&](Change &s) { s.secondFieldId = &a.secondFieldId; },
       [](const Read &r) { EXPECT_EQ(r.secondFieldId, 8u); }},
      {"enable", 128, [&](Change &s) { s.enable = &a.enable; },
       [](const Read &r) { EXPECT_EQ(r.enable, 0u); }},
      {"query", 256, [&](Change &s) { s.query = &a.query; },
       [](const Read &r) {
         ASSERT_EQ(r.query.operation, 3u);
         ASSERT_NE(r.query.u.negated, nullptr);
         EXPECT_EQ(r.query.u.negated->u.id, 9u);
       }},
      {"actions", 512, [&](Change &s) { s.actions = &a.actions; },
       [](const Read &r) {
         ASSERT_EQ(r.actions.count, 2u);
         EXPECT_STREQ(r.actions.items[0].u.text, "Hello");
         EXPECT_EQ(r.actions.items[1].kind, 12u);
         EXPECT_EQ(r.actions.items[1].u.flag, 1u);
       }},
      {"else actions", 1024, [&](Change &s) { s.elseActions = &a.elseActions; },
       [](const Read &r) {
         ASSERT_EQ(r.elseActions.count, 1u);
         EXPECT_STREQ(r.elseActions.items[0].u.text, "Hello");
       }},
      {"help text", 2048, [](Change &s) { s.helpText = "Help"; },
       [](const Read &r) { EXPECT_STREQ(r.helpText, "Help"); }},
      {"owner", 4096, [](Change &s) { s.owner = "Owner"; },
       [](const Read &r) { EXPECT_STREQ(r.owner, "Owner"); }},
      {"change diary", 8192, [](Change &s) { s.changeDiary = "Diary"; },
       [](const Read &r) { EXPECT_STREQ(r.changeDiary, "Diary"); }},
      {"properties", 16384, [&](Change &s) { s.properties = &a.properties; },
       [](const Read &r) {
         ASSERT_EQ(r.properties.count, 1u);
         EXPECT_EQ(r.properties.items[0].value.u.integer, 91);
       }},
      {"trailing number", 32768, [&](Change &s) { s.trailingNumber = &a.trailingNumber; },
       [](const Read &r) { EXPECT_EQ(r.trailingNumber, 77u); }},
      {"trailing name", 65536, [](Change &s) { s.trailingName = "Tail"; },
       [](const Read &r) { EXPECT_STREQ(r.trailingName, "Tail"); }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    // The log is emptied first so that the record looked up below is the one this round sent.
    host.ClearCalls();
    Caller c;
    Change change;
    k.give(change);
    ASSERT_EQ(change.Set(&c.context, "Open", &c.status), 0u);
    const auto &sent = Sent<ZQSetActiveLinkArgs>(host, kSetSlot);
    EXPECT_EQ(sent.mask, k.bit);
    // An absent new name travels as an empty text with bit 1 clear; the mask, not the text, tells
    // the host that there is no rename.
    EXPECT_STREQ(sent.newName, "");
    // The enable case is left out because it sends 0, the value it was given.
    if (k.bit != 128) {
      EXPECT_EQ(sent.enable, 1u);  // an absent enable sends 1, its bit clear
    }
    Read r;
    ASSERT_EQ(r.Get(&c.context, "Open", &c.status), 0u);
    k.shows(r);
  }
  Caller c;
  {
    // One read now has to show the results of all sixteen sets together.
    Read r;
    ASSERT_EQ(r.Get(&c.context, "Open", &c.status), 0u);
    for (const Case &k : cases) {
      SCOPED_TRACE(k.what);
      k.shows(r);
    }
  }

  // A rename moves the definition: the store then lists "Closed" and no longer "Open". It sends
  // bit 1 and nothing else.
  Change rename;
  rename.newName = "Closed";
  host.ClearCalls();
  ASSERT_EQ(rename.Set(&c.context, "Open", &c.status), 0u);
  EXPECT_EQ(Sent<ZQSetActiveLinkArgs>(host, kSetSlot).mask, 1u);
  EXPECT_EQ(host.definitions().Names("activelink"), std::vector<std::string>{"Closed"});

  ZQNameList names{};
  ASSERT_EQ(ZQIGetListActiveLink(&c.context, "Orders", 0, nullptr, &names, &c.status), 0u);
  EXPECT_STREQ(Sent<ZQGetListBySchemaArgs>(host, kListSlot).formName, "Orders");
  EXPECT_EQ(zq::test::NameStrings(&names), std::vector<std::string>{"Closed"});
  FreeNameList(&names, 0);
  ASSERT_EQ(ZQIDeleteActiveLink(&c.context, "Closed", 6, &c.status), 0u);
  // The option is passed through as given, 6 in and 6 in the record.
  EXPECT_EQ(Sent<ZQDeleteByNameArgs>(host, kDeleteSlot).option, 6u);
  EXPECT_TRUE(host.definitions().Names("activelink").empty());
  // The link is gone, so the host refuses the second delete. The call returns 2, and the host's
  // own error number, 304, reaches the caller as the one status entry.
  EXPECT_EQ(ZQIDeleteActiveLink(&c.context, "Closed", 0, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, zq::testhost::kNoSuchActiveLink, ""}}));
}

// --- Masks

struct Outputs {
  // Null means not asked for. Read asks for all outputs at once; this struct lets a test ask for a
  // chosen few, and so see the mask that each one causes.
  uint32_t *order = nullptr;
  ZQWorkflowSchemaRef *schemas = nullptr;
  ZQNumericIdList *groups = nullptr;
  uint32_t *executeMask = nullptr;
  ZQNumericId *firstFieldId = nullptr;
  ZQNumericId *secondFieldId = nullptr;
  uint32_t *enable = nullptr;
  ZQQualifierStruct *query = nullptr;
  ZQActiveLinkActionList *actions = nullptr;
  ZQActiveLinkActionList *elseActions = nullptr;
  char **helpText = nullptr;
  ZQTimestamp *changed = nullptr;
  char *owner = nullptr;
  char *lastChangedBy = nullptr;
  char **changeDiary = nullptr;
  ZQPropertyList *properties = nullptr;
  uint32_t *trailingNumber = nullptr;
  char *trailingName = nullptr;

  uint32_t Get(ZQCallContext *context, const char *name, ZQStatusList *status) const {
    return ZQIGetActiveLink(context, name, order, schemas, groups, executeMask, firstFieldId,
                            secondFieldId, enable, query, actions, elseActions, helpText,
                            changed, owner, lastChangedBy, changeDiary, properties,
                            trailingNumber, trailingName, status);
  }
};

TEST(ActiveLinkMasks, EachReadOutputAskedAloneSendsItsBit) {
  Host &host = ActiveLinkHost();
  ASSERT_EQ(CreatePlain("Open"), 0u);
  Read r;
  struct Case {
    const char *what;
    uint32_t bit;
    std::function<void(Outputs &)> ask;
  };
  // The bits of a read are not those of a set: groups are 1 here and 8 there, the help text 16
  // here and 2048 there. Outputs with 0 can be asked for, but add nothing to the mask, so a read
  // for the order alone sends mask 0.
  const std::vector<Case> cases = {
      {"order", 0, [&](Outputs &o) { o.order = &r.order; }},
      {"schemas", 0, [&](Outputs &o) { o.schemas = &r.schemas; }},
      {"groups", 1, [&](Outputs &o) { o.groups = &r.groups; }},
      {"execute mask", 0, [&](Outputs &o) { o.executeMask = &r.executeMask; }},
      {"first field id", 0, [&](Outputs &o) { o.firstFieldId = &r.firstFieldId; }},
      {"second field id", 0, [&](Outputs &o) { o.secondFieldId = &r.secondFieldId; }},
      {"enable", 0, [&](Outputs &o) { o.enable = &r.enable; }},
      {"query", 2, [&](Outputs &o) { o.query = &r.query; }},
      {"actions", 4, [&](Outputs &o) { o.actions = &r.actions; }},
      {"else actions", 8, [&](Outputs &o) { o.elseActions = &r.elseActions; }},
      {"help text", 16, [&](Outputs &o) { o.helpText = &r.helpText; }},
      {"changed", 0, [&](Outputs &o) { o.changed = &r.changed; }},
      {"owner", 128, [&](Outputs &o) { o.owner = r.owner; }},
      {"last changed by", 256, [&](Outputs &o) { o.lastChangedBy = r.lastChangedBy; }},
      {"change diary", 32, [&](Outputs &o) { o.changeDiary = &r.changeDiary; }},
      {"properties", 64, [&](Outputs &o) { o.properties = &r.properties; }},
      {"trailing number", 0, [&](Outputs &o) { o.trailingNumber = &r.trailingNumber; }},
      {"trailing name", 0, [&](Outputs &o) { o.trailingName = r.trailingName; }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    host.ClearCalls();
    Caller c;
    Outputs o;
    k.ask(o);
    // The link must exist, since a failed read would stop the test before the mask is compared.
    ASSERT_EQ(o.Get(&c.context, "Open", &c.status), 0u);
    EXPECT_EQ(Sent<ZQGetByNameArgs>(host, kGetSlot).mask, k.bit);
    // A plain link has two texts and one group to allocate; its other lists are empty. These three
    // are released after each round because the next one may write to the same members of r.
    std::free(r.helpText);
    std::free(r.changeDiary);
    FreeNumericIdList(&r.groups, 0);
    // Both pointers go back to null because they would otherwise be freed again, in the next round
    // or by the destructor of r.
    r.helpText = r.changeDiary = nullptr;
  }
}

// The outputs of a multiple read, all absent.
struct Lists {
  // As with Outputs, null means not asked for. Each member is one column of the answer, with the
  // attribute's values for the links that were read.
  ZQFlagByteList *found = nullptr;
  ZQNameList *foundNames = nullptr;
  ZQIntList *orders = nullptr;
  ZQWorkflowSchemaRefList *schemas = nullptr;
  ZQNumericIdListList *groups = nullptr;
  ZQIntList *executeMasks = nullptr;
  ZQNumericIdList *firstFieldIds = nullptr;
  ZQNumericIdList *secondFieldIds = nullptr;
  ZQIntList *enables = nullptr;
  ZQQualifierList *queries = nullptr;
  ZQActiveLinkActionListList *actions = nullptr;
  ZQActiveLinkActionListList *elseActions = nullptr;
  ZQTextList *helpTexts = nullptr;
  ZQTimestampList *changed = nullptr;
  ZQAccountNameList *owners = nullptr;
  ZQAccountNameList *lastChangedBy = nullptr;
  ZQTextList *changeDiaries = nullptr;
  ZQPropertyListList *properties = nullptr;
  ZQIntList *trailingNumbers = nullptr;
  ZQNameList *trailingNames = nullptr;

  uint32_t Get(ZQCallContext *context, const ZQNameList *asked, ZQStatusList *status) const {
    return ZQIGetMultipleActiveLinks(context, 0, asked, found, foundNames, orders, schemas,
                                     groups, executeMasks, firstFieldIds, secondFieldIds,
                                     enables, queries, actions, elseActions, helpTexts, changed,
                                     owners, lastChangedBy, changeDiaries, properties,
                                     trailingNumbers, trailingNames, status);
  }
};

// The first id lists are never handed over, nor what was not asked for: all released.
TEST(ActiveLinkMasks, WhatIsNotHandedOverIsReleased) {
  // The handlers below answer with more than the caller asks for. Each reply has lists with no
  // output at all (firstIds), the single read's also has members whose output is left null, and
  // the two results asked for must still arrive intact.
  Host &host = ActiveLinkHost();
  const auto ids = [](uint32_t n) {
    // Each call makes a new array, so no two lists of a reply share an owner. The ids count up
    // from 40: ids(2) holds 40 and 41.
    ZQNumericIdList list{n, static_cast<ZQNumericId *>(std::calloc(n, sizeof(ZQNumericId)))};
    for (uint32_t i = 0; i < n; ++i) list.items[i] = 40 + i;
    return list;
  };
  Answer<ZQGetActiveLinkReturn>(host, kGetSlot, [&](ZQGetActiveLinkReturn &r) {
    r.order = 12;
    r.firstIds = ids(2);
    r.groupIds = ids(3);
    // The length counts the terminator: four letters and one zero byte make 5.
    r.helpText = {5, strdup("Help")};
    r.properties = {1, static_cast<ZQPropertyValue *>(std::calloc(1, sizeof(ZQPropertyValue)))};
    r.extraNumber = 4;
  });
  Caller c;
  Outputs o;
  uint32_t order = 0, trailing = 0;
  // Order and trailing number are plain numbers, so nothing that was allocated for this reply
  // passes to the caller.
  o.order = &order;
  o.trailingNumber = &trailing;
  ASSERT_EQ(o.Get(&c.context, "Any", &c.status), 0u);
  EXPECT_EQ(order, 12u);
  EXPECT_EQ(trailing, 4u);

  Answer<ZQGetMultipleActiveLinksReturn>(
      host, kMultipleSlot, [&](ZQGetMultipleActiveLinksReturn &r) {
        // A list of lists needs two allocations, one for the outer array and one for each inner
        // array, and both levels have to be released.
        r.firstIds = {1, static_cast<ZQNumericIdList *>(std::calloc(1, sizeof(ZQNumericIdList)))};
        r.firstIds.items[0] = ids(2);
        r.groupIds = {1, static_cast<ZQNumericIdList *>(std::calloc(1, sizeof(ZQNumericIdList)))};
        r.groupIds.items[0] = ids(1);
        r.firstFieldIds = ids(1);
        r.extraNumbers = {1, static_cast<uint32_t *>(std::calloc(1, sizeof(uint32_t)))};
        r.extraNumbers.items[0] = 5;
      });
  ZQNumericIdListList groups{};
  ZQIntList numbers{};
  Caller m;
  Lists l;
  l.groups = &groups;
  l.trailingNumbers = &numbers;
  ASSERT_EQ(l.Get(&m.context, nullptr, &m.status), 0u);
  // 16 is the bit of the groups alone. The trailing numbers were asked for too, but have no bit.
  EXPECT_EQ(Sent<ZQGetMultipleByNamesArgs>(host, kMultipleSlot).mask, 16u);
  ASSERT_EQ(groups.count, 1u);
  ASSERT_EQ(groups.items[0].count, 1u);
  // The groups came from ids(1), whose one id is 40; the firstIds lists begin with 40 as well, but
  // have two ids, so the count of 1 above tells them apart.
  EXPECT_EQ(groups.items[0].items[0], 40u);
  ASSERT_EQ(numbers.count, 1u);  // the trailing numbers whenever their pointer is given
  EXPECT_EQ(numbers.items[0], 5u);
  // What was handed over now belongs to the caller, who releases it.
  FreeNumericIdListList(&groups, 0);
  FreeIntList(&numbers, 0);
}

// Each case runs the call twice. The first run, with a null status list, ends early and shows what
// happens to a list before the host is asked; the second is complete and shows the mask that was
// sent.
TEST(ActiveLinkMasks, EachMultipleOutputAskedAloneSendsItsBitAndIsClearedByCount) {
  Host &host = ActiveLinkHost();
  // Every list arrives with a stale count and array: the count is cleared, the array kept.
  int stale = 0;
  // The stale array is the address of a local int and not of an allocation, so a call that tried
  // to free the old contents would fail here and not go unnoticed.
  void *const old = &stale;
  ZQFlagByteList found{};
  ZQNameList names{};
  ZQIntList ints{};
  ZQWorkflowSchemaRefList schemas{};
  ZQNumericIdListList groups{};
  ZQNumericIdList ids{};
  ZQQualifierList queries{};
  ZQActiveLinkActionListList actions{};
  ZQTextList texts{};
  ZQTimestampList stamps{};
  ZQAccountNameList accounts{};
  ZQPropertyListList properties{};
  struct Case {
    const char *what;
    uint32_t bit;
    std::function<void(Lists &)> ask;
    // The same list as in ask, without its type, so that one loop can set and check the header of
    // any kind of list.
    void *list;  // every list: a count, then its array
  };
  // The bits double from 1 to 131072 in the order of the outputs; the two trailing columns have
  // none. Several cases share a list, such as ints, which works because the loop sets the header
  // anew each time.
  const std::vector<Case> cases = {
      {"found", 1, [&](Lists &l) { l.found = &found; }, &found},
      {"found names", 2, [&](Lists &l) { l.foundNames = &names; }, &names},
      {"orders", 4, [&](Lists &l) { l.orders = &ints; }, &ints},
      {"schemas", 8, [&](Lists &l) { l.schemas = &schemas; }, &schemas},
      {"groups", 16, [&](Lists &l) { l.groups = &groups; }, &groups},
      {"execute masks", 32, [&](Lists &l) { l.executeMasks = &ints; }, &ints},
      {"first field ids", 64, [&](Lists &l) { l.firstFieldIds = &ids; }, &ids},
      {"second field ids", 128, [&](Lists &l) { l.secondFieldIds = &ids; }, &ids},
      {"enables", 256, [&](Lists &l) { l.enables = &ints; }, &ints},
      {"queries", 512, [&](Lists &l) { l.queries = &queries; }, &queries},
      {"actions", 1024, [&](Lists &l) { l.actions = &actions; }, &actions},
      {"else actions", 2048, [&](Lists &l) { l.elseActions = &actions; }, &actions},
      {"help texts", 4096, [&](Lists &l) { l.helpTexts = &texts; }, &texts},
      {"changed", 8192, [&](Lists &l) { l.changed = &stamps; }, &stamps},
      {"owners", 16384, [&](Lists &l) { l.owners = &accounts; }, &accounts},
      {"last changed by", 32768, [&](Lists &l) { l.lastChangedBy = &accounts; }, &accounts},
      {"change diaries", 65536, [&](Lists &l) { l.changeDiaries = &texts; }, &texts},
      {"properties", 131072, [&](Lists &l) { l.properties = &properties; }, &properties},
      {"trailing numbers", 0, [&](Lists &l) { l.trailingNumbers = &ints; }, &ints},
      {"trailing names", 0, [&](Lists &l) { l.trailingNames = &names; }, &names},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Lists l;
    k.ask(l);
    // This takes any list for a ZQIntList and relies on their common layout, a count followed by a
    // pointer. A list type with another layout could not be added to the table.
    auto *header = static_cast<ZQIntList *>(k.list);
    header->count = 7;
    header->items = static_cast<uint32_t *>(old);
    {  // A null status list: the call returns before the host, the count already cleared.
      Caller none;
      // Without a status list there is nowhere to report to, so the call returns 4. The count must
      // be 0 even then, or a caller who ignored the answer would walk 7 entries that are not
      // there.
      EXPECT_EQ(l.Get(&none.context, nullptr, nullptr), 4u);
    }
    EXPECT_EQ(header->count, 0u);
    EXPECT_EQ(static_cast<void *>(header->items), old);
    // The address of the local int is taken out before the complete call, which may put an array
    // of its own here.
    header->items = nullptr;
    host.ClearCalls();
    Caller c;
    // The multiple read has no handler on this host, so the call succeeds with an empty answer;
    // its recorded arguments are what counts.
    ASSERT_EQ(l.Get(&c.context, nullptr, &c.status), 0u);
    EXPECT_EQ(Sent<ZQGetMultipleByNamesArgs>(host, kMultipleSlot).mask, k.bit);
  }
}

// --- Defaults, copies and borrowed inputs as the host receives them

TEST(ActiveLinkRecords, AbsentArgumentsReachTheRecordWithTheirDefaults) {
  Host &host = ActiveLinkHost();
  ASSERT_EQ(CreatePlain("Open"), 0u);
  // The checks sit in a function that runs when the host is called. Without this flag a call that
  // stopped earlier would skip them all and the test would pass.
  bool seen = false;
  Inspect<ZQSetActiveLinkArgs>(host, kSetSlot, [&](const ZQSetActiveLinkArgs &a) {
    seen = true;
    // One argument is given, the trailing name, so its bit stands alone and each other member has
    // to hold its default.
    EXPECT_EQ(a.mask, 65536u);
    // Enable is the exception among the numbers: absent it is 1, while the others checked below
    // are 0.
    EXPECT_EQ(a.enable, 1u);
    EXPECT_EQ(a.order + a.executeMask + a.firstFieldId + a.secondFieldId + a.extraNumber, 0u);
    EXPECT_EQ(a.forms.kind, 0u);
    EXPECT_EQ(a.groupIds.count, 0u);
    EXPECT_EQ(a.qualifier.operation, 0u);
    EXPECT_EQ(a.actions.count + a.elseActions.count + a.properties.count, 0u);
    // Absent texts arrive as empty strings. The two texts checked after the loop have no argument
    // in this call and stay null.
    for (const char *text : {a.newName, a.helpText, a.owner, a.changeDiary}) {
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text, "");
    }
    EXPECT_EQ(a.firstText, nullptr);
    EXPECT_EQ(a.secondText, nullptr);
  });
  Caller c;
  Change only;
  only.trailingName = "T";
  ASSERT_EQ(only.Set(&c.context, "Open", &c.status), 0u);
  EXPECT_TRUE(seen);

  // The create keeps a null trailing name; the field ids pointed to, 0 for none.
  seen = false;
  const ZQNumericId field = 1234;
  // Unlike the four texts of the set, an absent trailing name stays null in the create's record.
  // Of the field ids the first is absent and becomes 0, the second is read through its pointer and
  // becomes 1234.
  Inspect<ZQCreateActiveLinkArgs>(host, kCreateSlot, [&](const ZQCreateActiveLinkArgs &a) {
    seen = true;
    EXPECT_EQ(a.extraName, nullptr);
    EXPECT_EQ(a.forms.kind, 0u);
    EXPECT_EQ(a.enable, 1u);
    EXPECT_EQ(a.firstFieldId, 0u);
    EXPECT_EQ(a.secondFieldId, 1234u);
    for (const char *text : {a.helpText, a.owner, a.changeDiary}) {
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text, "");
    }
    EXPECT_EQ(a.firstText, nullptr);
  });
  Change create;
  create.groups = &kGroups;
  create.secondFieldId = &field;
  ASSERT_EQ(create.Create(&c.context, "Second", &c.status), 0u);
  EXPECT_TRUE(seen);
}

// The pointers can be compared because the host runs in the same process and gets the library's
// own record. An equal address means that the caller's memory was lent for the call, a different
// one that a copy was made.
TEST(ActiveLinkRecords, GroupsAndPropertiesAreCopiedActionsAndTheQueryBorrowed) {
  Host &host = ActiveLinkHost();
  ASSERT_EQ(CreatePlain("Open"), 0u);
  Attributes a;
  const char *help = "Help";
  bool seen = false;
  Inspect<ZQSetActiveLinkArgs>(host, kSetSlot, [&](const ZQSetActiveLinkArgs &r) {
    seen = true;
    EXPECT_EQ(r.actions.items, a.actions.items);  // the caller's headers
    EXPECT_EQ(r.elseActions.items, a.elseActions.items);
    EXPECT_NE(r.groupIds.items, a.groups.items);
    EXPECT_NE(r.properties.items, a.properties.items);
    // The top node of the query lies in the record itself, so the loan shows one level down: the
    // nested node is the caller's.
    EXPECT_EQ(r.qualifier.u.negated, &a.inner);
    EXPECT_EQ(r.helpText, help);
    ASSERT_EQ(r.forms.kind, 1u);
    // The names don't travel in the caller's form. The pointer in the record leads to a list of
    // counted strings, so it is cast to that type before it is read, and it must not be the
    // caller's list.
    const auto *counted = reinterpret_cast<const ZQCountedStringList *>(r.forms.u.names);
    ASSERT_NE(static_cast<const void *>(counted), static_cast<const void *>(&a.schemaList));
    ASSERT_EQ(counted->count, 2u);
    EXPECT_STREQ(counted->items[1].bytes, "Lines");
  });
  Caller c;
  Change all;
  all.schemas = &a.schemas;
  all.groups = &a.groups;
  all.query = &a.query;
  all.actions = &a.actions;
  all.elseActions = &a.elseActions;
  all.properties = &a.properties;
  all.helpText = help;
  ASSERT_EQ(all.Set(&c.context, "Open", &c.status), 0u);
  EXPECT_TRUE(seen);
  // Schemas 4, groups 8, query 256, actions 512, else actions 1024, help text 2048 and properties
  // 16384: one bit for each argument given, none for the rest.
  EXPECT_EQ(Sent<ZQSetActiveLinkArgs>(host, kSetSlot).mask,
            4u | 8u | 256u | 512u | 1024u | 2048u | 16384u);
  // The caller's structures must come out as they went in. The converted name list in particular
  // belongs in the record and not in the schema reference that was passed.
  EXPECT_EQ(a.schemas.u.names, &a.schemaList);
  EXPECT_EQ(a.actions.items[0].u.text, a.text);
}

// --- Checks, in their order, before the host; the warning that lets the call go on

TEST(ActiveLinkChecks, LimitsWarningAndTheirOrder) {
  Host &host = ActiveLinkHost();
  ASSERT_EQ(CreatePlain("Open"), 0u);
  // The limits are tried in pairs, the last value accepted and the first one refused: 1000 and
  // 1001 for the order, 0x1FFFFF and 0x200000 for the execute mask.
  const uint32_t v0 = 0, v2 = 2, v1000 = 1000, v1001 = 1001, vMask = 0x1FFFFF,
                 vOver = 0x200000;
  // Neither kind 0 nor kind 2 leads to a name list here, so a null pointer is enough.
  const ZQWorkflowSchemaRef none{0, {nullptr}}, two{2, {nullptr}};
  const ZQNumericIdList empty{0, nullptr};
  // 255 letters are one too many: the output buffers for such names have 255 bytes, and one of
  // them is for the terminator.
  const std::string longName(255, 'n');
  using Case = zq::test::CheckCase<Change>;
  const Entries warned{{1, 71, ""}};
  // Each row gives the arguments, whether they go to a create (true) or a set (false), the
  // returned value, the status entries and whether the host is called. The rows with two offences
  // show the order of the checks.
  const std::vector<Case> cases = {
      {"mask 0x1FFFFF", [&](Change &s) { s.executeMask = &vMask; }, false, 0, {}, true},
      {"mask 0x200000", [&](Change &s) { s.executeMask = &vOver; }, false, 2, {{2, 187, ""}},
       false},
      {"order 1000", [&](Change &s) { s.order = &v1000; }, false, 0, {}, true},
      {"empty groups and order 1001: the order alone",
       [&](Change &s) {
         // The order is checked before the groups, so its error ends the call before the warning
         // can be added: 169 stands alone.
         s.groups = &empty;
         s.order = &v1001;
       },
       false, 2, {{2, 169, ""}}, false},
      {"empty groups and enable 2: the error, then the warning",
       [&](Change &s) {
         // The enable is checked after the groups, so both are reported. The error is listed first
         // although the warning was found first, and the call returns the higher value, 2.
         s.groups = &empty;
         s.enable = &v2;
       },
       false, 2, {{2, 251, ""}, {1, 71, ""}}, false},
      {"empty groups and mask 0x200000",
       [&](Change &s) {
         // The execute mask is also checked after the groups: the same pair of entries, with 187
         // as the error.
         s.groups = &empty;
         s.executeMask = &vOver;
       },
       false, 2, {{2, 187, ""}, {1, 71, ""}}, false},
      {"empty groups alone go on", [&](Change &s) { s.groups = &empty; }, false, 1, warned, true},
      {"kind 2 before empty groups",
       [&](Change &s) {
         // The schema reference is checked before the groups, so there is no warning 71 here. In
         // the row after this one, kind 0 in a set returns just a warning and yet stops the call,
         // unlike the warning about the groups.
         s.schemas = &two;
         s.groups = &empty;
       },
       false, 2, {{2, 8923, ""}}, false},
      {"kind 0 alone", [&](Change &s) { s.schemas = &none; }, false, 1, {{1, 54, ""}}, false},
      {"empty groups and a long owner",
       [&](Change &s) {
         // The owner's length is checked after the groups as well, hence the pair of entries.
         s.groups = &empty;
         s.owner = longName.c_str();
       },
       false, 2, {{2, 103, ""}, {1, 71, ""}}, false},
      {"long trailing name", [&](Change &s) { s.trailingName = longName.c_str(); }, false, 2,
       {{2, 103, ""}}, false},
      {"create without groups goes on", [](Change &) {}, true, 1, warned, true},
      {"create with empty groups goes on", [&](Change &s) { s.groups = &empty; }, true, 1, warned,
       true},
      {"create with groups", [&](Change &s) { s.groups = &kGroups; }, true, 0, {}, true},
      {"create order 1001 without groups", [&](Change &s) { s.order = &v1001; }, true, 2,
       {{2, 169, ""}}, false},
      {"create enable 2 without groups", [&](Change &s) { s.enable = &v2; }, true, 2,
       {{2, 251, ""}, {1, 71, ""}}, false},
      {"create kind 0",
       [&](Change &s) {
         // The same kind 0 that gives a set warning 54 is an error in a create. The groups are
         // given so that no warning joins it.
         s.groups = &kGroups;
         s.schemas = &none;
       },
       true, 2, {{2, 8923, ""}}, false},
      {"create enable 0",
       [&](Change &s) {
         // Enable 0 is a valid value and has to reach the host as given, without being taken for
         // an absent one.
         s.groups = &kGroups;
         s.enable = &v0;
       },
       true, 0, {}, true},
  };
  zq::test::RunCheckCases(host, cases, "Open", kSetSlot, kCreateSlot);
}

TEST(ActiveLinkChecks, NamesAboveTheirBoundNeverReachTheHost) {
  Host &host = ActiveLinkHost();
  const std::string longName(255, 'n'), longest(254, 'n');
  const uint32_t one = 1;
  // The outputs are all null, because the name has to be refused before any of them matters.
  Outputs o;
  ZQNameList names{};
  // The five operations that take a name as a plain text. Each call is otherwise valid, so that
  // the name is the one reason to stop it.
  const std::vector<std::function<uint32_t(Caller &)>> calls = {
      [&](Caller &c) { return o.Get(&c.context, longName.c_str(), &c.status); },
      [&](Caller &c) {
        Change s;
        s.groups = &kGroups;
        return s.Create(&c.context, longName.c_str(), &c.status);
      },
      [&](Caller &c) { return ZQIDeleteActiveLink(&c.context, longName.c_str(), 0, &c.status); },
      [&](Caller &c) {
        Change s;
        s.order = &one;
        return s.Set(&c.context, longName.c_str(), &c.status);
      },
      [&](Caller &c) {
        return ZQIGetListActiveLink(&c.context, longName.c_str(), 0, nullptr, &names, &c.status);
      },
  };
  zq::test::ExpectStoppedBeforeTheHost(host, calls, {kGetSlot, kSetSlot, kCreateSlot, kDeleteSlot, kListSlot}, 103);
  // 254 letters are the longest name allowed, and the create goes through. Together with the 255
  // above this fixes the limit from both sides.
  EXPECT_EQ(CreatePlain(longest.c_str()), 0u);
  host.ClearCalls();
  Caller c;
  // The schema may be null, as the failure test below uses it, but the list for the result may
  // not: error 105, before the host is called.
  EXPECT_EQ(ZQIGetListActiveLink(&c.context, nullptr, 0, nullptr, nullptr, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, 105, ""}}));
  EXPECT_TRUE(host.CallsOf(kListSlot).empty());
}

// --- Failures of the host, the permission and the copies

TEST(ActiveLinkFailures, RefusalAndHostFailureGive9905WithTheirDetails) {
  Host &host = ActiveLinkHost();
  ASSERT_EQ(CreatePlain("Open"), 0u);
  const uint32_t one = 1;
  ZQNameList names{};
  // Each row has the operation's name as text, its slot, a flag that is true for the operations
  // that write and false for those that read, and a valid call. The names are data for the check:
  // two of them write "Activelink" with a small l, unlike the functions, so don't align them.
  zq::test::CheckHostFailureDetails(
      host,
      {
          {"ZQISetActiveLink", kSetSlot, true,
           [&](ZQCallContext *c, ZQStatusList *s) {
             Change set;
             set.order = &one;
             return set.Set(c, "Open", s);
           }},
          {"ZQICreateActiveLink", kCreateSlot, true,
           [&](ZQCallContext *c, ZQStatusList *s) {
             Change create;
             create.groups = &kGroups;
             return create.Create(c, "X", s);
           }},
          {"ZQIDeleteActivelink", kDeleteSlot, true,
           [&](ZQCallContext *c, ZQStatusList *s) {
             return ZQIDeleteActiveLink(c, "Open", 0, s);
           }},
          {"ZQIGetActiveLink", kGetSlot, false,
           [&](ZQCallContext *c, ZQStatusList *s) { return Outputs{}.Get(c, "Open", s); }},
          {"ZQIGetListActiveLink", kListSlot, false,
           [&](ZQCallContext *c, ZQStatusList *s) {
             return ZQIGetListActiveLink(c, nullptr, 0, nullptr, &names, s);
           }},
          {"ZQIGetMultipleActivelinks", kMultipleSlot, false,
           [&](ZQCallContext *c, ZQStatusList *s) { return Lists{}.Get(c, nullptr, s); }},
      });
  // The failed list calls must not leave a count behind for an array that isn't there.
  EXPECT_EQ(names.count, 0u);
}

TEST(ActiveLinkFailures, EveryCopyFailureEndsTheCallBeforeTheHost) {
  Host &host = ActiveLinkHost();
  ASSERT_EQ(CreatePlain("Open"), 0u);
  host.SetLogging(false);  // the snapshots allocate too
  Attributes a;
  Change all;
  // Schemas, groups and properties are given because they are copied, so each brings allocations
  // that can fail. The query and the texts are left out: they are borrowed, as the record test
  // above shows.
  all.schemas = &a.schemas;
  all.groups = &a.groups;
  all.actions = &a.actions;
  all.properties = &a.properties;
  const ZQNameList asked{2, a.schemaNames};
  ZQNameList names{};
  ZQIntList orders{};
  Lists l;
  l.orders = &orders;
  // Runs between attempts so that each starts from the same state. A create that succeeded leaves
  // "N" in the store, and the next attempt would be refused because it exists; the lists are
  // released for the calls that filled them.
  const auto release = [&] {
    FreeNameList(&names, 0);
    FreeIntList(&orders, 0);
    host.definitions().Delete("activelink", "N");
  };
  const std::vector<zq::test::CopyCase> cases = {
      {"set", kSetSlot,
       [&](ZQCallContext *c, ZQStatusList *s) { return all.Set(c, "Open", s); }, release},
      {"create", kCreateSlot,
       [&](ZQCallContext *c, ZQStatusList *s) { return all.Create(c, "N", s); }, release},
      {"list", kListSlot,
       [&](ZQCallContext *c, ZQStatusList *s) {
         // The properties give the list call something to copy, and with it an allocation that can
         // fail.
         return ZQIGetListActiveLink(c, "", 0, &a.properties, &names, s);
       },
       release},
      {"multiple", kMultipleSlot,
       [&](ZQCallContext *c, ZQStatusList *s) { return l.Get(c, &asked, s); }, release},
  };
  for (const auto &k : cases) zq::test::CheckCopyFailures(host, k);
}

// --- The bytes of a change as the host receives them

TEST(ActiveLinkBytes, OnlyEnableZeroSendsItsBitAndEveryDefault) {
  Host &host = ActiveLinkHost();
  ASSERT_EQ(CreatePlain("A"), 0u);
  // The create above was logged too; without this the list of calls at the end would hold both
  // operations.
  host.ClearCalls();
  Caller c;
  Change only;
  const uint32_t zero = 0;
  only.enable = &zero;
  ASSERT_EQ(only.Set(&c.context, "A", &c.status), 0u);
  // After the call context: name "A", mask 128, then nineteen zero words: new name, order,
  // schema kind 0, no groups, execute mask, two field ids, enable 0, query operation 0, two empty
  // action lists, help text, owner, diary, no properties, trailing number, trailing name, two
  // null texts sent empty.
  std::vector<uint8_t> tail = {0, 0, 0, 1, 'A', 0, 0, 0, 0, 0, 0, 0x80};
  // 12 bytes so far and 19 words of 4 bytes make 88. The enable that was set is one of these
  // zeros, so the mask bit alone marks it as a change.
  tail.resize(tail.size() + 19 * 4, 0);
  zq::test::ExpectSentTail(host, kSetSlot, tail);
  // The order of a complete writing call: version, permission, begin, the procedure, end. No
  // charset query appears because ActiveLinkHost stored the charset beforehand.
  EXPECT_EQ(Slots(host.Calls()),
            (std::vector<uint16_t>{kVersion, kPermission, kBegin, kSetSlot, kEnd}));
}

}  // namespace
