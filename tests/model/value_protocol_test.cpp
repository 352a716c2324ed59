// Kind 49 under a host that defines protocol 11: the older guarded form, no file-name arm.
#include <gtest/gtest.h>

#include "model/zqapi.h"
#include "value_support.h"
#include "xdr_support.h"

namespace {

using namespace zq::test;

TEST(HostProtocol11, GuardedAttachmentTravelsInTheOlderForm) {
  ZQValue value = AttachmentValue(BufferAttachment("g", "xyz"), 49);
  bool ok;
  Bytes wire = Encode(xdr_ZQValue, &value, &ok);
  EXPECT_TRUE(ok);
  // The kind on the wire stays 49; the location is a type and guarded bytes.
  EXPECT_EQ(wire, Hex("00000031 00000001 00000001 67000000 00000003 00000007 00000002 "
                      "00000003 78797a00"));
  EXPECT_EQ(value.kind, 11u);
  ZQValue decoded;
  ASSERT_TRUE(Decode(xdr_ZQValue, wire, &decoded));
  EXPECT_EQ(decoded.kind, 11u);
  EXPECT_TRUE(SameValue(value, decoded));
  FreeValue(&decoded, 0);
  FreeValue(&value, 0);
}

TEST(HostProtocol11, FileNameCannotTravelInTheOlderForm) {
  ZQValue value = AttachmentValue(FileAttachment("g", "/tmp/f"), 49);
  bool ok;
  Encode(xdr_ZQValue, &value, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(value.kind, 50u);  // rewritten for the older form, not yet an attachment
  value.kind = 11;
  FreeValue(&value, 0);
  // The file-name arm of the newer form is not read either.
  ZQValue decoded;
  EXPECT_FALSE(Decode(xdr_ZQValue,
                      Hex("00000031 00000001 00000001 67000000 00000001 00000002 00000001 "
                          "00000001 66000000"),
                      &decoded));
  Release(xdr_ZQValue, &decoded);
}

}  // namespace
