// Server services, transactions, workflow-internal and deferred calls, accounts and application
// states on the test host: the host call each export makes, status handling and echo, what the
// host receives, what reaches the caller, and the allocation failure paths.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/frame.h"
#include "api/internal.h"
#include "api/zqi.h"
#include "support/alloc_fault.h"
#include "testhost/entryhost.h"
#include "testhost/servicehost.h"
#include "tests/api/host_support.h"

namespace {

using zq::test::InstallHost;
using zq::test::Sent;
using zq::test::Slots;
using zq::test::Status;
using zq::testhost::Call;
using zq::testhost::Host;
using zq::testhost::Kind;
using zq::testhost::RecordBinding;
using Entries = std::vector<Status::Entry>;

// The host with every slot of these calls bound to its records; the workflow's entry calls
// answer with empty replies.
Host &ServiceHost() {
  Host &host = InstallHost();
  zq::api::StoreServerCharset(65);  // no charset query in front of the calls
  zq::testhost::ServeServices(host);
  host.Bind(1688, RecordBinding<ZQWfSetEntryArgs, ZQHostStatusReturn>(host, "ZQWfSetEntryArgs",
                                                                       false));
  host.Bind(1695, RecordBinding<ZQWfGetEntryArgs, ZQWfGetEntryReturn>(host, "ZQWfGetEntryArgs",
                                                                       false));
  host.Bind(1696, RecordBinding<ZQWfDeleteEntryArgs, ZQHostStatusReturn>(
                      host, "ZQWfDeleteEntryArgs", false));
  return host;
}

// Without argument snapshots: their decoding allocates through the library's seam too, which
// the allocation failure tests must not count.
Host &UnsnappedHost() {
  Host &host = ServiceHost();
  for (uint16_t slot = 1; slot < ZQ_HOST_TABLE_ENTRIES; ++slot) {
    zq::testhost::Binding b = host.BindingOf(slot);
    if (b.argsCodec == nullptr) continue;
    b.argsCodec = nullptr;
    host.Bind(slot, std::move(b));
  }
  return host;
}

// --- The frame of every export

// The caller's side: its context (echo words 1 and 2, texts the host's echo points back to) and
// status list.
struct Caller {
  ZQCallContext context{};
  Status status;
  char user[8] = "Demo";
  char locale[8] = "en_US";
  ZQEntryId idPart = "000000000000012";
  ZQEntryIdList entry{1, &idPart};
  char text[8] = "Ada";
  ZQFieldValue valueItems[2] = {};
  ZQFieldValueList values{2, valueItems};
  Caller() {
    valueItems[0].fieldId = 7;
    valueItems[0].value.kind = 2;
    valueItems[0].value.u.integer = 70;
    valueItems[1].fieldId = 8;
    valueItems[1].value.kind = 4;
    valueItems[1].value.u.text = text;
    context.firstWord = 1;
    context.secondWord = 2;
    context.firstText = user;
    context.thirdText = locale;
    std::strcpy(context.nameA, "host.example");
  }
};

// Every export of these families and the two internal calls, with what their descriptions say
// of the frame: call context sent, operation number announced (0: no bracket), the slot and its
// arguments (and the permission asked first), whether the caller's list is kept, whether a failed call merges the host's
// messages, the failure's detail, and the echo words copied back after success.
struct Export {
  const char *name;
  uint16_t slot;
  uint32_t op;
  bool context;
  bool threeArgs;
  bool adds;
  bool mergesOnFailure;
  const char *detail;
  unsigned echo;
  bool echoesOnFailure;
  std::function<uint32_t(Caller &, ZQStatusList *)> run;
  bool permission = false;  // asks the cache-change permission first

