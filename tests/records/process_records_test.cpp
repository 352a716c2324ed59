// Process, byte-result, control-only, verification, transaction and server-information records,
// against bytes worked out by hand from their field tables.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "records/record_bytes.h"
#include "records/records.h"

namespace {

using zq::test::mem::Decode;
using zq::test::mem::Encode;
using zq::test::mem::Release;
using zq::test::record::DecodesWhole;
using zq::test::record::Zeroed;
using zq::test::wire::Bytes;
using zq::test::wire::Cat;
using zq::test::wire::Control;
using zq::test::wire::Text;
using zq::test::wire::Word;
using zq::test::wire::Zeros;

template <class T>
Bytes ZeroedWire(bool_t (*codec)(XDR *, T *)) {
  T t = Zeroed<T>();
  Bytes out;
  EXPECT_TRUE(Encode(codec, &t, &out));
  return out;
}

const Bytes kOlderStatus = zq::test::wire::OlderStatus();
const Bytes kNewerStatus = zq::test::wire::NewerStatus();

TEST(ProcessRecords, ZeroedVersionsAreTheControlRecordAndOneUnitPerField) {
  struct Case {
    const char *name;
    Bytes wire;
    size_t size;
  } cases[] = {
      {"ZQExecuteProcessArgs_G2", ZeroedWire(xdr_ZQExecuteProcessArgs_G2), 100 + 8},
      {"ZQExecuteProcessArgs_G5", ZeroedWire(xdr_ZQExecuteProcessArgs_G5), 100 + 8},
      {"ZQExecuteProcessReturn_G2", ZeroedWire(xdr_ZQExecuteProcessReturn_G2), 100 + 12},
      {"ZQExecuteProcessReturn_G3", ZeroedWire(xdr_ZQExecuteProcessReturn_G3), 140 + 12},
      {"ZQExecuteProcessReturn_G4", ZeroedWire(xdr_ZQExecuteProcessReturn_G4), 184 + 12},
      {"ZQExecuteProcessTwoOutputsReturn_G3", ZeroedWire(xdr_ZQExecuteProcessTwoOutputsReturn_G3),
       140 + 16},
      {"ZQExecuteProcessTwoOutputsReturn_G5", ZeroedWire(xdr_ZQExecuteProcessTwoOutputsReturn_G5),
       100 + 16},
      {"ZQBytesReturn_G1", ZeroedWire(xdr_ZQBytesReturn_G1), 88 + 8},
      {"ZQBytesReturn_G2", ZeroedWire(xdr_ZQBytesReturn_G2), 100 + 8},
      {"ZQBytesReturn_G3", ZeroedWire(xdr_ZQBytesReturn_G3), 140 + 8},
      {"ZQBytesReturn_G4", ZeroedWire(xdr_ZQBytesReturn_G4), 184 + 8},
      {"ZQBytesReturn_G5", ZeroedWire(xdr_ZQBytesReturn_G5), 100 + 8},
      {"ZQControlOnlyArgs_G1", ZeroedWire(xdr_ZQControlOnlyArgs_G1), 88},
      {"ZQControlOnlyArgs_G2", ZeroedWire(xdr_ZQControlOnlyArgs_G2), 100},
      {"ZQControlOnlyArgs_G3", ZeroedWire(xdr_ZQControlOnlyArgs_G3), 140},
      {"ZQControlOnlyArgs_G4", ZeroedWire(xdr_ZQControlOnlyArgs_G4), 184},
      {"ZQControlOnlyArgs_G5", ZeroedWire(xdr_ZQControlOnlyArgs_G5), 100},
      {"ZQBeginClientManagedTransactionReturn_G5a",
       ZeroedWire(xdr_ZQBeginClientManagedTransactionReturn_G5a), 100 + 8},
      {"ZQBeginClientManagedTransactionReturn_G5b",
       ZeroedWire(xdr_ZQBeginClientManagedTransactionReturn_G5b), 100 + 8},
      {"ZQControlIntArgs_G5", ZeroedWire(xdr_ZQControlIntArgs_G5), 100 + 4},
  };
  for (const Case &c : cases) EXPECT_EQ(c.wire, Zeros(c.size)) << c.name;
}

TEST(ProcessRecords, ProcessCommandAndOutput) {
  // a null command travels as the empty string and comes back allocated
  ZQExecuteProcessArgs args = Zeroed<ZQExecuteProcessArgs>();
  args.wait = 1;
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQExecuteProcessArgs, &args, &wire));
  EXPECT_EQ(wire, Cat({Control(5), Word(0), Word(1)}));
  ZQExecuteProcessArgs back = Zeroed<ZQExecuteProcessArgs>();
  ASSERT_TRUE(Decode(xdr_ZQExecuteProcessArgs, wire, &back));
  ASSERT_NE(back.command, nullptr);
  EXPECT_STREQ(back.command, "");
  Release(xdr_ZQExecuteProcessArgs, &back);

  ZQExecuteProcessArgs_G2 g2 = Zeroed<ZQExecuteProcessArgs_G2>();
  g2.command = const_cast<char *>("ls -l");
  ASSERT_TRUE(Encode(xdr_ZQExecuteProcessArgs_G2, &g2, &wire));
  EXPECT_EQ(wire, Cat({Control(2), Text("ls -l"), Word(0)}));

  // return status, output (its length counting the NUL the host sent), status list
  ZQExecuteProcessReturn r = Zeroed<ZQExecuteProcessReturn>();
  r.returnStatus = -2;
  r.output = {4, const_cast<char *>("out")};
  ASSERT_TRUE(Encode(xdr_ZQExecuteProcessReturn, &r, &wire));
  const Bytes fields = Cat({Word(0xFFFFFFFE), Word(4), Bytes{'o', 'u', 't', 0}});
  EXPECT_EQ(wire, Cat({Control(5), fields, Word(0)}));
  EXPECT_TRUE(DecodesWhole(xdr_ZQExecuteProcessReturn_G2, Cat({Control(2), fields, kOlderStatus})));
  EXPECT_FALSE(DecodesWhole(xdr_ZQExecuteProcessReturn_G2, Cat({Control(2), fields, kNewerStatus})));
  EXPECT_TRUE(DecodesWhole(xdr_ZQExecuteProcessReturn_G3, Cat({Control(3), fields, kNewerStatus})));

  ZQExecuteProcessTwoOutputsReturn two = Zeroed<ZQExecuteProcessTwoOutputsReturn>();
  two.returnStatus = 3;
  two.firstOutput = {1, const_cast<char *>("a")};
  two.secondOutput = {2, const_cast<char *>("bc")};
  ASSERT_TRUE(Encode(xdr_ZQExecuteProcessTwoOutputsReturn, &two, &wire));
  EXPECT_EQ(wire, Cat({Control(5), Word(3), Text("a"), Text("bc"), Word(0)}));
}

