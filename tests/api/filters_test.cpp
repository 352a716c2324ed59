// The filter operations on the test host: a filter created, changed one attribute at a time and
// read back through the host's definition store; the masks; the defaults of absent arguments;
// copied and borrowed inputs; the checks in their order; copy failures; the bytes of a change.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "api/frame.h"
#include "common/alloc.h"
#include "api/zqi.h"
#include "support/alloc_fault.h"
#include "testhost/filterhost.h"
#include "tests/api/definition_support.h"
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

// Slot numbers under which the test host receives the six filter operations. The tests use them to
// pick out recorded calls, to replace an answer and to prove that a rejected call never arrived.
constexpr uint16_t kGetSlot = 1555, kSetSlot = 1556, kCreateSlot = 1557, kDeleteSlot = 1558,
                   kListSlot = 1559, kMultipleSlot = 1629;
// Slots of the calls that surround a change. Only the exact call sequence at the end of the byte
// test needs them.
constexpr uint16_t kBegin = 1526, kEnd = 1527, kVersion = 1680, kPermission = 1686;

// Each test starts here, and a test that replaces an answer or inspects a record does so
// afterwards, on top of the filter answers installed by this function.
Host &FilterHost() {
  Host &host = InstallHost();
  zq::api::StoreServerCharset(65);  // no charset query in front of the calls
  zq::testhost::ServeFilters(host);
  return host;
}

// --- The caller's side: every attribute of a filter, in the caller's own memory.

struct Attributes {
  // The values differ from what a plain create stores, so a read back proves that the set took
  // effect: order 1000 against 0, execute mask 127 against 0, enable 0 against 1, trailing number
  // 77 against 0.
  uint32_t order = 1000;
  ZQName schemaNames[2] = {"Orders", "Lines"};
  // This list, like the others below, points at an array inside the same object. A copied
  // Attributes would still point into its source, so the tests build one in place and capture it
  // by reference.
  ZQNameList schemaList{2, schemaNames};
  ZQWorkflowSchemaRef schemas{1, {}};
  uint32_t executeMask = 127;
  uint32_t enable = 0;
  ZQQualifierStruct inner{};
  ZQQualifierStruct query{};
  // Exactly "Hello" and its NUL. It is a named array so that a test can compare its address with
  // the one the host sees and tell a copied text from a borrowed one.
  char text[6] = "Hello";
  ZQFilterAction actionItems[2]{};
  ZQFilterActionList actions{2, actionItems};
  ZQFilterAction elseItems[1]{};
  ZQFilterActionList elseActions{1, elseItems};
  ZQPropertyValue propertyItems[1]{};
  ZQPropertyList properties{1, propertyItems};
  uint32_t trailingNumber = 77;

  Attributes() {
    // Kind 1 is read through the names arm of the union, which the member initializer leaves null.
    schemas.u.names = &schemaList;
    inner.operation = 5;
    inner.u.id = 9;
    // A two-level tree: the outer node holds nothing but a pointer to the inner one. A read that
    // brought back only the top node would fail on operation 5 and id 9.
    query.operation = 3;
    query.u.negated = &inner;
    // One action owns a pointer (kind 3, text) and one holds a plain number (kind 10, flag), so
    // copying and reading back are tried on both arms of the union.
    actionItems[0].kind = 3;
    actionItems[0].u.text = text;
    actionItems[1].kind = 10;
    actionItems[1].u.flag = 1;
    elseItems[0].kind = 3;
    // Both action lists share one text buffer, and none of this memory comes from the heap. The
    // Free functions must therefore never be given an Attributes member.
    elseItems[0].u.text = text;
    propertyItems[0].propertyId = 90;
    propertyItems[0].value.kind = 2;
    propertyItems[0].value.u.integer = 91;
  }
};

// The arguments of a set (and a create), all absent.
struct Change {
  // Null means "not given". A pointer to 0 is a given value: the byte test points enable at 0 and
  // gets mask 16, while a null enable leaves that bit clear.
  const char *newName = nullptr;
  const uint32_t *order = nullptr;
  const ZQWorkflowSchemaRef *schemas = nullptr;
  const uint32_t *executeMask = nullptr;
  const uint32_t *enable = nullptr;
  const ZQQualifierStruct *query = nullptr;
  const ZQFilterActionList *actions = nullptr;
  const ZQFilterActionList *elseActions = nullptr;
  const char *helpText = nullptr;
  const char *owner = nullptr;
  const char *changeDiary = nullptr;
  const ZQPropertyList *properties = nullptr;
  const uint32_t *trailingNumber = nullptr;
  const char *trailingName = nullptr;

  // Passes the pointers on untouched, so the library call itself has to tell absent from given and
  // build the mask from that.
  uint32_t Set(ZQCallContext *context, const char *name, ZQStatusList *status) const {
    return ZQISetFilter(context, name, newName, order, schemas, executeMask, enable, query,
                        actions, elseActions, helpText, owner, changeDiary, properties,
                        trailingNumber, trailingName, status);
  }
  // The create's values: those given, else 0 (enable 1).
  uint32_t Create(ZQCallContext *context, const char *name, ZQStatusList *status) const {
    // The create takes its four numbers by value, so absence cannot be expressed and a default
    // stands in. A newName in the Change has no parameter here and is ignored.
    return ZQICreateFilter(context, name, order ? *order : 0, schemas,
                           executeMask ? *executeMask : 0, enable ? *enable : 1, query, actions,
                           elseActions, helpText, owner, changeDiary, properties,
                           trailingNumber ? *trailingNumber : 0, trailingName, status);
  }
};

// Everything a read can hand over, released at the end.
struct Read {
  // The starting values 99 and "x" are ones no test expects, so an output the read fails to write
  // shows up as a mismatch instead of passing by luck.
  uint32_t order = 99;
  ZQWorkflowSchemaRef schemas{};
  uint32_t executeMask = 99;
  uint32_t enable = 99;
  ZQQualifierStruct query{};
  ZQFilterActionList actions{};
  ZQFilterActionList elseActions{};
  char *helpText = nullptr;
  ZQTimestamp changed = 0;
  char owner[255] = "x";
  char lastChangedBy[255] = "x";
  char *changeDiary = nullptr;
  ZQPropertyList properties{};
  uint32_t trailingNumber = 99;
  char trailingName[255] = "x";

  // Runs even when the Get failed or a test ended early, which is why the lists start zeroed and
  // the two texts null. The structs are members of this object, so only what they point to may be
  // released.
  ~Read() {
    FreeWorkflowSchemaRef(&schemas, 0);
    FreeQualifierStruct(&query, 0);
    FreeFilterActionList(&actions, 0);
    FreeFilterActionList(&elseActions, 0);
    std::free(helpText);
    std::free(changeDiary);
    FreePropertyList(&properties, 0);
  }
  // Asks for every output at once. Use a fresh Read for each call: a second Get on the same object
  // would replace the heap pointers of the first before the destructor could free them.
  uint32_t Get(ZQCallContext *context, const char *name, ZQStatusList *status) {
    return ZQIGetFilter(context, name, &order, &schemas, &executeMask, &enable, &query, &actions,
                        &elseActions, &helpText, &changed, owner, lastChangedBy, &changeDiary,
                        &properties, &trailingNumber, trailingName, status);
  }
};

