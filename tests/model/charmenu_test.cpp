// Character menus: the kind x generation table, bytes worked out by hand, releases and copies.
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

// Bytes a zeroed member of each kind codes to, kind word included, in V1, V2, V3 and the newest
// (0: the codec rejects the kind).
struct KindRow {
  uint32_t kind;
  int bytes[4];
};
const KindRow kKindTable[] = {
    {0, {4, 4, 4, 4}},     {1, {8, 8, 8, 8}},       {2, {120, 360, 684, 180}},
    {3, {12, 12, 12, 12}}, {4, {84, 100, 100, 100}}, {5, {0, 272, 272, 20}},
    {6, {0, 84, 84, 84}},  {7, {0, 0, 0, 0}},        {8, {0, 0, 0, 0}},
};

template <class T>
int Coded(bool_t (*codec)(XDR *, T *), uint32_t kind) {
  T menu;
  zq::model::Zero(&menu);
  menu.kind = kind;
  return mem::CodedSize(codec, &menu, kind);
}

TEST(CharMenu, KindByGenerationTable) {
  for (const KindRow &row : kKindTable) {
    SCOPED_TRACE("kind " + std::to_string(row.kind));
    EXPECT_EQ(Coded(xdr_ZQCharMenuV1, row.kind), row.bytes[0]);
    EXPECT_EQ(Coded(xdr_ZQCharMenuV2, row.kind), row.bytes[1]);
    EXPECT_EQ(Coded(xdr_ZQCharMenuV3, row.kind), row.bytes[2]);
    EXPECT_EQ(Coded(xdr_ZQCharMenu, row.kind), row.bytes[3]);
  }
}

TEST(CharMenu, SqlBytes) {
  char sql[] = "q";
  ZQCharMenuSQL menu{"s", sql, {1, 2, 3, 4, 5}, 6};
  Bytes out;
  ASSERT_TRUE(mem::Encode(xdr_ZQCharMenuSQL, &menu, &out));
  EXPECT_EQ(out, Cat({Hex("73"), Zeros(67),
                      Hex("00000001 71000000 00000001 00000002 00000003 00000004 00000005 "
                          "00000006")}));
  EXPECT_EQ(out.size(), 100u);
  ZQCharMenuSQL back{};
  ASSERT_TRUE(mem::Decode(xdr_ZQCharMenuSQL, out, &back));
  EXPECT_EQ(back.numbers[4], 5);
  EXPECT_EQ(back.last, 6);
  mem::Release(xdr_ZQCharMenuSQL, &back);
}

// The newest kind-5 record's two texts stay in memory: the wire ends with the qualifier list.
TEST(CharMenu, FieldsTextsNeverTravel) {
  char a[] = "a", b[] = "b";
  ZQCharMenu menu{};
  menu.kind = 5;
  strcpy(menu.u.fields.name, "n");
  menu.u.fields.textA = a;
  menu.u.fields.textB = b;
  Bytes out;
  ASSERT_TRUE(mem::Encode(xdr_ZQCharMenu, &menu, &out));
  EXPECT_EQ(out, Hex("00000005 00000001 6e000000 00000000 00000000 00000000"));
  ZQCharMenu back{};
  ASSERT_TRUE(mem::Decode(xdr_ZQCharMenu, out, &back));
  EXPECT_STREQ(back.u.fields.name, "n");
  EXPECT_EQ(back.u.fields.textA, nullptr);
  EXPECT_EQ(back.u.fields.textB, nullptr);
  FreeCharMenu(&back, 0);
}

// Items: a text, a child menu through a pointer (a boolean first), item types above 2 fail; so
// do kind-6 selectors above 2.
TEST(CharMenu, ItemsAndSelectors) {
  char text[] = "t";
  ZQCharMenuItem items[3] = {};
  strcpy(items[0].label, "a");
  items[0].value.itemType = 1;
  items[0].value.u.text = text;
  strcpy(items[1].label, "b");
  items[1].value.itemType = 2;
  ZQCharMenu menu{};
  menu.kind = 1;
  menu.u.items = {2, items};
  Bytes out;
  ASSERT_TRUE(mem::Encode(xdr_ZQCharMenu, &menu, &out));
  EXPECT_EQ(out, Hex("00000001 00000002 00000001 61000000 00000001 00000001 74000000 "
                     "00000001 62000000 00000002 00000000"));
  items[1].value.itemType = 3;
  EXPECT_FALSE(mem::Encode(xdr_ZQCharMenu, &menu, &out));
  ZQCharMenu server{};
  server.kind = 6;
  server.u.server.select.selector = 3;
  EXPECT_FALSE(mem::Encode(xdr_ZQCharMenu, &server, &out));
  server.u.server.select.selector = 2;
  strcpy(server.u.server.select.u.name.name, "x");
  ASSERT_TRUE(mem::Encode(xdr_ZQCharMenu, &server, &out));
  EXPECT_EQ(out, Cat({Hex("00000006"), Zeros(68),
                      Hex("00000000 00000000 00000002 00000000 00000001 78000000")}));
}

}  // namespace