TEST(ProcessRecords, VerificationFlagsByVersion) {
  // G1 two booleans; G2a two flag bytes; from G2b on three, each a 4-byte unit whatever the
  // memory holds (bytes up to G5a, 32-bit words in G5b)
  Bytes wire;
  ZQVerifyUserReturn_G1 g1 = Zeroed<ZQVerifyUserReturn_G1>();
  g1.firstFlag = 7;  // any non-zero boolean travels as 1
  ASSERT_TRUE(Encode(xdr_ZQVerifyUserReturn_G1, &g1, &wire));
  EXPECT_EQ(wire, Cat({Control(1), Word(1), Word(0), Word(0)}));
  ZQVerifyUserReturn_G1 g1back = Zeroed<ZQVerifyUserReturn_G1>();
  Bytes seven = Cat({Control(1), Word(7), Word(0), Word(0)});
  ASSERT_TRUE(Decode(xdr_ZQVerifyUserReturn_G1, seven, &g1back));
  EXPECT_EQ(g1back.firstFlag, 1);
  Release(xdr_ZQVerifyUserReturn_G1, &g1back);

  ZQVerifyUserReturn_G2a g2a = Zeroed<ZQVerifyUserReturn_G2a>();
  g2a.firstFlag = 1, g2a.secondFlag = 2;
  ASSERT_TRUE(Encode(xdr_ZQVerifyUserReturn_G2a, &g2a, &wire));
  EXPECT_EQ(wire, Cat({Control(2), Word(1), Word(2), Word(0)}));

  const Bytes flags = Cat({Word(1), Word(2), Word(0xFF)});
  ZQVerifyUserReturn_G2b g2b = Zeroed<ZQVerifyUserReturn_G2b>();
  g2b.firstFlag = 1, g2b.secondFlag = 2, g2b.thirdFlag = 0xFF;
  ASSERT_TRUE(Encode(xdr_ZQVerifyUserReturn_G2b, &g2b, &wire));
  EXPECT_EQ(wire, Cat({Control(2), flags, Word(0)}));
  EXPECT_TRUE(DecodesWhole(xdr_ZQVerifyUserReturn_G3, Cat({Control(3), flags, kNewerStatus})));
  EXPECT_TRUE(DecodesWhole(xdr_ZQVerifyUserReturn_G4, Cat({Control(4), flags, kNewerStatus})));

  ZQVerifyUserReturn g5a = Zeroed<ZQVerifyUserReturn>();
  g5a.firstFlag = 1, g5a.secondFlag = 2, g5a.thirdFlag = 0xFF;
  ASSERT_TRUE(Encode(xdr_ZQVerifyUserReturn, &g5a, &wire));
  EXPECT_EQ(wire, Cat({Control(5), flags, Word(0)}));
  ZQVerifyUserReturn_G5b g5b = Zeroed<ZQVerifyUserReturn_G5b>();
  ASSERT_TRUE(Decode(xdr_ZQVerifyUserReturn_G5b, wire, &g5b));
  EXPECT_EQ(g5b.firstFlag, 1u);
  EXPECT_EQ(g5b.secondFlag, 2u);
  EXPECT_EQ(g5b.thirdFlag, 0xFFu);
  Bytes again;
  ASSERT_TRUE(Encode(xdr_ZQVerifyUserReturn_G5b, &g5b, &again));
  EXPECT_EQ(again, wire);
  Release(xdr_ZQVerifyUserReturn_G5b, &g5b);
}

