// Character menus: the kind x generation table, bytes worked out by hand, releases and copies.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// The first generation: 31-byte labels, and the SQL record's two numbers.
TEST(CharMenu, FirstGenerationBytes) {
  char text[] = "t", sql[] = "q";
  ZQCharMenuItemV1 item{};
  strcpy(item.label, "a");
  item.value.itemType = 1;
  item.value.u.text = text;
  ZQCharMenuV1 menu{};
  menu.kind = 1;
  menu.u.items = {1, &item};
  Bytes out;
  ASSERT_TRUE(mem::Encode(xdr_ZQCharMenuV1, &menu, &out));
  EXPECT_EQ(out, Cat({Hex("00000001 00000001 61"), Zeros(31), Hex("00000001 00000001 74000000")}));
  ZQCharMenuV1 statement{};
  statement.kind = 4;
  strcpy(statement.u.sql.server, "s");
  statement.u.sql.sql = sql;
  statement.u.sql.numberA = 1;
  statement.u.sql.numberB = -2;
  ASSERT_TRUE(mem::Encode(xdr_ZQCharMenuV1, &statement, &out));
  EXPECT_EQ(out, Cat({Hex("00000004 73"), Zeros(67), Hex("00000001 71000000 00000001 fffffffe")}));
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

ZQCharMenuItem TextItem(const char *label, const char *text) {
  ZQCharMenuItem item;
  zq::model::Zero(&item);
  strcpy(item.label, label);
  item.value.itemType = 1;
  item.value.u.text = strdup(text);
  return item;
}

ZQCharMenu ItemMenu(std::initializer_list<ZQCharMenuItem> items) {
  ZQCharMenu menu;
  zq::model::Zero(&menu);
  menu.kind = 1;
  menu.u.items.count = static_cast<uint32_t>(items.size());
  menu.u.items.items = static_cast<ZQCharMenuItem *>(calloc(items.size(), sizeof(ZQCharMenuItem)));
  uint32_t i = 0;
  for (const ZQCharMenuItem &item : items) menu.u.items.items[i++] = item;
  return menu;
}

ZQCharMenuItem ChildItem(const char *label, ZQCharMenu child) {
  ZQCharMenuItem item;
  zq::model::Zero(&item);
  strcpy(item.label, label);
  item.value.itemType = 2;
  item.value.u.child = static_cast<ZQCharMenu *>(malloc(sizeof(ZQCharMenu)));
  *item.value.u.child = child;
  return item;
}

ZQCharMenuItem TypedItem(uint32_t type) {
  ZQCharMenuItem item;
  zq::model::Zero(&item);
  strcpy(item.label, "odd");
  item.value.itemType = type;
  return item;
}

// Menus of every kind that holds memory, one of them two levels deep.
std::vector<ZQCharMenu> Menus() {
  std::vector<ZQCharMenu> menus;
  menus.push_back(ItemMenu({TextItem("a", "alpha"),
                            ChildItem("sub", ItemMenu({TextItem("b", "beta"),
                                                       TextItem("c", "gamma")})),
                            TextItem("d", "delta")}));
  ZQCharMenu query;
  zq::model::Zero(&query);
  query.kind = 2;
  strcpy(query.u.query.schema, "Schema");
  query.u.query.qualifier.operation = 3;
  query.u.query.qualifier.u.negated =
      static_cast<ZQQualifierStruct *>(calloc(1, sizeof(ZQQualifierStruct)));
  menus.push_back(query);
  ZQCharMenu file;
  zq::model::Zero(&file);
  file.kind = 3;
  file.u.file.fileName = strdup("/menus/list.txt");
  menus.push_back(file);
  ZQCharMenu sql;
  zq::model::Zero(&sql);
  sql.kind = 4;
  sql.u.sql.sql = strdup("select name from colours");
  menus.push_back(sql);
  ZQCharMenu fields;
  zq::model::Zero(&fields);
  fields.kind = 5;
  strcpy(fields.u.fields.name, "n");
  fields.u.fields.first.count = 1;
  fields.u.fields.first.items = static_cast<ZQFieldValue *>(calloc(1, sizeof(ZQFieldValue)));
  fields.u.fields.first.items[0].fieldId = 8;
  fields.u.fields.first.items[0].value.kind = 4;
  fields.u.fields.first.items[0].value.u.text = strdup("x");
  fields.u.fields.second.count = 2;
  fields.u.fields.second.items = static_cast<ZQFieldValue *>(calloc(2, sizeof(ZQFieldValue)));
  fields.u.fields.qualifiers.count = 1;
  fields.u.fields.qualifiers.items =
      static_cast<ZQQualifierStruct *>(calloc(1, sizeof(ZQQualifierStruct)));
  fields.u.fields.textA = strdup("first");
  fields.u.fields.textB = strdup("second");
  menus.push_back(fields);
  return menus;
}

// Every allocation of each copy fails in turn: 300 and a copy FreeCharMenu releases clean, or a
// whole copy that codes the source's bytes and holds its memory-only texts.
TEST(DupCharMenu, UnderEveryFailure) {
  for (ZQCharMenu &source : Menus()) {
    SCOPED_TRACE("kind " + std::to_string(source.kind));
    Bytes expected;
    ASSERT_TRUE(mem::Encode(xdr_ZQCharMenu, &source, &expected));
    int points = ForEachAllocationFailure([&] {
      ZQCharMenu copy;
      memset(static_cast<void *>(&copy), 0x5a, sizeof copy);
      int result = DupCharMenu(&copy, &source);
      if (InjectedFailure()) {
        EXPECT_EQ(result, 300);
      } else {
        ASSERT_EQ(result, 0);
        Bytes out;
        ASSERT_TRUE(mem::Encode(xdr_ZQCharMenu, &copy, &out));
        EXPECT_EQ(out, expected);
        if (source.kind == 5) {
          EXPECT_STREQ(copy.u.fields.textB, "second");
          EXPECT_NE(copy.u.fields.textB, source.u.fields.textB);
        }
      }
      FreeCharMenu(&copy, 0);
      EXPECT_EQ(copy.kind, 0u);
      FreeCharMenu(&copy, 0);
    });
    EXPECT_GE(points, 1);
    FreeCharMenu(&source, 0);
  }
}

// The copy's own numbers: 206 for a kind above 6, 131 for an item type above 2, passed up from a
// child; each copy is then released clean by FreeCharMenu and holds none of the source's memory.
TEST(DupCharMenu, KindAndItemTypeNumbers) {
  struct Case {
    const char *name;
    ZQCharMenu source;
    int result;
    uint32_t kindAfter;
  };
  ZQCharMenu seventh;
  zq::model::Zero(&seventh);
  seventh.kind = 7;
  ZQCharMenu badChild;
  zq::model::Zero(&badChild);
  badChild.kind = 9;
  Case cases[] = {
      {"kind 7", seventh, 206, 0},
      {"third item of type 3",
       ItemMenu({TextItem("a", "one"), TextItem("b", "two"), TypedItem(3)}), 131, 1},
      {"child of kind 9", ItemMenu({TextItem("a", "one"), ChildItem("c", badChild)}), 206, 1},
      {"grandchild item of type 4",
       ItemMenu({ChildItem("c", ItemMenu({TextItem("x", "y"), TypedItem(4)}))}), 131, 1},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.name);
    ForEachAllocationFailure([&] {
      ZQCharMenu copy;
      int result = DupCharMenu(&copy, &c.source);
      EXPECT_EQ(result, InjectedFailure() ? 300 : c.result);
      EXPECT_EQ(copy.kind, c.kindAfter);
      if (copy.kind == 1) {
        // The partial list is released at once: nothing of the items stays.
        EXPECT_EQ(copy.u.items.count, 0u);
        EXPECT_EQ(copy.u.items.items, nullptr);
      }
      FreeCharMenu(&copy, 0);
    });
    FreeCharMenu(&c.source, 0);
  }
}

