// Server services, transactions, workflow-internal and deferred calls, accounts and application
// states on the test host: the host call each export makes, status handling and echo, what the
// host receives, what reaches the caller, and the allocation failure paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "api/frame.h"
#include "api/zqi.h"
#include "support/alloc_fault.h"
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

Host &ServiceHost() {
  Host &host = InstallHost();
  zq::api::StoreServerCharset(65);  // no charset query in front of the calls
  zq::testhost::ServeServices(host);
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
  Caller() {
    context.firstWord = 1;
    context.secondWord = 2;
    context.firstText = user;
    context.thirdText = locale;
    std::strcpy(context.nameA, "host.example");
  }
};

// Every export of these families and the two internal calls, with what their descriptions say
// of the frame: call context sent, operation number announced (0: no bracket), the slot and its
// arguments, whether the caller's list is kept, whether a failed call merges the host's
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
  };
}

// What the host logs of a call: the interface-version record when a call context is sent, the
// bracket with the operation's number when it has one, the procedure with two or three
// arguments.
std::vector<uint16_t> ExpectedLog(const Export &e) {
  std::vector<uint16_t> log;
  if (e.context) log.push_back(1680);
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

}  // namespace