// A null list gives an empty vector, so an absent name list appears as a failed comparison and not
// as a crash in the test.
std::vector<std::string> Names(const ZQNameList *list) {
  std::vector<std::string> out;
  if (list == nullptr) return out;
  for (uint32_t i = 0; i < list->count; ++i) out.push_back(Slot(list->items[i]));
  return out;
}

// Uses a Caller of its own, so the entries of this preparing create cannot mix with the status
// that the test checks later.
uint32_t CreatePlain(const char *name) {
  Caller c;
  return Change{}.Create(&c.context, name, &c.status);
}

// --- Create, then every attribute changed on its own, each read back in its place

TEST(FilterStore, EveryAttributeSetAloneIsReadBackInItsPlace) {
  // One stored filter is carried through the whole test: created with defaults, changed attribute
  // by attribute, read once more as a whole, renamed, listed and deleted. Later steps depend on
  // the state left by the earlier ones.
  Host &host = FilterHost();
  ASSERT_EQ(CreatePlain("Route"), 0u);

  {  // Defaults of the create: enable 1, kind 0, empty lists and texts.
    Caller c;
    Read r;
    ASSERT_EQ(r.Get(&c.context, "Route", &c.status), 0u);
    EXPECT_EQ(c.status.count, 0u);
    EXPECT_EQ(r.order, 0u);
    EXPECT_EQ(r.schemas.kind, 0u);
    EXPECT_EQ(r.executeMask, 0u);
    EXPECT_EQ(r.enable, 1u);
    EXPECT_EQ(r.query.operation, 0u);
    EXPECT_EQ(r.actions.count + r.elseActions.count + r.properties.count, 0u);
    // A text that was never set is handed over as an allocated empty string, not as null, and Read
    // frees it like any other.
    ASSERT_NE(r.helpText, nullptr);
    EXPECT_STREQ(r.helpText, "");
    ASSERT_NE(r.changeDiary, nullptr);
    EXPECT_STREQ(r.changeDiary, "");
    EXPECT_STREQ(r.owner, "");
    EXPECT_STREQ(r.trailingName, "");
    EXPECT_EQ(r.trailingNumber, 0u);
    EXPECT_EQ(r.changed, zq::testhost::kFilterTime);
    EXPECT_STREQ(r.lastChangedBy, zq::testhost::kFilterChanger);
  }

  // Must outlive the case table, because the lambdas keep references to it and run later in the
  // loop.
  Attributes a;
  struct Case {
    // "bit" is the exact mask the set must send, "give" fills one argument, and "shows" checks the
    // read back. "shows" runs twice, after its own change and again after all the changes.
    const char *what;
    uint32_t bit;
    std::function<void(Change &)> give;
    std::function<void(const Read &)> shows;
  };
  // The bits double from 2 to 8192 in the order of the arguments. Bit 1 belongs to the new name,
  // which is tried last because it changes the name the other cases use.
  const std::vector<Case> cases = {
      {"order", 2, [&](Change &s) { s.order = &a.order; },
       [](const Read &r) { EXPECT_EQ(r.order, 1000u); }},
      {"schemas", 4, [&](Change &s) { s.schemas = &a.schemas; },
       [](const Read &r) {
         // A failing ASSERT in a lambda leaves only the lambda. It protects the union access on
         // the next line, and the test then goes on with the next case.
         ASSERT_EQ(r.schemas.kind, 1u);
         EXPECT_EQ(Names(r.schemas.u.names), (std::vector<std::string>{"Orders", "Lines"}));
       }},
      {"execute mask", 8, [&](Change &s) { s.executeMask = &a.executeMask; },
       [](const Read &r) { EXPECT_EQ(r.executeMask, 127u); }},
      {"enable", 16, [&](Change &s) { s.enable = &a.enable; },
       [](const Read &r) { EXPECT_EQ(r.enable, 0u); }},
      {"query", 32, [&](Change &s) { s.query = &a.query; },
       [](const Read &r) {
         ASSERT_EQ(r.query.operation, 3u);
         // Guards the two checks below, which would otherwise read through a null pointer when the
         // nested node was lost.
         ASSERT_NE(r.query.u.negated, nullptr);
         EXPECT_EQ(r.query.u.negated->operation, 5u);
         EXPECT_EQ(r.query.u.negated->u.id, 9u);
       }},
      {"actions", 64, [&](Change &s) { s.actions = &a.actions; },
       [](const Read &r) {
         ASSERT_EQ(r.actions.count, 2u);
         EXPECT_STREQ(r.actions.items[0].u.text, "Hello");
         EXPECT_EQ(r.actions.items[1].kind, 10u);
         EXPECT_EQ(r.actions.items[1].u.flag, 1u);
       }},
      {"else actions", 128, [&](Change &s) { s.elseActions = &a.elseActions; },
       [](const Read &r) {
         ASSERT_EQ(r.elseActions.count, 1u);
         EXPECT_STREQ(r.elseActions.items[0].u.text, "Hello");
       }},
      {"help text", 256, [](Change &s) { s.helpText = "Help"; },
       [](const Read &r) { EXPECT_STREQ(r.helpText, "Help"); }},
      {"owner", 512, [](Change &s) { s.owner = "Owner"; },
       [](const Read &r) { EXPECT_STREQ(r.owner, "Owner"); }},
      {"change diary", 1024, [](Change &s) { s.changeDiary = "Diary"; },
       [](const Read &r) { EXPECT_STREQ(r.changeDiary, "Diary"); }},
      {"properties", 2048, [&](Change &s) { s.properties = &a.properties; },
       [](const Read &r) {
         ASSERT_EQ(r.properties.count, 1u);
         EXPECT_EQ(r.properties.items[0].value.u.integer, 91);
       }},
      {"trailing number", 4096, [&](Change &s) { s.trailingNumber = &a.trailingNumber; },
       [](const Read &r) { EXPECT_EQ(r.trailingNumber, 77u); }},
      {"trailing name", 8192, [](Change &s) { s.trailingName = "Tail"; },
       [](const Read &r) { EXPECT_STREQ(r.trailingName, "Tail"); }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    // Drops the calls of the previous case, so the record examined below belongs to this set.
    host.ClearCalls();
    Caller c;
    // A new Change for each case keeps every other argument null. That is what allows the mask to
    // be compared for equality with a single bit.
    Change change;
    k.give(change);
    ASSERT_EQ(change.Set(&c.context, "Route", &c.status), 0u);
    // The record carries every attribute, given or not, and only the mask tells the host which
    // ones count. An absent new name travels as "" with bit 1 clear.
    const auto &sent = Sent<ZQSetFilterArgs>(host, kSetSlot);
    EXPECT_EQ(sent.mask, k.bit);
    EXPECT_STREQ(sent.newName, "");
    if (k.bit != 16) {
      EXPECT_EQ(sent.enable, 1u);  // an absent enable sends 1, its bit clear
    }
    Read r;
    ASSERT_EQ(r.Get(&c.context, "Route", &c.status), 0u);
    k.shows(r);
  }
  Caller c;
  {
    Read r;
    ASSERT_EQ(r.Get(&c.context, "Route", &c.status), 0u);
    // Shows that no change disturbed another. Enable is set to 0 in the fourth case, and the nine
    // sets after it carry enable 1 with bit 16 clear, so a host or mask error would turn the
    // stored 0 back into 1.
    for (const Case &k : cases) {
      SCOPED_TRACE(k.what);
      k.shows(r);
    }
  }

  Change rename;
  rename.newName = "Renamed";
  host.ClearCalls();
  ASSERT_EQ(rename.Set(&c.context, "Route", &c.status), 0u);
  EXPECT_EQ(Sent<ZQSetFilterArgs>(host, kSetSlot).mask, 1u);
  // The list holds the new name alone, so the rename moved the definition and did not leave a
  // second one behind.
  EXPECT_EQ(host.definitions().Names("filter"), std::vector<std::string>{"Renamed"});

  ZQNameList names{};
  ASSERT_EQ(ZQIGetListFilter(&c.context, nullptr, 0, nullptr, &names, &c.status), 0u);
  // A null form name is sent as an empty string, as the absent texts of a set are.
  EXPECT_STREQ(Sent<ZQGetListBySchemaArgs>(host, kListSlot).formName, "");
  EXPECT_EQ(Names(&names), std::vector<std::string>{"Renamed"});
  FreeNameList(&names, 0);
  ASSERT_EQ(ZQIDeleteFilter(&c.context, "Renamed", 6, &c.status), 0u);
  // The option is checked only for arriving unchanged.
  EXPECT_EQ(Sent<ZQDeleteByNameArgs>(host, kDeleteSlot).option, 6u);
  EXPECT_TRUE(host.definitions().Names("filter").empty());
  // The same Caller has already been through several calls, yet exactly one entry is expected: the
  // status describes the last call alone. The return value 2 equals the severity of that entry.
  EXPECT_EQ(ZQIDeleteFilter(&c.context, "Renamed", 0, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, zq::testhost::kNoSuchFilter, ""}}));
}

