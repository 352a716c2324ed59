// The call frame: the host calls of a call in their order, status reset and adding, the merge
// order, failure and refusal reports, echo words, null arguments and null table entries, the
// call-context record and the server charset.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "api/frame.h"
#include "tests/api/frame_ops.h"
#include "tests/api/host_support.h"

namespace {

using zq::api::Op;
using zq::test::CallBare;
using zq::test::CallByName;
using zq::test::InstallHost;
using zq::test::Slots;
using zq::test::Status;
using zq::testhost::CharsetAnswer;
using zq::testhost::Host;
using zq::testhost::Kind;
using Entries = std::vector<Status::Entry>;

constexpr size_t kStatusAt = offsetof(ZQStatusReturn, status);

// Slots of the host calls a bracketed call of operation 10 (slot 1541) makes, with the
// interface-version record in front and the permission asked for.
const std::vector<uint16_t> kDeleteSchemaCalls = {1680, 1686, 1526, 1541, 1527};

struct Caller {
  ZQCallContext context{};
  Status status;
};

// The installed host with status replies bound; the server charset known unless told otherwise,
// so that a call makes only its own host calls.
Host &HostWithStatusReplies(bool charsetKnown = true) {
  Host &host = InstallHost();
  if (charsetKnown) zq::api::StoreServerCharset(65);
  for (uint16_t slot : {1541, 1528, 1728, 1681, 1574, 1653, 1542}) {
    zq::test::BindStatusReply(host, slot, kStatusAt, slot != 1681);
  }
  zq::test::BindStatusReply(host, 1704, offsetof(zq::test::BareReturn, status), false);
  return host;
}

TEST(FirstCall, AsksForTheServerCharsetBeforeItsOwnCall) {
  // Each case runs in a process of its own: this is the process's first call.
  ASSERT_EQ(zq::api::ServerCharsetNumber(), zq::api::kCharsetUnknown);
  Host &host = HostWithStatusReplies(false);
  host.SetCharset(CharsetAnswer::Text, "UTF-8");
  Caller c;
  EXPECT_EQ(CallByName<Op::DeleteSchema>(&c.context, &c.status), 0u);
  const auto calls = host.Calls();
  ASSERT_EQ(Slots(calls), (std::vector<uint16_t>{1680, 1526, 1577, 1527, 1680, 1686, 1526, 1541,
                                                 1527}));
  EXPECT_EQ(calls[1].second, 36u);  // the charset query announces the server-information read
  EXPECT_EQ(calls[6].second, 10u);
  EXPECT_EQ(calls[5].first, 10u);   // the permission of the operation
  for (size_t i : {0, 4}) {
    EXPECT_EQ(calls[i].version.first, 1u);
    EXPECT_EQ(calls[i].version.second, 2u);
    EXPECT_EQ(calls[i].version.version, 20u);
  }
  for (size_t i : {1, 3, 6, 8}) EXPECT_EQ(calls[i].first, 1u);
  EXPECT_TRUE(calls[2].thirdNull);
  EXPECT_TRUE(calls[7].thirdNull);
  EXPECT_EQ(zq::api::ServerCharsetNumber(), 65u);

  host.ClearCalls();
  EXPECT_EQ(CallByName<Op::DeleteSchema>(&c.context, &c.status), 0u);
  EXPECT_EQ(Slots(host.Calls()), kDeleteSchemaCalls);
}

TEST(FirstCall, BeforeInitializationFailsCleanly) {
  Caller c;
  EXPECT_EQ(CallByName<Op::DeleteSchema>(&c.context, &c.status), 2u);
  // The empty table refuses the cache change: no entry is called.
  EXPECT_EQ(c.status.Entries(),
            (Entries{{2, 9905, "ZQIDeleteSchema - Cache Changing call from a Non-Admin thread"}}));
  Status other;
  EXPECT_EQ(CallByName<Op::GetListSchema>(&c.context, &other), 2u);
  EXPECT_EQ(other.Entries(), (Entries{{2, 9905, "ZQIGetListSchema"}}));
  EXPECT_EQ(zq::api::ServerCharsetNumber(), zq::api::kCharsetUnknown);
}

TEST(ServerCharset, NameOfTheServersAnswerMapsByFamilyFirst) {
  struct Case {
    CharsetAnswer how;
    const char *text;
    uint32_t number;
    const char *name;
  };
  const Case cases[] = {
      {CharsetAnswer::Text, "UTF-8", 65, "UTF-8"},
      {CharsetAnswer::Text, "EUC-KR", 4, "EUC-JP"},  // the family, not the exact charset
      {CharsetAnswer::Text, "x-SJIS", 5, "Shift_JIS"},
      {CharsetAnswer::Text, "windows-1251", 24, nullptr},
      {CharsetAnswer::Text, "", 0, "windows-1252"},
      {CharsetAnswer::Text, "zzz", 0, "windows-1252"},
      {CharsetAnswer::NoItems, "", 0, "windows-1252"},
      {CharsetAnswer::NotText, "", 0, "windows-1252"},
      // Only the first 32 bytes are read: "UTF-8" beyond them is not seen.
      {CharsetAnswer::Text, "0123456789012345678901234567890UTF-8", 0, "windows-1252"},
      {CharsetAnswer::Text, "01234567890123456789012345UTF-8", 65, "UTF-8"},
  };
  Host &host = InstallHost();
  for (const Case &k : cases) {
    zq::api::StoreServerCharset(zq::api::kCharsetUnknown);
    host.SetCharset(k.how, k.text);
    host.ClearCalls();
    char name[13] = "garbage";
    EXPECT_EQ(ZQIGetServerCharSet(nullptr, name, nullptr), 0u);
    EXPECT_EQ(zq::api::ServerCharsetNumber(), k.number) << k.text;
    if (k.name != nullptr) {
      EXPECT_STREQ(name, k.name) << k.text;
    }
    EXPECT_EQ(Slots(host.Calls()), (std::vector<uint16_t>{1680, 1526, 1577, 1527}));
  }
}

TEST(ServerCharset, AFailedQueryIsAskedAgainAndGivesAnEmptyName) {
  Host &host = InstallHost();
  host.SetCharset(CharsetAnswer::Fail);
  host.SetReplyStatus(1577, {{2, 1, "the host's", "not seen"}});  // released, not merged
  char name[13] = "garbage";
  EXPECT_EQ(ZQIGetServerCharSet(nullptr, name, nullptr), 0u);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(ZQIGetServerCharSet(nullptr, name, nullptr), 0u);
  EXPECT_EQ(host.CallsOf(1577).size(), 2u);
  host.SetCharset(CharsetAnswer::Text, "EUC-JP");
  EXPECT_EQ(ZQIGetServerCharSet(nullptr, name, nullptr), 0u);
  EXPECT_STREQ(name, "EUC-JP");
  EXPECT_EQ(ZQIGetServerCharSet(nullptr, name, nullptr), 0u);
  EXPECT_EQ(host.CallsOf(1577).size(), 3u);  // known now, never asked again
}

TEST(ServerCharset, SuccessfulQueryReleasesTheRepliesStatusList) {
  Host &host = HostWithStatusReplies(false);
  host.SetReplyStatus(1577, {{1, 2, "warning", "detail"}});
  Caller c;
  EXPECT_EQ(CallByName<Op::DeleteSchema>(&c.context, &c.status), 0u);
  EXPECT_EQ(c.status.count, 0u);  // no caller sees the query's messages
}

TEST(StatusList, ResettingCallsStartEmptyAndAddingCallsKeepWhatWasThere) {
  HostWithStatusReplies();
  Host::Instance().SetReplyStatus(1541, {{1, 300, "host", "d1"}});
  Host::Instance().SetReplyStatus(1528, {{1, 300, "host", "d1"}});
  Caller c;
  // The caller owns the entries a resetting call drops from its list.
  AddStatus(&c.status, 2, 1, "old");
  ZQStatusList old = c.status;
  EXPECT_EQ(CallByName<Op::DeleteSchema>(&c.context, &c.status), 1u);
  EXPECT_EQ(c.status.Entries(), (Entries{{1, 300, "d1"}}));
  FreeStatusList(&old, 0);

  Status adding;
  AddStatus(&adding, 0, 2, "kept");
  EXPECT_EQ(CallByName<Op::GetEntry>(&c.context, &adding), 1u);
  EXPECT_EQ(adding.Entries(), (Entries{{1, 300, "d1"}, {0, 2, "kept"}}));
}

TEST(StatusList, MergeOrderOnSuccessAndOnAFailedMergingCall) {
  struct Case {
    uint16_t slot;
    bool fail;
    Entries expected;
    uint32_t result;
  };
  const Case cases[] = {
      // Most severe first; among equals the caller's entries before the host's.
      {1528, false, {{2, 21, "c2"}, {1, 20, "c1"}, {1, 10, "h1"}, {0, 11, "h0"}}, 2},
      // A failing merging call merges first, then adds its failure in front of its equals.
      {1528, true,
       {{2, 9905, "ZQIGetEntry"}, {2, 21, "c2"}, {1, 20, "c1"}, {1, 10, "h1"}, {0, 11, "h0"}},
       2},
  };
  for (const Case &k : cases) {
    Host &host = HostWithStatusReplies();
    host.SetReplyStatus(k.slot, {{1, 10, "", "h1"}, {0, 11, "", "h0"}});
    host.SetAnswer(k.slot, k.fail ? 0 : 1);
    Caller c;
    AddStatus(&c.status, 1, 20, "c1");
    AddStatus(&c.status, 2, 21, "c2");
    EXPECT_EQ(CallByName<Op::GetEntry>(&c.context, &c.status), k.result);
    EXPECT_EQ(c.status.Entries(), k.expected);
  }
}

TEST(StatusList, AFailedCallThatDoesNotMergeReportsOnlyItsFailure) {
  Host &host = HostWithStatusReplies();
  host.SetReplyStatus(1541, {{2, 77, "", "not merged"}});  // released with the reply
  host.SetAnswer(1541, 0);
  Caller c;
  EXPECT_EQ(CallByName<Op::DeleteSchema>(&c.context, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, 9905, "ZQIDeleteSchema"}}));
}