  uint32_t call(Caller &c) const { return run(c, &c.status); }
  uint32_t callWithoutStatus(Caller &c) const { return run(c, nullptr); }
};

std::vector<Export> Exports() {
  return {
      {"ZQIGetServerInfo", 1577, 36, true, true, false, false, "ZQIGetServerInfo", 2, false,
       [](Caller &c, ZQStatusList *s) {
         uint32_t asked[] = {6};
         ZQServerInfoRequestList items{1, asked};
         ZQServerInfoList info{};
         const uint32_t r = ZQIGetServerInfo(&c.context, &items, &info, s);
         FreeServerInfoList(&info, 0);
         return r;
       }},
      {"ZQIExecuteProcess", 1587, 61, true, true, false, false, "ZQIExecuteProcess", 2, false,
       [](Caller &c, ZQStatusList *s) {
         char *output = nullptr;
         const uint32_t r = ZQIExecuteProcess(&c.context, "true", nullptr, &output, s);
         std::free(output);
         return r;
       }},
      {"ZQIBulkTranBegin", 1682, 0, true, false, true, true, "ZQIBulkTranBegin", 2, false,
       [](Caller &c, ZQStatusList *s) { return ZQIBulkTranBegin(&c.context, s); }},
      {"ZQIBulkTranRollback", 1683, 0, true, false, true, true, "ZQIBulkTranRollback", 2, false,
       [](Caller &c, ZQStatusList *s) { return ZQIBulkTranRollback(&c.context, s); }},
      {"ZQIBulkTranCommit", 1684, 0, true, false, true, true, "ZQIBulkTranCommit", 2, false,
       [](Caller &c, ZQStatusList *s) { return ZQIBulkTranCommit(&c.context, s); }},
      {"ZQIBeginClientManagedTransaction", 1706, 0, true, true, true, false,
       "ZQIBeginTransaction", 2, false,
       [](Caller &c, ZQStatusList *s) {
         char *id = nullptr;
         const uint32_t r = ZQIBeginClientManagedTransaction(&c.context, &id, s);
         std::free(id);
         return r;
       }},
      {"ZQIEndClientManagedTransaction", 1707, 0, true, true, true, true, "ZQIEndTransaction", 2,
       false,
       [](Caller &c, ZQStatusList *s) { return ZQIEndClientManagedTransaction(&c.context, 1, s); }},
      {"ZQIVerifyUser", 1573, 32, true, true, false, false, "ZQIVerifyUser", 2, false,
       [](Caller &c, ZQStatusList *s) {
         ZQFlagByte flag = 0;
         return ZQIVerifyUser(&c.context, &flag, nullptr, nullptr, s);
       }},
      {"ZQIGetListExtSchemaCandidates", 1630, 106, true, true, false, true,
       "ZQIGetListExtSchemaCandidates", 2, false,
       [](Caller &c, ZQStatusList *s) {
         ZQCompoundSchemaList out{};
         const uint32_t r = ZQIGetListExtSchemaCandidates(&c.context, 3, &out, s);
         FreeCompoundSchemaList(&out, 0);
         return r;
       }},
      {"ZQIGetMultipleExtFieldCandidates", 1631, 107, true, true, false, true,
       "ZQIGetMultipleExtFieldCandidates", 2, false,
       [](Caller &c, ZQStatusList *s) {
         return ZQIGetMultipleExtFieldCandidates(&c.context, nullptr, nullptr, nullptr, nullptr,
                                                 s);
       }},
      {"ZQIGetServerProps", 1681, 0, true, true, false, true, "ZQIGetServerProps", 0, false,
       [](Caller &c, ZQStatusList *s) {
         ZQPropertyList out{};
         const uint32_t r = ZQIGetServerProps(&c.context, nullptr, &out, s);
         FreePropertyList(&out, 0);
         return r;
       }},
      {"ZQIWriteTraceLog", 1694, 0, true, false, true, true, "ZQIWriteTraceLog", 2, false,
       [](Caller &c, ZQStatusList *s) {
         return ZQIWriteTraceLog(&c.context, 1, -1, 0, nullptr, 1, s, "%d lines", 3);
       }},
      {"ZQICheckStringForKeyword", 1692, 0, false, true, true, true, "ZQICheckStringForKeyword",
       0, false,
       [](Caller &, ZQStatusList *s) {
         char *second = nullptr;
         return ZQICheckStringForKeyword("$USER$", nullptr, &second, s);
       }},
      {"ZQIConvertKeyWordToValue", 1691, 0, false, true, true, true, "ZQIConvertKeyWordToValue",
       0, false,
       [](Caller &, ZQStatusList *s) {
         ZQValue value{};
         const uint32_t r = ZQIConvertKeyWordToValue(7, &value, s);
         FreeValue(&value, 0);
         return r;
       }},
      {"ZQIZqFlushSQL", 1693, 0, false, true, true, true, "ZQIZqFlushSQL", 0, false,
       [](Caller &, ZQStatusList *s) { return ZQIZqFlushSQL(s); }},
      {"ZQIZQLoadQualifierStruct", 1685, 0, true, true, true, true, "ZQIZQLoadQualifierStruct", 0,
       false,
       [](Caller &c, ZQStatusList *s) {
         ZQQualifierStruct query{};
         const uint32_t r =
             ZQIZQLoadQualifierStruct(&c.context, "Sales", "Sales", "'7' = 1", &query, s);
         FreeQualifierStruct(&query, 0);
         return r;
       }},
      {"ZQIWfCreateEntry", 1689, 0, false, true, true, true, "ZQIWfCreateEntry", 0, false,
       [](Caller &c, ZQStatusList *s) {
         char id[16];
         return ZQIWfCreateEntry("Sales", &c.values, id, 0, s);
       }},
      {"ZQIWfSetCurrEntry", 1687, 0, false, true, true, true, "ZQIWfSetCurrEntry", 0, false,
       [](Caller &c, ZQStatusList *s) { return ZQIWfSetCurrEntry(&c.values, 1, s); }},
      {"ZQIWfSetEntry", 1688, 0, false, true, true, true, "ZQIWfSetEntry", 0, false,
       [](Caller &c, ZQStatusList *s) {
         return ZQIWfSetEntry("Sales", &c.entry, &c.values, 0, s);
       }},
      {"ZQIWfGetEntry", 1695, 0, false, true, true, true, "ZQIWfGetEntry", 0, false,
       [](Caller &c, ZQStatusList *s) {
         ZQFieldValueList out{};
         const uint32_t r = ZQIWfGetEntry("Sales", &c.entry, nullptr, &out, s);
         FreeFieldValueList(&out, 0);
         return r;
       }},
      {"ZQIWfDeleteEntry", 1696, 0, false, true, true, true, "ZQIWfDeleteEntry", 0, false,
       [](Caller &c, ZQStatusList *s) { return ZQIWfDeleteEntry("Sales", &c.entry, 0, s); }},
      {"ZQIWfGetListEntryWithFields", 1690, 0, false, true, true, true,
       "ZQIWfGetListEntryWithFields", 0, false,
       [](Caller &, ZQStatusList *s) {
         ZQEntryWithFieldsList out{};
         const uint32_t r = ZQIWfGetListEntryWithFields("Sales", nullptr, nullptr, nullptr, 0, 10,
                                                        0, &out, nullptr, s);
         FreeEntryWithFieldsList(&out, 0);
         return r;
       }},
      {"ZQIWfSetFilterPhasing", 1704, 0, false, true, true, true, "ZQIWfSetFilterPhasing", 0,
       false, [](Caller &, ZQStatusList *s) { return ZQIWfSetFilterPhasing(2, s); }},
      {"ZQIWfFilterAPI", 1705, 0, false, true, true, true, "ZQIWfFilterAPI", 0, false,
       [](Caller &, ZQStatusList *s) {
         ZQValueList out{};
         const uint32_t r = ZQIWfFilterAPI("plugin", nullptr, &out, s);
         FreeValueList(&out, 0);
         return r;
       }},
      {"ZQIQueueInternalCall", 1697, 0, true, false, false, true, "ZQIQueueInternalCall", 0, false,
       [](Caller &c, ZQStatusList *s) { return ZQIQueueInternalCall(&c.context, 1, 2, 3, s); }},
      {"ZQIAddTimedCall", 1698, 0, true, false, false, true, "ZQIAddTimedCall", 2, false,
       [](Caller &c, ZQStatusList *s) {
         uint32_t id = 0;
         return ZQIAddTimedCall(&c.context, "a", "b", "c", 100, &id, s);
       }},
      {"ZQIRemovedTimedCall", 1699, 0, true, false, false, true, "ZQIRemoveTimedCall", 2, false,
       [](Caller &c, ZQStatusList *s) { return ZQIRemovedTimedCall(&c.context, 4, s); }},
      {"ZQIGetListGroup", 1571, 33, true, true, false, false, "ZQIGetListGroup", 2, false,
       [](Caller &c, ZQStatusList *s) {
         ZQGroupInfoList out{};
         const uint32_t r = ZQIGetListGroup(&c.context, "Demo", nullptr, &out, s);
         FreeGroupInfoList(&out, 0);
         return r;
       }},
      {"ZQIGetListUser", 1572, 46, true, true, false, false, "ZQIGetListUser", 2, false,
       [](Caller &c, ZQStatusList *s) {
         ZQUserInfoList out{};
         const uint32_t r = ZQIGetListUser(&c.context, 2, 0, &out, s);
         FreeUserInfoList(&out, 0);
         return r;
       }},
      {"ZQIGetListRole", 1650, 126, true, true, false, false, "ZQIGetListRole", 2, false,
       [](Caller &c, ZQStatusList *s) {
         return ZQIGetListRole(&c.context, "Sales", "Demo", nullptr, nullptr, s);
       }},
      {"ZQIGetListApplicationState", 1651, 127, true, true, false, false,
       "ZQIGetListApplicationState", 2, false,
       [](Caller &c, ZQStatusList *s) {
         ZQNameList out{};
         const uint32_t r = ZQIGetListApplicationState(&c.context, &out, s);
         FreeNameList(&out, 0);
         return r;
       }},
      {"ZQIGetApplicationState", 1652, 128, true, true, false, false, "ZQIGetApplicationState", 2,
       false,
       [](Caller &c, ZQStatusList *s) {
         char state[255];
         return ZQIGetApplicationState(&c.context, "App", state, s);
       }},
      {"ZQISetApplicationState", 1653, 129, true, true, false, true, "ZQISetApplicationState", 2,
       true,
       [](Caller &c, ZQStatusList *s) {
         return ZQISetApplicationState(&c.context, "App", "Running", s);
       },
       true},
      {"ZQIGetApplicationMessages", 1654, 132, true, true, false, false,
       "ZQIGetApplicationMessages", 2, false,
       [](Caller &c, ZQStatusList *s) {
         ZQNameList out{};
         const uint32_t r = ZQIGetApplicationMessages(&c.context, "App", &out, s);
         FreeNameList(&out, 0);
         return r;
       }},
  };
}

// What the host logs of a call: the interface-version record when a call context is sent, the
// bracket with the operation's number when it has one, the procedure with two or three
// arguments.
std::vector<uint16_t> ExpectedLog(const Export &e) {
  std::vector<uint16_t> log;
  if (e.context) log.push_back(1680);
  if (e.permission) log.push_back(1686);
  if (e.op != 0) log.push_back(1526);
  log.push_back(e.slot);
  if (e.op != 0) log.push_back(1527);
  return log;
}

TEST(ServiceFrame, AFailedHostCallIsReportedAsEachExportSays) {
  for (const Export &e : Exports()) {
    SCOPED_TRACE(e.name);
    Host &host = ServiceHost();
    host.SetAnswer(e.slot, 0);
    host.SetReplyStatus(e.slot, {{1, 5, "host", "from the host"}});
    host.SetEcho(0x11111111, 0x22222222);
    Caller c;
    AddStatus(&c.status, 1, 71, "earlier");
    ZQStatusList earlier = c.status;
    EXPECT_EQ(e.call(c), 2u);
    if (!e.adds) FreeStatusList(&earlier, 0);  // a reset drops the caller's entries unreleased

    const auto calls = host.Calls();
    EXPECT_EQ(Slots(calls), ExpectedLog(e));
    for (const Call &call : calls) {
      if (call.slot == 1526) {
        EXPECT_EQ(call.second, e.op);
      }
      if (call.slot != e.slot) continue;
      EXPECT_EQ(call.kind, e.threeArgs ? Kind::Procedure : Kind::Service);
      EXPECT_TRUE(call.thirdNull);
    }
    Entries want{{2, 9905, e.detail}};
    if (e.adds) want.push_back({1, 71, "earlier"});
    if (e.mergesOnFailure) want.push_back({1, 5, "from the host"});
    EXPECT_EQ(c.status.Entries(), want);
    // Only the application state's set copies the echo after a failure.
    const bool echoed = e.echoesOnFailure;
    EXPECT_EQ(c.context.firstWord, echoed ? 0x11111111u : 1u);
    EXPECT_EQ(c.context.secondWord, echoed ? 0x22222222u : 2u);
  }
}

TEST(ServiceFrame, ASuccessfulCallCopiesTheEchoWordsItIsToCopy) {
  for (const Export &e : Exports()) {
    SCOPED_TRACE(e.name);
    Host &host = ServiceHost();
    host.SetEcho(0x11111111, 0x22222222);
    Caller c;
    EXPECT_EQ(e.call(c), 0u);
    EXPECT_EQ(c.status.count, 0u);
    EXPECT_EQ(Slots(host.Calls()), ExpectedLog(e));
    EXPECT_EQ(c.context.firstWord, e.echo >= 1 ? 0x11111111u : 1u);
    EXPECT_EQ(c.context.secondWord, e.echo == 2 ? 0x22222222u : 2u);
  }
}

TEST(ServiceFrame, ANullStatusListEndsEveryCallWith4BeforeTheHost) {
  for (const Export &e : Exports()) {
    SCOPED_TRACE(e.name);
    Host &host = ServiceHost();
    Caller c;
    EXPECT_EQ(e.callWithoutStatus(c), 4u);
    EXPECT_TRUE(host.Calls().empty());
  }
}

TEST(ServiceFrame, TheSuccessReturnsTheSeverityOfTheMergedList) {
  // An adding call keeps an earlier error: success still returns 2.
  for (const Export &e : Exports()) {
    SCOPED_TRACE(e.name);
    ServiceHost().SetReplyStatus(e.slot, {{1, 5, "host", ""}});
    Caller c;
    AddStatus(&c.status, 2, 9, "earlier");
    ZQStatusList earlier = c.status;
    const uint32_t r = e.call(c);
    if (!e.adds) FreeStatusList(&earlier, 0);
    Entries want;
    if (e.adds) want.push_back({2, 9, "earlier"});
    want.push_back({1, 5, ""});
    EXPECT_EQ(c.status.Entries(), want);
    EXPECT_EQ(r, e.adds ? 2u : 1u);
  }
}

// --- Server services

TEST(ExecuteProcess, TheWaitFlagFollowsTheOutputsAsked) {
  struct Case {
    bool code, output;
    uint32_t wait;
  };
  const Case cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 1}, {true, true, 1}};
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.code << k.output);
    Host &host = ServiceHost();
    host.Bind(1587, RecordBinding<ZQExecuteProcessArgs, ZQExecuteProcessReturn>(
                        host, "ZQExecuteProcessArgs_G5", true,
                        [](const ZQExecuteProcessArgs &, ZQExecuteProcessReturn &r) {
                          r.returnStatus = -3;
                          r.output = {4, zq::testhost::HeapText("out")};
                          return 1u;
                        }));
    Caller c;
    uint32_t code = 99;
    char *output = nullptr;
    EXPECT_EQ(ZQIExecuteProcess(&c.context, "ls -l", k.code ? &code : nullptr,
                                k.output ? &output : nullptr, &c.status),
              0u);
    const auto &sent = Sent<ZQExecuteProcessArgs>(host.CallsOf(1587));
    EXPECT_STREQ(sent.command, "ls -l");
    EXPECT_EQ(sent.wait, k.wait);
    EXPECT_EQ(code, k.code ? 0xFFFFFFFDu : 99u);
    if (k.output) {
      EXPECT_STREQ(output, "out");
    }
    std::free(output);  // without an output the reply's bytes are released (LSan)
  }
}