// --- Masks

struct Outputs {
  // The counterpart of Read with every output null, which means "not asked for". A test points
  // single members at storage it owns and must release what arrives there.
  uint32_t *order = nullptr;
  ZQWorkflowSchemaRef *schemas = nullptr;
  uint32_t *executeMask = nullptr;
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
  uint32_t *trailingNumber = nullptr;
  char *trailingName = nullptr;

  uint32_t Get(ZQCallContext *context, const char *name, ZQStatusList *status) const {
    return ZQIGetFilter(context, name, order, schemas, executeMask, enable, query, actions,
                        elseActions, helpText, changed, owner, lastChangedBy, changeDiary,
                        properties, trailingNumber, trailingName, status);
  }
};

TEST(FilterMasks, EachReadOutputAskedAloneSendsItsBit) {
  Host &host = FilterHost();
  ASSERT_EQ(CreatePlain("Route"), 0u);
  // Storage shared by all cases. It has to outlive the table, whose lambdas refer to it, and its
  // destructor frees what is left at the end.
  Read r;
  struct Case {
    const char *what;
    // The numbering is that of the read and not of the set: the query is bit 1 here but 32 in a
    // set, and the owner is 64 here but 512 there.
    uint32_t bit;
    std::function<void(Outputs &)> ask;
  };
  // A bit of 0 stands for an output that has no bit of its own. It is filled all the same, as the
  // order shows at the end of this test, where only the owner's 64 is sent.
  const std::vector<Case> cases = {
      {"order", 0, [&](Outputs &o) { o.order = &r.order; }},
      {"schemas", 0, [&](Outputs &o) { o.schemas = &r.schemas; }},
      {"execute mask", 0, [&](Outputs &o) { o.executeMask = &r.executeMask; }},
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
      {"trailing number", 0, [&](Outputs &o) { o.trailingNumber = &r.trailingNumber; }},
      {"trailing name", 0, [&](Outputs &o) { o.trailingName = r.trailingName; }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    host.ClearCalls();
    Caller c;
    Outputs o;
    k.ask(o);
    ASSERT_EQ(o.Get(&c.context, "Route", &c.status), 0u);
    EXPECT_EQ(Sent<ZQGetByNameArgs>(host, kGetSlot).mask, k.bit);
    // The storage lives on after this case, so the pointers are cleared once freed. Otherwise the
    // next round or the destructor would free the same block again.
    std::free(r.helpText);
    std::free(r.changeDiary);
    r.helpText = r.changeDiary = nullptr;
  }
  // The owner buffer and the order pointer: mask 64, both filled.
  Caller c;
  Outputs o;
  // Both starting values differ from the expected ones, so "" and 0 can only come from the read:
  // "stale" has to be overwritten and 5 has to become 0.
  char owner[255] = "stale";
  uint32_t order = 5;
  o.owner = owner;
  o.order = &order;
  ASSERT_EQ(o.Get(&c.context, "Route", &c.status), 0u);
  EXPECT_EQ(Sent<ZQGetByNameArgs>(host, kGetSlot).mask, 64u);
  EXPECT_STREQ(owner, "");
  EXPECT_EQ(order, 0u);
}

// A host text whose counted bytes do not end in NUL is grown by one byte and terminated; when it
// cannot grow, 300 is added and the caller gets no text.
TEST(FilterTexts, HandedOverTextsEndInNul) {
  Host &host = FilterHost();
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    Answer<ZQGetFilterReturn>(host, kGetSlot, [fails](ZQGetFilterReturn &r) {
      // The block is exactly four bytes long, so writing a NUL behind the text would run past its
      // end. The read has to move the text to a larger block first.
      r.helpText.bytes = static_cast<char *>(std::malloc(4));
      std::memcpy(r.helpText.bytes, "Help", 4);
      r.helpText.length = 4;
      // A second output that has nothing to do with the text, used to show that the failed text
      // does not keep the others from the caller.
      r.order = 3;
      // Armed inside the answer, so that allocations made while sending the call are not counted.
      // The first one after the reply is the growth of the text.
      if (fails) zq_alloc_fail_nth(1);
    });
    Caller c;
    Outputs o;
    char *help = nullptr;
    uint32_t order = 0;
    o.helpText = &help;
    o.order = &order;
    const uint32_t rc = o.Get(&c.context, "Any", &c.status);
    // Disarmed before the checks, because they allocate too and could otherwise meet the planned
    // failure.
    zq_alloc_fail_nth(0);
    EXPECT_EQ(order, 3u);
    if (fails) {
      EXPECT_EQ(rc, 2u);
      EXPECT_EQ(c.status.Entries(), (Entries{{2, 300, ""}}));
      // The caller receives null and not an unterminated text, so the free below has nothing to do
      // in this round.
      EXPECT_EQ(help, nullptr);
    } else {
      EXPECT_EQ(rc, 0u);
      EXPECT_STREQ(help, "Help");
    }
    std::free(help);
  }
}