TEST(TransactionRecords, HandleAndStatusListForms) {
  // a 5-byte handle: its count, the bytes, three bytes of padding
  ZQBeginClientManagedTransactionReturn r = Zeroed<ZQBeginClientManagedTransactionReturn>();
  r.data = {5, const_cast<char *>("h1234")};
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQBeginClientManagedTransactionReturn, &r, &wire));
  const Bytes handle = Cat({Word(5), Bytes{'h', '1', '2', '3', '4', 0, 0, 0}});
  EXPECT_EQ(wire, Cat({Control(5), handle, Word(0)}));

  // decoded bytes are followed by a NUL the count does not include
  ZQBeginClientManagedTransactionReturn back = Zeroed<ZQBeginClientManagedTransactionReturn>();
  ASSERT_TRUE(Decode(xdr_ZQBeginClientManagedTransactionReturn,
                     Cat({Control(5), handle, kNewerStatus}), &back));
  EXPECT_EQ(back.data.length, 5u);
  EXPECT_EQ(std::string(back.data.bytes, 6), std::string("h1234\0", 6));
  ASSERT_EQ(back.status.count, 1u);
  EXPECT_STREQ(back.status.entries[0].messageText, "m");
  Release(xdr_ZQBeginClientManagedTransactionReturn, &back);
  EXPECT_EQ(back.data.bytes, nullptr);

  // the first version ends with the one-text entries behind a generation-5 control record
  const Bytes older = Cat({Control(5), handle, kOlderStatus});
  const Bytes newer = Cat({Control(5), handle, kNewerStatus});
  EXPECT_TRUE(DecodesWhole(xdr_ZQBeginClientManagedTransactionReturn_G5a, older));
  EXPECT_FALSE(DecodesWhole(xdr_ZQBeginClientManagedTransactionReturn_G5a, newer));
  EXPECT_TRUE(DecodesWhole(xdr_ZQBeginClientManagedTransactionReturn_G5b, newer));
  EXPECT_FALSE(DecodesWhole(xdr_ZQBeginClientManagedTransactionReturn_G5b, older));
  // the one-text form holds at most 256 bytes
  const Bytes longText = Cat({Control(5), handle, Word(1), Word(2), Word(302),
                              Text(std::string(257, 't'))});
  EXPECT_FALSE(DecodesWhole(xdr_ZQBeginClientManagedTransactionReturn_G5a, longText));

  // the end call's number passes through unchanged
  ZQControlIntArgs end = Zeroed<ZQControlIntArgs>();
  end.value = 0x01020304;
  ASSERT_TRUE(Encode(xdr_ZQControlIntArgs, &end, &wire));
  EXPECT_EQ(wire, Cat({Control(5), Bytes{1, 2, 3, 4}}));
}

