// Containers and references: bytes worked out by hand, releases and copies.
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "model/zeroed.h"
#include "model/zqapi.h"
#include "support/alloc_fault.h"
#include "support/hex_bytes.h"

namespace {

using namespace zq::test;
using namespace zq::test::mem;

TEST(ContainerCodecs, InfoOfTheLegacyLayout) {
  ZQContainerInfoV1 info{"c", 2, "o", -1};
  Bytes out;
  ASSERT_TRUE(mem::Encode(xdr_ZQContainerInfoV1, &info, &out));
  EXPECT_EQ(out, Cat({Hex("63"), Zeros(31), Hex("00000002 6f"), Zeros(31), Hex("ffffffff")}));
  EXPECT_EQ(out.size(), 72u);
}

TEST(ContainerCodecs, InfoWithOwners) {
  ZQContainerOwnerObj owners[1] = {{4, "f"}};
  ZQContainerInfo info{"c", 1, {1, owners}};
  Bytes out;
  ASSERT_TRUE(mem::Encode(xdr_ZQContainerInfo, &info, &out));
  EXPECT_EQ(out, Cat({Hex("63"), Zeros(255), Hex("00000001 00000001 00000004 66"), Zeros(255)}));
  ZQContainerInfo back{};
  ASSERT_TRUE(mem::Decode(xdr_ZQContainerInfo, out, &back));
  EXPECT_STREQ(back.owners.items[0].ownerName, "f");
  mem::Release(xdr_ZQContainerInfo, &back);
  EXPECT_EQ(back.owners.items, nullptr);
}

TEST(ContainerCodecs, ReferenceTargets) {
  char label[] = "l", description[] = "d";
  ZQNumericId ids[1] = {7};
  ZQReferenceStruct external{label, description, 3, {}};
  external.target.kind = 1;
  external.target.u.external.ids = {1, ids};
  external.target.u.external.value.kind = 2;
  external.target.u.external.value.u.integer = 5;
  Bytes out;
  ASSERT_TRUE(mem::Encode(xdr_ZQReferenceStruct, &external, &out));
  EXPECT_EQ(out, Hex("00000001 6c000000 00000001 64000000 00000003 00000001 00000001 00000007 "
                     "00000002 00000005"));

  ZQReferenceStruct named{label, nullptr, 0, {}};
  strcpy(named.target.u.objectName, "n");
  ASSERT_TRUE(mem::Encode(xdr_ZQReferenceStruct, &named, &out));
  EXPECT_EQ(out, Cat({Hex("00000001 6c000000 00000000 00000000 00000000 6e"), Zeros(255)}));
  ZQReferenceStructV1 legacy{label, nullptr, 0, {}};
  strcpy(legacy.target.u.objectName, "n");
  ASSERT_TRUE(mem::Encode(xdr_ZQReferenceStructV1, &legacy, &out));
  EXPECT_EQ(out, Cat({Hex("00000001 6c000000 00000000 00000000 00000000 6e"), Zeros(31)}));

  named.target.kind = 2;
  EXPECT_FALSE(mem::Encode(xdr_ZQReferenceStruct, &named, &out));
  ZQReferenceStruct back{};
  EXPECT_FALSE(mem::Decode(xdr_ZQReferenceStruct,
                           Hex("00000000 00000000 00000000 00000002"), &back));
  mem::Release(xdr_ZQReferenceStruct, &back);
}

TEST(ContainerCodecs, TypeListsAreSignedWords) {
  int32_t types[2] = {-2, 3};
  ZQContainerTypeList2 filter{2, types};
  Bytes out;
  ASSERT_TRUE(mem::Encode(xdr_ZQContainerTypeList2, &filter, &out));
  EXPECT_EQ(out, Hex("00000002 fffffffe 00000003"));
}

}  // namespace