// The outputs of a multiple read, all absent.
struct Lists {
  // As with Outputs, null means "not asked for". The members follow the order of the arguments of
  // the multiple read.
  ZQFlagByteList *found = nullptr;
  ZQNameList *foundNames = nullptr;
  ZQIntList *orders = nullptr;
  ZQWorkflowSchemaRefList *schemas = nullptr;
  ZQIntList *executeMasks = nullptr;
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
  ZQIntList *trailingNumbers = nullptr;
  ZQNameList *trailingNames = nullptr;

  uint32_t Get(ZQCallContext *context, const ZQNameList *asked, ZQStatusList *status) const {
    return ZQIGetMultipleFilters(context, 0, asked, found, foundNames, orders, schemas,
                                 executeMasks, enables, queries, actions, elseActions, helpTexts,
                                 changed, owners, lastChangedBy, changeDiaries, properties,
                                 trailingNumbers, trailingNames, status);
  }
};

TEST(FilterMasks, EachMultipleOutputAskedAloneSendsItsBit) {
  Host &host = FilterHost();
  ZQFlagByteList found{};
  ZQNameList names{}, trailingNames{};
  // Each case asks for one output, so lists of the same type can share storage: this one serves
  // the orders, execute masks, enables and trailing numbers.
  ZQIntList ints{};
  ZQWorkflowSchemaRefList schemas{};
  ZQQualifierList queries{};
  ZQFilterActionListList actions{};
  ZQTextList texts{};
  ZQTimestampList times{};
  ZQAccountNameList accounts{};
  ZQPropertyListList properties{};
  struct Case {
    const char *what;
    uint32_t bit;
    std::function<void(Lists &)> ask;
  };
  // A third numbering, separate from those of the set and the single read. The bits double from 1
  // to 16384 in argument order, and the two trailing lists have none, so asking for them alone
  // sends mask 0.
  const std::vector<Case> cases = {
      {"found", 1, [&](Lists &l) { l.found = &found; }},
      {"found names", 2, [&](Lists &l) { l.foundNames = &names; }},
      {"orders", 4, [&](Lists &l) { l.orders = &ints; }},
      {"schemas", 8, [&](Lists &l) { l.schemas = &schemas; }},
      {"execute masks", 16, [&](Lists &l) { l.executeMasks = &ints; }},
      {"enables", 32, [&](Lists &l) { l.enables = &ints; }},
      {"queries", 64, [&](Lists &l) { l.queries = &queries; }},
      {"actions", 128, [&](Lists &l) { l.actions = &actions; }},
      {"else actions", 256, [&](Lists &l) { l.elseActions = &actions; }},
      {"help texts", 512, [&](Lists &l) { l.helpTexts = &texts; }},
      {"changed", 1024, [&](Lists &l) { l.changed = &times; }},
      {"owners", 2048, [&](Lists &l) { l.owners = &accounts; }},
      {"last changed by", 4096, [&](Lists &l) { l.lastChangedBy = &accounts; }},
      {"change diaries", 8192, [&](Lists &l) { l.changeDiaries = &texts; }},
      {"properties", 16384, [&](Lists &l) { l.properties = &properties; }},
      {"trailing numbers", 0, [&](Lists &l) { l.trailingNumbers = &ints; }},
      {"trailing names", 0, [&](Lists &l) { l.trailingNames = &trailingNames; }},
  };
  ZQNameList none{};  // count 0: an empty list is sent
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    host.ClearCalls();
    Caller c;
    Lists l;
    k.ask(l);
    ASSERT_EQ(l.Get(&c.context, &none, &c.status), 0u);
    const auto &sent = Sent<ZQGetMultipleByNamesArgs>(host, kMultipleSlot);
    EXPECT_EQ(sent.mask, k.bit);
    // The count is checked next to the mask to show that the caller's empty list arrives empty.
    EXPECT_EQ(sent.names.count, 0u);
  }
}

// --- The multiple read's hand-over

TEST(FilterMultiple, ListsAreHandedOverInTheCallersForm) {
  Host &host = FilterHost();
  Answer<ZQGetMultipleFiltersReturn>(host, kMultipleSlot, [](ZQGetMultipleFiltersReturn &r) {
    // Every block in the reply comes from the malloc family, because ownership leaves the
    // callback: a block ends up with the caller or is released with the reply.
    r.orders = {1, static_cast<uint32_t *>(std::calloc(1, sizeof(uint32_t)))};
    r.orders.items[0] = 400;
    // One reference of kind 1 in the host's counted form.
    r.forms = {1, static_cast<ZQWorkflowSchemaRef *>(std::calloc(1, sizeof(ZQWorkflowSchemaRef)))};
    // The list head needs a heap block of its own, since the reference keeps a pointer to it after
    // this callback has returned.
    auto *counted = static_cast<ZQCountedStringList *>(std::calloc(1, sizeof(ZQCountedStringList)));
    *counted = zq::testhost::CountedStrings({"Orders"});
    r.forms.items[0].kind = 1;
    // The field is declared as a pointer to the caller's kind of list but carries a pointer to a
    // counted list. Copying the pointer's own bytes stores it without converting the type, and
    // sizeof counted is therefore the size of a pointer.
    std::memcpy(static_cast<void *>(&r.forms.items[0].u.names), &counted, sizeof counted);
    // A help text counted without its NUL, a diary list of count 0.
    r.helpTexts = zq::testhost::CountedStrings({"Help"});
    // The helper's block is replaced by one of exactly four bytes, so a conversion that relied on
    // a NUL behind the counted bytes would read beyond the block.
    std::free(r.helpTexts.items[0].bytes);
    r.helpTexts.items[0].bytes = static_cast<char *>(std::malloc(4));
    std::memcpy(r.helpTexts.items[0].bytes, "Help", 4);  // no room for a NUL
    r.helpTexts.items[0].length = 4;
    // These numbers reach the caller as the trailing numbers: the 5 stored here is expected in
    // that list below.
    r.extraNumbers = {1, static_cast<uint32_t *>(std::calloc(1, sizeof(uint32_t)))};
    r.extraNumbers.items[0] = 5;
  });
  Caller c;
  Lists l;
  // The counts start at 9 and 3 with null items, so a list that is left alone fails the checks.
  // The diaries must go from 3 to 0 although the reply holds none.
  ZQIntList orders{9, nullptr}, trailing{9, nullptr};
  ZQWorkflowSchemaRefList schemas{};
  ZQTextList help{}, diaries{3, nullptr};
  l.orders = &orders;
  l.schemas = &schemas;
  l.helpTexts = &help;
  l.changeDiaries = &diaries;
  l.trailingNumbers = &trailing;
  ASSERT_EQ(l.Get(&c.context, nullptr, &c.status), 0u);
  EXPECT_EQ(c.status.count, 0u);
  // The trailing numbers were asked for too but add nothing to the mask: 4 + 8 + 512 + 8192 =
  // 8716. They are handed over nevertheless.
  EXPECT_EQ(Sent<ZQGetMultipleByNamesArgs>(host, kMultipleSlot).mask, 4u | 8u | 512u | 8192u);
  ASSERT_EQ(orders.count, 1u);
  EXPECT_EQ(orders.items[0], 400u);
  ASSERT_EQ(schemas.count, 1u);
  ASSERT_EQ(schemas.items[0].kind, 1u);
  // The names are read as a plain list of the caller's form, so the counted form of the reply was
  // converted on the way.
  EXPECT_EQ(Names(schemas.items[0].u.names), std::vector<std::string>{"Orders"});
  ASSERT_EQ(help.count, 1u);
  EXPECT_STREQ(help.items[0], "Help");  // terminated within its own block
  EXPECT_EQ(diaries.count, 0u);
  EXPECT_EQ(diaries.items, nullptr);
  ASSERT_EQ(trailing.count, 1u);
  EXPECT_EQ(trailing.items[0], 5u);
  // The diaries are not released here because their items were just checked to be null.
  FreeIntList(&orders, 0);
  FreeIntList(&trailing, 0);
  FreeWorkflowSchemaRefList(&schemas, 0);
  FreeTextList(&help, 0);
}