// The byte-text result of a started transaction is the newest byte result, in memory and on the
// wire.
static_assert(std::is_same_v<ZQBeginClientManagedTransactionReturn, ZQBytesReturn>);
TEST(TransactionRecords, HandleResultCodesAsTheByteResult) {
  ZQBytesReturn r = Zeroed<ZQBytesReturn>();
  r.data = {3, const_cast<char *>("abc")};
  Bytes a, b;
  ASSERT_TRUE(Encode(xdr_ZQBytesReturn, &r, &a));
  ASSERT_TRUE(Encode(xdr_ZQBeginClientManagedTransactionReturn_G5b, &r, &b));
  EXPECT_EQ(a, b);
}

TEST(ServerInfoRecords, RequestsAndAnswers) {
  // an empty request is the control record and a zero count; the charset query asks for item 55
  ZQGetServerInfoArgs args = Zeroed<ZQGetServerInfoArgs>();
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQGetServerInfoArgs, &args, &wire));
  EXPECT_EQ(wire, Cat({Control(5), Word(0)}));
  uint32_t item = 55;
  args.requests = {1, &item};
  ASSERT_TRUE(Encode(xdr_ZQGetServerInfoArgs, &args, &wire));
  EXPECT_EQ(wire, Cat({Control(5), Word(1), Word(55)}));
  ZQGetServerInfoArgs_G1 g1 = Zeroed<ZQGetServerInfoArgs_G1>();
  g1.requests = {1, &item};
  ASSERT_TRUE(Encode(xdr_ZQGetServerInfoArgs_G1, &g1, &wire));
  EXPECT_EQ(wire, Cat({Control(1), Word(1), Word(55)}));

  // item 55 answered with the integer 12: item number, value kind 2, value; then the status list
  const Bytes answer = Cat({Word(1), Word(55), Word(2), Word(12)});
  ZQGetServerInfoReturn r = Zeroed<ZQGetServerInfoReturn>();
  ASSERT_TRUE(Decode(xdr_ZQGetServerInfoReturn, Cat({Control(5), answer, kNewerStatus}), &r));
  ASSERT_EQ(r.items.count, 1u);
  EXPECT_EQ(r.items.items[0].number, 55u);
  EXPECT_EQ(r.items.items[0].value.kind, 2u);
  EXPECT_EQ(r.items.items[0].value.u.integer, 12);
  ASSERT_EQ(r.status.count, 1u);
  EXPECT_EQ(r.status.entries[0].messageNumber, 302u);
  Release(xdr_ZQGetServerInfoReturn, &r);
  EXPECT_EQ(r.items.items, nullptr);
  EXPECT_TRUE(DecodesWhole(xdr_ZQGetServerInfoReturn_G2, Cat({Control(2), answer, kOlderStatus})));
  EXPECT_TRUE(DecodesWhole(xdr_ZQGetServerInfoReturn_G3, Cat({Control(3), answer, kNewerStatus})));
  EXPECT_TRUE(DecodesWhole(xdr_ZQSetServerInfoArgs_G2, Cat({Control(2), answer})));
}

