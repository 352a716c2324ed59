// The escalation operations on the test host: an escalation created, changed one attribute at a
// time and read back through the host's definition store; the masks; the defaults of absent
// arguments; copied and borrowed inputs; the checks in their order; copy failures; the bytes of
// a change.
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

// The host records calls under these numbers; Sent, Answer, Inspect and CallsOf take one to pick
// out the operation that a test looks at.
constexpr uint16_t kGetSlot = 1560, kSetSlot = 1561, kCreateSlot = 1562, kDeleteSlot = 1563,
                   kListSlot = 1564, kMultipleSlot = 1628;
// Calls the host sees around a change. The last test expects them after ClearCalls in the order
// kVersion, kPermission, kBegin, the change itself, kEnd.
constexpr uint16_t kBegin = 1526, kEnd = 1527, kVersion = 1680, kPermission = 1686;

// Comes first in each test, because CreatePlain and the calls under test take no host argument and
// go to the one installed here. The reference is used to read recorded calls and the definition
// store, and to set up answers or inspectors.
Host &EscalationHost() {
  Host &host = InstallHost();
  zq::api::StoreServerCharset(65);  // no charset query in front of the calls
  zq::testhost::ServeEscalations(host);
  return host;
}

// --- The caller's side: every attribute of an escalation, in the caller's own memory.

struct Attributes {
  // The lists and references below point at neighbouring members, so a copy of this struct would
  // still point into the original. Tests keep one as a local and pass addresses of its members.
  ZQEscalationTime time{};
  ZQName schemaNames[2] = {"Orders", "Lines"};
  ZQNameList schemaList{2, schemaNames};
  ZQWorkflowSchemaRef schemas{1, {}};
  // Differs from the create's default of 1, so a read that shows 0 proves the set arrived.
  uint32_t enable = 0;
  ZQQualifierStruct inner{};
  ZQQualifierStruct query{};
  char text[6] = "Hello";
  ZQFilterAction actionItems[2]{};
  ZQFilterActionList actions{2, actionItems};
  ZQFilterAction elseItems[1]{};
  ZQFilterActionList elseActions{1, elseItems};
  ZQPropertyValue propertyItems[1]{};
  ZQPropertyList properties{1, propertyItems};

  // Gives each attribute a value that can't be mistaken for a default, and links the lists to
  // their items. Both action lists share the one text buffer, so its address also shows whether a
  // call has changed the caller's structures.
  Attributes() {
    time.kind = 2;
    time.u.time = {-1, 2, 3, 4};
    // The caller's form of a schema reference: kind 1 with a pointer to a name list. The host's
    // form has a counted string list behind the same pointer.
    schemas.u.names = &schemaList;
    inner.operation = 5;
    inner.u.id = 9;
    query.operation = 3;
    // A tree of two nodes: the outer one holds only a pointer to inner. This lets a test tell a
    // copied top node from a tree that is still the caller's.
    query.u.negated = &inner;
    actionItems[0].kind = 3;
    actionItems[0].u.text = text;
    // The kind selects the union member: kind 3 goes with text, kind 10 with flag. Two different
    // kinds in one list show that each item is read by its own kind.
    actionItems[1].kind = 10;
    actionItems[1].u.flag = 1;
    elseItems[0].kind = 3;
    elseItems[0].u.text = text;
    propertyItems[0].propertyId = 90;
    propertyItems[0].value.kind = 2;
    propertyItems[0].value.u.integer = 91;
  }
};

// Kind 1 carries an interval. 3600 is unlike the 300 sent for an absent time, so a stored time can
// be told from the default. It has static storage, so a Change may hold its address for as long as
// it likes.
const ZQEscalationTime kHourly{1, {3600}};

// The arguments of a set (and a create), all absent.
struct Change {
  const char *newName = nullptr;
  const ZQEscalationTime *time = nullptr;
  const ZQWorkflowSchemaRef *schemas = nullptr;
  // A pointer, because 0 is a real value here and must be told from an argument that was not
  // given.
  const uint32_t *enable = nullptr;
  const ZQQualifierStruct *query = nullptr;
  const ZQFilterActionList *actions = nullptr;
  const ZQFilterActionList *elseActions = nullptr;
  const char *helpText = nullptr;
  const char *owner = nullptr;
  const char *changeDiary = nullptr;
  const ZQPropertyList *properties = nullptr;

  // Passes the fields on as they are: a null pointer is an absent argument, and the mask that
  // reaches the host follows from which ones are given.
  uint32_t Set(ZQCallContext *context, const char *name, ZQStatusList *status) const {
    return ZQISetEscalation(context, name, newName, time, schemas, enable, query, actions,
                            elseActions, helpText, owner, changeDiary, properties, status);
  }
  // The create's values: those given, enable 1 when none.
  uint32_t Create(ZQCallContext *context, const char *name, ZQStatusList *status) const {
    // The create takes no new name, so newName has no effect here. It takes enable by value, which
    // is why null has to be turned into 1 before the call.
    return ZQICreateEscalation(context, name, time, schemas, enable ? *enable : 1, query,
                               actions, elseActions, helpText, owner, changeDiary, properties,
                               status);
  }
};

// Everything a read can hand over, released at the end.
struct Read {
  // Time, enable and the two name buffers start with values no test stores, such as kind 9 and
  // enable 99, so an output the call left untouched shows up. The members that own memory start
  // empty, so the destructor also works when no read took place.
  ZQEscalationTime time{9, {9}};
  ZQWorkflowSchemaRef schemas{};
  uint32_t enable = 99;
  ZQQualifierStruct query{};
  ZQFilterActionList actions{};
  ZQFilterActionList elseActions{};
  char *helpText = nullptr;
  ZQTimestamp changed = 0;
  // Filled in place by the call, so there is nothing to release: room for 254 characters and the
  // NUL, the longest name the checks let through.
  char owner[255] = "x";
  char lastChangedBy[255] = "x";
  char *changeDiary = nullptr;
  ZQPropertyList properties{};