TEST(FilterMultiple, AFailedTextListAdds300AndLeavesItEmpty) {
  Host &host = FilterHost();
  Answer<ZQGetMultipleFiltersReturn>(host, kMultipleSlot, [](ZQGetMultipleFiltersReturn &r) {
    r.helpTexts = zq::testhost::CountedStrings({"a", "b"});
    r.orders = {1, static_cast<uint32_t *>(std::calloc(1, sizeof(uint32_t)))};
    zq_alloc_fail_nth(1);  // the text list's array, the first allocation after the reply
  });
  Caller c;
  Lists l;
  ZQTextList help{};
  ZQIntList orders{};
  l.helpTexts = &help;
  l.orders = &orders;
  const uint32_t rc = l.Get(&c.context, nullptr, &c.status);
  // Confirms that the planned failure really happened, without which the rest would prove nothing.
  // It is asked before the injection is switched off in the next line.
  EXPECT_NE(zq_alloc_failed(), 0);
  zq_alloc_fail_nth(0);
  EXPECT_EQ(rc, 2u);
  // One entry for the failed list, with severity 2 matching the return value.
  EXPECT_EQ(c.status.Entries(), (Entries{{2, 300, ""}}));
  EXPECT_EQ(help.count, 0u);
  EXPECT_EQ(help.items, nullptr);
  EXPECT_EQ(orders.count, 1u);  // the others handed over all the same
  FreeIntList(&orders, 0);
}

// --- Defaults, copies and borrowed inputs as the host receives them

