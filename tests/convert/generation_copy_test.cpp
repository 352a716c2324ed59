// The copying converters (field limits of generations 5 and 6, character menus of generations 2
// and 3) by hand: what each data type and kind carries, what the source keeps, and every
// allocation failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "convert_support.h"

namespace {

using namespace zq::test::conv;

// Zeroed, so pointers start null and kinds start at 0, and a test sets just the members it is
// about. The memory comes from calloc because the codecs free it as part of the record it is hung
// into.
template <class T>
T *New() {
  return static_cast<T *>(calloc(1, sizeof(T)));
}
// The items are zeroed as well, so an array can go into a list without being filled; several tests
// below do just that.
template <class T>
T *Array(size_t n) {
  return static_cast<T *>(calloc(n, sizeof(T)));
}

// and(not(id 7), none): three nodes below the root.
void SmallTree(ZQQualifierStruct *root) {
  // The root is not allocated here: callers pass the qualifier embedded in a record. The right
  // child stays zero, which is the "none" operation. Copying the tree has to allocate for three
  // nodes, which gives the failure tests several places to stop.
  root->operation = 1;
  root->u.pair.left = New<ZQQualifierStruct>();
  root->u.pair.right = New<ZQQualifierStruct>();
  root->u.pair.left->operation = 3;
  root->u.pair.left->u.negated = New<ZQQualifierStruct>();
  root->u.pair.left->u.negated->operation = 5;
  root->u.pair.left->u.negated->u.id = 7;
}

// A not without its operand: the deep copies refuse it.
void BrokenTree(ZQQualifierStruct *root) {
  // Overwrites the root without freeing anything, so it may be used only on a node that has no
  // children.
  root->operation = 3;
  root->u.negated = nullptr;
}

// Goes down a generation and up again. The fifth generation does not carry the second schema and
// server, so they come back empty, while the sixth generation source still has them.
TEST(LimitCopies, TableLimitsDropAndLeaveTheSecondSchema) {
  Held<ZQFieldLimitV6> six(xdr_ZQFieldLimitV6);
  six->dataType = 33;
  ZQTableLimitV4 &table = six->u.table;
  table.numberA = 1;
  table.numberB = 2;
  Put(table.schema, "orders");
  Put(table.server, "east");
  Put(table.secondSchema, "second");
  Put(table.secondServer, "west");
  SmallTree(&table.qualifier);
  Held<ZQFieldLimitV5> five(xdr_ZQFieldLimitV5);
  ASSERT_EQ(FieldLimitV6ToV5(six.get(), five.get()), 0);
  Held<ZQFieldLimitV6> back(xdr_ZQFieldLimitV6);
  ASSERT_EQ(FieldLimitV5ToV6(five.get(), back.get()), 0);
  const ZQTableLimitV4 &t = back->u.table;
  EXPECT_EQ(t.numberA, 1u);
  EXPECT_EQ(t.numberB, 2u);
  EXPECT_STREQ(t.schema, "orders");
  EXPECT_STREQ(t.server, "east");
  EXPECT_TRUE(AllZero(t.secondSchema));
  EXPECT_TRUE(AllZero(t.secondServer));
  // Each record holds a tree of its own.
  EXPECT_NE(t.qualifier.u.pair.left, table.qualifier.u.pair.left);
  // The three records are compared pair by pair; each is released on its own, so a node shared by
  // two of them would be freed twice.
  EXPECT_NE(five->u.table.qualifier.u.pair.left, table.qualifier.u.pair.left);
  EXPECT_NE(t.qualifier.u.pair.left, five->u.table.qualifier.u.pair.left);
  // Follows the whole left branch, not, then id 7, to show that the tree came through both
  // conversions complete.
  EXPECT_EQ(t.qualifier.u.pair.left->u.negated->u.id, 7u);
  // The converters take a source they may write to, so that it keeps its dropped member is worth
  // checking.
  EXPECT_STREQ(table.secondSchema, "second");
}

TEST(LimitCopies, DataTypesByHand) {
  // fill sets up a zeroed limit, rc is the number the conversion must return, and check sees both
  // records, so that it can tell a copied pointer from a shared one.
  struct Row {
    const char *what;
    std::function<void(ZQFieldLimitV5 *)> fill;
    int rc;
    std::function<void(const ZQFieldLimitV5 &source, const ZQFieldLimitV6 &copy)> check;
  };
  const std::vector<Row> rows = {
      {"character without text",
       [](ZQFieldLimitV5 *l) {
         l->dataType = 4;
         // The text is left null, which is an accepted value here, unlike the null qualifier in
         // the enumeration row below.
         l->u.character.numberA = 3;
         l->u.character.numberD = 9;
         Put(l->u.character.name, "pattern");
       },
       0,
       [](const ZQFieldLimitV5 &, const ZQFieldLimitV6 &c) {
         EXPECT_EQ(c.u.character.text, nullptr);
         EXPECT_EQ(c.u.character.numberA, 3u);
         EXPECT_EQ(c.u.character.numberD, 9u);
         EXPECT_STREQ(c.u.character.name, "pattern");
       }},
      {"character with text",
       [](ZQFieldLimitV5 *l) {
         l->dataType = 4;
         l->u.character.text = Text("a*b");
       },
       0,
       [](const ZQFieldLimitV5 &s, const ZQFieldLimitV6 &c) {
         EXPECT_STREQ(c.u.character.text, "a*b");
         EXPECT_NE(c.u.character.text, s.u.character.text);
         EXPECT_STREQ(s.u.character.text, "a*b");
       }},
      {"view (42), plain",
       [](ZQFieldLimitV5 *l) {
         l->dataType = 42;
         l->u.view.number = 17;
       },
       0, [](const ZQFieldLimitV5 &, const ZQFieldLimitV6 &c) { EXPECT_EQ(c.u.view.number, 17u); }},
      {"data type 50, plain",
       [](ZQFieldLimitV5 *l) {
         l->dataType = 50;
         // Filled and read through the integer pair, which has no pointers.
         l->u.integer = {-4, 12};
       },
       0,
       [](const ZQFieldLimitV5 &, const ZQFieldLimitV6 &c) {
         EXPECT_EQ(c.u.integer.low, -4);
         EXPECT_EQ(c.u.integer.high, 12);
       }},
      {"enumeration query without qualifier",
       [](ZQFieldLimitV5 *l) {
         l->dataType = 6;
         // Style 3 holds a query whose qualifier is left null. The deep copy refuses that, so the
         // conversion returns 233 and the enumeration member is zero, though the data type is
         // still set.
         l->u.enumeration.style = 3;
         Put(l->u.enumeration.u.query.schema, "codes");
       },
       233,
       [](const ZQFieldLimitV5 &, const ZQFieldLimitV6 &c) {
         EXPECT_TRUE(AllZero(c.u.enumeration));
       }},
      {"decimal",
       [](ZQFieldLimitV5 *l) {
         l->dataType = 10;
         l->u.decimal = {Text("0.5"), Text("9.5"), 2};
       },
       0,
       [](const ZQFieldLimitV5 &s, const ZQFieldLimitV6 &c) {
         EXPECT_STREQ(c.u.decimal.low, "0.5");
         EXPECT_STREQ(c.u.decimal.high, "9.5");
         EXPECT_EQ(c.u.decimal.precision, 2);
         // Equal text at different addresses: the copy has its own strings, which its release
         // below depends on.
         EXPECT_NE(c.u.decimal.low, s.u.decimal.low);
       }},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    Held<ZQFieldLimitV5> source(xdr_ZQFieldLimitV5);
    row.fill(source.get());
    ZQFieldLimitV6 copy;
    // Filled with a pattern and not with zeros, so a member that the conversion forgets to write
    // shows up. It also means that a forgotten pointer would go to the release below as a bad
    // address.
    std::memset(&copy, 0x5a, sizeof copy);
    EXPECT_EQ(FieldLimitV5ToV6(source.get(), &copy), row.rc);
    // Holds for the refused row too: the data type is written even when the member it selects
    // could not be copied.
    EXPECT_EQ(copy.dataType, source->dataType);
    row.check(*source, copy);
    // The copy is released apart from its source.
    if (copy.dataType != 50) mem::Release(xdr_ZQFieldLimitV6, &copy);
  }
  // A null on either side gives 233; the list converter is called with both null.
  ZQFieldLimitV6 six = {};
  EXPECT_EQ(FieldLimitV5ToV6(nullptr, &six), 233);
  EXPECT_EQ(FieldLimitV6ToV5(&six, nullptr), 233);
  EXPECT_EQ(FieldLimitListV5ToV6(nullptr, nullptr), 233);
  // A count without an array is an empty list.
  ZQFieldLimitListV5 counted = {3, nullptr};
  ZQFieldLimitListV6 out;
  // The pattern shows that the converter writes both the count and the pointer of the empty list.
  std::memset(&out, 0x5a, sizeof out);
  EXPECT_EQ(FieldLimitListV5ToV6(&counted, &out), 0);
  EXPECT_TRUE(AllZero(out));
}

// Returns a menu on the heap whose block and contents belong to the caller. The first value list
// has one real entry, the second has two zero entries, and of the two qualifiers one is a tree and
// the other a bare zero node.
ZQCharMenuV2 *FieldsMenu() {
  auto *menu = New<ZQCharMenuV2>();
  menu->kind = 5;
  ZQCharMenuFieldsV1 &f = menu->u.fields;
  Put(f.name, "fields");
  f.first = {1, Array<ZQFieldValue>(1)};
  f.first.items[0].fieldId = 8;
  f.first.items[0].value.kind = 4;
  f.first.items[0].value.u.text = Text("v");
  f.second = {2, Array<ZQFieldValue>(2)};
  f.qualifiers = {2, Array<ZQQualifierStruct>(2)};
  SmallTree(&f.qualifiers.items[0]);
  return menu;
}

// The two value lists change owner, while the qualifiers are copied. This is where a conversion
// alters its source, and it does so in both directions.
TEST(MenuCopies, FieldMenusHandOverTheirValueListsOnly) {
  Held<ZQCharMenuV2> two(xdr_ZQCharMenuV2);
  ZQCharMenuV2 *built = FieldsMenu();
  *two = *built;
  // Only the outer block goes; the assignment above has put its pointers into two, which releases
  // them.
  free(built);
  // Noted before the conversion, because the source's own pointer is null afterwards.
  const ZQFieldValue *first = two->u.fields.first.items;
  const ZQQualifierStruct *qualifiers = two->u.fields.qualifiers.items;
  Held<ZQCharMenuV3> three(xdr_ZQCharMenuV3);
  ASSERT_EQ(CharMenuV2ToV3(two.get(), three.get()), 0);
  const ZQCharMenuFieldsV1 &up = three->u.fields;
  // The same address, so the array was moved and not copied.
  EXPECT_EQ(up.first.items, first);
  EXPECT_EQ(up.first.count, 1u);
  EXPECT_EQ(up.second.count, 2u);
  EXPECT_STREQ(up.name, "fields");
  ASSERT_EQ(up.qualifiers.count, 2u);
  EXPECT_NE(up.qualifiers.items, qualifiers);
  // The source: two empty lists, its own qualifiers.
  const ZQCharMenuFieldsV1 &left = two->u.fields;
  EXPECT_EQ(left.first.count, 0u);
  // If the source kept the pointer, both holders would free the same array at the end of the test.
  EXPECT_EQ(left.first.items, nullptr);
  EXPECT_EQ(left.second.count, 0u);
  EXPECT_EQ(left.second.items, nullptr);
  EXPECT_EQ(left.qualifiers.items, qualifiers);
  EXPECT_EQ(left.qualifiers.count, 2u);
  // And down again.
  Held<ZQCharMenuV2> back(xdr_ZQCharMenuV2);
  ASSERT_EQ(CharMenuV3ToV2(three.get(), back.get()), 0);
  // The array allocated by FieldsMenu is still the one in use after two conversions.
  EXPECT_EQ(back->u.fields.first.items, first);
  EXPECT_EQ(three->u.fields.first.items, nullptr);
  EXPECT_EQ(three->u.fields.second.items, nullptr);
  EXPECT_EQ(three->u.fields.qualifiers.count, 2u);
  // On the way down the qualifiers are copied again, so both menus own a set.
  EXPECT_NE(back->u.fields.qualifiers.items, three->u.fields.qualifiers.items);
}

TEST(MenuCopies, KindsAndItemTypesByHand) {
  // A query goes up with an empty trailing schema and server, whatever the destination held.
  Held<ZQCharMenuV2> query(xdr_ZQCharMenuV2);
  query->kind = 2;
  Put(query->u.query.schema, "parts");
  Put(query->u.query.server, "north");
  query->u.query.fieldIds[4] = 5;
  query->u.query.numberA = 6;
  query->u.query.flag = 1;
  SmallTree(&query->u.query.qualifier);
  ZQCharMenuV3 up;
  // The pattern stands for whatever the destination held before. The second schema and server have
  // no counterpart in the source, so the converter has to clear them itself.
  std::memset(&up, 0x5a, sizeof up);
  ASSERT_EQ(CharMenuV2ToV3(query.get(), &up), 0);
  EXPECT_TRUE(AllZero(up.u.query.secondSchema));
  EXPECT_TRUE(AllZero(up.u.query.secondServer));
  EXPECT_STREQ(up.u.query.schema, "parts");
  EXPECT_STREQ(up.u.query.server, "north");
  EXPECT_EQ(up.u.query.fieldIds[4], 5u);
  EXPECT_EQ(up.u.query.numberA, 6u);
  EXPECT_EQ(up.u.query.flag, 1);
  // The tree under the embedded root must be the copy's own, since both records are released.
  EXPECT_NE(up.u.query.qualifier.u.pair.left, query->u.query.qualifier.u.pair.left);
  // A plain variable and not a held one, so it is released by hand.
  mem::Release(xdr_ZQCharMenuV3, &up);

  // Kind 9: its kind, nothing else.
  ZQCharMenuV2 nine = Tagged<ZQCharMenuV2>(9);
  ZQCharMenuV3 nineUp;
  // With the pattern in place, the zero check on u shows that a kind without content still has its
  // whole payload cleared.
  std::memset(&nineUp, 0x5a, sizeof nineUp);
  EXPECT_EQ(CharMenuV2ToV3(&nine, &nineUp), 0);
  EXPECT_EQ(nineUp.kind, 9u);
  EXPECT_TRUE(AllZero(nineUp.u));

  // Both rows have a null child: type 2, which would normally lead to a child menu, and type 7.
  // Neither is an error, and the type is kept in both.
  struct ItemRow {
    uint32_t type;
    ZQCharMenuV2 *child;
  };
  for (const ItemRow &row : {ItemRow{2, nullptr}, ItemRow{7, nullptr}}) {
    SCOPED_TRACE(row.type);
    ZQCharMenuItemV2 item = {};
    Put(item.label, "entry");
    item.value.itemType = row.type;
    item.value.u.child = row.child;
    ZQCharMenuItemV3 copy;
    // The comparison below covers the complete item, so a pattern byte left anywhere fails it,
    // even one behind the end of the label.
    std::memset(&copy, 0x5a, sizeof copy);
    EXPECT_EQ(CharMenuItemV2ToV3(&item, &copy), 0);
    ZQCharMenuItemV3 expected = {};
    Put(expected.label, "entry");
    expected.value.itemType = row.type;
    EXPECT_EQ(std::memcmp(&copy, &expected, sizeof copy), 0);
  }
  EXPECT_EQ(CharMenuV2ToV3(nullptr, &nineUp), 233);
  EXPECT_EQ(CharMenuItemListV3ToV2(nullptr, nullptr), 233);
}

// A menu of kind 1 whose first item leads to child; the second item holds a text.
ZQCharMenuV2 *ItemMenu(ZQCharMenuV2 *child) {
  // Takes over the child, which is released with the menu. Nesting the calls gives one more level
  // each time, and each level has a text that a failed conversion must give back.
  auto *menu = New<ZQCharMenuV2>();
  menu->kind = 1;
  menu->u.items = {2, Array<ZQCharMenuItemV2>(2)};
  Put(menu->u.items.items[0].label, "down");
  menu->u.items.items[0].value.itemType = 2;
  menu->u.items.items[0].value.u.child = child;
  Put(menu->u.items.items[1].label, "leaf");
  menu->u.items.items[1].value.itemType = 1;
  menu->u.items.items[1].value.u.text = Text("text");
  return menu;
}

TEST(MenuCopies, AFailureDeepInATreeLeavesNothingAbove) {
  // Three levels; the deepest is a query whose qualifier the deep copy refuses.
  auto *deepest = New<ZQCharMenuV2>();
  deepest->kind = 2;
  BrokenTree(&deepest->u.query.qualifier);
  Held<ZQCharMenuV2> tree(xdr_ZQCharMenuV2);
  // Root, middle menu and query: each is reached through item 0 of the level above. The outer
  // block is freed after the assignment below, as the contents then belong to tree.
  ZQCharMenuV2 *root = ItemMenu(ItemMenu(deepest));
  *tree = *root;
  free(root);
  // Kept to show later that the source's text is still the same string and was not handed over.
  char *text = tree->u.items.items[1].value.u.text;
  ZQCharMenuV3 up;
  std::memset(&up, 0x5a, sizeof up);
  // The leak check sees that no level's child or text survives.
  EXPECT_EQ(CharMenuV2ToV3(tree.get(), &up), 233);
  // The failure happens two levels down, yet the top record must be zero, with no count or array
  // left from the items already converted.
  EXPECT_TRUE(AllZero(up));
  EXPECT_EQ(tree->u.items.items[1].value.u.text, text);
  // The child menus are still attached to the source, so the same tree can be mended and converted
  // again.
  EXPECT_EQ(tree->u.items.items[0].value.u.child->u.items.count, 2u);

  // Mended, it converts level by level; broken again in the third generation, down fails alike.
  deepest->u.query.qualifier.operation = 0;
  Held<ZQCharMenuV3> three(xdr_ZQCharMenuV3);
  ASSERT_EQ(CharMenuV2ToV3(tree.get(), three.get()), 0);
  ZQCharMenuV3 *middle = three->u.items.items[0].value.u.child;
  // Checked before the next step down reads through it.
  ASSERT_NE(middle, nullptr);
  ZQCharMenuV3 *bottom = middle->u.items.items[0].value.u.child;
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->kind, 2u);
  EXPECT_STREQ(middle->u.items.items[1].value.u.text, "text");
  // The converted qualifier has operation 0 and no children, so overwriting it loses nothing.
  BrokenTree(&bottom->u.query.qualifier);
  ZQCharMenuV2 down;
  std::memset(&down, 0x5a, sizeof down);
  EXPECT_EQ(CharMenuV3ToV2(three.get(), &down), 233);
  EXPECT_TRUE(AllZero(down));
}