TEST(StatusList, FailureDetailsUseTheProgramsSpellings) {
  // The rows' names for a failed host call, some of which differ from the exported name.
  struct Case {
    Op id;
    const char *detail;
  };
  const Case cases[] = {
      {Op::GetListEntryWithFields, "ZQIGetListEntryEithFields"},
      {Op::BeginClientManagedTransaction, "ZQIBeginTransaction"},
      {Op::EndClientManagedTransaction, "ZQIEndTransaction"},
      {Op::RemovedTimedCall, "ZQIRemoveTimedCall"},
      {Op::DeleteEntry, "ZQIDeleteEntry"},
  };
  for (const Case &k : cases) EXPECT_STREQ(zq::api::RowOf(k.id).detail, k.detail);
}

TEST(StatusList, FailuresAreNeverReturnedAsSuccess) {
  Host &host = HostWithStatusReplies();
  host.SetAnswer(1574, 0);
  host.SetReplyStatus(1574, {{2, 5, "", "dropped"}});
  Caller c;
  // A failed export reports its failure like every call.
  EXPECT_EQ(CallByName<Op::Export>(&c.context, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, 9905, "ZQIExport"}}));

  // The application-state change merges the reply and takes the echo even when it fails, then
  // adds its failure.
  struct Case {
    std::vector<zq::testhost::StatusSpec> reply;
    Entries expected;
  };
  const Case cases[] = {
      {{}, {{2, 9905, "ZQISetApplicationState"}}},
      {{{1, 6, "", "merged"}}, {{2, 9905, "ZQISetApplicationState"}, {1, 6, "merged"}}},
      {{{2, 7, "", "the host's error"}},
       {{2, 9905, "ZQISetApplicationState"}, {2, 7, "the host's error"}}},
  };
  host.SetAnswer(1653, 0);
  host.SetEcho(41, 42);
  for (const Case &k : cases) {
    host.SetReplyStatus(1653, k.reply);
    Caller s;
    EXPECT_EQ(CallByName<Op::SetApplicationState>(&s.context, &s.status), 2u);
    EXPECT_EQ(s.status.Entries(), k.expected);
    EXPECT_EQ(s.context.firstWord, 41u);
    EXPECT_EQ(s.context.secondWord, 42u);
  }
}