TEST(ExecuteProcess, ANullCommandIs117WithoutAHostCall) {
  Host &host = ServiceHost();
  Caller c;
  uint32_t code = 0;
  EXPECT_EQ(ZQIExecuteProcess(&c.context, nullptr, &code, nullptr, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, 117, ""}}));
  EXPECT_TRUE(host.Calls().empty());
}

TEST(ExecuteProcess, TheOutputIsHandedOverAsATerminatedText) {
  struct Case {
    const char *name;
    std::vector<char> bytes;  // what the host counts
    bool none;                // no bytes at all
    const char *expected;
  };
  const Case cases[] = {
      {"terminated", {'a', 'b', '\0'}, false, "ab"},
      {"not terminated", {'a', 'b', 'c'}, false, "abc"},
      {"empty count", {}, false, ""},
      {"no bytes", {}, true, nullptr},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Host &host = ServiceHost();
    host.Bind(1587, RecordBinding<ZQExecuteProcessArgs, ZQExecuteProcessReturn>(
                        host, nullptr, true,
                        [&](const ZQExecuteProcessArgs &, ZQExecuteProcessReturn &r) {
                          if (k.none) return 1u;
                          auto *bytes = static_cast<char *>(std::malloc(k.bytes.size() + 1));
                          if (!k.bytes.empty()) std::memcpy(bytes, k.bytes.data(), k.bytes.size());
                          r.output = {static_cast<uint32_t>(k.bytes.size()), bytes};
                          return 1u;
                        }));
    Caller c;
    char *output = reinterpret_cast<char *>(1);
    EXPECT_EQ(ZQIExecuteProcess(&c.context, "x", nullptr, &output, &c.status), 0u);
    if (k.expected == nullptr) {
      EXPECT_EQ(output, nullptr);
    } else {
      EXPECT_STREQ(output, k.expected);
    }
    std::free(output);
  }
}

TEST(ExecuteProcess, NoRoomToTerminateTheOutputIs300AndReleasesIt) {
  Host &host = ServiceHost();
  host.Bind(1587, RecordBinding<ZQExecuteProcessArgs, ZQExecuteProcessReturn>(
                      host, nullptr, true,
                      [](const ZQExecuteProcessArgs &, ZQExecuteProcessReturn &r) {
                        r.output = {3, static_cast<char *>(std::malloc(3))};
                        std::memcpy(r.output.bytes, "abc", 3);
                        return 1u;
                      }));
  const int points = zq::test::ForEachAllocationFailure([&] {
    Caller c;
    char *output = nullptr;
    const uint32_t r = ZQIExecuteProcess(&c.context, "x", nullptr, &output, &c.status);
    if (!zq::test::InjectedFailure()) {
      EXPECT_EQ(r, 0u);
      EXPECT_STREQ(output, "abc");
    } else {
      EXPECT_EQ(r, 2u);
      EXPECT_EQ(c.status.Entries(), (Entries{{2, 300, ""}}));
      EXPECT_EQ(output, nullptr);
      EXPECT_EQ(c.context.firstWord, 1u);  // not a success: no echo
    }
    std::free(output);
  });
  EXPECT_EQ(points, 1);
}

TEST(ServerInfo, TheRequestIsCopiedAndTheReplyHandedOver) {
  Host &host = ServiceHost();
  uint32_t asked[] = {55, 6};
  ZQServerInfoRequestList items{2, asked};
  const uint32_t *sentItems = nullptr;
  zq::testhost::Binding query = host.BindingOf(1577);
  query.handler = [&sentItems, serve = query.handler](const Call &call, void *args, void *result) {
    sentItems = static_cast<const ZQGetServerInfoArgs *>(args)->requests.items;
    return serve(call, args, result);
  };
  host.Bind(1577, std::move(query));
  for (bool wanted : {true, false}) {
    SCOPED_TRACE(wanted);
    host.ClearCalls();
    Caller c;
    ZQServerInfoList info{7, nullptr};
    EXPECT_EQ(ZQIGetServerInfo(&c.context, &items, wanted ? &info : nullptr, &c.status), 0u);
    EXPECT_EQ(host.CallsOf(1577).size(), 1u);
    ASSERT_NE(sentItems, nullptr);
    EXPECT_NE(sentItems, asked);  // a copy
    if (!wanted) continue;
    ASSERT_EQ(info.count, 2u);
    EXPECT_EQ(info.items[0].number, 55u);
    EXPECT_STREQ(info.items[0].value.u.text, "UTF-8");
    EXPECT_EQ(info.items[1].number, 6u);
    FreeServerInfoList(&info, 0);
  }
  // An empty request still calls the host; the info's count is cleared before anything.
  host.ClearCalls();
  ZQServerInfoList info{7, nullptr};
  ZQServerInfoRequestList none{0, nullptr};
  EXPECT_EQ(ZQIGetServerInfo(nullptr, &none, &info, nullptr), 4u);
  EXPECT_EQ(info.count, 0u);
  Caller c;
  EXPECT_EQ(ZQIGetServerInfo(&c.context, &none, &info, &c.status), 0u);
  EXPECT_EQ(host.CallsOf(1577).size(), 1u);
  EXPECT_EQ(info.count, 0u);
}

TEST(ServerInfo, AFailedRequestCopyReturnsItsNumberWithoutAHostCall) {
  Host &host = ServiceHost();
  uint32_t asked[] = {1, 2, 3};
  ZQServerInfoRequestList items{3, asked};
  const int points = zq::test::ForEachAllocationFailure([&] {
    host.ClearCalls();
    Caller c;
    ZQServerInfoList info{};
    const uint32_t r = ZQIGetServerInfo(&c.context, &items, &info, &c.status);
    if (!zq::test::InjectedFailure()) {
      EXPECT_EQ(r, 0u);
    } else {
      EXPECT_EQ(r, 300u);
      EXPECT_EQ(c.status.count, 0u);
      EXPECT_TRUE(host.CallsOf(1577).empty());
      EXPECT_TRUE(host.CallsOf(1526).empty());
    }
    FreeServerInfoList(&info, 0);
  });
  EXPECT_GE(points, 1);
}

// --- Transactions

TEST(Transactions, ABulkCommitFailingOnAnEmptyListLeavesTheHostsWarningBehindTheError) {
  Host &host = ServiceHost();
  host.SetAnswer(1684, 0);
  host.SetReplyStatus(1684, {{1, 5, "", ""}});
  Caller c;
  EXPECT_EQ(ZQIBulkTranCommit(&c.context, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, 9905, "ZQIBulkTranCommit"}, {1, 5, ""}}));
}