TEST(FilterRecords, AbsentArgumentsReachTheRecordWithTheirDefaults) {
  Host &host = FilterHost();
  ASSERT_EQ(CreatePlain("Route"), 0u);
  // The checks sit in a callback. If the host were never called they would be skipped silently and
  // the test would pass, so the flag is tested after the call.
  bool seen = false;
  Inspect<ZQSetFilterArgs>(host, kSetSlot, [&](const ZQSetFilterArgs &a) {
    seen = true;
    // Only the trailing name is given, so 8192 is the whole mask and every other member must hold
    // its default.
    EXPECT_EQ(a.mask, 8192u);
    EXPECT_EQ(a.enable, 1u);
    EXPECT_EQ(a.order, 0u);
    EXPECT_EQ(a.forms.kind, 0u);
    EXPECT_EQ(a.qualifier.operation, 0u);
    EXPECT_EQ(a.actions.count + a.elseActions.count + a.properties.count, 0u);
    // The texts arrive as "" and never as null, so the host can read them without a null check.
    // The two texts checked further down are the exception and stay null.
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
  ASSERT_EQ(only.Set(&c.context, "Route", &c.status), 0u);
  EXPECT_TRUE(seen);

  // The create keeps a null trailing name; its texts are "" and its numbers as given.
  seen = false;
  Inspect<ZQCreateFilterArgs>(host, kCreateSlot, [&](const ZQCreateFilterArgs &a) {
    seen = true;
    // Unlike the other absent texts of the create, the trailing name keeps its null and is not
    // turned into "".
    EXPECT_EQ(a.extraName, nullptr);
    EXPECT_EQ(a.forms.kind, 0u);
    EXPECT_EQ(a.enable, 1u);
    for (const char *text : {a.helpText, a.owner, a.changeDiary}) {
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text, "");
    }
    EXPECT_EQ(a.firstText, nullptr);
  });
  ASSERT_EQ(CreatePlain("Second"), 0u);
  EXPECT_TRUE(seen);
}

TEST(FilterRecords, ListsAreCopiedTextsAndTheQueryNodeBorrowed) {
  Host &host = FilterHost();
  ASSERT_EQ(CreatePlain("Route"), 0u);
  Attributes a;
  // Kept in a variable so that the address itself can be compared in the callback: a help text is
  // passed through and not copied.
  const char *help = "Help";
  bool seen = false;
  Inspect<ZQSetFilterArgs>(host, kSetSlot, [&](const ZQSetFilterArgs &r) {
    seen = true;
    // Different addresses prove that the host received a copied array. The next check goes one
    // level deeper, to the text inside the first action.
    EXPECT_NE(r.actions.items, a.actions.items);
    EXPECT_NE(r.actions.items[0].u.text, a.text);  // deep
    EXPECT_NE(r.elseActions.items, a.elseActions.items);
    EXPECT_NE(r.properties.items, a.properties.items);
    EXPECT_EQ(r.qualifier.u.negated, &a.inner);  // the node copied, its tree the caller's
    EXPECT_EQ(r.helpText, help);
    // The reference arrives as kind 1 in the host's counted form, a copy of the caller's.
    ASSERT_EQ(r.forms.kind, 1u);
    // The field still has the caller's declared type, but at this point it holds a counted list,
    // so the pointer must be reinterpreted before its items are read.
    const auto *counted = reinterpret_cast<const ZQCountedStringList *>(r.forms.u.names);
    // If the address were the caller's own list, the cast above would be wrong for it, so this is
    // an ASSERT placed ahead of the item checks.
    ASSERT_NE(static_cast<const void *>(counted), static_cast<const void *>(&a.schemaList));
    ASSERT_EQ(counted->count, 2u);
    EXPECT_EQ(counted->items[1].length, 6u);  // "Lines" and its NUL
    EXPECT_STREQ(counted->items[1].bytes, "Lines");
  });
  Caller c;
  Change all;
  all.schemas = &a.schemas;
  all.query = &a.query;
  all.actions = &a.actions;
  all.elseActions = &a.elseActions;
  all.properties = &a.properties;
  all.helpText = help;
  ASSERT_EQ(all.Set(&c.context, "Route", &c.status), 0u);
  EXPECT_TRUE(seen);
  // 4 + 32 + 64 + 128 + 256 + 2048 = 2532: one bit for each of the six arguments given and nothing
  // else.
  EXPECT_EQ(Sent<ZQSetFilterArgs>(host, kSetSlot).mask, 4u | 32u | 64u | 128u | 256u | 2048u);
  // The caller's inputs untouched.
  EXPECT_EQ(a.schemas.u.names, &a.schemaList);
  EXPECT_STREQ(a.schemaNames[1], "Lines");
  // The caller's action still points at its own text, so the conversion worked on the copy and did
  // not swap or release anything in the original.
  EXPECT_EQ(a.actions.items[0].u.text, a.text);
}

// --- Checks, in their order, before the host

TEST(FilterChecks, LimitsAndTheirOrder) {
  Host &host = FilterHost();
  ASSERT_EQ(CreatePlain("Route"), 0u);
  // A Change holds pointers, so each limit value needs a variable that outlives the table. The
  // largest value shows that the order is compared as unsigned: read as -1 it would pass an upper
  // limit of 1000.
  const uint32_t v0 = 0, v1 = 1, v2 = 2, v127 = 127, v128 = 128, v1000 = 1000, v1001 = 1001,
                 vMax = 0xFFFFFFFFu;
  // The names pointer is null in both, which does no harm because these kinds are expected to be
  // turned down before the names matter.
  const ZQWorkflowSchemaRef none{0, {nullptr}}, two{2, {nullptr}};
  // One character above the bound: 254 characters and a NUL fill the 255-byte buffers used by the
  // reads.
  const std::string longName(255, 'n');
  struct Case {
    const char *what;
    std::function<void(Change &)> give;
    bool create;
    uint32_t rc;
    Entries entries;  // empty: reached the host
  };
  const std::vector<Case> cases = {
      {"order 1000", [&](Change &s) { s.order = &v1000; }, false, 0, {}},
      {"order 1001", [&](Change &s) { s.order = &v1001; }, false, 2, {{2, 169, ""}}},
      {"kind 0 alone", [&](Change &s) { s.schemas = &none; }, false, 1, {{1, 54, ""}}},
      {"kind 0 with an order",
       [&](Change &s) {
         // Kind 0 alone counts as no change and gives only warning 54. Together with an order the
         // call has something to change, goes on to the kind check and fails there with 8923.
         s.schemas = &none;
         s.order = &v1;
       },
       false, 2, {{2, 8923, ""}}},
      {"kind 2", [&](Change &s) { s.schemas = &two; }, false, 2, {{2, 8923, ""}}},
      {"mask 128", [&](Change &s) { s.executeMask = &v128; }, false, 2, {{2, 115, ""}}},
      {"enable 2", [&](Change &s) { s.enable = &v2; }, false, 2, {{2, 251, ""}}},
      {"order before mask",
       [&](Change &s) {
         // Both values are out of range, but a single entry is expected: the first failing check
         // ends the call, and the order is checked before the mask.
         s.order = &v1001;
         s.executeMask = &v128;
       },
       false, 2, {{2, 169, ""}}},
      {"order before a long owner",
       [&](Change &s) {
         // Same idea with a text: the 255-character owner would give 103, but the order's 169
         // comes first.
         s.owner = longName.c_str();
         s.order = &v1001;
       },
       false, 2, {{2, 169, ""}}},
      {"long owner with an order in bounds",
       [&](Change &s) {
         // The same owner with an order that passes. The 103 now appears, which proves that the
         // owner in the case above was at fault as well and was merely reached later.
         s.owner = longName.c_str();
         s.order = &v1000;
       },
       false, 2, {{2, 103, ""}}},
      {"long trailing name", [&](Change &s) { s.trailingName = longName.c_str(); }, false, 2,
       {{2, 103, ""}}},
      {"long new name", [&](Change &s) { s.newName = longName.c_str(); }, false, 2,
       {{2, 103, ""}}},
      {"only its own name again", [&](Change &s) { s.newName = "Route"; }, false, 1,
       {{1, 54, ""}}},
      {"create mask 127 enable 1",
       [&](Change &s) {
         // The upper limits of both values together: 127 is accepted here, and the next case shows
         // that 128 is not.
         s.executeMask = &v127;
         s.enable = &v1;
       },
       true, 0, {}},
      {"create mask 128", [&](Change &s) { s.executeMask = &v128; }, true, 2, {{2, 115, ""}}},
      {"create enable 2", [&](Change &s) { s.enable = &v2; }, true, 2, {{2, 251, ""}}},
      {"create order max", [&](Change &s) { s.order = &vMax; }, true, 2, {{2, 169, ""}}},
      {"create kind 0", [&](Change &s) { s.schemas = &none; }, true, 2, {{2, 8923, ""}}},
      {"create enable 0", [&](Change &s) { s.enable = &v0; }, true, 0, {}},
  };
  int created = 0;
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    host.ClearCalls();
    Caller c;
    Change change;
    k.give(change);
    // Every create gets a new name, New0, New1 and so on, so no case depends on what the host does
    // with a name it already holds.
    const std::string name = k.create ? "New" + std::to_string(created++) : "Route";
    const uint32_t rc = k.create ? change.Create(&c.context, name.c_str(), &c.status)
                                 : change.Set(&c.context, name.c_str(), &c.status);
    EXPECT_EQ(rc, k.rc);
    EXPECT_EQ(c.status.Entries(), k.entries);
    // An expected entry means that the host was not called, and this includes the warning 54 with
    // return value 1, not just the errors.
    EXPECT_EQ(host.CallsOf(k.create ? kCreateSlot : kSetSlot).size(), k.entries.empty() ? 1u : 0u);
  }
  host.ClearCalls();
  Caller c;
  Change order;
  order.order = &v1000;
  ASSERT_EQ(order.Set(&c.context, "Route", &c.status), 0u);
  EXPECT_EQ(Sent<ZQSetFilterArgs>(host, kSetSlot).mask, 2u);
}