  // The structures are members, so only what they point at is released. A copied Read would
  // release the same pointers twice; keep it local and let the scope end it.
  ~Read() {
    FreeWorkflowSchemaRef(&schemas, 0);
    FreeQualifierStruct(&query, 0);
    FreeFilterActionList(&actions, 0);
    FreeFilterActionList(&elseActions, 0);
    std::free(helpText);
    std::free(changeDiary);
    FreePropertyList(&properties, 0);
  }
  // Asks for every output at once. A second call on the same Read would overwrite helpText and
  // changeDiary without freeing them, so use a fresh Read or free them in between.
  uint32_t Get(ZQCallContext *context, const char *name, ZQStatusList *status) {
    return ZQIGetEscalation(context, name, &time, &schemas, &enable, &query, &actions,
                            &elseActions, &helpText, &changed, owner, lastChangedBy,
                            &changeDiary, &properties, status);
  }
};

// Uses a Caller of its own, so the status list of the test stays untouched, and returns the result
// for the test to assert. The time is given because a create without one ends with 233.
uint32_t CreatePlain(const char *name) {
  Caller c;
  Change create;
  create.time = &kHourly;
  return create.Create(&c.context, name, &c.status);
}

// --- Create, then every attribute changed on its own, each read back in its place

TEST(EscalationStore, EveryAttributeSetAloneIsReadBackInItsPlace) {
  Host &host = EscalationHost();
  ASSERT_EQ(CreatePlain("Nightly"), 0u);

  {  // Defaults of the create: enable 1, kind 0, empty lists and texts.
    Caller c;
    Read r;
    ASSERT_EQ(r.Get(&c.context, "Nightly", &c.status), 0u);
    EXPECT_EQ(c.status.count, 0u);
    EXPECT_EQ(r.time.kind, 1u);
    EXPECT_EQ(r.time.u.interval, 3600);
    EXPECT_EQ(r.schemas.kind, 0u);
    EXPECT_EQ(r.enable, 1u);
    EXPECT_EQ(r.query.operation, 0u);
    // The counts are unsigned, so one sum of 0 stands for three empty lists.
    EXPECT_EQ(r.actions.count + r.elseActions.count + r.properties.count, 0u);
    // An absent text comes back as an allocated empty string, not as null; the check for null
    // comes first because the comparison would not tell why it failed.
    ASSERT_NE(r.helpText, nullptr);
    EXPECT_STREQ(r.helpText, "");
    ASSERT_NE(r.changeDiary, nullptr);
    EXPECT_STREQ(r.changeDiary, "");
    EXPECT_STREQ(r.owner, "");
    // The create passes neither of these two: the time of the change and the name of the changer
    // come from the host.
    EXPECT_EQ(r.changed, zq::testhost::kWorkflowTime);
    EXPECT_STREQ(r.lastChangedBy, zq::testhost::kWorkflowChanger);
  }

  // Declared ahead of the cases and alive to the end of the test, since the lambdas capture it by
  // reference.
  Attributes a;
  struct Case {
    const char *what;
    // The mask the host must receive when this attribute is the only one given.
    uint32_t bit;
    // Puts one argument into an otherwise empty Change.
    std::function<void(Change &)> give;
    // Checks the attribute in a read. It runs twice, right after its own set and again once all
    // the sets are done, so it may only look at its own attribute.
    std::function<void(const Read &)> shows;
  };
  // The bits double from 2 for the time to 1024 for the properties. Bit 1 is the new name, left
  // for the rename further down because every case addresses the escalation as "Nightly".
  const std::vector<Case> cases = {
      {"time", 2, [&](Change &s) { s.time = &a.time; },
       [](const Read &r) {
         // An ASSERT inside a lambda leaves only the lambda. Here it keeps the union from being
         // read through the wrong member when the kind is not the expected one.
         ASSERT_EQ(r.time.kind, 2u);
         EXPECT_EQ(r.time.u.time.numberA, -1);
         EXPECT_EQ(r.time.u.time.numberD, 4u);
       }},
      {"schemas", 4, [&](Change &s) { s.schemas = &a.schemas; },
       [](const Read &r) {
         ASSERT_EQ(r.schemas.kind, 1u);
         // The parentheses around the expected vector are needed: without them the preprocessor
         // would split the macro's arguments at the comma between the two names.
         EXPECT_EQ(zq::test::NameStrings(r.schemas.u.names), (std::vector<std::string>{"Orders", "Lines"}));
       }},
      {"enable", 8, [&](Change &s) { s.enable = &a.enable; },
       [](const Read &r) { EXPECT_EQ(r.enable, 0u); }},
      {"query", 16, [&](Change &s) { s.query = &a.query; },
       [](const Read &r) {
         ASSERT_EQ(r.query.operation, 3u);
         // Guards the next line, which follows the pointer to the inner node with id 9.
         ASSERT_NE(r.query.u.negated, nullptr);
         EXPECT_EQ(r.query.u.negated->u.id, 9u);
       }},
      {"actions", 32, [&](Change &s) { s.actions = &a.actions; },
       [](const Read &r) {
         ASSERT_EQ(r.actions.count, 2u);
         EXPECT_STREQ(r.actions.items[0].u.text, "Hello");
         EXPECT_EQ(r.actions.items[1].u.flag, 1u);
       }},
      {"else actions", 64, [&](Change &s) { s.elseActions = &a.elseActions; },
       [](const Read &r) {
         ASSERT_EQ(r.elseActions.count, 1u);
         EXPECT_STREQ(r.elseActions.items[0].u.text, "Hello");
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
         EXPECT_EQ(r.properties.items[0].value.u.integer, 91);
       }},
  };
  // The cases build on each other: all of them change the same stored escalation, and nothing is
  // reset between them but the recorded calls.
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    host.ClearCalls();
    Caller c;
    Change change;
    k.give(change);
    ASSERT_EQ(change.Set(&c.context, "Nightly", &c.status), 0u);
    const auto &sent = Sent<ZQSetEscalationArgs>(host, kSetSlot);
    EXPECT_EQ(sent.mask, k.bit);
    // An absent new name travels as an empty string, not as null; the clear bit 1 is what tells
    // the host that there is no rename.
    EXPECT_STREQ(sent.newName, "");
    if (k.bit != 8) {
      EXPECT_EQ(sent.enable, 1u);  // an absent enable sends 1, its bit clear
    }
    if (k.bit != 2) {  // an absent time sends {1, 300}
      EXPECT_EQ(sent.time.kind, 1u);
      EXPECT_EQ(sent.time.u.interval, 300);
    }
    Read r;
    ASSERT_EQ(r.Get(&c.context, "Nightly", &c.status), 0u);
    k.shows(r);
  }
  Caller c;
  {
    Read r;
    ASSERT_EQ(r.Get(&c.context, "Nightly", &c.status), 0u);
    // One read must now show all ten attributes. A set that overwrote attributes outside its mask
    // would pass its own check above and fail here: the query, set fourth, has to survive the six
    // sets after it.
    for (const Case &k : cases) {
      SCOPED_TRACE(k.what);
      k.shows(r);
    }
  }

  // The rename comes last because it removes the name the cases use. Its mask is 1 alone, and the
  // store must then hold "Weekly" only, not both names.
  Change rename;
  rename.newName = "Weekly";
  host.ClearCalls();
  ASSERT_EQ(rename.Set(&c.context, "Nightly", &c.status), 0u);
  EXPECT_EQ(Sent<ZQSetEscalationArgs>(host, kSetSlot).mask, 1u);
  EXPECT_EQ(host.definitions().Names("escalation"), std::vector<std::string>{"Weekly"});

  ZQNameList names{};
  ASSERT_EQ(ZQIGetListEscalation(&c.context, nullptr, 0, nullptr, &names, &c.status), 0u);
  // A null form name is sent as an empty string.
  EXPECT_STREQ(Sent<ZQGetListBySchemaArgs>(host, kListSlot).formName, "");
  EXPECT_EQ(zq::test::NameStrings(&names), std::vector<std::string>{"Weekly"});
  FreeNameList(&names, 0);
  // The option is passed through unchanged: 6 goes in and 6 is what the host receives.
  ASSERT_EQ(ZQIDeleteEscalation(&c.context, "Weekly", 6, &c.status), 0u);
  EXPECT_EQ(Sent<ZQDeleteByNameArgs>(host, kDeleteSlot).option, 6u);
  EXPECT_TRUE(host.definitions().Names("escalation").empty());
  // The name was deleted just above, so the host reports it missing. The call returns 2, the same
  // as the severity in its single status entry.
  EXPECT_EQ(ZQIDeleteEscalation(&c.context, "Weekly", 0, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, zq::testhost::kNoSuchEscalation, ""}}));
}

