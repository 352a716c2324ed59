// The definition engine on rows the schema operations do not use: defaults of one and two words,
// the nothing-to-change test of a reference by its kind, rules that stop a call and warnings that
// let it go on, and the schema reference copied into the host's counted form.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "api/definitions.h"
#include "api/frame.h"
#include "support/alloc_fault.h"
#include "tests/api/host_support.h"

namespace {

using namespace zq::api;
using namespace zq::api::def;
using zq::test::Status;
using zq::testhost::Binding;
using zq::testhost::Call;
using zq::testhost::Host;
using Entries = std::vector<Status::Entry>;

// A change record of the shape the family records have: name, mask, new name, attributes.
struct ChangeArgs {
  ZQCallContextRecord control;
  char *name;
  uint32_t mask;
  char *newName;
  uint32_t enable;
  ZQEscalationTime time;
  ZQWorkflowSchemaRef schemas;
  char *helpText;
  uint32_t flags;
};

constexpr In kChangeIn[] = {
    Name(0, ZQ_FIELD(ChangeArgs, name)),
    NewName(1, ZQ_FIELD(ChangeArgs, newName)),
    Number(2, ZQ_FIELD(ChangeArgs, enable)).Bit(2).OrWords(1),
    Whole(3, ZQ_FIELD(ChangeArgs, time)).Bit(4).OrWords(1, 300),
    SchemaRefIn(4, ZQ_FIELD(ChangeArgs, schemas)).Bit(8).WhenKindSet(),
    Text(5, ZQ_FIELD(ChangeArgs, helpText)).Bit(16),  // an absent text passed unchanged
    // A flags argument whose bit 0 carries a change but makes none on its own.
    Number(6, ZQ_FIELD(ChangeArgs, flags)).Bit(32).WhenLowBit().Uncounted(),
};
// A warning on an enable flag of 0 that lets the call go on, then the range of the flag.
bool Disabled(Argv argv) {
  const auto *enable = static_cast<const uint32_t *>(argv[2]);
  return enable != nullptr && *enable == 0;
}
constexpr Rule kChangeRules[] = {
    {2, Test::Custom, 71, 0, 0, 1, Disabled},
    Within(2, 0, 1, 251),
    Within(4, 1, 1, 8923),
};
constexpr Plan kChange{Kind::Change, kChangeIn, {}, kChangeRules, offsetof(ChangeArgs, mask)};

// On a row of the table: its slot, number and permission.
struct ChangeOp : Definition<ChangeOp, ChangeArgs, ZQStatusReturn> {
  static constexpr Op kId = Op::SetEscalation;
  static constexpr const auto &kReply = kStatusReturnReply;
  static constexpr const Plan &kPlan = kChange;
};
constexpr uint16_t kSlot = 1561;

struct Given {
  const char *newName = nullptr;
  const uint32_t *enable = nullptr;
  const ZQEscalationTime *time = nullptr;
  const ZQWorkflowSchemaRef *schemas = nullptr;
  const char *helpText = nullptr;
  uint32_t flags = 0;  // by value
};

uint32_t Change(ZQCallContext *context, const Given &g, ZQStatusList *status) {
  return Run<ChangeOp>(context, status, {"Current", g.newName, g.enable, g.time, g.schemas,
                                         g.helpText, &g.flags});
}

// What the host saw of the live record.
struct Seen {
  bool called = false;
  uint32_t mask = 0;
  std::string newName;
  uint32_t enable = 0;
  uint32_t timeKind = 0;
  int32_t interval = 0;
  uint32_t schemasKind = 0;
  std::vector<std::string> hostNames;
  bool helpTextNull = false;
};

Host &ChangeHost(Seen &seen) {
  Host &host = zq::test::InstallHost();
  StoreServerCharset(65);
  Binding b;
  b.statusOffset = offsetof(ZQStatusReturn, status);
  b.echo = true;
  b.handler = [&seen](const Call &, void *args, void *) {
    const auto &a = *static_cast<const ChangeArgs *>(args);
    seen.called = true;
    seen.mask = a.mask;
    seen.newName = a.newName != nullptr ? a.newName : "(null)";
    seen.enable = a.enable;
    seen.timeKind = a.time.kind;
    seen.interval = a.time.u.interval;
    seen.schemasKind = a.schemas.kind;
    if (a.schemas.kind == 1 && a.schemas.u.names != nullptr) {
      const auto *counted = reinterpret_cast<const ZQCountedStringList *>(a.schemas.u.names);
      for (uint32_t i = 0; i < counted->count; ++i) {
        seen.hostNames.emplace_back(counted->items[i].bytes);
      }
    }
    seen.helpTextNull = a.helpText == nullptr;
    return 1u;
  };
  host.Bind(kSlot, std::move(b));
  return host;
}

struct Names {
  ZQName items[2] = {"Sales", "Orders"};
  ZQNameList list{2, items};
  ZQWorkflowSchemaRef ref{};
  Names() {
    ref.kind = 1;
    ref.u.names = &list;
  }
};

TEST(DefinitionEngine, DefaultsOfAbsentArgumentsAndTheMask) {
  Seen seen;
  ChangeHost(seen);
  ZQCallContext context{};
  Status status;
  Given g;
  g.newName = "New";
  EXPECT_EQ(Change(&context, g, &status), 0u);
  ASSERT_TRUE(seen.called);
  EXPECT_EQ(seen.mask, 1u);
  EXPECT_EQ(seen.newName, "New");
  EXPECT_EQ(seen.enable, 1u);  // an absent enable flag is 1
  EXPECT_EQ(seen.timeKind, 1u);  // an absent time criterion is {1, 300}
  EXPECT_EQ(seen.interval, 300);
  EXPECT_EQ(seen.schemasKind, 0u);
  EXPECT_TRUE(seen.helpTextNull);
}

TEST(DefinitionEngine, RulesStopTheCallAndWarningsLetItGoOn) {
  Seen seen;
  Host &host = ChangeHost(seen);
  const uint32_t zero = 0, one = 1, two = 2;
  Names names;
  ZQWorkflowSchemaRef none{};
  ZQWorkflowSchemaRef other = names.ref;
  other.kind = 2;
  struct Case {
    const char *what;
    std::function<void(Given &)> give;
    uint32_t value;
    Entries entries;
    bool called;
    uint32_t mask;
  };
  const std::vector<Case> cases = {
      {"nothing", [](Given &) {}, 1, {{1, 54, ""}}, false, 0},
      {"a reference of kind 0", [&](Given &g) { g.schemas = &none; }, 1, {{1, 54, ""}}, false, 0},
      {"a reference of kind 0 beside a change", [&](Given &g) {
         g.schemas = &none;
         g.enable = &one;
       }, 2, {{2, 8923, ""}}, false, 0},
      {"enable 1", [&](Given &g) { g.enable = &one; }, 0, {}, true, 2},
      {"a reference of another kind", [&](Given &g) { g.schemas = &other; }, 2,
       {{2, 8923, ""}}, false, 0},
      {"enable 2", [&](Given &g) { g.enable = &two; }, 2, {{2, 251, ""}}, false, 0},
      {"enable 0: warned, sent", [&](Given &g) { g.enable = &zero; }, 1, {{1, 71, ""}}, true, 2},
      {"the warning, then an error", [&](Given &g) {
         g.enable = &zero;
         g.schemas = &other;
       }, 2, {{2, 8923, ""}, {1, 71, ""}}, false, 0},
      {"only a help text", [](Given &g) { g.helpText = "Help"; }, 0, {}, true, 16},
      {"only flags with bit 0", [](Given &g) { g.flags = 1; }, 1, {{1, 54, ""}}, false, 0},
      {"flags with bit 0 beside a help text", [](Given &g) {
         g.flags = 3;
         g.helpText = "Help";
       }, 0, {}, true, 48},
      {"flags without bit 0 beside a help text", [](Given &g) {
         g.flags = 2;
         g.helpText = "Help";
       }, 0, {}, true, 16},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    seen = Seen{};
    host.ClearCalls();
    ZQCallContext context{};
    Status status;
    Given g;
    k.give(g);
    EXPECT_EQ(Change(&context, g, &status), k.value);
    EXPECT_EQ(status.Entries(), k.entries);
    EXPECT_EQ(seen.called, k.called);
    if (k.called) {
      EXPECT_EQ(seen.mask, k.mask);
    }
  }
}

TEST(DefinitionEngine, SchemaReferenceReachesTheHostInCountedForm) {
  Seen seen;
  ChangeHost(seen);
  Names names;
  ZQCallContext context{};
  Status status;
  Given g;
  g.schemas = &names.ref;
  EXPECT_EQ(Change(&context, g, &status), 0u);
  EXPECT_EQ(seen.mask, 8u);
  EXPECT_EQ(seen.schemasKind, 1u);
  EXPECT_EQ(seen.hostNames, (std::vector<std::string>{"Sales", "Orders"}));
  EXPECT_EQ(std::string(names.items[1]), "Orders");  // the caller's list untouched

  // A failed copy or conversion adds its number and nothing reaches the host or leaks.
  const int points = zq::test::ForEachAllocationFailure([&] {
    seen = Seen{};
    Status failed;
    const uint32_t r = Change(&context, g, &failed);
    if (!zq::test::InjectedFailure()) {
      EXPECT_EQ(r, 0u);
      return;
    }
    EXPECT_EQ(r, 2u);
    ASSERT_EQ(failed.count, 1u);
    EXPECT_EQ(failed.entries[0].severity, 2u);
    EXPECT_FALSE(seen.called);
  });
  EXPECT_GE(points, 2);
}

// A read whose list output is cleared only once the status list is known.
struct ReadResult {
  ZQCallContextRecord control;
  ZQPropertyList properties;
  ZQStatusList status;
};
constexpr ReplyMember kReadReply[] = {
    ZQ_REPLY_MEMBER(ReadResult, properties, reply::Routine<FreePropertyList>),
    ZQ_REPLY_MEMBER(ReadResult, status, reply::Status),
};
constexpr In kReadIn[] = {Name(0, ZQ_FIELD(ZQGetByNameArgs, name))};
constexpr Out kReadOut[] = {
    List(1, ZQ_FIELD(ReadResult, properties)).Bit(1).Clearing(Clear::CountAfterReset),
};
// A check made once the call context is filled.
constexpr Rule kReadRules[] = {Required(0, 233).AfterFill()};
constexpr Plan kRead{Kind::Read, kReadIn, kReadOut, kReadRules, offsetof(ZQGetByNameArgs, mask)};
struct ReadOp : Definition<ReadOp, ZQGetByNameArgs, ReadResult> {
  static constexpr Op kId = Op::GetEscalation;
  static constexpr const auto &kReply = kReadReply;
  static constexpr const Plan &kPlan = kRead;
};

TEST(DefinitionEngine, OutputsClearedAfterTheStatusTest) {
  Host &host = zq::test::InstallHost();
  StoreServerCharset(65);
  uint32_t countSeen = 99, maskSeen = 0;
  ZQPropertyList *caller = nullptr;
  Binding b;
  b.statusOffset = offsetof(ReadResult, status);
  b.echo = true;
  b.handler = [&](const Call &, void *args, void *) {
    countSeen = caller->count;
    maskSeen = static_cast<const ZQGetByNameArgs *>(args)->mask;
    return 1u;
  };
  host.Bind(1560, std::move(b));
  ZQPropertyList properties{5, nullptr};
  caller = &properties;
  ZQCallContext context{};
  EXPECT_EQ(def::Run<ReadOp>(&context, nullptr, {"Name", &properties}), 4u);
  EXPECT_EQ(properties.count, 5u);  // no status list: untouched
  Status status;
  EXPECT_EQ(def::Run<ReadOp>(&context, &status, {"Name", &properties}), 0u);
  EXPECT_EQ(countSeen, 0u);
  EXPECT_EQ(maskSeen, 1u);
  EXPECT_EQ(properties.count, 0u);

  host.ClearCalls();
  Status refused;
  EXPECT_EQ(def::Run<ReadOp>(&context, &refused, {nullptr, &properties}), 2u);
  EXPECT_EQ(refused.Entries(), (Entries{{2, 233, ""}}));
  EXPECT_EQ(zq::test::Slots(host.Calls()), std::vector<uint16_t>{1680});  // the fill, no more
}

}  // namespace