TEST(Transactions, TheBeginHandsTheIdOverAsAHeapText) {
  struct Case {
    const char *name;
    std::string id;  // the counted bytes, no NUL
    bool touched;
  };
  const Case cases[] = {{"eight bytes", "ABCDEFGH", true}, {"empty", "", false}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Host &host = ServiceHost();
    host.Bind(1706, RecordBinding<ZQControlOnlyArgs, ZQBeginClientManagedTransactionReturn>(
                        host, "ZQControlOnlyArgs_G5", true,
                        [&](const ZQControlOnlyArgs &, ZQBeginClientManagedTransactionReturn &r) {
                          auto *bytes = static_cast<char *>(std::malloc(k.id.size() + 1));
                          std::memcpy(bytes, k.id.data(), k.id.size());
                          r.data = {static_cast<uint32_t>(k.id.size()), bytes};
                          return 1u;
                        }));
    Caller c;
    char untouched[] = "old";
    char *id = untouched;
    EXPECT_EQ(ZQIBeginClientManagedTransaction(&c.context, &id, &c.status), 0u);
    if (k.touched) {
      ASSERT_NE(id, untouched);
      EXPECT_EQ(std::string(id), k.id);
      std::free(id);
    } else {
      EXPECT_EQ(id, untouched);
    }
  }
}

TEST(Transactions, NoRoomForTheIdIs300AndDropsTheReply) {
  Host &host = ServiceHost();
  host.SetReplyStatus(1706, {{1, 5, "", "dropped"}});
  host.Bind(1706, RecordBinding<ZQControlOnlyArgs, ZQBeginClientManagedTransactionReturn>(
                      host, nullptr, true,
                      [](const ZQControlOnlyArgs &, ZQBeginClientManagedTransactionReturn &r) {
                        r.data = {2, static_cast<char *>(std::malloc(2))};
                        std::memcpy(r.data.bytes, "T9", 2);
                        return 1u;
                      }));
  bool sawNoRoom = false;
  const int points = zq::test::ForEachAllocationFailure([&] {
    Caller c;
    static_cast<ZQStatusList &>(c.status) = zq::testhost::StatusList({{0, 3, "", "kept"}});
    char *id = nullptr;
    const uint32_t r = ZQIBeginClientManagedTransaction(&c.context, &id, &c.status);
    const auto entries = c.status.Entries();
    if (!zq::test::InjectedFailure()) {
      EXPECT_EQ(r, 1u);
      EXPECT_STREQ(id, "T9");
      EXPECT_EQ(entries, (Entries{{1, 5, "dropped"}, {0, 3, "kept"}}));
    } else if (id == nullptr) {
      // The id's text: the reply's messages go with the reply.
      sawNoRoom = true;
      EXPECT_EQ(r, 2u);
      EXPECT_EQ(entries, (Entries{{2, 300, "ZQIBeginTransaction"}, {0, 3, "kept"}}));
    } else {
      EXPECT_EQ(r, 2u);  // the merge ran out of memory and says so
      ASSERT_FALSE(entries.empty());
      EXPECT_EQ(entries[0], (Status::Entry{2, 154, ""}));
    }
    std::free(id);
  });
  EXPECT_GE(points, 2);
  EXPECT_TRUE(sawNoRoom);
}

TEST(Transactions, TheEndEmptiesTheFirstTransactionPropertyOnly) {
  struct Case {
    const char *name;
    uint32_t answer;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"success", 1, {"", "x", "T2"}},
      {"failure", 0, {"T1", "x", "T2"}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Host &host = ServiceHost();
    host.SetAnswer(1707, k.answer);
    Caller c;
    char t1[] = "T1", x[] = "x", t2[] = "T2";
    ZQPropertyValue items[3] = {};
    const uint32_t ids[] = {60037, 5, 60037};
    char *texts[] = {t1, x, t2};
    for (int i = 0; i < 3; ++i) {
      items[i].propertyId = ids[i];
      items[i].value.kind = 4;
      items[i].value.u.text = texts[i];
    }
    c.context.properties = {3, items};
    ZQIEndClientManagedTransaction(&c.context, 6, &c.status);
    EXPECT_EQ((std::vector<std::string>{t1, x, t2}), k.expected);
    if (k.answer != 0) {
      const auto &sent = Sent<ZQControlIntArgs>(host.CallsOf(1707));
      EXPECT_EQ(sent.value, 6u);
    }
  }
  // A first transaction property that holds no text stops the walk untouched.
  ServiceHost();
  Caller c;
  char t2[] = "T2";
  ZQPropertyValue items[2] = {};
  items[0].propertyId = 60037;
  items[0].value.kind = 2;
  items[0].value.u.integer = 7;
  items[1].propertyId = 60037;
  items[1].value.kind = 4;
  items[1].value.u.text = t2;
  c.context.properties = {2, items};
  EXPECT_EQ(ZQIEndClientManagedTransaction(&c.context, 0, &c.status), 0u);
  EXPECT_EQ(items[0].value.u.integer, 7);
  EXPECT_STREQ(t2, "T2");
  items[0].value.kind = 4;  // a text kind without a text
  items[0].value.u.text = nullptr;
  EXPECT_EQ(ZQIEndClientManagedTransaction(&c.context, 0, &c.status), 0u);
  EXPECT_STREQ(t2, "T2");
}

TEST(Transactions, TheBeginRequiresItsOutput) {
  Host &host = ServiceHost();
  Caller c;
  AddStatus(&c.status, 1, 8, "");
  EXPECT_EQ(ZQIBeginClientManagedTransaction(&c.context, nullptr, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, 105, ""}, {1, 8, ""}}));
  EXPECT_TRUE(host.Calls().empty());
}

// --- Accounts

TEST(VerifyUser, TheFlagsAreClearedFirstAndCopiedFromTheReply) {
  Host &host = ServiceHost();
  host.Bind(1573, RecordBinding<ZQControlOnlyArgs, ZQVerifyUserReturn>(
                      host, "ZQControlOnlyArgs_G5", true,
                      [](const ZQControlOnlyArgs &, ZQVerifyUserReturn &r) {
                        r.firstFlag = 1;
                        r.secondFlag = 0;
                        r.thirdFlag = 1;
                        return 1u;
                      }));
  Caller c;
  ZQFlagByte a = 9, b = 9, d = 9;
  EXPECT_EQ(ZQIVerifyUser(&c.context, &a, &b, &d, &c.status), 0u);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(d, 1);
  a = b = d = 9;
  EXPECT_EQ(ZQIVerifyUser(&c.context, &a, nullptr, &d, nullptr), 4u);
  EXPECT_EQ(a, 0);  // before the status list is tested
  EXPECT_EQ(b, 9);
  EXPECT_EQ(d, 0);
  // No flag asked: the host is still called.
  host.ClearCalls();
  EXPECT_EQ(ZQIVerifyUser(&c.context, nullptr, nullptr, nullptr, &c.status), 0u);
  EXPECT_EQ(host.CallsOf(1573).size(), 1u);
}

// --- Server services on the records of the host's internal services

TEST(ServerProps, AnEmptyListIsSentEmptyAndAGivenOneCopied) {
  Host &host = ServiceHost();
  const ZQGetServerPropsArgs *live = nullptr;
  ZQIntList sentList{};
  host.Bind(1681, RecordBinding<ZQGetServerPropsArgs, ZQGetServerPropsReturn>(
                      host, "ZQGetServerPropsArgs_G5", true,
                      [&](const ZQGetServerPropsArgs &a, ZQGetServerPropsReturn &r) {
                        live = &a;
                        sentList = a.properties;
                        r.properties = {1, static_cast<ZQPropertyValue *>(
                                               std::calloc(1, sizeof(ZQPropertyValue)))};
                        r.properties.items[0].propertyId = 60037;
                        return 1u;
                      }));
  uint32_t ids[] = {1, 2};
  ZQIntList empty{0, ids};  // a count of 0 with an array: still sent as {0, null}
  ZQIntList two{2, ids};
  const ZQIntList *const givens[] = {nullptr, &empty, &two};
  for (const ZQIntList *given : givens) {
    host.ClearCalls();
    Caller c;
    ZQPropertyList out{};
    EXPECT_EQ(ZQIGetServerProps(&c.context, given, &out, &c.status), 0u);
    ASSERT_NE(live, nullptr);
    if (given == &two) {
      EXPECT_EQ(sentList.count, 2u);
      EXPECT_NE(sentList.items, ids);
      EXPECT_EQ(Sent<ZQGetServerPropsArgs>(host.CallsOf(1681)).properties.items[1], 2u);
    } else {
      EXPECT_EQ(sentList.count, 0u);
      EXPECT_EQ(sentList.items, nullptr);
    }
    ASSERT_EQ(out.count, 1u);
    EXPECT_EQ(out.items[0].propertyId, 60037u);
    FreePropertyList(&out, 0);
  }
  // Without an output the host's list is released (LSan).
  Caller c;
  EXPECT_EQ(ZQIGetServerProps(&c.context, &two, nullptr, &c.status), 0u);
}

