// A host that defines Zq_xdr_api_protocol_vers rules the address maximum of the server-address
// records: 16 bytes up to protocol version 18, 47 from 19 on, asked each time a record is coded.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/xdr_support.h"
#include "records/records.h"

namespace {
int hostVersion = 18;
}  // namespace

extern "C" __attribute__((visibility("default"))) int Zq_xdr_api_protocol_vers(void) {
  return hostVersion;
}

namespace {

using zq::test::Bytes;
using zq::test::Decode;
using zq::test::Encode;
using zq::test::Hex;
using zq::test::Release;

template <class T>
bool Codes(bool_t (*codec)(XDR *, T *), const std::string &address) {
  T r;
  memset(static_cast<void *>(&r), 0, sizeof r);
  r.serverName = const_cast<char *>("srv");
  r.firstNumber = 1, r.secondNumber = 2;
  r.address = const_cast<char *>(address.c_str());
  bool ok = false;
  Encode(codec, &r, &ok);
  return ok;
}

// {"srv", 1, 2, address} behind a zeroed G5 control record
Bytes Wire(size_t length) {
  std::string hex(200, '0');
  hex += "00000003 73727600 00000001 00000002 ";
  char count[9];
  snprintf(count, sizeof count, "%08zX", length);
  hex += count;
  for (size_t i = 0; i < length; ++i) hex += "61";
  for (size_t i = length; i % 4 != 0; ++i) hex += "00";
  return Hex(hex);
}

TEST(ServerAddressRecords, MaximumFollowsTheHostsProtocolVersion) {
  struct Case {
    int version;
    size_t length;
    bool codes;
  } cases[] = {
      {18, 16, true}, {18, 17, false}, {18, 47, false}, {19, 17, true},
      {19, 47, true}, {19, 48, false}, {25, 47, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + ", " + std::to_string(c.length));
    hostVersion = c.version;
    const std::string address(c.length, 'a');
    EXPECT_EQ(Codes(xdr_ZQServerAddressArgs_G3, address), c.codes);
    EXPECT_EQ(Codes(xdr_ZQServerAddressArgs_G4, address), c.codes);
    EXPECT_EQ(Codes(xdr_ZQServerAddressArgs_G5, address), c.codes);
    ZQServerAddressArgs_G5 back;
    EXPECT_EQ(Decode(xdr_ZQServerAddressArgs_G5, Wire(c.length), &back), c.codes);
    Release(xdr_ZQServerAddressArgs_G5, &back);
  }
  hostVersion = 19;
  ZQServerAddressArgs_G5 back;
  ASSERT_TRUE(Decode(xdr_ZQServerAddressArgs_G5, Wire(47), &back));
  EXPECT_EQ(std::string(back.address), std::string(47, 'a'));
  EXPECT_STREQ(back.serverName, "srv");
  Release(xdr_ZQServerAddressArgs_G5, &back);
}

}  // namespace
