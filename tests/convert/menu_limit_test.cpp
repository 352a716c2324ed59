// Character menus (generations 1 and 2) and field limits (generations 4 and 5): results coded
// against bytes worked out by hand, the kinds and data types tables, ownership and every
// allocation failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "convert_support.h"

namespace {

using namespace zq::test::conv;

template <class T>
T *New() {
  return static_cast<T *>(calloc(1, sizeof(T)));
}

TEST(MenuGolden, SqlNumbersSpreadOverFiveAndBack) {
  Held<ZQCharMenuV1> legacy(xdr_ZQCharMenuV1);
  legacy->kind = 4;
  Put(legacy->u.sql.server, "db");
  legacy->u.sql.sql = Text("select");
  legacy->u.sql.numberA = 7;
  legacy->u.sql.numberB = 9;
  char *statement = legacy->u.sql.sql;
  Held<ZQCharMenuV2> up(xdr_ZQCharMenuV2);
  ASSERT_EQ(CharMenuToCurrent(legacy.get(), up.get()), 0);
  EXPECT_EQ(up->u.sql.sql, statement);
  EXPECT_EQ(legacy->u.sql.sql, nullptr);
  // kind 4, server (65 bytes), "select", {7, 0, 0, 0, 0}, 9
  EXPECT_EQ(up.Encoded(), Cat({Hex("00000004"), XdrSlot("db", 65), XdrText("select"),
                               Hex("00000007 00000000 00000000 00000000 00000000 00000009")}));
  up->u.sql.numbers[2] = 5;  // dropped going down
  Held<ZQCharMenuV1> down(xdr_ZQCharMenuV1);
  ASSERT_EQ(CharMenuToLegacy(up.get(), down.get()), 0);
  EXPECT_EQ(down.Encoded(),
            Cat({Hex("00000004"), XdrSlot("db", 65), XdrText("select"), Hex("00000007 00000009")}));
}

ZQCharMenuV1 *ItemMenu(const std::string &label, ZQCharMenuV1 *child, const char *text) {
  auto *menu = New<ZQCharMenuV1>();
  menu->kind = 1;
  menu->u.items = {2, static_cast<ZQCharMenuItemV1 *>(calloc(2, sizeof(ZQCharMenuItemV1)))};
  Put(menu->u.items.items[0].label, label);
  menu->u.items.items[0].value.itemType = 2;
  menu->u.items.items[0].value.u.child = child;
  Put(menu->u.items.items[1].label, "leaf");
  menu->u.items.items[1].value.itemType = 1;
  menu->u.items.items[1].value.u.text = Text(text);
  return menu;
}

TEST(MenuTree, LevelsTextsAndRefusedKinds) {
  // Three levels through item values; the deepest holds a query on a schema.
  auto *query = New<ZQCharMenuV1>();
  query->kind = 2;
  Put(query->u.query.schema, "schema");
  query->u.query.fieldId = 3;
  query->u.query.numberA = 4;
  Held<ZQCharMenuV1> tree(xdr_ZQCharMenuV1);
  ZQCharMenuV1 *root = ItemMenu("top", ItemMenu("middle", query, "m"), "t");
  *tree = *root;
  free(root);
  Held<ZQCharMenuV2> up(xdr_ZQCharMenuV2);
  ASSERT_EQ(CharMenuToCurrent(tree.get(), up.get()), 0);
  ZQCharMenuV2 *middle = up->u.items.items[0].value.u.child;
  ASSERT_NE(middle, nullptr);
  ZQCharMenuV2 *deepest = middle->u.items.items[0].value.u.child;
  ASSERT_NE(deepest, nullptr);
  EXPECT_STREQ(deepest->u.query.schema, "schema");
  EXPECT_EQ(deepest->u.query.fieldIds[0], 3u);
  EXPECT_EQ(deepest->u.query.numberA, 4u);
  // Item texts are second copies: the source keeps its own.
  EXPECT_STREQ(up->u.items.items[1].value.u.text, "t");
  EXPECT_NE(up->u.items.items[1].value.u.text, tree->u.items.items[1].value.u.text);

  // A long label is cut going down; a kind-5 menu deep in the tree fails the whole conversion.
  Put(up->u.items.items[1].label, Repeat('l', 40));
  Held<ZQCharMenuV1> down(xdr_ZQCharMenuV1);
  ASSERT_EQ(CharMenuToLegacy(up.get(), down.get()), 0);
  EXPECT_EQ(std::string(down->u.items.items[1].label), Repeat('l', 30));
  for (uint32_t kind : {5u, 6u, 7u}) {
    SCOPED_TRACE(kind);
    mem::Release(xdr_ZQCharMenuV2, deepest);
    std::memset(deepest, 0, sizeof *deepest);
    deepest->kind = kind;
    Held<ZQCharMenuV1> refused(xdr_ZQCharMenuV1);
    EXPECT_EQ(CharMenuToLegacy(up.get(), refused.get()), 310);
    EXPECT_TRUE(refused.IsZero());
  }
  ZQCharMenuV1 five = {};
  five.kind = 5;
  ZQCharMenuV2 out;
  std::memset(&out, 0x5a, sizeof out);
  EXPECT_EQ(CharMenuToCurrent(&five, &out), 310);
  EXPECT_TRUE(AllZero(out));
  ZQCharMenuItemValueV1 odd = {};
  odd.itemType = 3;
  ZQCharMenuItemValueV2 oddOut;
  EXPECT_EQ(CharMenuItemValueToCurrent(&odd, &oddOut), 310);
}

TEST(MenuAllocation, EveryFailureLeavesAZeroDestination) {
  int points = EveryFailureUpAndDown<ZQCharMenuV1, ZQCharMenuV2>(
      xdr_ZQCharMenuV1, xdr_ZQCharMenuV2, CharMenuToCurrent, CharMenuToLegacy,
      [](ZQCharMenuV1 *tree) {
        auto *query = New<ZQCharMenuV1>();
        query->kind = 2;
        query->u.query.qualifier.operation = 3;
        query->u.query.qualifier.u.negated = New<ZQQualifierStructV1>();
        ZQCharMenuV1 *root = ItemMenu("top", query, "text");
        *tree = *root;
        free(root);
      });
  EXPECT_GT(points, 6);
}

TEST(LimitGolden, ColumnLimitGainsANumber) {
  ZQFieldLimitV4 legacy = {};
  legacy.dataType = 34;
  legacy.u.column = {5, 6, 7};
  Held<ZQFieldLimitV5> up(xdr_ZQFieldLimitV5);
  ASSERT_EQ(FieldLimitToCurrent(&legacy, up.get()), 0);
  EXPECT_EQ(up.Encoded(), Hex("00000022 00000005 00000006 00000000 00000007"));
  Held<ZQFieldLimitV4> down(xdr_ZQFieldLimitV4);
  ASSERT_EQ(FieldLimitToLegacy(up.get(), down.get()), 0);
  EXPECT_EQ(down.Encoded(), Hex("00000022 00000005 00000006 00000007"));
}

struct TypeCase {
  uint32_t dataType;
  int up;
  int down;
};

TEST(LimitTypes, DataTypesOfTheTable) {
  for (const TypeCase &c : std::vector<TypeCase>{{0, 0, 0},
                                                 {1, 310, 310},
                                                 {7, 0, 0},
                                                 {9, 0, 0},
                                                 {12, 310, 310},
                                                 {13, 310, 310},
                                                 {14, 310, 310},
                                                 {35, 310, 310},
                                                 {42, 0, 310},
                                                 {43, 0, 310},
                                                 {44, 310, 310}}) {
    SCOPED_TRACE(c.dataType);
    ZQFieldLimitV4 legacy = {};
    legacy.dataType = c.dataType;
    ZQFieldLimitV5 current;
    std::memset(&current, 0x5a, sizeof current);
    EXPECT_EQ(FieldLimitToCurrent(&legacy, &current), c.up);
    ZQFieldLimitV5 expected = {};
    expected.dataType = c.up == 0 ? c.dataType : 0;
    EXPECT_EQ(std::memcmp(&current, &expected, sizeof current), 0);
    ZQFieldLimitV5 from = {};
    from.dataType = c.dataType;
    ZQFieldLimitV4 down;
    std::memset(&down, 0x5a, sizeof down);
    EXPECT_EQ(FieldLimitToLegacy(&from, &down), c.down);
    if (c.down != 0) {
      EXPECT_TRUE(AllZero(down));
    }
  }
}

TEST(LimitTypes, EnumerationsDecimalsAndCharacters) {
  // Up: a plain name list becomes the union's kind 1.
  ZQLegacyName names[2];
  Put(names[0], "one");
  Put(names[1], "two");
  ZQFieldLimitV4 legacy = {};
  legacy.dataType = 6;
  legacy.u.enumeration = {2, names};
  Held<ZQFieldLimitV5> up(xdr_ZQFieldLimitV5);
  ASSERT_EQ(FieldLimitToCurrent(&legacy, up.get()), 0);
  EXPECT_EQ(up->u.enumeration.style, 1u);
  ASSERT_EQ(up->u.enumeration.u.names.count, 2u);
  // Down: a 40-byte name is dropped; other kinds of enumeration cannot go down.
  Put(up->u.enumeration.u.names.items[0], Repeat('e', 40));
  Held<ZQFieldLimitV4> down(xdr_ZQFieldLimitV4);
  ASSERT_EQ(FieldLimitToLegacy(up.get(), down.get()), 0);
  ASSERT_EQ(down->u.enumeration.count, 1u);
  EXPECT_STREQ(down->u.enumeration.items[0], "two");
  for (uint32_t style : {2u, 3u}) {
    ZQFieldLimitV5 other = {};
    other.dataType = 8;
    other.u.enumeration.style = style;
    ZQFieldLimitV4 out;
    std::memset(&out, 0x5a, sizeof out);
    EXPECT_EQ(FieldLimitToLegacy(&other, &out), 8949);
    EXPECT_TRUE(AllZero(out));
  }

  // Data type 10 moves its two texts; data type 4 moves its text and converts its name.
  Held<ZQFieldLimitV4> decimal(xdr_ZQFieldLimitV4);
  decimal->dataType = 10;
  decimal->u.decimal.low = Text("0.5");
  decimal->u.decimal.high = Text("9.5");
  char *low = decimal->u.decimal.low;
  Held<ZQFieldLimitV5> decimalUp(xdr_ZQFieldLimitV5);
  ASSERT_EQ(FieldLimitToCurrent(decimal.get(), decimalUp.get()), 0);
  EXPECT_EQ(decimalUp->u.decimal.low, low);
  EXPECT_EQ(decimal->u.decimal.low, nullptr);
  EXPECT_EQ(decimal->u.decimal.high, nullptr);

  Held<ZQFieldLimitV5> character(xdr_ZQFieldLimitV5);
  character->dataType = 4;
  character->u.character.numberA = 1;
  character->u.character.numberD = 4;
  Put(character->u.character.name, Repeat('c', 40));
  character->u.character.text = Text("pattern");
  Held<ZQFieldLimitV4> characterDown(xdr_ZQFieldLimitV4);
  ASSERT_EQ(FieldLimitToLegacy(character.get(), characterDown.get()), 0);
  EXPECT_EQ(std::string(characterDown->u.character.name), Repeat('c', 30));
  EXPECT_EQ(characterDown->u.character.numberD, 4u);
  EXPECT_STREQ(characterDown->u.character.text, "pattern");
  EXPECT_EQ(character->u.character.text, nullptr);
}

TEST(LimitAllocation, EveryFailureLeavesAZeroDestination) {
  int points = EveryFailureUpAndDown<ZQFieldLimitListV4, ZQFieldLimitListV5>(
      xdr_ZQFieldLimitListV4, xdr_ZQFieldLimitListV5, FieldLimitListToCurrent,
      FieldLimitListToLegacy, [](ZQFieldLimitListV4 *source) {
        source->count = 3;
        source->items = static_cast<ZQFieldLimitV4 *>(calloc(3, sizeof(ZQFieldLimitV4)));
        source->items[0].dataType = 8;
        source->items[0].u.enumeration = {
            1, static_cast<ZQLegacyName *>(calloc(1, sizeof(ZQLegacyName)))};
        Put(source->items[0].u.enumeration.items[0], "name");
        source->items[1].dataType = 33;
        source->items[1].u.table.qualifier.operation = 3;
        source->items[1].u.table.qualifier.u.negated = New<ZQQualifierStructV1>();
        source->items[2].dataType = 4;
        source->items[2].u.character.text = Text("text");
      });
  EXPECT_GT(points, 4);
}

}  // namespace