TEST(WriteTraceLog, TheLineIsFormattedIntoItsBoundAndTheRestSentAsGiven) {
  SetCurrentCharset(65);  // UTF-8
  struct Case {
    const char *name;
    const char *format;
    std::string argument;
    std::optional<std::string> expected;  // nothing: no line
  };
  const std::string x1500(1500, 'x'), x1000(1000, 'x');
  const Case cases[] = {
      {"fits", "%s lines", "three", "three lines"},
      {"cut", "%s", x1500, std::string(1001, 'x')},
      {"cut before a split character", "%s", x1000 + "\xc3\xa9", x1000},
      {"no format", nullptr, "", std::nullopt},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Host &host = ServiceHost();
    std::optional<std::string> line;
    const ZQStatusEntry *logged = nullptr;
    host.Bind(1694, RecordBinding<ZQWriteTraceLogArgs, ZQStatusReturn>(
                        host, "ZQWriteTraceLogArgs_G5", true,
                        [&](const ZQWriteTraceLogArgs &a, ZQStatusReturn &) {
                          if (a.line != nullptr) line = std::string(a.line);
                          logged = a.status.entries;
                          return 1u;
                        }));
    Caller c;
    Status toLog;
    AddStatus(&toLog, 1, 44, "logged");
    const uint32_t r =
        k.format != nullptr
            ? ZQIWriteTraceLog(&c.context, 0xFFFFFFFFu, -5, 1, &toLog, 2, &c.status, k.format,
                               k.argument.c_str())
            : ZQIWriteTraceLog(&c.context, 0xFFFFFFFFu, -5, 1, &toLog, 2, &c.status, nullptr);
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(line, k.expected);
    EXPECT_EQ(logged, toLog.entries);  // the caller's entries, shared
    const auto &sent = Sent<ZQWriteTraceLogArgs>(host.CallsOf(1694));
    EXPECT_EQ(sent.first, -1);
    EXPECT_EQ(sent.second, -5);
    EXPECT_EQ(sent.firstFlag, 1);
    EXPECT_EQ(sent.secondFlag, 2);
    EXPECT_EQ(sent.extra, 0u);
    ASSERT_EQ(sent.status.count, 1u);
    EXPECT_EQ(sent.status.entries[0].messageNumber, 44u);
    EXPECT_EQ(toLog.count, 1u);  // neither merged nor released
  }
}

TEST(WriteTraceLog, AFormattingErrorSendsAnEmptyLine) {
  Host &host = ServiceHost();
  const char *line = nullptr;
  bool called = false;
  host.Bind(1694, RecordBinding<ZQWriteTraceLogArgs, ZQStatusReturn>(
                      host, nullptr, true, [&](const ZQWriteTraceLogArgs &a, ZQStatusReturn &) {
                        called = true;
                        line = a.line;
                        EXPECT_NE(a.line, nullptr);
                        if (a.line != nullptr) {
                          EXPECT_STREQ(a.line, "");
                        }
                        return 1u;
                      }));
  Caller c;
  // A wide character the C locale cannot write makes the formatting fail.
  const wchar_t wide[] = {0x20AC, 0};
  EXPECT_EQ(ZQIWriteTraceLog(&c.context, 0, 0, 0, nullptr, 0, &c.status, "%ls", wide), 0u);
  EXPECT_TRUE(called);
}

TEST(WriteTraceLog, NoRoomForTheLineIs300WithoutTheHost) {
  Host &host = UnsnappedHost();
  const int points = zq::test::ForEachAllocationFailure([&] {
    host.ClearCalls();
    Caller c;
    const uint32_t r = ZQIWriteTraceLog(&c.context, 0, 0, 0, nullptr, 0, &c.status, "%d", 5);
    if (!zq::test::InjectedFailure()) {
      EXPECT_EQ(r, 0u);
      return;
    }
    EXPECT_EQ(r, 300u);
    EXPECT_EQ(c.status.count, 0u);
    EXPECT_TRUE(host.CallsOf(1694).empty());
  });
  EXPECT_EQ(points, 1);
}

TEST(Keywords, TheCheckSendsTheCallersPointersAndItsValueByValue) {
  Host &host = ServiceHost();
  const ZQCheckStringForKeywordArgs *live = nullptr;
  ZQCheckStringForKeywordArgs seen{};
  host.Bind(1692, RecordBinding<ZQCheckStringForKeywordArgs, ZQHostStatusReturn>(
                      host, "ZQCheckStringForKeywordArgs", false,
                      [&](const ZQCheckStringForKeywordArgs &a, ZQHostStatusReturn &) {
                        live = &a;
                        seen = a;
                        return 1u;
                      }));
  char text[] = "$DATE$ and more";
  char second[] = "second";
  char *secondText = second;
  char payload[] = "payload";
  ZQValue value{};
  value.kind = 4;
  value.u.text = payload;
  Status status;
  EXPECT_EQ(ZQICheckStringForKeyword(text, &value, &secondText, &status), 0u);
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(seen.text, text);
  EXPECT_EQ(seen.secondText, second);
  EXPECT_EQ(seen.value.kind, 4u);
  EXPECT_EQ(seen.value.u.text, payload);  // not a copy: the caller's payload
  // The codec carries the first character of each text.
  const auto &sent = Sent<ZQCheckStringForKeywordArgs>(host.CallsOf(1692));
  EXPECT_EQ(sent.text[0], '$');
  EXPECT_EQ(sent.secondText[0], 's');
  EXPECT_STREQ(sent.value.u.text, "payload");
  EXPECT_STREQ(payload, "payload");  // never released: ASan would tell

  host.ClearCalls();
  AddStatus(&status, 1, 3, "");
  EXPECT_EQ(ZQICheckStringForKeyword(text, nullptr, nullptr, &status), 2u);
  EXPECT_EQ(status.Entries(), (Entries{{2, 233, ""}, {1, 3, ""}}));
  EXPECT_TRUE(host.Calls().empty());
}

TEST(Keywords, TheConversionHandsTheValueOverOrReleasesIt) {
  Host &host = ServiceHost();
  host.Bind(1691, RecordBinding<ZQConvertKeyWordToValueArgs, ZQConvertKeyWordToValueReturn>(
                      host, "ZQConvertKeyWordToValueArgs", false,
                      [](const ZQConvertKeyWordToValueArgs &a, ZQConvertKeyWordToValueReturn &r) {
                        r.value.kind = 4;
                        r.value.u.text = zq::testhost::HeapText("kw" + std::to_string(a.keyword));
                        return 1u;
                      }));
  Status status;
  ZQValue value{};
  EXPECT_EQ(ZQIConvertKeyWordToValue(12, &value, &status), 0u);
  EXPECT_EQ(value.kind, 4u);
  EXPECT_STREQ(value.u.text, "kw12");
  FreeValue(&value, 0);
  EXPECT_EQ(Sent<ZQConvertKeyWordToValueArgs>(host.CallsOf(1691)).keyword, 12u);
  EXPECT_EQ(ZQIConvertKeyWordToValue(13, nullptr, &status), 0u);  // released (LSan)
}

TEST(Keywords, TheFlushSendsAZeroedWord) {
  Host &host = ServiceHost();
  uint32_t word = 1;
  host.Bind(1693, RecordBinding<uint32_t, ZQHostStatusReturn>(
                      host, nullptr, false, [&](const uint32_t &w, ZQHostStatusReturn &) {
                        word = w;
                        return 1u;
                      }));
  Status status;
  EXPECT_EQ(ZQIZqFlushSQL(&status), 0u);
  EXPECT_EQ(word, 0u);
}