TEST(Permission, ARefusalReportsTheNameAndSkipsTheProcedure) {
  Host &host = HostWithStatusReplies();
  host.SetPermission(0);
  Caller c;
  EXPECT_EQ(CallByName<Op::DeleteSchema>(&c.context, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(),
            (Entries{{2, 9905, "ZQIDeleteSchema - Cache Changing call from a Non-Admin thread"}}));
  EXPECT_EQ(Slots(host.Calls()), (std::vector<uint16_t>{1680, 1686}));
  // Reads ask no permission.
  host.ClearCalls();
  Status s;
  EXPECT_EQ(CallByName<Op::GetEntry>(&c.context, &s), 0u);
  EXPECT_EQ(Slots(host.Calls()), (std::vector<uint16_t>{1680, 1526, 1528, 1527}));
}

TEST(Echo, WordsComeBackAfterSuccessOnlyAndAsTheRowSays) {
  struct Case {
    bool fail;
    uint32_t first, second;
  };
  Host &host = HostWithStatusReplies();
  host.SetEcho(1001, 1002);
  for (const Case &k : {Case{false, 1001, 1002}, Case{true, 5, 6}}) {
    host.SetAnswer(1541, k.fail ? 0 : 1);
    Caller c;
    c.context.firstWord = 5;
    c.context.secondWord = 6;
    CallByName<Op::DeleteSchema>(&c.context, &c.status);
    EXPECT_EQ(c.context.firstWord, k.first);
    EXPECT_EQ(c.context.secondWord, k.second);
  }
  host.ClearCalls();
  Caller overlay;
  overlay.context.firstWord = 5;
  overlay.context.secondWord = 6;
  EXPECT_EQ(CallByName<Op::CreateOverlay>(&overlay.context, &overlay.status), 0u);
  EXPECT_EQ(overlay.context.firstWord, 1001u);  // the first word only
  EXPECT_EQ(overlay.context.secondWord, 6u);
  Caller props;
  props.context.firstWord = 5;
  EXPECT_EQ(CallByName<Op::GetServerProps>(&props.context, &props.status), 0u);
  EXPECT_EQ(props.context.firstWord, 5u);
  EXPECT_EQ(host.CallsOf(1526).size(), 1u);  // only the overlay call was bracketed
}

TEST(NullArguments, AreReportedWithoutAHostCall) {
  Host &host = HostWithStatusReplies();
  Caller c;
  // No status list: 4 for the resetting and the adding calls alike.
  EXPECT_EQ(CallByName<Op::DeleteSchema>(&c.context, nullptr), 4u);
  EXPECT_EQ(CallByName<Op::GetEntry>(&c.context, nullptr), 4u);
  EXPECT_EQ(CallBare<Op::WfSetFilterPhasing>(nullptr), 4u);
  // No call context where one is sent: 233.
  EXPECT_EQ(CallByName<Op::DeleteSchema>(nullptr, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, 233, ""}}));
  EXPECT_TRUE(host.Calls().empty());
  EXPECT_EQ(FillCallContextRecord(nullptr, &c.context), 233);
}