TEST(DupCharMenu, EmptyShapes) {
  // An item pointing to no child gets an empty child of its own.
  ZQCharMenuItem item = TypedItem(2);
  ZQCharMenuItem copy;
  ASSERT_EQ(DupCharMenuItem(&copy, &item), 0);
  ASSERT_NE(copy.value.u.child, nullptr);
  EXPECT_EQ(copy.value.u.child->kind, 0u);
  FreeCharMenuItem(&copy, 0);
  EXPECT_EQ(copy.value.itemType, 0u);
  EXPECT_EQ(copy.value.u.child, nullptr);
  // A kind-5 menu with empty lists and no texts copies without allocating.
  ZQCharMenu fields;
  zq::model::Zero(&fields);
  fields.kind = 5;
  strcpy(fields.u.fields.name, "n");
  ZQCharMenu menu;
  long before = zq_alloc_calls();
  ASSERT_EQ(DupCharMenu(&menu, &fields), 0);
  EXPECT_EQ(zq_alloc_calls(), before);
  EXPECT_STREQ(menu.u.fields.name, "n");
  EXPECT_EQ(menu.u.fields.textA, nullptr);
  EXPECT_EQ(DupCharMenu(&menu, nullptr), 0);
  EXPECT_EQ(menu.kind, 0u);
}

// Releases of item lists walk every child menu whole (the leak check sees any block left).
TEST(CharMenuReleases, ItemListsAndItemsOnly) {
  ZQCharMenu menu = ItemMenu({TextItem("a", "one"), ChildItem("c", ItemMenu({TextItem("x", "y")}))});
  auto *list = static_cast<ZQCharMenuItemList *>(malloc(sizeof(ZQCharMenuItemList)));
  *list = menu.u.items;
  FreeMenuItemTextList(list, 1);
  ZQCharMenu again = ItemMenu({ChildItem("c", ItemMenu({TextItem("x", "y")}))});
  ZQCharMenuItemsOnly only{};
  only.kind = 1;
  only.u.items = again.u.items;
  FreeCharMenuItemsOnly(&only, 0);
  EXPECT_EQ(only.kind, 0u);
  EXPECT_EQ(only.u.items.items, nullptr);
  ZQCharMenuList menus{2, static_cast<ZQCharMenu *>(calloc(2, sizeof(ZQCharMenu)))};
  menus.items[1] = ItemMenu({TextItem("z", "last")});
  FreeCharMenuList(&menus, 0);
  EXPECT_EQ(menus.items, nullptr);
}

}  // namespace