// --- Masks

struct Outputs {
  // A null pointer means the output is not asked for. Unlike Read, this struct owns nothing: a
  // test points the fields at memory of its own and releases that itself.
  ZQEscalationTime *time = nullptr;
  ZQWorkflowSchemaRef *schemas = nullptr;
  uint32_t *enable = nullptr;
  ZQQualifierStruct *query = nullptr;
  ZQFilterActionList *actions = nullptr;
  ZQFilterActionList *elseActions = nullptr;
  char **helpText = nullptr;
  ZQTimestamp *changed = nullptr;
  char *owner = nullptr;
  char *lastChangedBy = nullptr;
  char **changeDiary = nullptr;
  ZQPropertyList *properties = nullptr;

  uint32_t Get(ZQCallContext *context, const char *name, ZQStatusList *status) const {
    return ZQIGetEscalation(context, name, time, schemas, enable, query, actions, elseActions,
                            helpText, changed, owner, lastChangedBy, changeDiary, properties,
                            status);
  }
};

TEST(EscalationMasks, EachReadOutputAskedAloneSendsItsBit) {
  Host &host = EscalationHost();
  ASSERT_EQ(CreatePlain("Nightly"), 0u);
  // Lends its members as targets to the cases below, each of which points one output at one of
  // them.
  Read r;
  struct Case {
    const char *what;
    uint32_t bit;
    std::function<void(Outputs &)> ask;
  };
  // Time, schemas, enable and changed have no bit of their own, so each of them asked alone sends
  // mask 0. The other eight use 1 to 128, not in argument order: diary 16 and properties 32 come
  // before owner 64 and last changed by 128. These are not the bits of a set, where the query is
  // 16 instead of 1.
  const std::vector<Case> cases = {
      {"time", 0, [&](Outputs &o) { o.time = &r.time; }},
      {"schemas", 0, [&](Outputs &o) { o.schemas = &r.schemas; }},
      {"enable", 0, [&](Outputs &o) { o.enable = &r.enable; }},
      {"query", 1, [&](Outputs &o) { o.query = &r.query; }},
      {"actions", 2, [&](Outputs &o) { o.actions = &r.actions; }},
      {"else actions", 4, [&](Outputs &o) { o.elseActions = &r.elseActions; }},
      {"help text", 8, [&](Outputs &o) { o.helpText = &r.helpText; }},
      {"changed", 0, [&](Outputs &o) { o.changed = &r.changed; }},
      {"owner", 64, [&](Outputs &o) { o.owner = r.owner; }},
      {"last changed by", 128, [&](Outputs &o) { o.lastChangedBy = r.lastChangedBy; }},
      {"change diary", 16, [&](Outputs &o) { o.changeDiary = &r.changeDiary; }},
      {"properties", 32, [&](Outputs &o) { o.properties = &r.properties; }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    // Without this, Sent could find the read of an earlier case.
    host.ClearCalls();
    Caller c;
    Outputs o;
    k.ask(o);
    ASSERT_EQ(o.Get(&c.context, "Nightly", &c.status), 0u);
    EXPECT_EQ(Sent<ZQGetByNameArgs>(host, kGetSlot).mask, k.bit);
    // The cases share one Read, so its texts are freed after each call, before another could
    // overwrite the pointers. They are then set to null so that neither the next round nor the
    // destructor frees them again.
    std::free(r.helpText);
    std::free(r.changeDiary);
    r.helpText = r.changeDiary = nullptr;
  }
  // Only the time: mask 0, the criterion handed over whole.
  EXPECT_EQ(r.time.kind, 1u);
  // Filled by the first case and not asked for again. It started as {9, {9}}, so 3600 can only
  // have come from the read.
  EXPECT_EQ(r.time.u.interval, 3600);
}

// The outputs of a multiple read, all absent.
struct Lists {
  ZQFlagByteList *found = nullptr;
  ZQNameList *foundNames = nullptr;
  ZQEscalationTimeList *times = nullptr;
  ZQWorkflowSchemaRefList *schemas = nullptr;
  ZQIntList *enables = nullptr;
  ZQQualifierList *queries = nullptr;
  ZQFilterActionListList *actions = nullptr;
  ZQFilterActionListList *elseActions = nullptr;
  ZQTextList *helpTexts = nullptr;
  ZQTimestampList *changed = nullptr;
  ZQAccountNameList *owners = nullptr;
  ZQAccountNameList *lastChangedBy = nullptr;
  ZQTextList *changeDiaries = nullptr;
  ZQPropertyListList *properties = nullptr;

  // asked may be null, which reaches the host as an empty name list. The outputs go in the order
  // of the fields, and here the mask bits follow that same order.
  uint32_t Get(ZQCallContext *context, const ZQNameList *asked, ZQStatusList *status) const {
    return ZQIGetMultipleEscalations(context, 0, asked, found, foundNames, times, schemas,
                                     enables, queries, actions, elseActions, helpTexts, changed,
                                     owners, lastChangedBy, changeDiaries, properties, status);
  }
};

TEST(EscalationMasks, EachMultipleOutputAskedAloneSendsItsBitAndIsClearedWhole) {
  Host &host = EscalationHost();
  // Every list arrives with a stale count and array: both are cleared before the status test.
  int stale = 0;
  // The pointer leads to a single int on the stack, not to seven items. The call must therefore
  // overwrite count and pointer; releasing the old array would be a free of stack memory.
  ZQFlagByteList found{7, reinterpret_cast<uint8_t *>(&stale)};
  ZQNameList names{7, reinterpret_cast<ZQName *>(&stale)};
  ZQEscalationTimeList times{7, reinterpret_cast<ZQEscalationTime *>(&stale)};
  ZQWorkflowSchemaRefList schemas{7, reinterpret_cast<ZQWorkflowSchemaRef *>(&stale)};
  ZQIntList ints{7, reinterpret_cast<uint32_t *>(&stale)};
  ZQQualifierList queries{7, reinterpret_cast<ZQQualifierStruct *>(&stale)};
  ZQFilterActionListList actions{7, reinterpret_cast<ZQFilterActionList *>(&stale)};
  ZQTextList texts{7, reinterpret_cast<char **>(&stale)};
  ZQTimestampList stamps{7, reinterpret_cast<ZQTimestamp *>(&stale)};
  ZQAccountNameList accounts{7, reinterpret_cast<ZQAccountName *>(&stale)};
  ZQPropertyListList properties{7, reinterpret_cast<ZQPropertyList *>(&stale)};
  struct Case {
    const char *what;
    uint32_t bit;
    std::function<void(Lists &)> ask;
    // True once both the count and the pointer are zero; a zero count beside a stale pointer does
    // not pass.
    std::function<bool()> cleared;
  };
  // The fourteen bits run from 1 to 8192 in argument order. Here, unlike in the single read, time,
  // schemas, enable and changed have bits too.
  const std::vector<Case> cases = {
      {"found", 1, [&](Lists &l) { l.found = &found; },
       [&] { return found.count == 0 && found.items == nullptr; }},
      {"found names", 2, [&](Lists &l) { l.foundNames = &names; },
       [&] { return names.count == 0 && names.items == nullptr; }},
      {"times", 4, [&](Lists &l) { l.times = &times; },
       [&] { return times.count == 0 && times.items == nullptr; }},
      {"schemas", 8, [&](Lists &l) { l.schemas = &schemas; },
       [&] { return schemas.count == 0 && schemas.items == nullptr; }},
      {"enables", 16, [&](Lists &l) { l.enables = &ints; },
       [&] { return ints.count == 0 && ints.items == nullptr; }},
      {"queries", 32, [&](Lists &l) { l.queries = &queries; },
       [&] { return queries.count == 0 && queries.items == nullptr; }},
      {"actions", 64, [&](Lists &l) { l.actions = &actions; },
       [&] { return actions.count == 0 && actions.items == nullptr; }},
      {"else actions", 128, [&](Lists &l) { l.elseActions = &actions; },
       [&] { return actions.count == 0 && actions.items == nullptr; }},
      {"help texts", 256, [&](Lists &l) { l.helpTexts = &texts; },
       [&] { return texts.count == 0 && texts.items == nullptr; }},
      {"changed", 512, [&](Lists &l) { l.changed = &stamps; },
       [&] { return stamps.count == 0 && stamps.items == nullptr; }},
      {"owners", 1024, [&](Lists &l) { l.owners = &accounts; },
       [&] { return accounts.count == 0 && accounts.items == nullptr; }},
      {"last changed by", 2048, [&](Lists &l) { l.lastChangedBy = &accounts; },
       [&] { return accounts.count == 0 && accounts.items == nullptr; }},
      {"change diaries", 4096, [&](Lists &l) { l.changeDiaries = &texts; },
       [&] { return texts.count == 0 && texts.items == nullptr; }},
      {"properties", 8192, [&](Lists &l) { l.properties = &properties; },
       [&] { return properties.count == 0 && properties.items == nullptr; }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    host.ClearCalls();
    Lists l;
    k.ask(l);
    // A null status list: the call returns before the host, the lists already cleared.
    {
      // Return value 4 is the only sign of the error, as there is no list to put an entry in.
      Caller none;
      EXPECT_EQ(l.Get(&none.context, nullptr, nullptr), 4u);
    }
    // Checked before the second call, so the cleared list can't be the work of an answer from the
    // host.
    EXPECT_TRUE(k.cleared());
    Caller c;
    ASSERT_EQ(l.Get(&c.context, nullptr, &c.status), 0u);
    const auto &sent = Sent<ZQGetMultipleByNamesArgs>(host, kMultipleSlot);
    EXPECT_EQ(sent.mask, k.bit);
    // The null name list of the call above has become an empty one.
    EXPECT_EQ(sent.names.count, 0u);
  }
}

TEST(EscalationMultiple, ListsAreHandedOverInTheCallersForm) {
  Host &host = EscalationHost();
  // Fills the host's return in place of the store. The arrays come from calloc and the like
  // because they change hands: the library either passes them to the caller or frees them.
  Answer<ZQGetMultipleEscalationsReturn>(
      host, kMultipleSlot, [](ZQGetMultipleEscalationsReturn &r) {
        r.times = {1, static_cast<ZQEscalationTime *>(std::calloc(1, sizeof(ZQEscalationTime)))};
        r.times.items[0] = {1, {60}};
        r.forms = {1, static_cast<ZQWorkflowSchemaRef *>(
                          std::calloc(1, sizeof(ZQWorkflowSchemaRef)))};
        auto *counted =
            static_cast<ZQCountedStringList *>(std::calloc(1, sizeof(ZQCountedStringList)));
        *counted = zq::testhost::CountedStrings({"Orders"});
        r.forms.items[0].kind = 1;
        // The host's form has a counted string list here, while the field is declared as a pointer
        // to the caller's name list. Copying the bytes of the pointer puts it in without a
        // conversion between the two types.
        std::memcpy(static_cast<void *>(&r.forms.items[0].u.names), &counted, sizeof counted);
        r.changeDiaries = zq::testhost::CountedStrings({"Diary"});
        // Asked for nothing of these: released by the library.
        r.enables = {1, static_cast<uint32_t *>(std::calloc(1, sizeof(uint32_t)))};
        r.helpTexts = zq::testhost::CountedStrings({"unasked"});
      });
  Caller c;
  Lists l;
  ZQEscalationTimeList times{};
  ZQWorkflowSchemaRefList schemas{};
  ZQTextList diaries{};
  l.times = &times;
  l.schemas = &schemas;
  l.changeDiaries = &diaries;
  ASSERT_EQ(l.Get(&c.context, nullptr, &c.status), 0u);
  // The three outputs asked for add up to 4 + 8 + 4096 = 4108; enables and help texts are filled
  // in the answer but not in the mask.
  EXPECT_EQ(Sent<ZQGetMultipleByNamesArgs>(host, kMultipleSlot).mask, 4u | 8u | 4096u);
  ASSERT_EQ(times.count, 1u);
  EXPECT_EQ(times.items[0].u.interval, 60);
  ASSERT_EQ(schemas.count, 1u);
  ASSERT_EQ(schemas.items[0].kind, 1u);
  // The reference went in as a counted string list and has to come out as a name list; reading it
  // this way works only if the library converted it.
  EXPECT_EQ(zq::test::NameStrings(schemas.items[0].u.names), std::vector<std::string>{"Orders"});
  ASSERT_EQ(diaries.count, 1u);
  EXPECT_STREQ(diaries.items[0], "Diary");
  // Times hold no pointers, so freeing the array is enough. The schemas and diaries have memory
  // behind each item and need their own release functions.
  std::free(times.items);
  FreeWorkflowSchemaRefList(&schemas, 0);
  FreeTextList(&diaries, 0);
}

// Nothing asked for, everything filled by the host: the library releases it all (LSan).
ZQCountedStringList *HostNames(std::vector<std::string> names) {
  // The header is on the heap as well as the strings, since a schema reference points to it and
  // its receiver must release both.
  auto *counted = static_cast<ZQCountedStringList *>(std::calloc(1, sizeof(ZQCountedStringList)));
  *counted = zq::testhost::CountedStrings(names);
  return counted;
}
// Each call allocates a new item and a new text, so two lists made here never share memory and can
// be released separately. The receiver owns them.
ZQFilterActionList TextActions() {
  ZQFilterActionList list{1, static_cast<ZQFilterAction *>(std::calloc(1, sizeof(ZQFilterAction)))};
  list.items[0].kind = 3;
  list.items[0].u.text = strdup("Hello");
  return list;
}
// The property is zeroed, so its kind is 0 and only the array has to be released.
ZQPropertyList OneProperty() {
  return {1, static_cast<ZQPropertyValue *>(std::calloc(1, sizeof(ZQPropertyValue)))};
}

// Every pointer put into the answers below is memory that no output is there to receive. The
// return value and status are checked here; a block left behind is for the leak check to report
// when the program ends.
TEST(EscalationMultiple, NothingAskedForLeavesNothingBehind) {
  Host &host = EscalationHost();
  Answer<ZQGetEscalationReturn>(host, kGetSlot, [](ZQGetEscalationReturn &r) {
    r.forms.kind = 1;
    ZQCountedStringList *counted = HostNames({"Orders"});
    std::memcpy(static_cast<void *>(&r.forms.u.names), &counted, sizeof counted);
    r.qualifier.operation = 3;
    // A second node under the first, so that releasing the query has to follow the tree and not
    // stop at the top.
    r.qualifier.u.negated =
        static_cast<ZQQualifierStruct *>(std::calloc(1, sizeof(ZQQualifierStruct)));
    r.actions = TextActions();
    r.elseActions = TextActions();
    // The length counts the NUL: "Help" has 4 letters and is given as 5, "Diary" as 6.
    r.helpText = {5, strdup("Help")};
    r.changeDiary = {6, strdup("Diary")};
    r.properties = OneProperty();
  });
  Caller c;
  // No escalation called "Any" was created: the answer above takes the place of the store, so the
  // read still succeeds.
  EXPECT_EQ(Outputs{}.Get(&c.context, "Any", &c.status), 0u);

  Answer<ZQGetMultipleEscalationsReturn>(
      host, kMultipleSlot, [](ZQGetMultipleEscalationsReturn &r) {
        r.flags = {1, static_cast<uint8_t *>(std::calloc(1, 1))};
        r.times = {1, static_cast<ZQEscalationTime *>(std::calloc(1, sizeof(ZQEscalationTime)))};
        r.forms = {1, static_cast<ZQWorkflowSchemaRef *>(
                          std::calloc(1, sizeof(ZQWorkflowSchemaRef)))};
        r.forms.items[0].kind = 1;
        ZQCountedStringList *counted = HostNames({"Orders", "Lines"});
        std::memcpy(static_cast<void *>(&r.forms.items[0].u.names), &counted, sizeof counted);
        // Two levels of lists: the outer array, then the actions with their text inside. Releasing
        // the outer array alone would lose the rest.
        r.actions = {1, static_cast<ZQFilterActionList *>(std::calloc(1, sizeof(ZQFilterActionList)))};
        r.actions.items[0] = TextActions();
        r.helpTexts = zq::testhost::CountedStrings({"Help"});
        r.changeDiaries = zq::testhost::CountedStrings({"Diary"});
        r.timestamps = {1, static_cast<ZQTimestamp *>(std::calloc(1, sizeof(ZQTimestamp)))};
        r.owners = {1, static_cast<ZQAccountName *>(std::calloc(1, sizeof(ZQAccountName)))};
        r.properties = {1, static_cast<ZQPropertyList *>(std::calloc(1, sizeof(ZQPropertyList)))};
        r.properties.items[0] = OneProperty();
      });
  Caller m;
  EXPECT_EQ(Lists{}.Get(&m.context, nullptr, &m.status), 0u);
  EXPECT_EQ(m.status.count, 0u);
}

// A reference the caller's names cannot hold (a host name of 300 bytes): 103, and the whole list
// handed over in the caller's form, released as such.
TEST(EscalationMultiple, AnOverlongHostNameGives103AndAListWhollyInTheCallersForm) {
  Host &host = EscalationHost();
  Answer<ZQGetMultipleEscalationsReturn>(
      host, kMultipleSlot, [](ZQGetMultipleEscalationsReturn &r) {
        // Three references on purpose: one before the name that is too long, the one with it, and
        // one after, to show what becomes of each.
        r.forms = {3, static_cast<ZQWorkflowSchemaRef *>(
                          std::calloc(3, sizeof(ZQWorkflowSchemaRef)))};
        const std::vector<std::vector<std::string>> names = {
            {"Orders"}, {std::string(299, 'x')}, {"Lines", "Items"}};
        for (uint32_t i = 0; i < 3; ++i) {
          r.forms.items[i].kind = 1;
          ZQCountedStringList *counted = HostNames(names[i]);
          // The pointer is stored bytewise because the field's declared type is the caller's name
          // list and not the counted list.
          std::memcpy(static_cast<void *>(&r.forms.items[i].u.names), &counted, sizeof counted);
        }
        r.enables = {1, static_cast<uint32_t *>(std::calloc(1, sizeof(uint32_t)))};
      });
  Caller c;
  Lists l;
  ZQWorkflowSchemaRefList schemas{};
  ZQIntList enables{};
  l.schemas = &schemas;
  l.enables = &enables;
  // The call reports the error and still hands over its lists, so the caller has to release them
  // even though the result is 2.
  EXPECT_EQ(l.Get(&c.context, nullptr, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, 103, ""}}));
  ASSERT_EQ(schemas.count, 3u);
  EXPECT_EQ(zq::test::NameStrings(schemas.items[0].u.names), std::vector<std::string>{"Orders"});
  // The name in this reference does not fit, so its list is empty. The next one would fit ("Lines"
  // and "Items") but is empty too, as it comes after the failure. Both are real lists and not
  // null, so they can be read and released like the first.
  EXPECT_EQ(schemas.items[1].u.names->count, 0u);
  EXPECT_EQ(schemas.items[2].u.names->count, 0u);
  EXPECT_EQ(enables.count, 1u);  // the others handed over all the same
  // This walks all three items as name lists. An item still in the host's form would be misread
  // here, which is why the list must be converted to its end even after a failure.
  FreeWorkflowSchemaRefList(&schemas, 0);
  FreeIntList(&enables, 0);
}