TEST(NullEntries, AMissingProcedureFailsAndMissingNotificationsAreSkipped) {
  Host &host = HostWithStatusReplies();
  for (uint16_t slot : {1526, 1527, 1680}) host.Remove(slot);
  ZQStatusList init{};
  ASSERT_EQ(ZQIInitialization(&host.Table(), &init), 0u);
  Caller c;
  EXPECT_EQ(CallByName<Op::DeleteSchema>(&c.context, &c.status), 0u);
  EXPECT_EQ(Slots(host.Calls()), (std::vector<uint16_t>{1686, 1541}));

  host.Remove(1541);
  ASSERT_EQ(ZQIInitialization(&host.Table(), &init), 0u);
  EXPECT_EQ(CallByName<Op::DeleteSchema>(&c.context, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, 9905, "ZQIDeleteSchema"}}));

  // Without a permission entry a cache change is refused.
  host.Remove(1686);
  ASSERT_EQ(ZQIInitialization(&host.Table(), &init), 0u);
  Status s;
  EXPECT_EQ(CallByName<Op::DeleteSchema>(&c.context, &s), 2u);
  EXPECT_EQ(s.Entries(),
            (Entries{{2, 9905, "ZQIDeleteSchema - Cache Changing call from a Non-Admin thread"}}));
}