TEST(FilterChecks, NamesAboveTheirBoundNeverReachTheHost) {
  Host &host = FilterHost();
  // The two sides of the bound: 255 characters are rejected by each call in the table, 254 are
  // accepted by the create further down.
  const std::string longName(255, 'n'), longest(254, 'n');
  const uint32_t one = 1;
  // No output is asked for, and the name is still checked.
  Outputs o;
  ZQNameList names{};
  const std::vector<std::function<uint32_t(Caller &)>> calls = {
      [&](Caller &c) { return o.Get(&c.context, longName.c_str(), &c.status); },
      [&](Caller &c) { return Change{}.Create(&c.context, longName.c_str(), &c.status); },
      [&](Caller &c) { return ZQIDeleteFilter(&c.context, longName.c_str(), 0, &c.status); },
      [&](Caller &c) {
        Change s;
        // Without an attribute the set would have nothing to change, which has a result of its own
        // (warning 54). The order leaves the name as the sole reason for the failure.
        s.order = &one;
        return s.Set(&c.context, longName.c_str(), &c.status);
      },
      [&](Caller &c) {
        return ZQIGetListFilter(&c.context, longName.c_str(), 0, nullptr, &names, &c.status);
      },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    host.ClearCalls();
    Caller c;
    EXPECT_EQ(calls[i](c), 2u);
    EXPECT_EQ(c.status.Entries(), (Entries{{2, 103, ""}}));
    for (uint16_t slot : {kGetSlot, kSetSlot, kCreateSlot, kDeleteSlot, kListSlot}) {
      EXPECT_TRUE(host.CallsOf(slot).empty());
    }
  }
  // 254 characters pass.
  Caller c;
  EXPECT_EQ(Change{}.Create(&c.context, longest.c_str(), &c.status), 0u);
  // A null name reads as "" in the new-name comparison: the new name is a change.
  host.ClearCalls();
  Change rename;
  rename.newName = "Other";
  {
    Caller unnamed;
    EXPECT_EQ(rename.Set(&unnamed.context, nullptr, &unnamed.status), 2u);  // the host knows no ""
    // Mask 1 shows that "Other" was compared with "" and taken as a change. The call was sent, and
    // the failure came from the host and not from a check before it.
    EXPECT_EQ(Sent<ZQSetFilterArgs>(host, kSetSlot).mask, 1u);
  }
  // The list needs its output list.
  host.ClearCalls();
  // The name may be null but the output may not: 105 is returned without asking the host.
  EXPECT_EQ(ZQIGetListFilter(&c.context, nullptr, 0, nullptr, nullptr, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, 105, ""}}));
  EXPECT_TRUE(host.CallsOf(kListSlot).empty());
}

// --- Failures of the host, the permission and the copies

TEST(FilterFailures, RefusalAndHostFailureGive9905WithTheirDetails) {
  Host &host = FilterHost();
  ASSERT_EQ(CreatePlain("Route"), 0u);
  const uint32_t one = 1;
  struct Case {
    // The name of the entry point, which is the text the caller finds in the 9905 entry of the
    // failed call.
    const char *detail;
    uint16_t slot;
    // Marks the calls that change definitions. The permission part of the loop is run for these
    // alone.
    bool changes;
    std::function<uint32_t(Caller &)> call;
  };
  ZQNameList names{};
  const std::vector<Case> cases = {
      {"ZQISetFilter", kSetSlot, true,
       [&](Caller &c) {
         Change s;
         s.order = &one;
         return s.Set(&c.context, "Route", &c.status);
       }},
      {"ZQICreateFilter", kCreateSlot, true,
       [&](Caller &c) { return Change{}.Create(&c.context, "X", &c.status); }},
      {"ZQIDeleteFilter", kDeleteSlot, true,
       [&](Caller &c) { return ZQIDeleteFilter(&c.context, "Route", 0, &c.status); }},
      {"ZQIGetFilter", kGetSlot, false,
       [&](Caller &c) { return Outputs{}.Get(&c.context, "Route", &c.status); }},
      {"ZQIGetListFilter", kListSlot, false,
       [&](Caller &c) {
         return ZQIGetListFilter(&c.context, nullptr, 0, nullptr, &names, &c.status);
       }},
      {"ZQIGetMultipleFilters", kMultipleSlot, false,
       [&](Caller &c) { return Lists{}.Get(&c.context, nullptr, &c.status); }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.detail);
    // With answer 0 the call reaches the host and fails there. That must give 9905 with the bare
    // function name.
    host.SetAnswer(k.slot, 0);
    Caller c;
    EXPECT_EQ(k.call(c), 2u);
    EXPECT_EQ(c.status.Entries(), (Entries{{2, 9905, k.detail}}));
    // The slot is set back to success before the permission is withdrawn, so the second failure
    // can only come from the refusal.
    host.SetAnswer(k.slot, 1);
    if (!k.changes) continue;
    host.SetPermission(0);
    // The failed call above was recorded under this slot. Without clearing it, the check that a
    // refused call does not arrive would fail.
    host.ClearCalls();
    Caller refused;
    EXPECT_EQ(k.call(refused), 2u);
    EXPECT_EQ(refused.status.Entries(),
              (Entries{{2, 9905,
                        std::string(k.detail) + " - Cache Changing call from a Non-Admin thread"}}));
    EXPECT_TRUE(host.CallsOf(k.slot).empty());
    // The permission is shared by the whole host, so it must be restored or the next changing case
    // would be refused in its first half.
    host.SetPermission(1);
  }
  EXPECT_EQ(names.count, 0u);
}