// --- Defaults, copies and borrowed inputs as the host receives them

TEST(EscalationRecords, AbsentArgumentsReachTheRecordWithTheirDefaults) {
  Attributes a;
  const uint32_t zero = 0;
  struct Case {
    const char *what;
    std::function<void(Change &)> give;
    uint32_t mask;
    // The whole time the host must receive: the default {1, {300}} when only enable is given,
    // otherwise the caller's own.
    ZQEscalationTime time;
    uint32_t enable;
  };
  const std::vector<Case> cases = {
      {"enable 0 alone", [&](Change &s) { s.enable = &zero; }, 8, {1, {300}}, 0},
      {"a time of kind 2 alone", [&](Change &s) { s.time = &a.time; }, 2, a.time, 1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Host &host = EscalationHost();  // one inspector per case
    ASSERT_EQ(CreatePlain("Nightly"), 0u);
    // Proves that the inspector ran. If the call never reached the host, the expectations inside
    // it would be skipped and would not fail.
    bool seen = false;
    // Looks at the record during the call. That matters for the pointers in it, which belong to
    // the library or the caller and need not outlive the call.
    Inspect<ZQSetEscalationArgs>(host, kSetSlot, [&](const ZQSetEscalationArgs &r) {
      seen = true;
      EXPECT_EQ(r.mask, k.mask);
      // Compares the bytes after the interval as well, which a comparison by field would miss.
      EXPECT_EQ(std::memcmp(&r.time, &k.time, sizeof r.time), 0);  // all 20 bytes
      EXPECT_EQ(r.enable, k.enable);
      EXPECT_EQ(r.forms.kind, 0u);
      EXPECT_EQ(r.qualifier.operation, 0u);
      EXPECT_EQ(r.actions.count + r.elseActions.count + r.properties.count, 0u);
      // These four absent texts arrive as empty strings, never as null.
      for (const char *text : {r.newName, r.helpText, r.owner, r.changeDiary}) {
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, "");
      }
      // These two stay null in the record, unlike the four texts above.
      EXPECT_EQ(r.firstText, nullptr);
      EXPECT_EQ(r.secondText, nullptr);
    });
    Caller c;
    Change change;
    k.give(change);
    ASSERT_EQ(change.Set(&c.context, "Nightly", &c.status), 0u);
    EXPECT_TRUE(seen);
  }

  Host &host = EscalationHost();
  bool seen = false;
  // The create has its own record type, but the same rules hold: absent texts are empty, the
  // schema kind is 0 and enable is 1.
  Inspect<ZQCreateEscalationArgs>(host, kCreateSlot, [&](const ZQCreateEscalationArgs &r) {
    seen = true;
    EXPECT_EQ(std::memcmp(&r.time, &kHourly, sizeof r.time), 0);
    EXPECT_EQ(r.forms.kind, 0u);
    EXPECT_EQ(r.enable, 1u);
    for (const char *text : {r.helpText, r.owner, r.changeDiary}) {
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text, "");
    }
    EXPECT_EQ(r.firstText, nullptr);
    EXPECT_EQ(r.secondText, nullptr);
  });
  ASSERT_EQ(CreatePlain("Second"), 0u);
  EXPECT_TRUE(seen);
}