TEST(InternalCalls, AreNotExported) {
  void *library = dlopen(ZQ_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  EXPECT_EQ(dlsym(library, "ZQIConvertKeyWordToValue"), nullptr);
  EXPECT_EQ(dlsym(library, "ZQIZqFlushSQL"), nullptr);
  EXPECT_NE(dlsym(library, "ZQICheckStringForKeyword"), nullptr);
  dlclose(library);
}

TEST(ExtCandidates, TheSchemaIsSentWholeAndEachListHandedOverWhenAsked) {
  Host &host = ServiceHost();
  ZQCompoundSchema seen{};
  host.Bind(1631, RecordBinding<ZQGetMultipleExtFieldCandidatesArgs,
                                ZQGetMultipleExtFieldCandidatesReturn>(
                      host, nullptr, true,
                      [&](const ZQGetMultipleExtFieldCandidatesArgs &a,
                          ZQGetMultipleExtFieldCandidatesReturn &r) {
                        std::memcpy(&seen, &a.schema, sizeof seen);
                        r.mappings = {1, static_cast<ZQFieldMapping *>(
                                             std::calloc(1, sizeof(ZQFieldMapping)))};
                        r.limits = {1, static_cast<ZQFieldLimit *>(
                                           std::calloc(1, sizeof(ZQFieldLimit)))};
                        r.dataTypes = {2, static_cast<uint32_t *>(std::calloc(2, 4))};
                        r.dataTypes.items[1] = 6;
                        return 1u;
                      }));
  ZQCompoundSchema schema;
  std::memset(&schema, 0x5a, sizeof schema);  // every byte goes, whatever it means
  schema.kind = 3;
  for (int mask = 0; mask < 8; ++mask) {
    SCOPED_TRACE(mask);
    Caller c;
    ZQFieldMappingList mappings{};
    ZQFieldLimitList limits{};
    ZQIntList types{};
    EXPECT_EQ(ZQIGetMultipleExtFieldCandidates(&c.context, mask == 0 ? nullptr : &schema,
                                               mask & 1 ? &mappings : nullptr,
                                               mask & 2 ? &limits : nullptr,
                                               mask & 4 ? &types : nullptr, &c.status),
              0u);
    if (mask == 0) {
      EXPECT_EQ(seen.kind, 0u);
    } else {
      EXPECT_EQ(std::memcmp(&seen, &schema, sizeof schema), 0);
    }
    EXPECT_EQ(mappings.count, mask & 1 ? 1u : 0u);
    EXPECT_EQ(limits.count, mask & 2 ? 1u : 0u);
    EXPECT_EQ(types.count, mask & 4 ? 2u : 0u);
    if (mask & 4) {
      EXPECT_EQ(types.items[1], 6u);
    }
    std::free(mappings.items);
    std::free(limits.items);
    std::free(types.items);  // the lists not asked for were released (LSan)
  }
  // The schema list of the other candidates call, and its value.
  host.Bind(1630, RecordBinding<ZQGetListExtSchemaCandidatesArgs,
                                ZQGetListExtSchemaCandidatesReturn>(
                      host, "ZQGetListExtSchemaCandidatesArgs_G5", true,
                      [](const ZQGetListExtSchemaCandidatesArgs &,
                         ZQGetListExtSchemaCandidatesReturn &r) {
                        r.schemas = {1, static_cast<ZQCompoundSchema *>(
                                            std::calloc(1, sizeof(ZQCompoundSchema)))};
                        return 1u;
                      }));
  Caller c;
  ZQCompoundSchemaList list{};
  EXPECT_EQ(ZQIGetListExtSchemaCandidates(&c.context, 9, &list, &c.status), 0u);
  EXPECT_EQ(list.count, 1u);
  FreeCompoundSchemaList(&list, 0);
  EXPECT_EQ(Sent<ZQGetListExtSchemaCandidatesArgs>(host.CallsOf(1630)).schemaType, 9u);
  EXPECT_EQ(ZQIGetListExtSchemaCandidates(&c.context, 9, nullptr, &c.status), 0u);
}

// --- Qualifier loading

TEST(LoadQualifier, TheTextsGoByPointerAndTheNodeComesBack) {
  Host &host = ServiceHost();
  const ZQLoadQualifierStructArgs *live = nullptr;
  const char *first = nullptr, *second = nullptr, *text = nullptr;
  host.Bind(1685, RecordBinding<ZQLoadQualifierStructArgs, ZQLoadQualifierStructReturn>(
                      host, "ZQLoadQualifierStructArgs_G5", false,
                      [&](const ZQLoadQualifierStructArgs &a, ZQLoadQualifierStructReturn &r) {
                        live = &a;
                        first = a.first;
                        second = a.second;
                        text = a.qualifier;
                        r.qualifier.operation = 3;  // not of a tree
                        r.qualifier.u.negated =
                            static_cast<ZQQualifierStruct *>(std::calloc(1, sizeof(ZQQualifierStruct)));
                        return 1u;
                      }));
  Caller c;
  const char firstName[] = "Sales", secondName[] = "Orders", query[] = "'Status' = 1";
  ZQQualifierStruct out{};
  EXPECT_EQ(ZQIZQLoadQualifierStruct(&c.context, firstName, secondName, query, &out, &c.status),
            0u);
  EXPECT_EQ(first, firstName);
  EXPECT_EQ(second, secondName);
  EXPECT_EQ(text, query);
  EXPECT_STREQ(Sent<ZQLoadQualifierStructArgs>(host.CallsOf(1685)).qualifier, query);
  EXPECT_EQ(out.operation, 3u);
  ASSERT_NE(out.u.negated, nullptr);
  FreeQualifierStruct(&out, 0);  // the caller owns the tree

  host.ClearCalls();
  EXPECT_EQ(ZQIZQLoadQualifierStruct(&c.context, firstName, secondName, query, nullptr,
                                     &c.status),
            2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, 105, ""}}));
  EXPECT_TRUE(host.Calls().empty());
}

// --- Workflow-internal calls

TEST(Workflow, AListReadSendsTheOutputsWantedAndReleasesWhatIsNotHandedOver) {
  Host &host = ServiceHost();
  uint32_t mask = 99;
  ZQQualifierStruct seenQuery{};
  host.Bind(1690, RecordBinding<ZQWfGetListEntryWithFieldsArgs, ZQWfGetListEntryWithFieldsReturn>(
                      host, nullptr, false,
                      [&](const ZQWfGetListEntryWithFieldsArgs &a,
                          ZQWfGetListEntryWithFieldsReturn &r) {
                        mask = a.wanted;
                        seenQuery = a.qualifier;
                        r.entries = {1, static_cast<ZQEntryWithFields *>(
                                            std::calloc(1, sizeof(ZQEntryWithFields)))};
                        r.entries.items[0].entryId = {
                            1, static_cast<ZQEntryId *>(std::calloc(1, sizeof(ZQEntryId)))};
                        r.matches = 17;
                        return 1u;
                      }));
  ZQRelOperation relation{};
  relation.operation = 1;
  ZQQualifierStruct query{};
  query.operation = 4;
  query.u.relation = &relation;
  struct Case {
    bool entries, matches;
    uint32_t mask;
  };
  for (const Case &k : {Case{false, false, 0}, Case{true, false, 1}, Case{false, true, 2},
                        Case{true, true, 3}}) {
    SCOPED_TRACE(k.mask);
    Status status;
    ZQEntryWithFieldsList entries{};
    uint32_t matches = 0;
    EXPECT_EQ(ZQIWfGetListEntryWithFields("Sales", &query, nullptr, nullptr, 0, 10, 1,
                                          k.entries ? &entries : nullptr,
                                          k.matches ? &matches : nullptr, &status),
              0u);
    EXPECT_EQ(mask, k.mask);
    EXPECT_EQ(seenQuery.operation, 4u);
    EXPECT_EQ(seenQuery.u.relation, &relation);  // the node by value, the tree the caller's
    EXPECT_EQ(entries.count, k.entries ? 1u : 0u);
    EXPECT_EQ(matches, k.matches ? 17u : 0u);
    FreeEntryWithFieldsList(&entries, 0);
  }
}

TEST(Workflow, ACreatedIdReachesTheCallerAsFifteenCharactersAtMost) {
  Host &host = ServiceHost();
  host.Bind(1689, RecordBinding<ZQWfCreateEntryArgs, ZQWfCreateEntryReturn>(
                      host, nullptr, false, [](const ZQWfCreateEntryArgs &, ZQWfCreateEntryReturn &r) {
                        std::memcpy(r.entryId, "0123456789ABCDEF", 16);  // no terminator
                        return 1u;
                      }));
  Caller c;
  char id[17];
  std::memset(id, '#', sizeof id);
  EXPECT_EQ(ZQIWfCreateEntry("Sales", &c.values, id, 0, &c.status), 0u);
  EXPECT_STREQ(id, "0123456789ABCDE");
  EXPECT_EQ(id[16], '#');
  // A failed create leaves the caller's buffer as it was.
  host.SetAnswer(1689, 0);
  std::strcpy(id, "before");
  EXPECT_EQ(ZQIWfCreateEntry("Sales", &c.values, id, 0, &c.status), 2u);
  EXPECT_STREQ(id, "before");
}

TEST(Workflow, EntriesAreCreatedChangedReadAndDeletedInTheHostsStore) {
  zq::testhost::ServeServices(ServiceHost());
  Caller c;
  char id[16] = "";
  ASSERT_EQ(ZQIWfCreateEntry("Sales", &c.values, id, 0, &c.status), 0u);
  EXPECT_EQ(std::strlen(id), 15u);
  ZQEntryId part;
  std::memcpy(part, id, sizeof part);
  ZQEntryIdList entry{1, &part};
  ZQFieldValue changed{};
  changed.fieldId = 8;
  changed.value.kind = 2;
  changed.value.u.integer = 250;
  ZQFieldValueList changes{1, &changed};
  EXPECT_EQ(ZQIWfSetEntry("Sales", &entry, &changes, 0, &c.status), 0u);
  ZQNumericId wanted[] = {8};
  ZQNumericIdList fields{1, wanted};
  ZQFieldValueList read{};
  EXPECT_EQ(ZQIWfGetEntry("Sales", &entry, &fields, &read, &c.status), 0u);
  ASSERT_EQ(read.count, 1u);
  EXPECT_EQ(read.items[0].value.u.integer, 250);
  FreeFieldValueList(&read, 0);
  EXPECT_EQ(ZQIWfDeleteEntry("Sales", &entry, 0, &c.status), 0u);
  EXPECT_EQ(ZQIWfGetEntry("Sales", &entry, nullptr, &read, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, zq::testhost::kNoSuchEntry, ""}}));
}