TEST(ServerInfoRecords, StatisticsStatusListsAndGenericArguments) {
  // one result of kind 2 holding the value list [5]; kind 7 has no arm
  const Bytes results = Cat({Word(1), Word(2), Word(1), Word(2), Word(5)});
  EXPECT_TRUE(DecodesWhole(xdr_ZQGetServerStatisticsReturn_G2,
                           Cat({Control(2), results, kOlderStatus})));
  EXPECT_FALSE(DecodesWhole(xdr_ZQGetServerStatisticsReturn_G2,
                            Cat({Control(2), results, kNewerStatus})));
  EXPECT_TRUE(DecodesWhole(xdr_ZQGetServerStatisticsReturn_G3,
                           Cat({Control(3), results, kNewerStatus})));
  EXPECT_FALSE(DecodesWhole(xdr_ZQGetServerStatisticsReturn_G3,
                            Cat({Control(3), results, kOlderStatus})));
  EXPECT_TRUE(DecodesWhole(xdr_ZQGetServerStatisticsReturn_G4,
                           Cat({Control(4), results, kNewerStatus})));
  EXPECT_TRUE(DecodesWhole(xdr_ZQGetServerStatisticsReturn_G5,
                           Cat({Control(5), results, kNewerStatus})));
  EXPECT_TRUE(DecodesWhole(xdr_ZQSetServerStatisticsArgs_G5, Cat({Control(5), results})));
  EXPECT_FALSE(DecodesWhole(xdr_ZQSetServerStatisticsArgs_G5,
                            Cat({Control(5), Word(1), Word(7), Word(0)})));
  uint32_t stats[2] = {3, 4};
  ZQGetServerStatisticsArgs_G2 ask = Zeroed<ZQGetServerStatisticsArgs_G2>();
  ask.requests = {2, stats};
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQGetServerStatisticsArgs_G2, &ask, &wire));
  EXPECT_EQ(wire, Cat({Control(2), Word(2), Word(3), Word(4)}));

  ZQStringArgs_G2 text = Zeroed<ZQStringArgs_G2>();
  text.text = const_cast<char *>("abcde");
  ASSERT_TRUE(Encode(xdr_ZQStringArgs_G2, &text, &wire));
  EXPECT_EQ(wire, Cat({Control(2), Text("abcde")}));

  // two numbers, a name, an id and counted bytes; the name rises from 31 to 255 bytes at G3b
  ZQTypedNameBytesArgs t = Zeroed<ZQTypedNameBytesArgs>();
  t.firstNumber = 1, t.secondNumber = 2, t.id = 7;
  t.name = const_cast<char *>("n");
  t.data = {2, const_cast<char *>("xy")};
  ASSERT_TRUE(Encode(xdr_ZQTypedNameBytesArgs, &t, &wire));
  EXPECT_EQ(wire, Cat({Control(5), Word(1), Word(2), Text("n"), Word(7), Text("xy")}));
  for (size_t n : {31u, 32u, 255u, 256u}) {
    const Bytes fields = Cat({Word(1), Word(2), Text(std::string(n, 'a')), Word(7), Text("xy")});
    EXPECT_EQ(DecodesWhole(xdr_ZQTypedNameBytesArgs_G2, Cat({Control(2), fields})), n <= 31) << n;
    EXPECT_EQ(DecodesWhole(xdr_ZQTypedNameBytesArgs_G3a, Cat({Control(3), fields})), n <= 31) << n;
    EXPECT_EQ(DecodesWhole(xdr_ZQTypedNameBytesArgs_G3b, Cat({Control(3), fields})), n <= 255) << n;
    EXPECT_EQ(DecodesWhole(xdr_ZQTypedNameBytesArgs_G4, Cat({Control(4), fields})), n <= 255) << n;
  }
}

// The layouts the interface fills and reads, worked out for x86-64: the control record is 168
// bytes (two words, three text pointers around a 24-byte byte list, six texts, four words, a
// property list, six words and a flag, padded to 8); lists and counted bytes are 16.
TEST(RecordLayouts, InterfaceVersionsOfTheSmallRecords) {
  EXPECT_EQ(sizeof(ZQCallContextRecord), 168u);
  EXPECT_EQ(sizeof(ZQControlOnlyArgs), 168u);
  EXPECT_EQ(sizeof(ZQBytesReturn), 168u + 16 + 16);
  EXPECT_EQ(sizeof(ZQExecuteProcessArgs), 168u + 8 + 8);     // text, wait word, padding
  EXPECT_EQ(sizeof(ZQExecuteProcessReturn), 168u + 8 + 16 + 16);
  EXPECT_EQ(sizeof(ZQVerifyUserReturn), 168u + 8 + 16);      // three bytes, padding
  EXPECT_EQ(sizeof(ZQVerifyUserReturn_G5b), 168u + 16 + 16); // three words, padding
  EXPECT_EQ(offsetof(ZQVerifyUserReturn, thirdFlag), 170u);
  EXPECT_EQ(sizeof(ZQBeginClientManagedTransactionReturn), 168u + 16 + 16);
  EXPECT_EQ(sizeof(ZQControlIntArgs), 168u + 8);
  EXPECT_EQ(sizeof(ZQGetServerInfoArgs), 168u + 16);
  EXPECT_EQ(sizeof(ZQGetServerInfoReturn), 168u + 16 + 16);
}

}  // namespace