TEST(NoContext, WorkflowCallsSendNoContextAndAreNotBracketed) {
  Host &host = HostWithStatusReplies();
  uint32_t seen = 0;
  zq::testhost::Binding b;
  b.statusOffset = offsetof(zq::test::BareReturn, status);
  b.handler = [&seen](const zq::testhost::Call &, void *args, void *) {
    seen = static_cast<const zq::test::BareArgs *>(args)->value;
    return 1u;
  };
  host.Bind(1704, std::move(b));
  host.SetReplyStatus(1704, {{0, 9, "", "note"}});
  Status s;
  AddStatus(&s, 1, 3, "before");
  EXPECT_EQ(CallBare<Op::WfSetFilterPhasing>(&s), 1u);
  EXPECT_EQ(s.Entries(), (Entries{{1, 3, "before"}, {0, 9, "note"}}));
  const auto calls = host.Calls();
  ASSERT_EQ(Slots(calls), (std::vector<uint16_t>{1704}));
  EXPECT_EQ(seen, 7u);
}

TEST(Snapshot, TheHostDecodesWhatTheFrameSent) {
  Host &host = HostWithStatusReplies();
  zq::test::BindStatusReply(host, 1541, kStatusAt, true, host.CodecOf("ZQDeleteByNameArgs_G5b"),
                            sizeof(ZQDeleteByNameArgs));
  Caller c;
  c.context.firstWord = 0x01020304;
  std::strcpy(c.context.nameC, "host");
  EXPECT_EQ(CallByName<Op::DeleteSchema>(&c.context, &c.status, "Sales"), 0u);
  const auto calls = host.CallsOf(1541);
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_TRUE(calls[0].snapshot && calls[0].snapshot->decoded());
  const auto &sent = calls[0].snapshot->As<ZQDeleteByNameArgs>();
  EXPECT_STREQ(sent.name, "Sales");
  EXPECT_EQ(sent.control.firstNumber, 0x01020304u);
  EXPECT_STREQ(sent.control.strings.textC, "host");
  // The wire form starts with the first word, big-endian.
  const auto &bytes = calls[0].snapshot->bytes();
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4),
            (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(HandOver, HostNamesReachTheCallerAsSlots) {
  Host &host = HostWithStatusReplies();
  zq::testhost::Binding b;
  b.statusOffset = offsetof(ZQNameListReturn, status);
  b.echo = true;
  b.handler = [](const zq::testhost::Call &, void *, void *result) {
    auto *reply = static_cast<ZQNameListReturn *>(result);
    ZQCountedStringList names = zq::testhost::CountedStrings({"One", std::string(254, 'x')});
    std::memcpy(static_cast<void *>(&reply->names), &names, sizeof names);
    return 1u;
  };
  host.Bind(1542, std::move(b));
  for (bool wanted : {true, false}) {
    Caller c;
    ZQNameList names{};
    zq::test::ListNames op;
    op.out = wanted ? &names : nullptr;
    EXPECT_EQ(zq::api::HostCall(op, &c.context, &c.status), 0u);
    EXPECT_EQ(op.converted, 0);
    if (!wanted) continue;
    ASSERT_EQ(names.count, 2u);
    EXPECT_STREQ(names.items[0], "One");
    EXPECT_EQ(std::string(names.items[1]), std::string(254, 'x'));
    FreeNameList(&names, 0);
  }
}

TEST(CallContextRecord, EmptyMembersGiveNullPointersAndTheRestIsBorrowed) {
  InstallHost();
  ZQCallContext empty{};
  uint8_t byte = 9;
  empty.bytes.type = 3;
  empty.bytes.bytes.bytes = &byte;  // count 0: the pointer is not passed
  ZQCallContextRecord record;
  std::memset(&record, 0xAB, sizeof record);
  EXPECT_EQ(FillCallContextRecord(&record, &empty), 0);
  for (char *text : {record.firstName, record.secondName, record.thirdName, record.strings.textA,
                     record.strings.textB, record.strings.textC, record.strings.textD,
                     record.strings.textE, record.strings.textF}) {
    EXPECT_EQ(text, nullptr);
  }
  EXPECT_EQ(record.byteList.type, 3u);
  EXPECT_EQ(record.byteList.bytes.count, 0u);
  EXPECT_EQ(record.byteList.bytes.bytes, nullptr);

  ZQCallContext full{};
  full.firstWord = 1;
  full.secondWord = 2;
  char t1[] = "one", t2[] = "two", t3[] = "three";
  full.firstText = t1;
  full.secondText = t2;
  full.thirdText = t3;
  full.bytes = ZQByteList{4, {1, &byte}};
  std::strcpy(full.nameA, "a");
  std::strcpy(full.nameB, "b");
  std::strcpy(full.nameC, "c");
  std::strcpy(full.nameD, "d");
  std::strcpy(full.nameE, "e");
  std::strcpy(full.nameF, "f");
  for (int i = 0; i < 4; ++i) {
    full.values[i] = -10 - i;
    full.lastValues[i] = 20 + static_cast<uint32_t>(i);
  }
  ZQPropertyValue property{};
  full.properties = ZQPropertyList{1, &property};
  std::memset(&record, 0xAB, sizeof record);
  EXPECT_EQ(FillCallContextRecord(&record, &full), 0);
  EXPECT_EQ(record.firstNumber, 1u);
  EXPECT_EQ(record.time, 2);
  EXPECT_EQ(record.firstName, t1);
  EXPECT_EQ(record.secondName, t2);
  EXPECT_EQ(record.thirdName, t3);
  EXPECT_EQ(record.byteList.type, 4u);
  EXPECT_EQ(record.byteList.bytes.count, 1u);
  EXPECT_EQ(record.byteList.bytes.bytes, &byte);
  EXPECT_EQ(record.strings.textA, full.nameA);
  EXPECT_EQ(record.strings.textB, full.nameB);
  EXPECT_EQ(record.strings.textC, full.nameC);
  EXPECT_EQ(record.strings.textD, full.nameD);
  EXPECT_EQ(record.strings.textE, full.nameE);
  EXPECT_EQ(record.strings.textF, full.nameF);
  EXPECT_EQ(record.numberA, static_cast<uint32_t>(-10));
  EXPECT_EQ(record.numberD, static_cast<uint32_t>(-13));
  EXPECT_EQ(record.properties.count, 1u);
  EXPECT_EQ(record.properties.items, &property);
  EXPECT_EQ(record.secondTime, 20);
  EXPECT_EQ(record.numberE, 21u);
  EXPECT_EQ(record.numberF, 22u);
  EXPECT_EQ(record.numberG, 23u);
  EXPECT_EQ(record.numberH, 0u);
  EXPECT_EQ(record.lastNumber, 0);
  EXPECT_EQ(record.flag, 0);
}

}  // namespace