// Pins down who owns what while a change is under way, by comparing addresses in the record with
// those of the caller. A copy may be altered and released by the library; borrowed memory must
// stay as the caller gave it.
TEST(EscalationRecords, PropertiesAndSchemasAreCopiedActionsAndTheQueryBorrowed) {
  Host &host = EscalationHost();
  ASSERT_EQ(CreatePlain("Nightly"), 0u);
  Attributes a;
  const char *help = "Help";
  bool seen = false;
  // The addresses are compared inside the call because the library's copies exist only for its
  // duration as far as the caller is concerned.
  Inspect<ZQSetEscalationArgs>(host, kSetSlot, [&](const ZQSetEscalationArgs &r) {
    seen = true;
    EXPECT_EQ(r.actions.items, a.actions.items);  // the caller's header
    EXPECT_EQ(r.elseActions.items, a.elseActions.items);
    EXPECT_NE(r.properties.items, a.properties.items);
    EXPECT_EQ(r.qualifier.u.negated, &a.inner);  // the node copied, its tree the caller's
    // The same pointer, so the text is borrowed and not duplicated.
    EXPECT_EQ(r.helpText, help);
    ASSERT_EQ(r.forms.kind, 1u);
    // The record's field keeps the caller's pointer type although a counted string list is behind
    // it, hence the cast. Reading it as a name list would give garbage.
    const auto *counted = reinterpret_cast<const ZQCountedStringList *>(r.forms.u.names);
    ASSERT_NE(static_cast<const void *>(counted), static_cast<const void *>(&a.schemaList));
    ASSERT_EQ(counted->count, 2u);
    EXPECT_EQ(counted->items[0].length, 7u);  // "Orders" and its NUL
    EXPECT_STREQ(counted->items[0].bytes, "Orders");
  });
  Caller c;
  Change all;
  all.schemas = &a.schemas;
  all.query = &a.query;
  all.actions = &a.actions;
  all.elseActions = &a.elseActions;
  all.properties = &a.properties;
  all.helpText = help;
  ASSERT_EQ(all.Set(&c.context, "Nightly", &c.status), 0u);
  EXPECT_TRUE(seen);
  // Six arguments were given, so the mask is 4 + 16 + 32 + 64 + 128 + 1024 = 1268; time, enable,
  // new name, owner and diary stay out of it.
  EXPECT_EQ(Sent<ZQSetEscalationArgs>(host, kSetSlot).mask, 4u | 16u | 32u | 64u | 128u | 1024u);
  // The conversion to the host's form replaced the pointer only in the library's copy. The
  // caller's own reference still leads to the caller's list.
  EXPECT_EQ(a.schemas.u.names, &a.schemaList);
  EXPECT_EQ(a.actions.items[0].u.text, a.text);
}