TEST(Workflow, TheFilterInterfaceSendsACopyAndHandsTheOutputsOver) {
  Host &host = ServiceHost();
  const ZQValue *sentItems = nullptr;
  host.Bind(1705, RecordBinding<ZQWfFilterAPIArgs, ZQWfFilterAPIReturn>(
                      host, "ZQWfFilterAPIArgs", false,
                      [&](const ZQWfFilterAPIArgs &a, ZQWfFilterAPIReturn &r) {
                        sentItems = a.values.items;
                        r.values = {1, static_cast<ZQValue *>(std::calloc(1, sizeof(ZQValue)))};
                        r.values.items[0].kind = 4;
                        r.values.items[0].u.text = zq::testhost::HeapText("answer");
                        return 1u;
                      }));
  char in[] = "question";
  ZQValue input{};
  input.kind = 4;
  input.u.text = in;
  ZQValueList inputs{1, &input};
  Status status;
  ZQValueList outputs{};
  EXPECT_EQ(ZQIWfFilterAPI("plugin", &inputs, &outputs, &status), 0u);
  EXPECT_NE(sentItems, &input);
  const auto &sent = Sent<ZQWfFilterAPIArgs>(host.CallsOf(1705));
  EXPECT_STREQ(sent.name, "plugin");
  ASSERT_EQ(sent.values.count, 1u);
  EXPECT_STREQ(sent.values.items[0].u.text, "question");
  ASSERT_EQ(outputs.count, 1u);
  EXPECT_STREQ(outputs.items[0].u.text, "answer");
  FreeValueList(&outputs, 0);
  EXPECT_EQ(ZQIWfFilterAPI("plugin", &inputs, nullptr, &status), 0u);  // released (LSan)
}

TEST(Workflow, WhatTheHostSendsUnaskedIsReleased) {
  Host &host = ServiceHost();
  uint32_t wanted = 9;
  host.Bind(1695, RecordBinding<ZQWfGetEntryArgs, ZQWfGetEntryReturn>(
                      host, nullptr, false, [&](const ZQWfGetEntryArgs &a, ZQWfGetEntryReturn &r) {
                        wanted = a.valuesWanted;
                        r.values = {1, static_cast<ZQFieldValue *>(
                                           std::calloc(1, sizeof(ZQFieldValue)))};
                        r.values.items[0].value.kind = 4;
                        r.values.items[0].value.u.text = zq::testhost::HeapText("unasked");
                        return 1u;
                      }));
  Caller c;
  EXPECT_EQ(ZQIWfGetEntry("Sales", &c.entry, nullptr, nullptr, &c.status), 0u);
  EXPECT_EQ(wanted, 0u);  // and the values sent anyway go with the reply (LSan)
}