TEST(FilterFailures, EveryCopyFailureEndsTheCallBeforeTheHost) {
  Host &host = FilterHost();
  ASSERT_EQ(CreatePlain("Route"), 0u);
  host.SetLogging(false);  // the snapshots allocate too
  Attributes a;
  Change all;
  // Just the arguments that are copied are given. The query node's tree and the texts are
  // borrowed, so they would add no copy that could fail.
  all.schemas = &a.schemas;
  all.actions = &a.actions;
  all.elseActions = &a.elseActions;
  all.properties = &a.properties;
  const ZQNameList asked{2, a.schemaNames};
  ZQNameList names{};
  ZQIntList orders{};
  Lists l;
  // One output is asked for, so a multiple read that gets through hands over a list, which the
  // clean-up below releases.
  l.orders = &orders;
  struct Case {
    const char *what;
    uint16_t slot;
    std::function<uint32_t(Caller &)> call;
  };
  const std::vector<Case> cases = {
      {"set", kSetSlot, [&](Caller &c) { return all.Set(&c.context, "Route", &c.status); }},
      {"create", kCreateSlot, [&](Caller &c) { return all.Create(&c.context, "N", &c.status); }},
      {"list", kListSlot,
       [&](Caller &c) {
         return ZQIGetListFilter(&c.context, "", 0, &a.properties, &names, &c.status);
       }},
      {"multiple", kMultipleSlot, [&](Caller &c) { return l.Get(&c.context, &asked, &c.status); }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    // Takes the call, a check for the runs in which an allocation failed, and a clean-up for what
    // a run may have handed over. The result is the number of failures that were tried.
    const int failures = zq::test::FailEachAllocationBeforeTheHost(
        host, k.slot, k.call,
        [](uint32_t rc, Caller &c) {
          // The schema reference's failure is added (2); a list's is returned without an entry.
          if (c.status.count != 0) {
            // Two outcomes are allowed: a return value of 2 with exactly one entry, or a bare 300
            // with an empty status. A mixture of the two, such as 300 with an entry, fails.
            EXPECT_EQ(rc, 2u);
            ASSERT_EQ(c.status.count, 1u);
            EXPECT_EQ(c.status.entries[0].severity, 2u);
          } else {
            EXPECT_EQ(rc, 300u);
          }
        },
        [&] {
          // The same two lists are used for every run, so they are emptied here before a later run
          // can write over them.
          FreeNameList(&names, 0);
          FreeIntList(&orders, 0);
        });
    // Guards against an empty success: if no allocation had failed, the checks above would never
    // have run.
    EXPECT_GE(failures, 1);
    // A create that got through leaves "N" in the store, so it is removed here.
    host.definitions().Delete("filter", "N");
  }
}

// --- The bytes of a change as the host receives them

TEST(FilterBytes, OnlyEnableZeroSendsItsBitAndEveryDefault) {
  Host &host = FilterHost();
  ASSERT_EQ(CreatePlain("F"), 0u);
  host.ClearCalls();
  Caller c;
  Change only;
  // A pointer to 0 is a given value. A null enable would send 1 with its bit clear, so this is the
  // one way to send a real 0.
  const uint32_t zero = 0;
  only.enable = &zero;
  ASSERT_EQ(only.Set(&c.context, "F", &c.status), 0u);
  const auto calls = host.CallsOf(kSetSlot);
  ASSERT_EQ(calls.size(), 1u);
  // Both parts are needed before the bytes are read: a snapshot must have been taken, and it must
  // have been encoded.
  ASSERT_TRUE(calls[0].snapshot && calls[0].snapshot->encoded());
  const std::vector<uint8_t> &bytes = calls[0].snapshot->bytes();
  // After the call context: name "F", mask 16, then sixteen zero words (new name, order, kind 0,
  // execute mask, enable 0, query operation 0, two empty action lists, help text, owner, diary,
  // no properties, trailing number, trailing name, two null texts sent empty).
  std::vector<uint8_t> tail = {0, 0, 0, 1, 'F', 0, 0, 0, 0, 0, 0, 0x10};
  // The twelve bytes above are three big-endian words: length 1, the name padded to four bytes,
  // and mask 16. With sixteen zero words the tail has 12 + 64 = 76 bytes.
  tail.resize(tail.size() + 16 * 4, 0);
  // Without this the subtraction in the next line could step in front of the first byte when the
  // record is too short.
  ASSERT_GE(bytes.size(), tail.size());
  // Compared from the end, so the bytes of the call context in front need not be known.
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - static_cast<long>(tail.size()), bytes.end()), tail);
  // The full sequence, in order: the version and permission queries, then the set between its
  // begin and end. A further call anywhere, such as a charset query, would break the comparison.
  EXPECT_EQ(Slots(host.Calls()),
            (std::vector<uint16_t>{kVersion, kPermission, kBegin, kSetSlot, kEnd}));
}

}  // namespace

namespace {

// A string literal cannot be freed. Every text placed in a reply needs its own malloc block, which
// strdup provides.
char *Heap(const char *text) { return strdup(text); }

// Each call builds separate blocks, so a reply can hold two such lists without the same memory
// being released twice.
ZQFilterActionList HeapActions() {
  ZQFilterActionList list{1, static_cast<ZQFilterAction *>(std::calloc(1, sizeof(ZQFilterAction)))};
  list.items[0].kind = 3;
  list.items[0].u.text = Heap("an action");
  return list;
}

// Nothing asked for, everything sent: what the reply holds is released (the leak checker sees).
TEST(FilterReplies, EveryMemberIsReleasedWhenNothingIsAsked) {
  Host &host = FilterHost();
  Answer<ZQGetFilterReturn>(host, kGetSlot, [](ZQGetFilterReturn &r) {
    auto *counted = static_cast<ZQCountedStringList *>(std::calloc(1, sizeof(ZQCountedStringList)));
    *counted = zq::testhost::CountedStrings({"Orders"});
    r.forms.kind = 1;
    std::memcpy(static_cast<void *>(&r.forms.u.names), &counted, sizeof counted);
    r.qualifier.operation = 3;
    // A zeroed child node on the heap, so releasing the query has to follow the pointer and not
    // stop at the node inside the reply.
    r.qualifier.u.negated = static_cast<ZQQualifierStruct *>(std::calloc(1, sizeof(ZQQualifierStruct)));
    r.actions = HeapActions();
    r.elseActions = HeapActions();
    // The counts include the NUL here: 4 + 1 for "help" and, below, 5 + 1 for "diary".
    r.helpText = {5, Heap("help")};
    r.changeDiary = {6, Heap("diary")};
    r.properties = {1, static_cast<ZQPropertyValue *>(std::calloc(1, sizeof(ZQPropertyValue)))};
  });
  Answer<ZQGetMultipleFiltersReturn>(host, kMultipleSlot, [](ZQGetMultipleFiltersReturn &r) {
    r.forms = {1, static_cast<ZQWorkflowSchemaRef *>(std::calloc(1, sizeof(ZQWorkflowSchemaRef)))};
    auto *counted = static_cast<ZQCountedStringList *>(std::calloc(1, sizeof(ZQCountedStringList)));
    *counted = zq::testhost::CountedStrings({"Orders"});
    r.forms.items[0].kind = 1;
    std::memcpy(static_cast<void *>(&r.forms.items[0].u.names), &counted, sizeof counted);
    // Three levels of ownership: the outer array, the action array inside it, and the text of the
    // action. Releasing just the outer array would leak the other two.
    r.actions = {1, static_cast<ZQFilterActionList *>(std::calloc(1, sizeof(ZQFilterActionList)))};
    r.actions.items[0] = HeapActions();
    r.helpTexts = zq::testhost::CountedStrings({"help"});
    r.changeDiaries = zq::testhost::CountedStrings({"diary"});
    // The two trailing lists have no mask bit, so the host can send them although nobody asked,
    // and they have to be released as well.
    r.extraNumbers = {1, static_cast<uint32_t *>(std::calloc(1, sizeof(uint32_t)))};
    r.extraNames = {1, static_cast<ZQName *>(std::calloc(1, sizeof(ZQName)))};
  });
  Caller c;
  // The answer fills its reply whatever the mask says, so the call receives blocks for which the
  // caller gave no output. The return value alone would not reveal a leak.
  EXPECT_EQ(Outputs{}.Get(&c.context, "Route", &c.status), 0u);
  Caller d;
  EXPECT_EQ(Lists{}.Get(&d.context, nullptr, &d.status), 0u);
}

}  // namespace