// Every allocation of a conversion failing in turn: the row's number, a destination that owns
// nothing (zero, but for a limit's data type and plain members), the source as it was.
template <class S, class D>
int EveryFailure(bool_t (*sourceCodec)(XDR *, S *), bool_t (*destinationCodec)(XDR *, D *),
                 int (*convert)(S *, D *), const std::function<void(S *)> &fill, int number,
                 bool keepsPlain) {
  return ForEachAllocationFailure([&] {
    // Made again for each run, because a conversion that succeeds may move lists out of its
    // source, as the menu of fields does.
    Held<S> source(sourceCodec);
    fill(source.get());
    // Taken before the call, so that a half-done handover would show as a changed source after a
    // failure.
    const mem::Bytes before = source.Encoded();
    Held<D> destination(destinationCodec);
    int rc = convert(source.get(), destination.get());
    // A run in which no allocation was made to fail has to succeed.
    if (!InjectedFailure()) {
      EXPECT_EQ(rc, 0);
      return;
    }
    EXPECT_EQ(rc, number);
    EXPECT_EQ(source.Encoded(), before);
    // Limits keep their data type after a failure, so the leading four bytes are compared with the
    // source's before the record is cleared.
    if (keepsPlain) {
      EXPECT_EQ(std::memcmp(destination.get(), source.get(), sizeof(uint32_t)), 0);
      // Dropped without its codec: anything it still owned would show as a leak.
      std::memset(static_cast<void *>(destination.get()), 0, sizeof(D));
    }
    EXPECT_TRUE(destination.IsZero());
  });
}