// --- Checks, in their order, before the host

TEST(EscalationChecks, LimitsAndTheirOrder) {
  Host &host = EscalationHost();
  ASSERT_EQ(CreatePlain("Nightly"), 0u);
  const uint32_t v0 = 0, v2 = 2;
  // The kinds on either side of 1, the one kind these operations accept in a reference that is
  // sent.
  const ZQWorkflowSchemaRef none{0, {nullptr}}, two{2, {nullptr}};
  // One character above the bound of 254.
  const std::string longName(255, 'n');
  using Case = zq::test::CheckCase<Change>;
  // Each row holds a label, the arguments, whether it is a create (true) or a set (false), the
  // result and the status entries. Kind 0 alone leaves a set with nothing to change and ends with
  // 54 and result 1, as does giving the escalation its own name again. Rows with two errors show
  // the order, because only the first one is reported.
  const std::vector<Case> cases = {
      {"kind 0 alone", [&](Change &s) { s.schemas = &none; }, false, 1, {{1, 54, ""}}},
      {"kind 0 with an enable",
       [&](Change &s) {
         // With an enable beside it the set does have something to change, so the kind is now
         // checked and gives 8923 in place of 54.
         s.schemas = &none;
         s.enable = &v0;
       },
       false, 2, {{2, 8923, ""}}},
      {"kind 2", [&](Change &s) { s.schemas = &two; }, false, 2, {{2, 8923, ""}}},
      {"enable 2", [&](Change &s) { s.enable = &v2; }, false, 2, {{2, 251, ""}}},
      {"kind before enable",
       [&](Change &s) {
         // Both values are wrong, and only the kind is reported: it is checked before enable.
         s.schemas = &two;
         s.enable = &v2;
       },
       false, 2, {{2, 8923, ""}}},
      {"enable before a long owner",
       [&](Change &s) {
         // Enable is reported and not the owner, although the owner was given first: the order is
         // that of the checks, not of the caller.
         s.owner = longName.c_str();
         s.enable = &v2;
       },
       false, 2, {{2, 251, ""}}},
      {"long owner", [&](Change &s) { s.owner = longName.c_str(); }, false, 2, {{2, 103, ""}}},
      {"long new name", [&](Change &s) { s.newName = longName.c_str(); }, false, 2,
       {{2, 103, ""}}},
      {"only its own name again", [&](Change &s) { s.newName = "Nightly"; }, false, 1,
       {{1, 54, ""}}},
      {"create without a time", [](Change &) {}, true, 2, {{2, 233, ""}}},
      {"create without a time, enable 2 and a long owner",
       [&](Change &s) {
         // The missing time wins over both other errors, so a create checks it ahead of enable and
         // owner.
         s.enable = &v2;
         s.owner = longName.c_str();
       },
       true, 2, {{2, 233, ""}}},
      {"create enable 2",
       [&](Change &s) {
         s.time = &kHourly;
         s.enable = &v2;
       },
       true, 2, {{2, 251, ""}}},
      {"create kind 0",
       [&](Change &s) {
         s.time = &kHourly;
         s.schemas = &none;
       },
       true, 2, {{2, 8923, ""}}},
      {"create enable 0",
       [&](Change &s) {
         // The one row that succeeds: 0 is a valid enable, and a create accepts it without any
         // entry.
         s.time = &kHourly;
         s.enable = &v0;
       },
       true, 0, {}},
  };
  // Takes both slots because the rows mix sets and creates.
  zq::test::RunCheckCases(host, cases, "Nightly", kSetSlot, kCreateSlot);
}

