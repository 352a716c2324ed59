// Initialization with the host table, the table's copy and the XDR pass-throughs.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "tests/api/host_support.h"

namespace {

using zq::test::InstallHost;
using zq::test::Status;
using zq::testhost::Host;
using zq::testhost::Kind;

constexpr const char *kRefusal = "Version 20 of the ZQIAPI interface is not supported by the server";

TEST(Initialization, VersionIsTheLow32BitsOfEntryZeroComparedUnsigned) {
  struct Case {
    uint64_t entry0;
    uint32_t result;
  };
  const Case cases[] = {
      {19, 2},
      {20, 0},
      {0, 2},
      {0xFFFFFFFFull, 0},
      {(5ull << 32) | 20, 0},   // the high half is not read
      {(20ull << 32) | 19, 2},
  };
  for (const Case &c : cases) {
    ZQHostTable table = Host::Instance().Table();
    std::memcpy(&table.entries[0], &c.entry0, sizeof c.entry0);
    Status status;
    EXPECT_EQ(ZQIInitialization(&table, &status), c.result) << std::hex << c.entry0;
    EXPECT_EQ(status.count, c.result == 0 ? 0u : 1u);
  }
}

TEST(Initialization, RefusalAddsToTheListWithTheLibrarysVersionAndKeepsTheCopy) {
  Host &host = Host::Instance();
  host.Reset();
  host.SetVersion(7);
  Status status;
  AddStatus(&status, 1, 54, "earlier");
  EXPECT_EQ(ZQIInitialization(&host.Table(), &status), 2u);
  ASSERT_EQ(status.Entries(), (std::vector<Status::Entry>{{2, 9756, kRefusal}, {1, 54, "earlier"}}));
  // The refused table is in place: the pass-throughs reach it.
  EXPECT_EQ(ZQI_svr_xdr_ZqvGuardOpaqueOn(nullptr, nullptr), TRUE);
  EXPECT_EQ(host.CallsOf(zq::testhost::slot::kXdrGuardOn).size(), 1u);
}

TEST(Initialization, RefusalWithoutAStatusListReturnsTwo) {
  Host &host = Host::Instance();
  host.Reset();
  host.SetVersion(19);
  EXPECT_EQ(ZQIInitialization(&host.Table(), nullptr), 2u);
}

TEST(Initialization, AcceptanceLeavesTheListAndMakesTheThreadContext) {
  Host &host = Host::Instance();
  host.Reset();
  ASSERT_EQ(rpc_get_thread_ctx(), nullptr);
  Status status;
  AddStatus(&status, 0, 1, "kept");
  EXPECT_EQ(ZQIInitialization(&host.Table(), &status), 0u);
  EXPECT_EQ(status.Entries(), (std::vector<Status::Entry>{{0, 1, "kept"}}));
  EXPECT_NE(rpc_get_thread_ctx(), nullptr);
  // Initialization itself calls no host entry.
  EXPECT_TRUE(host.Calls().empty());
}

TEST(Initialization, NullTableIsANullArgument) {
  Status status;
  EXPECT_EQ(ZQIInitialization(nullptr, &status), 2u);
  EXPECT_EQ(status.Entries(), (std::vector<Status::Entry>{{2, 233, ""}}));
}

TEST(Initialization, SecondTableReplacesTheFirst) {
  Host &host = InstallHost();
  EXPECT_EQ(ZQI_svr_xdr_opaque(nullptr, nullptr, 3), TRUE);
  ZQHostTable second = host.Table();
  second.entries[zq::testhost::slot::kXdrOpaque].function = nullptr;
  Status status;
  ASSERT_EQ(ZQIInitialization(&second, &status), 0u);
  EXPECT_EQ(ZQI_svr_xdr_opaque(nullptr, nullptr, 3), FALSE);
  EXPECT_EQ(host.CallsOf(zq::testhost::slot::kXdrOpaque).size(), 1u);
}

TEST(Initialization, BeforeItEveryPassThroughFailsWithoutACall) {
  char *text = nullptr;
  u_int length = 0;
  EXPECT_EQ(ZQI_svr_xdr_opaque(nullptr, nullptr, 0), FALSE);
  EXPECT_EQ(ZQI_svr_xdr_string(nullptr, &text, 1), FALSE);
  EXPECT_EQ(ZQI_svr_xdr_bytes(nullptr, &text, &length, 1), FALSE);
  EXPECT_EQ(ZQI_svr_xdr_ZqvGuardOpaqueOn(nullptr, nullptr), FALSE);
  EXPECT_EQ(ZQI_svr_xdr_ZqvGuardOpaqueOff(nullptr, nullptr), FALSE);
  EXPECT_TRUE(Host::Instance().Calls().empty());
}

TEST(Termination, DoesNothing) {
  InstallHost();
  int word = 0;
  EXPECT_EQ(ZQITermination(&word), 0u);
  EXPECT_EQ(ZQITermination(nullptr), 0u);
  EXPECT_TRUE(Host::Instance().Calls().empty());
  EXPECT_EQ(ZQI_svr_xdr_opaque(nullptr, nullptr, 0), TRUE);  // the table stays
}

TEST(PassThroughs, HandTheirArgumentsToTheirEntryAndItsAnswerBack) {
  Host &host = InstallHost();
  XDR stream;
  char data[4];
  char *text = nullptr;
  u_int length = 0;
  for (bool_t answer : {TRUE, FALSE}) {
    host.SetXdrAnswer(answer);
    host.ClearCalls();
    EXPECT_EQ(ZQI_svr_xdr_opaque(&stream, data, 4), answer);
    EXPECT_EQ(ZQI_svr_xdr_string(&stream, &text, 255), answer);
    EXPECT_EQ(ZQI_svr_xdr_ZqvGuardOpaqueOff(&stream, data), answer);
    EXPECT_EQ(ZQI_svr_xdr_ZqvGuardOpaqueOn(&stream, data), answer);
    EXPECT_EQ(ZQI_svr_xdr_bytes(&stream, &text, &length, 1000), answer);
    const auto calls = host.Calls();
    ASSERT_EQ(zq::test::Slots(calls), (std::vector<uint16_t>{1708, 1709, 1710, 1711, 1712}));
    for (const auto &c : calls) {
      EXPECT_EQ(c.kind, Kind::Xdr);
      EXPECT_EQ(c.args, &stream);
    }
    EXPECT_EQ(calls[0].result, data);
    EXPECT_EQ(calls[0].first, 4u);
    EXPECT_EQ(calls[1].result, &text);
    EXPECT_EQ(calls[1].first, 255u);
    EXPECT_EQ(calls[2].result, data);
    EXPECT_EQ(calls[3].result, data);
    EXPECT_EQ(calls[4].result, &text);
    EXPECT_EQ(calls[4].extra, &length);
    EXPECT_EQ(calls[4].first, 1000u);
  }
}

TEST(PassThroughs, HaveNoFrame) {
  InstallHost();
  std::thread other([] {
    EXPECT_EQ(ZQI_svr_xdr_ZqvGuardOpaqueOff(nullptr, nullptr), TRUE);
    EXPECT_EQ(rpc_get_thread_ctx(), nullptr);
  });
  other.join();
}

}  // namespace