namespace {

// An operation that records which of its hooks ran, and can stop the call at any of them.
struct Hooks : zq::api::Operation<ZQDeleteByNameArgs, ZQStatusReturn> {
  static constexpr Op kId = Op::DeleteSchema;
  static constexpr const auto &kReply = zq::api::kStatusReturnReply;
  std::vector<std::string> *ran = nullptr;
  std::string stopAt;
  zq::api::Stop At(const char *hook) {
    ran->push_back(hook);
    return stopAt == hook ? zq::api::Stop(77) : zq::api::Stop();
  }
  void ClearOutputs() { ran->push_back("ClearOutputs"); }
  void AfterReset(zq::api::Frame &) { ran->push_back("AfterReset"); }
  zq::api::Stop Check(zq::api::Frame &) { return At("Check"); }
  zq::api::Stop Prepare(zq::api::Frame &) { return At("Prepare"); }
  void Release() { ran->push_back("Release"); }
  zq::api::Stop Accept(zq::api::Frame &) { return At("Accept"); }
  zq::api::Stop HandOver(zq::api::Frame &) { return At("HandOver"); }
};

TEST(Hooks, RunInTheFramesOrderAndAStopEndsTheCall) {
  using Strings = std::vector<std::string>;
  struct Case {
    std::string stopAt;
    bool refuse, fail;
    Strings ran;
    std::vector<uint16_t> calls;
    uint32_t result;
  };
  const std::vector<uint16_t> all = kDeleteSchemaCalls;
  const std::vector<Case> cases = {
      {"", false, false,
       {"ClearOutputs", "AfterReset", "Check", "Prepare", "Release", "Accept", "HandOver"}, all, 1},
      {"Check", false, false, {"ClearOutputs", "AfterReset", "Check"}, {}, 77},
      // The copies made for the call are released whatever happens after them.
      {"Prepare", false, false, {"ClearOutputs", "AfterReset", "Check", "Prepare", "Release"},
       {1680}, 77},
      {"", true, false, {"ClearOutputs", "AfterReset", "Check", "Prepare", "Release"},
       {1680, 1686}, 2},
      {"", false, true, {"ClearOutputs", "AfterReset", "Check", "Prepare", "Release"}, all, 2},
      {"Accept", false, false,
       {"ClearOutputs", "AfterReset", "Check", "Prepare", "Release", "Accept"}, all, 77},
      {"HandOver", false, false,
       {"ClearOutputs", "AfterReset", "Check", "Prepare", "Release", "Accept", "HandOver"}, all,
       77},
  };
  for (const Case &k : cases) {
    Host &host = HostWithStatusReplies();
    host.SetReplyStatus(1541, {{1, 5, "", "reply"}});  // released or merged, never leaked
    host.SetPermission(k.refuse ? 0 : 1);
    host.SetAnswer(1541, k.fail ? 0 : 1);
    host.SetEcho(9, 9);
    Strings ran;
    Hooks op;
    op.ran = &ran;
    op.stopAt = k.stopAt;
    Caller c;
    EXPECT_EQ(zq::api::HostCall(op, &c.context, &c.status), k.result) << k.stopAt;
    EXPECT_EQ(ran, k.ran) << k.stopAt;
    EXPECT_EQ(Slots(host.Calls()), k.calls) << k.stopAt;
    // The echo is taken only when the whole call went through.
    EXPECT_EQ(c.context.firstWord, k.result == 1 ? 9u : 0u) << k.stopAt;
  }
  // Without a status list only the outputs are cleared.
  Strings ran;
  Hooks op;
  op.ran = &ran;
  Caller c;
  EXPECT_EQ(zq::api::HostCall(op, &c.context, nullptr), 4u);
  EXPECT_EQ(ran, Strings{"ClearOutputs"});
}

}  // namespace