TEST(EscalationChecks, NamesAboveTheirBoundNeverReachTheHost) {
  Host &host = EscalationHost();
  // 255 and 254 characters: the first must be stopped, the second let through.
  const std::string longName(255, 'n'), longest(254, 'n');
  const uint32_t one = 1;
  Outputs o;
  ZQNameList names{};
  const std::vector<std::function<uint32_t(Caller &)>> calls = {
      [&](Caller &c) { return o.Get(&c.context, longName.c_str(), &c.status); },
      [&](Caller &c) {
        Change s;
        // The time is given so that the name is the only thing wrong; without it the create would
        // end with 233.
        s.time = &kHourly;
        return s.Create(&c.context, longName.c_str(), &c.status);
      },
      [&](Caller &c) { return ZQIDeleteEscalation(&c.context, longName.c_str(), 0, &c.status); },
      [&](Caller &c) {
        Change s;
        // Gives the set something to change, so that it ends with 103 for the name and not with 54
        // for an empty change.
        s.enable = &one;
        return s.Set(&c.context, longName.c_str(), &c.status);
      },
      [&](Caller &c) {
        // The long name here is the form to list by and not an escalation, and it is held to the
        // same bound.
        return ZQIGetListEscalation(&c.context, longName.c_str(), 0, nullptr, &names, &c.status);
      },
  };
  zq::test::ExpectStoppedBeforeTheHost(host, calls, {kGetSlot, kSetSlot, kCreateSlot, kDeleteSlot, kListSlot}, 103);
  Caller c;
  // A name of exactly 254 characters is still accepted, which fixes the bound from the other side.
  EXPECT_EQ(CreatePlain(longest.c_str()), 0u);
  host.ClearCalls();
  // A list without a place for its result is refused with 105 before anything is sent, as the
  // empty record of calls shows.
  EXPECT_EQ(ZQIGetListEscalation(&c.context, nullptr, 0, nullptr, nullptr, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, 105, ""}}));
  EXPECT_TRUE(host.CallsOf(kListSlot).empty());
}