// Every call that copies an input, each allocation failing in turn: the copy routine's number,
// nothing reported, the host not called, nothing left behind.
TEST(CopyFailures, EndTheCallBeforeTheHostWithTheCopysNumber) {
  struct Case {
    const char *name;
    uint16_t slot;
    std::function<uint32_t(Caller &)> call;
  };
  const Case cases[] = {
      {"server props", 1681,
       [](Caller &c) {
         uint32_t ids[] = {1, 2, 3};
         ZQIntList list{3, ids};
         return ZQIGetServerProps(&c.context, &list, nullptr, &c.status);
       }},
      {"create", 1689,
       [](Caller &c) { return ZQIWfCreateEntry("Sales", &c.values, nullptr, 0, &c.status); }},
      {"set current", 1687, [](Caller &c) { return ZQIWfSetCurrEntry(&c.values, 0, &c.status); }},
      {"set", 1688,
       [](Caller &c) { return ZQIWfSetEntry("Sales", &c.entry, &c.values, 0, &c.status); }},
      {"get", 1695,
       [](Caller &c) {
         ZQNumericId ids[] = {7, 8};
         ZQNumericIdList fields{2, ids};
         return ZQIWfGetEntry("Sales", &c.entry, &fields, nullptr, &c.status);
       }},
      {"delete", 1696, [](Caller &c) { return ZQIWfDeleteEntry("Sales", &c.entry, 0, &c.status); }},
      {"list", 1690,
       [](Caller &c) {
         ZQEntryListField field{};
         field.fieldId = 8;
         ZQEntryListFieldList fields{1, &field};
         ZQSortItem item{8, 1};
         ZQSortList sort{1, &item};
         return ZQIWfGetListEntryWithFields("Sales", nullptr, &fields, &sort, 0, 0, 0, nullptr,
                                            nullptr, &c.status);
       }},
      {"filter interface", 1705,
       [](Caller &c) {
         char text[] = "in";
         ZQValue value{};
         value.kind = 4;
         value.u.text = text;
         ZQValueList inputs{1, &value};
         return ZQIWfFilterAPI("plugin", &inputs, nullptr, &c.status);
       }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Host &host = UnsnappedHost();
    const int points = zq::test::ForEachAllocationFailure([&] {
      host.ClearCalls();
      Caller c;
      const uint32_t r = k.call(c);
      if (!zq::test::InjectedFailure()) {
        EXPECT_EQ(r, 0u);
        return;
      }
      EXPECT_EQ(r, 300u);
      EXPECT_EQ(c.status.count, 0u);
      EXPECT_TRUE(host.CallsOf(k.slot).empty());
    });
    EXPECT_GE(points, 1);
  }
}

// --- Deferred and timed calls

TEST(TimedCalls, TheTextsGoByPointerAndTheIdComesBackWhenAsked) {
  Host &host = ServiceHost();
  const char *texts[3] = {};
  host.Bind(1698, RecordBinding<ZQAddTimedCallArgs, ZQAddTimedCallReturn>(
                      host, "ZQAddTimedCallArgs_G5", true,
                      [&](const ZQAddTimedCallArgs &a, ZQAddTimedCallReturn &r) {
                        texts[0] = a.first;
                        texts[1] = a.second;
                        texts[2] = a.third;
                        r.callId = 31;
                        return 1u;
                      }));
  const char first[] = "alpha", second[] = "beta", third[] = "gamma";
  for (bool wanted : {true, false}) {
    SCOPED_TRACE(wanted);
    host.ClearCalls();
    Caller c;
    uint32_t id = 0;
    EXPECT_EQ(ZQIAddTimedCall(&c.context, first, second, third, 1700000000u,
                              wanted ? &id : nullptr, &c.status),
              0u);
    EXPECT_EQ(texts[0], first);
    EXPECT_EQ(texts[1], second);
    EXPECT_EQ(texts[2], third);
    const auto &sent = Sent<ZQAddTimedCallArgs>(host.CallsOf(1698));
    EXPECT_EQ(sent.first[0], 'a');  // one character travels
    EXPECT_EQ(sent.third[0], 'g');
    EXPECT_EQ(static_cast<uint32_t>(sent.when), 1700000000u);
    EXPECT_EQ(id, wanted ? 31u : 0u);
  }
  Caller c;
  EXPECT_EQ(ZQIRemovedTimedCall(&c.context, 31, &c.status), 0u);
  EXPECT_EQ(Sent<ZQRemoveTimedCallArgs>(host.CallsOf(1699)).callId, 31);
  EXPECT_EQ(ZQIQueueInternalCall(&c.context, 5, 0xFFFFFFFFu, 7, &c.status), 0u);
  const auto &queued = Sent<ZQQueueInternalCallArgs>(host.CallsOf(1697));
  EXPECT_EQ(queued.first, 5);
  EXPECT_EQ(queued.second, -1);
  EXPECT_EQ(queued.third, 7);
}

// --- Users, groups, roles and application states

TEST(Accounts, TheUserListChecksItsOutputBeforeItsType) {
  struct Case {
    bool output;
    uint32_t type;
    Entries expected;
  };
  const Case cases[] = {
      {false, 3, {{2, 105, ""}}}, {true, 3, {{2, 235, ""}}}, {false, 0, {{2, 105, ""}}}};
  for (const Case &k : cases) {
    Host &host = ServiceHost();
    Caller c;
    ZQUserInfoList users{5, nullptr};
    EXPECT_EQ(ZQIGetListUser(&c.context, k.type, 0, k.output ? &users : nullptr, &c.status), 2u);
    EXPECT_EQ(c.status.Entries(), k.expected);
    EXPECT_TRUE(host.Calls().empty());
    if (k.output) {
      EXPECT_EQ(users.count, 0u);
    }
  }
}

TEST(Accounts, NamesOf254BytesPassAndLongerOnesAre103) {
  const std::string n254(254, 'n'), n255(255, 'n');
  struct Case {
    const char *name;
    uint16_t slot;
    std::function<uint32_t(Caller &, const char *)> call;
  };
  const Case cases[] = {
      {"group user", 1571,
       [](Caller &c, const char *n) {
         return ZQIGetListGroup(&c.context, n, nullptr, nullptr, &c.status);
       }},
      {"role schema", 1650,
       [](Caller &c, const char *n) {
         return ZQIGetListRole(&c.context, n, nullptr, nullptr, nullptr, &c.status);
       }},
      {"role user", 1650,
       [](Caller &c, const char *n) {
         return ZQIGetListRole(&c.context, nullptr, n, nullptr, nullptr, &c.status);
       }},
      {"state application", 1652,
       [](Caller &c, const char *n) {
         char state[255];
         return ZQIGetApplicationState(&c.context, n, state, &c.status);
       }},
      {"set application", 1653,
       [](Caller &c, const char *n) {
         return ZQISetApplicationState(&c.context, n, "Running", &c.status);
       }},
      {"set state", 1653,
       [](Caller &c, const char *n) {
         return ZQISetApplicationState(&c.context, "App", n, &c.status);
       }},
      {"messages application", 1654,
       [](Caller &c, const char *n) {
         return ZQIGetApplicationMessages(&c.context, n, nullptr, &c.status);
       }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Host &host = ServiceHost();
    Caller c;
    EXPECT_EQ(k.call(c, n254.c_str()), 0u);
    EXPECT_EQ(host.CallsOf(k.slot).size(), 1u);
    host.ClearCalls();
    EXPECT_EQ(k.call(c, n255.c_str()), 2u);
    EXPECT_EQ(c.status.Entries(), (Entries{{2, 103, ""}}));
    EXPECT_TRUE(host.Calls().empty());
  }
}

TEST(Accounts, NamesAreSentWholeAndAbsentOnesEmpty) {
  Host &host = ServiceHost();
  Caller c;
  EXPECT_EQ(ZQIGetListGroup(&c.context, nullptr, "second", nullptr, &c.status), 0u);
  const auto &group = Sent<ZQGetListGroupArgs>(host.CallsOf(1571));
  EXPECT_TRUE(zq::test::AllZero(group.userName));
  EXPECT_STREQ(group.secondText, "second");
  EXPECT_EQ(ZQIGetListRole(&c.context, "Sales", "Demo", "third", nullptr, &c.status), 0u);
  const auto &role = Sent<ZQGetListRoleArgs>(host.CallsOf(1650));
  EXPECT_STREQ(role.schemaName, "Sales");
  EXPECT_STREQ(role.userName, "Demo");
  EXPECT_STREQ(role.thirdText, "third");
  EXPECT_EQ(ZQISetApplicationState(&c.context, nullptr, nullptr, &c.status), 0u);
  const auto &set = Sent<ZQSetApplicationStateArgs>(host.CallsOf(1653));
  EXPECT_TRUE(zq::test::AllZero(set.applicationName));
  EXPECT_TRUE(zq::test::AllZero(set.stateName));
  EXPECT_EQ(host.CallsOf(1686).size(), 1u);
  EXPECT_EQ(host.CallsOf(1686)[0].first, 129u);
  EXPECT_EQ(ZQIGetListUser(&c.context, 1, 1234, &*std::make_unique<ZQUserInfoList>(), &c.status),
            0u);
  const auto &user = Sent<ZQGetListUserArgs>(host.CallsOf(1572));
  EXPECT_EQ(user.listType, 1u);
  EXPECT_EQ(user.changedSince, 1234);
}

TEST(Accounts, ListsAreHandedOverByTheirHeaders) {
  Host &host = ServiceHost();
  host.Bind(1571, RecordBinding<ZQGetListGroupArgs, ZQGetListGroupReturn>(
                      host, nullptr, true, [](const ZQGetListGroupArgs &, ZQGetListGroupReturn &r) {
                        r.groups = {2, static_cast<ZQGroupInfo *>(
                                           std::calloc(2, sizeof(ZQGroupInfo)))};
                        return 1u;
                      }));
  auto names = [](const ZQControlOnlyArgs *, ZQNameListReturn2 &r) {
    r.names = {2, static_cast<ZQName *>(std::calloc(2, sizeof(ZQName)))};
    std::strcpy(r.names.items[1], "Running");
    return 1u;
  };
  host.Bind(1651, RecordBinding<ZQControlOnlyArgs, ZQNameListReturn2>(
                      host, nullptr, true, [&](const ZQControlOnlyArgs &a, ZQNameListReturn2 &r) {
                        return names(&a, r);
                      }));
  host.Bind(1654, RecordBinding<ZQNameArgs255, ZQNameListReturn2>(
                      host, nullptr, true, [&](const ZQNameArgs255 &, ZQNameListReturn2 &r) {
                        return names(nullptr, r);
                      }));
  Caller c;
  ZQGroupInfoList groups{9, nullptr};
  EXPECT_EQ(ZQIGetListGroup(&c.context, "Demo", nullptr, &groups, &c.status), 0u);
  EXPECT_EQ(groups.count, 2u);
  FreeGroupInfoList(&groups, 0);
  ZQNameList states{9, nullptr};
  EXPECT_EQ(ZQIGetListApplicationState(&c.context, &states, &c.status), 0u);
  ASSERT_EQ(states.count, 2u);
  EXPECT_STREQ(states.items[1], "Running");
  FreeNameList(&states, 0);
  // Without outputs the host is still called; the lists are released (LSan).
  host.SetReplyStatus(1651, {{1, 5, "", ""}});
  EXPECT_EQ(ZQIGetListApplicationState(&c.context, nullptr, &c.status), 1u);
  FreeStatusList(&c.status, 0);  // the caller releases its entries before the list is reset
  EXPECT_EQ(ZQIGetListGroup(&c.context, nullptr, nullptr, nullptr, &c.status), 0u);
  // The messages' output is left alone until the call succeeds.
  char marker;
  ZQNameList messages{9, reinterpret_cast<ZQName *>(&marker)};
  EXPECT_EQ(ZQIGetApplicationMessages(nullptr, "App", &messages, nullptr), 4u);
  host.SetAnswer(1654, 0);
  EXPECT_EQ(ZQIGetApplicationMessages(&c.context, "App", &messages, &c.status), 2u);
  EXPECT_EQ(messages.count, 9u);
  FreeStatusList(&c.status, 0);
  host.SetAnswer(1654, 1);
  EXPECT_EQ(ZQIGetApplicationMessages(&c.context, "App", &messages, &c.status), 0u);
  ASSERT_EQ(messages.count, 2u);
  EXPECT_STREQ(messages.items[1], "Running");
  FreeNameList(&messages, 0);
}

TEST(ApplicationState, TheStateNameIsCutAtACharacterAndTerminatedAt254) {
  SetCurrentCharset(65);  // UTF-8
  struct Case {
    const char *name;
    std::string reply;  // the reply's 255 bytes (the rest zero)
    std::string expected;
  };
  const std::string a253(253, 'a');
  const Case cases[] = {
      {"short", "Running", "Running"},
      {"255 bytes unterminated, a character across byte 254", a253 + "\xc3\xa9", a253},
      {"255 bytes of one-byte characters", std::string(255, 'b'), std::string(254, 'b')},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Host &host = ServiceHost();
    host.Bind(1652, RecordBinding<ZQNameArgs255, ZQGetApplicationStateReturn>(
                        host, "ZQNameArgs255_G5", true,
                        [&](const ZQNameArgs255 &, ZQGetApplicationStateReturn &r) {
                          std::memcpy(r.stateName, k.reply.data(), k.reply.size());
                          return 1u;
                        }));
    Caller c;
    char state[256];
    std::memset(state, '#', sizeof state);
    EXPECT_EQ(ZQIGetApplicationState(&c.context, "App", state, &c.status), 0u);
    EXPECT_EQ(std::string(state), k.expected);
    for (size_t i = k.expected.size(); i < 255; ++i) ASSERT_EQ(state[i], '\0') << i;
    EXPECT_EQ(state[255], '#');
    EXPECT_STREQ(Sent<ZQNameArgs255>(host.CallsOf(1652)).name, "App");
  }
  // The buffer is required; a failure leaves it as it was.
  Host &host = ServiceHost();
  Caller c;
  EXPECT_EQ(ZQIGetApplicationState(&c.context, "App", nullptr, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, 105, ""}}));
  EXPECT_TRUE(host.Calls().empty());
  FreeStatusList(&c.status, 0);
  host.SetAnswer(1652, 0);
  char state[255] = "kept";
  EXPECT_EQ(ZQIGetApplicationState(&c.context, "App", state, &c.status), 2u);
  EXPECT_STREQ(state, "kept");
}

TEST(ApplicationState, ARefusedChangeSkipsTheHost) {
  Host &host = ServiceHost();
  host.SetPermission(0);
  Caller c;
  EXPECT_EQ(ZQISetApplicationState(&c.context, "App", "Down", &c.status), 2u);
  EXPECT_EQ(c.status.Entries(),
            (Entries{{2, 9905, "ZQISetApplicationState - Cache Changing call from a Non-Admin thread"}}));
  EXPECT_TRUE(host.CallsOf(1653).empty());
}

}  // namespace