// Wraps a conversion between two record types into a call without arguments, so that rows of
// different types fit in one array. The captures are by value, as the call is made after Row has
// returned. The compiler cannot deduce S from a bare lambda, which is why the rows below write out
// the std::function type of their fill.
template <class S, class D>
std::function<int()> Row(bool_t (*sourceCodec)(XDR *, S *), bool_t (*destinationCodec)(XDR *, D *),
                         int (*convert)(S *, D *), std::function<void(S *)> fill, int number,
                         bool keepsPlain = false) {
  return [=] {
    return EveryFailure(sourceCodec, destinationCodec, convert, fill, number, keepsPlain);
  };
}

// Moves the contents and frees just the outer block of from. The target must own nothing, since
// what it held is overwritten.
template <class M>
void Adopt(M *to, M *from) {
  *to = *from;
  free(from);
}

TEST(CopyAllocation, EveryFailureGivesItsNumberAndLeavesNothing) {
  struct Case {
    const char *what;
    std::function<int()> run;
  };
  // Rows give the number for a failed allocation, 154 or 300. The limits pass true as a last
  // argument because they keep their data type; lists, menus and items must come out all zero.
  const Case cases[] = {
      {"limit text", Row(xdr_ZQFieldLimitV5, xdr_ZQFieldLimitV6, FieldLimitV5ToV6,
                         std::function<void(ZQFieldLimitV5 *)>([](ZQFieldLimitV5 *l) {
                           l->dataType = 4;
                           l->u.character.numberA = 2;
                           l->u.character.text = Text("t");
                         }),
                         154, true)},
      {"limit table tree", Row(xdr_ZQFieldLimitV6, xdr_ZQFieldLimitV5, FieldLimitV6ToV5,
                               std::function<void(ZQFieldLimitV6 *)>([](ZQFieldLimitV6 *l) {
                                 // Goes from six to five, with a second schema that the target has
                                 // no place for and three tree nodes to allocate.
                                 l->dataType = 33;
                                 Put(l->u.table.schema, "s");
                                 Put(l->u.table.secondSchema, "t");
                                 SmallTree(&l->u.table.qualifier);
                               }),
                               300, true)},
      {"limit decimal", Row(xdr_ZQFieldLimitV5, xdr_ZQFieldLimitV6, FieldLimitV5ToV6,
                            std::function<void(ZQFieldLimitV5 *)>([](ZQFieldLimitV5 *l) {
                              l->dataType = 10;
                              l->u.decimal = {Text("1"), Text("2"), 0};
                            }),
                            300, true)},
      {"limit currency", Row(xdr_ZQFieldLimitV6, xdr_ZQFieldLimitV5, FieldLimitV6ToV5,
                             std::function<void(ZQFieldLimitV6 *)>([](ZQFieldLimitV6 *l) {
                               l->dataType = 12;
                               l->u.currency.low = Text("1");
                               // Two lists and one text, with the high bound left null, so a
                               // failure at a later allocation has earlier ones to undo.
                               l->u.currency.firstCodes = {1, Array<ZQCurrencyCodeItem>(1)};
                               l->u.currency.secondCodes = {2, Array<ZQCurrencyCodeItem>(2)};
                             }),
                             300, true)},
      {"limit enumeration names", Row(xdr_ZQFieldLimitV5, xdr_ZQFieldLimitV6, FieldLimitV5ToV6,
                                      std::function<void(ZQFieldLimitV5 *)>([](ZQFieldLimitV5 *l) {
                                        // Data type 8 uses the enumeration member, as data type 6
                                        // does in the test above.
                                        l->dataType = 8;
                                        l->u.enumeration.style = 1;
                                        l->u.enumeration.u.names = {2, Array<ZQName>(2)};
                                      }),
                                      300, true)},
      {"limit list of texts",
       Row(xdr_ZQFieldLimitListV5, xdr_ZQFieldLimitListV6, FieldLimitListV5ToV6,
           std::function<void(ZQFieldLimitListV5 *)>([](ZQFieldLimitListV5 *l) {
             *l = {3, Array<ZQFieldLimitV5>(3)};
             // Three texts in one array: when a later one cannot be allocated, the earlier texts
             // and the array have to be released. The same number, 154, is expected for the array
             // and for the texts.
             for (uint32_t i = 0; i < 3; ++i) {
               l->items[i].dataType = 4;
               l->items[i].u.character.text = Text("x");
             }
           }),
           154)},
      {"menu tree of texts and statements",
       Row(xdr_ZQCharMenuV2, xdr_ZQCharMenuV3, CharMenuV2ToV3,
           std::function<void(ZQCharMenuV2 *)>([](ZQCharMenuV2 *m) {
             auto *sql = New<ZQCharMenuV2>();
             sql->kind = 4;
             sql->u.sql.sql = Text("select 1");
             auto *file = New<ZQCharMenuV2>();
             file->kind = 3;
             file->u.file.fileName = Text("menu.txt");
             // The root's item 0 leads through a middle menu to the statement. Its item 1 is then
             // changed from a text into a second branch, a file menu.
             Adopt(m, ItemMenu(ItemMenu(sql)));
             // The text has to be freed first, because the child pointer takes its place in the
             // item.
             free(m->u.items.items[1].value.u.text);
             m->u.items.items[1].value.itemType = 2;
             m->u.items.items[1].value.u.child = file;
           }),
           154)},
      {"menu query", Row(xdr_ZQCharMenuV3, xdr_ZQCharMenuV2, CharMenuV3ToV2,
                         std::function<void(ZQCharMenuV3 *)>([](ZQCharMenuV3 *m) {
                           m->kind = 2;
                           // The older query has no second schema, so this is lost on the way
                           // down, and the failure must still leave the source with it.
                           Put(m->u.query.secondSchema, "dropped");
                           SmallTree(&m->u.query.qualifier);
                         }),
                         300)},
      // The value lists stay with the source while the qualifiers cannot be copied.
      {"menu of fields",
       Row(xdr_ZQCharMenuV2, xdr_ZQCharMenuV3, CharMenuV2ToV3,
           std::function<void(ZQCharMenuV2 *)>([](ZQCharMenuV2 *m) { Adopt(m, FieldsMenu()); }),
           300)},
      {"item child", Row(xdr_ZQCharMenuItemV3, xdr_ZQCharMenuItemV2, CharMenuItemV3ToV2,
                         std::function<void(ZQCharMenuItemV3 *)>([](ZQCharMenuItemV3 *i) {
                           // An item converted alone, with a child menu and that menu's file name
                           // to allocate. A failure at the name must also give back the child.
                           i->value.itemType = 2;
                           i->value.u.child = New<ZQCharMenuV3>();
                           i->value.u.child->kind = 3;
                           i->value.u.child->u.file.fileName = Text("f");
                         }),
                         154)},
      {"item list", Row(xdr_ZQCharMenuItemListV2, xdr_ZQCharMenuItemListV3, CharMenuItemListV2ToV3,
                        std::function<void(ZQCharMenuItemListV2 *)>([](ZQCharMenuItemListV2 *l) {
                          *l = {2, Array<ZQCharMenuItemV2>(2)};
                          for (uint32_t i = 0; i < 2; ++i) {
                            l->items[i].value.itemType = 1;
                            l->items[i].value.u.text = Text("t");
                          }
                        }),
                        154)},
      {"query", Row(xdr_ZQCharMenuQueryV2, xdr_ZQCharMenuQueryV3, CharMenuQueryV2ToV3,
                    std::function<void(ZQCharMenuQueryV2 *)>(
                        [](ZQCharMenuQueryV2 *q) { SmallTree(&q->qualifier); }),
                    300)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A row in which no allocation ever failed would pass without testing anything, so the result
    // must be above zero.
    EXPECT_GT(c.run(), 0);
  }
}

}  // namespace