// --- Failures of the host, the permission and the copies

TEST(EscalationFailures, RefusalAndHostFailureGive9905WithTheirDetails) {
  Host &host = EscalationHost();
  ASSERT_EQ(CreatePlain("Nightly"), 0u);
  const uint32_t one = 1;
  ZQNameList names{};
  // Each row names the operation, its slot, a flag and the call. The flag is true for the three
  // operations that change the store and false for the three that read.
  zq::test::CheckHostFailureDetails(
      host,
      {
          {"ZQISetEscalation", kSetSlot, true,
           [&](ZQCallContext *c, ZQStatusList *s) {
             Change set;
             // A set needs at least one argument to get past its own checks and as far as the
             // host.
             set.enable = &one;
             return set.Set(c, "Nightly", s);
           }},
          {"ZQICreateEscalation", kCreateSlot, true,
           [&](ZQCallContext *c, ZQStatusList *s) {
             Change create;
             create.time = &kHourly;
             return create.Create(c, "X", s);
           }},
          {"ZQIDeleteEscalation", kDeleteSlot, true,
           [&](ZQCallContext *c, ZQStatusList *s) {
             return ZQIDeleteEscalation(c, "Nightly", 0, s);
           }},
          {"ZQIGetEscalation", kGetSlot, false,
           [&](ZQCallContext *c, ZQStatusList *s) { return Outputs{}.Get(c, "Nightly", s); }},
          {"ZQIGetListEscalation", kListSlot, false,
           [&](ZQCallContext *c, ZQStatusList *s) {
             return ZQIGetListEscalation(c, nullptr, 0, nullptr, &names, s);
           }},
          {"ZQIGetMultipleEscalations", kMultipleSlot, false,
           [&](ZQCallContext *c, ZQStatusList *s) { return Lists{}.Get(c, nullptr, s); }},
      });
  // A failed list call leaves the caller's list empty, so there is nothing to release.
  EXPECT_EQ(names.count, 0u);
}

TEST(EscalationFailures, EveryCopyFailureEndsTheCallBeforeTheHost) {
  Host &host = EscalationHost();
  ASSERT_EQ(CreatePlain("Nightly"), 0u);
  host.SetLogging(false);  // the snapshots allocate too
  Attributes a;
  // Includes the schemas and the properties, which are copied for the host, so there are
  // allocations that can fail.
  Change all;
  all.time = &a.time;
  all.schemas = &a.schemas;
  all.actions = &a.actions;
  all.properties = &a.properties;
  // Two names to ask for, so that the multiple read has an input list to copy as well.
  const ZQNameList asked{2, a.schemaNames};
  ZQNameList names{};
  ZQIntList enables{};
  Lists l;
  l.enables = &enables;
  // Clears up after a call: frees the two output lists and removes "N", which only the create case
  // makes, so that another create of "N" starts from the same store. All four cases share it.
  const auto release = [&] {
    FreeNameList(&names, 0);
    FreeIntList(&enables, 0);
    host.definitions().Delete("escalation", "N");
  };
  const std::vector<zq::test::CopyCase> cases = {
      {"set", kSetSlot,
       [&](ZQCallContext *c, ZQStatusList *s) { return all.Set(c, "Nightly", s); }, release},
      {"create", kCreateSlot,
       [&](ZQCallContext *c, ZQStatusList *s) { return all.Create(c, "N", s); }, release},
      {"list", kListSlot,
       [&](ZQCallContext *c, ZQStatusList *s) {
         // The properties are passed only to give this call an input that has to be copied.
         return ZQIGetListEscalation(c, "", 0, &a.properties, &names, s);
       },
       release},
      {"multiple", kMultipleSlot,
       [&](ZQCallContext *c, ZQStatusList *s) { return l.Get(c, &asked, s); }, release},
  };
  for (const auto &k : cases) zq::test::CheckCopyFailures(host, k);
}

// --- The bytes of a change as the host receives them

TEST(EscalationBytes, OnlyEnableZeroSendsItsBitAndEveryDefault) {
  Host &host = EscalationHost();
  // A name of one letter keeps the expected bytes short: a length word of 1, then the letter
  // filled up with zeros to four bytes.
  ASSERT_EQ(CreatePlain("E"), 0u);
  host.ClearCalls();
  Caller c;
  Change only;
  const uint32_t zero = 0;
  // Since 0 is sent among many other zero words, mask 8 is the only thing in the bytes that marks
  // enable as changed.
  only.enable = &zero;
  ASSERT_EQ(only.Set(&c.context, "E", &c.status), 0u);
  // After the call context: name "E", mask 8, new name "", time {1, 300}, then eleven zero
  // words: schema kind 0, enable 0, query operation 0, two empty action lists, help text, owner,
  // diary, no properties, two null texts sent empty.
  std::vector<uint8_t> tail = {0, 0, 0, 1, 'E', 0, 0, 0, 0, 0, 0, 8,
                               0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0x2C};
  // Eleven words of four bytes add 44 to the 24 written out, 68 in all. The last of those 24 are
  // the interval with its high byte first: 0x012C is 256 + 44 = 300.
  tail.resize(tail.size() + 11 * 4, 0);
  zq::test::ExpectSentTail(host, kSetSlot, tail);
  // The complete list of calls in order, so an additional call to the host, such as a charset
  // query, would fail here.
  EXPECT_EQ(Slots(host.Calls()),
            (std::vector<uint16_t>{kVersion, kPermission, kBegin, kSetSlot, kEnd}));
}

}  // namespace
