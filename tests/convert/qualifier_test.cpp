// Qualifier trees between the layouts: hand-built trees, their results coded by the destination's
// codec against bytes worked out by hand, the table's edge cases, ownership of moved operands,
// and every allocation failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "convert_support.h"

namespace {

using namespace zq::test::conv;

// Memory comes from calloc because LegacyTree and the tests release nodes with free. The zero fill
// also gives every unset tag the value 0 and every unset pointer null, so a builder needs to set
// only the members it uses.
template <class T>
T *New() {
  return static_cast<T *>(calloc(1, sizeof(T)));
}

// Legacy operands and nodes on the heap, as a caller's tree holds them.
ZQFieldValueOrArithV1 FieldOperand(uint32_t id) {
  ZQFieldValueOrArithV1 o = {};
  o.kind = 1;
  o.u.fieldId = id;
  return o;
}
// Two tags are set: the outer kind 2 selects the value arm of the operand, the inner kind 2
// selects the integer arm of that value.
ZQFieldValueOrArithV1 IntegerOperand(int32_t v) {
  ZQFieldValueOrArithV1 o = {};
  o.kind = 2;
  o.u.value.kind = 2;
  o.u.value.u.integer = v;
  return o;
}
ZQFieldValueOrArithV1 TextOperand(const char *text) {
  ZQFieldValueOrArithV1 o = {};
  o.kind = 2;
  o.u.value.kind = 4;
  // The text needs a heap copy of its own, since the tree owns it and a converter may hand the
  // same pointer on to its destination. A literal could not be freed there.
  o.u.value.u.text = strdup(text);
  return o;
}
// The operands are copied member by member, so the new node takes over whatever they point to. An
// operand holding a text or an array must therefore go into one relation only.
ZQQualifierStructV1 *Relation(uint32_t op, ZQFieldValueOrArithV1 left,
                              ZQFieldValueOrArithV1 right) {
  auto *node = New<ZQQualifierStructV1>();
  node->operation = 4;
  node->u.relation = New<ZQRelOperationV1>();
  node->u.relation->operation = op;
  node->u.relation->left = left;
  node->u.relation->right = right;
  return node;
}
// Serves both two-sided operations, 1 for and, 2 for or. Ownership of both subtrees passes to the
// new node.
ZQQualifierStructV1 *Pair(uint32_t op, ZQQualifierStructV1 *left, ZQQualifierStructV1 *right) {
  auto *node = New<ZQQualifierStructV1>();
  node->operation = op;
  node->u.pair.left = left;
  node->u.pair.right = right;
  return node;
}
// A null child is allowed and gives a not-node whose child is absent, a shape the tests use on
// purpose.
ZQQualifierStructV1 *Not(ZQQualifierStructV1 *child) {
  auto *node = New<ZQQualifierStructV1>();
  node->operation = 3;
  node->u.negated = child;
  return node;
}

// The root held by value, as records hold it.
struct LegacyTree : Held<ZQQualifierStructV1> {
  explicit LegacyTree(ZQQualifierStructV1 *root) : Held(xdr_ZQQualifierStructV1) {
    **this = *root;
    // Only the root's own block is freed. Its children now hang from the copy held by value, so a
    // deep release here would leave that copy with dangling pointers.
    free(root);
  }
};

TEST(QualifierGolden, StoredQueryNodeGoesDownAsOneEqualsOne) {
  ZQQualifierStruct source = {};
  source.operation = 5;
  source.u.id = 42;
  Held<ZQQualifierStructV1> down(xdr_ZQQualifierStructV1);
  ASSERT_EQ(QualifierToLegacy(&source, down.get()), 0);
  // Read in order: operation 4, relation present, relation operation 1, then twice an operand of
  // kind 2 with value kind 2 and integer 1. The id 42 appears nowhere, so the legacy side gets a
  // condition that is true for every entry in place of the reference.
  EXPECT_EQ(down.Encoded(), Hex("00000004 00000001 00000001 00000002 00000002 00000001 "
                                "00000002 00000002 00000001"));
}

TEST(QualifierGolden, AndOfRelationAndEmptyNotGoesUp) {
  LegacyTree tree(Pair(1, Relation(1, FieldOperand(7), IntegerOperand(3)), Not(nullptr)));
  Held<ZQQualifierStruct> up(xdr_ZQQualifierStruct);
  ASSERT_EQ(QualifierToCurrent(tree.get(), up.get()), 0);
  // and; left present: relational, present, op 1, field 7, value integer 3;
  // right present: not, child absent.
  EXPECT_EQ(up.Encoded(), Hex("00000001 00000001 00000004 00000001 00000001 00000001 00000007 "
                              "00000002 00000002 00000003 00000001 00000003 00000000"));
}

TEST(QualifierGolden, QueryOperandCutsTheSchemaAndCopiesTheServer) {
  ZQQueryOperand query = {};
  // Forty characters are more than the legacy slot of 31 bytes takes: 30 survive, followed by the
  // terminator.
  Put(query.schema, Repeat('s', 40));
  std::memset(query.server, 'v', sizeof query.server);  // all 65 bytes, as the slot holds them
  query.fieldId = 5;
  query.number = 6;
  Held<ZQQueryOperandV1> down(xdr_ZQQueryOperandV1);
  ASSERT_EQ(QueryOperandToLegacy(&query, down.get()), 0);
  // Compared with memcmp because the 65 bytes are full and hold no terminator; a string comparison
  // would read past the slot.
  EXPECT_EQ(std::memcmp(down->server, query.server, sizeof query.server), 0);
  // schema 30 bytes in 31 (32 on the wire), server 65 (68), no qualifier, id, number
  EXPECT_EQ(down.Encoded(), Cat({XdrSlot(Repeat('s', 30), 31), XdrSlot(Repeat('v', 65), 65),
                                 Hex("00000000 00000005 00000006")}));
}

// One operation tag with the return code expected in each direction: 0 for converted, 310 for
// refused.
struct NodeCase {
  const char *what;
  uint32_t operation;
  int up;
  int down;
};

// The directions differ for tag 5 only: going up refuses it, while going down rewrites it as a
// relation. Tag 0 passes both ways, and the two tags above 5 are refused both ways.
TEST(QualifierNodes, OperationsAndTheirLimits) {
  for (const NodeCase &c : std::vector<NodeCase>{
           {"none", 0, 0, 0},
           {"stored query", 5, 310, 0},
           {"beyond", 6, 310, 310},
           {"far beyond", 0x80000000u, 310, 310},
       }) {
    SCOPED_TRACE(c.what);
    ZQQualifierStructV1 legacy = {};
    legacy.operation = c.operation;
    ZQQualifierStruct current = {};
    // The destination starts as 0x5a bytes, so zeros found after a refusal can only have been
    // written by the converter.
    std::memset(&current, 0x5a, sizeof current);
    EXPECT_EQ(QualifierToCurrent(&legacy, &current), c.up);
    // A refused node must read operation 0, not the tag that was refused. For tag 0 the same check
    // shows that the old 0x5a bytes were overwritten.
    EXPECT_EQ(current.operation, c.up == 0 ? c.operation : 0u);
    if (c.up != 0) {
      EXPECT_TRUE(AllZero(current));
    }

    ZQQualifierStruct source = {};
    source.operation = c.operation;
    Held<ZQQualifierStructV1> down(xdr_ZQQualifierStructV1);
    std::memset(down.get(), 0x5a, sizeof *down);
    int rc = QualifierToLegacy(&source, down.get());
    EXPECT_EQ(rc, c.down);
    if (rc != 0) {
      EXPECT_TRUE(down.IsZero());
    }
  }
  // A not-node without its child stays one in both directions.
  ZQQualifierStructV1 lonely = {};
  // Nothing but the tag is set, so the child pointer is null. The converters must carry that null
  // across and neither follow it nor refuse the node.
  lonely.operation = 3;
  Held<ZQQualifierStruct> up(xdr_ZQQualifierStruct);
  ASSERT_EQ(QualifierToCurrent(&lonely, up.get()), 0);
  EXPECT_EQ(up->operation, 3u);
  EXPECT_EQ(up->u.negated, nullptr);
  Held<ZQQualifierStructV1> back(xdr_ZQQualifierStructV1);
  ASSERT_EQ(QualifierToLegacy(up.get(), back.get()), 0);
  EXPECT_EQ(back->operation, 3u);
  EXPECT_EQ(back->u.negated, nullptr);
}

// An operand tag and the return code expected from both the up and the down converter.
struct OperandCase {
  uint32_t tag;
  int result;
};

TEST(QualifierOperands, TagsTheConvertersKnow) {
  // Numbers are copied; every tag outside the table is refused, the empty operand and the field
  // and currency tags the codecs know included.
  std::vector<OperandCase> cases = {{1, 0},    {50, 0},   {51, 0},   {52, 0},   {99, 0},
                                    {0, 310},  {6, 310},  {12, 310}, {26, 310}, {49, 310},
                                    {54, 310}, {56, 310}, {98, 310}, {100, 310}};
  for (const OperandCase &c : cases) {
    SCOPED_TRACE(c.tag);
    ZQFieldValueOrArithV1 legacy = {};
    legacy.kind = c.tag;
    // The same 77 is stored under every tag. For the accepted tags it must come back through the
    // union unchanged; for the refused ones it must not show up in the destination.
    legacy.u.fieldId = 77;
    ZQFieldValueOrArith current;
    std::memset(&current, 0x5a, sizeof current);
    EXPECT_EQ(FieldValueOrArithToCurrent(&legacy, &current), c.result);
    if (c.result == 0) {
      EXPECT_EQ(current.kind, c.tag);
      EXPECT_EQ(current.u.fieldId, 77u);
    } else {
      EXPECT_TRUE(AllZero(current));
    }
    ZQFieldValueOrArith source = {};
    source.kind = c.tag;
    source.u.fieldId = 77;
    ZQFieldValueOrArithV1 down;
    std::memset(&down, 0x5a, sizeof down);
    EXPECT_EQ(FieldValueOrArithToLegacy(&source, &down), c.result);
    if (c.result != 0) {
      EXPECT_TRUE(AllZero(down));
    }
  }
  // The pair of numbers.
  ZQFieldValueOrArithV1 pair = {};
  pair.kind = 4;
  // The negative first number shows that the sign survives and that the two halves are not
  // swapped.
  pair.u.intPair = {-3, 8};
  ZQFieldValueOrArith up = {};
  ASSERT_EQ(FieldValueOrArithToCurrent(&pair, &up), 0);
  EXPECT_EQ(up.u.intPair.first, -3);
  EXPECT_EQ(up.u.intPair.second, 8);
}

TEST(QualifierOperands, RelationWithAnEmptyOperandIsRefused) {
  ZQRelOperationV1 relation = {};
  relation.operation = 1;
  // Only the left operand is filled in; the right one keeps tag 0, which the operand converter
  // refuses. That one refusal must fail the whole relation with 310 and clear the left operand
  // already given.
  relation.left = IntegerOperand(4);
  Held<ZQRelOperation> up(xdr_ZQRelOperation);
  EXPECT_EQ(RelOperationToCurrent(&relation, up.get()), 310);
  EXPECT_TRUE(up.IsZero());
}

TEST(QualifierOperands, ArithmeticSixHasNoLeftOperand) {
  // Operation 6 accepts a left operand of tag 0. Operation 5 has the same operands and serves as
  // the counterexample: its left operand is needed, so the empty one gives 310.
  for (uint32_t op : {6u, 5u}) {
    SCOPED_TRACE(op);
    ZQArithOperationV1 legacy = {};
    legacy.operation = op;
    legacy.right = FieldOperand(3);
    Held<ZQArithOperation> up(xdr_ZQArithOperation);
    int rc = ArithOperationToCurrent(&legacy, up.get());
    EXPECT_EQ(rc, op == 6 ? 0 : 310);
    if (rc != 0) {
      EXPECT_TRUE(up.IsZero());
      // A refused operation has no result to take back down.
      continue;
    }
    EXPECT_EQ(up->left.kind, 0u);
    EXPECT_EQ(up->right.kind, 1u);
    Held<ZQArithOperationV1> down(xdr_ZQArithOperationV1);
    ASSERT_EQ(ArithOperationToLegacy(up.get(), down.get()), 0);
    EXPECT_EQ(down->left.kind, 0u);
    EXPECT_EQ(down->right.u.fieldId, 3u);
  }
}

TEST(QualifierOwnership, ValuesAndValueListsMove) {
  ZQFieldValueOrArithV1 left = TextOperand("moved text");
  ZQFieldValueOrArithV1 right = {};
  right.kind = 5;
  right.u.valueSet.count = 2;
  right.u.valueSet.items = static_cast<ZQValue *>(calloc(2, sizeof(ZQValue)));
  right.u.valueSet.items[0].kind = 4;
  // The second item stays a zero value of kind 0. The list is handed over as one array, so its
  // items are not converted one by one.
  right.u.valueSet.items[0].u.text = strdup("in list");
  LegacyTree tree(Relation(1, left, right));
  // Both addresses are noted before the conversion, because afterwards the source no longer holds
  // them.
  char *text = tree->u.relation->left.u.value.u.text;
  ZQValue *items = tree->u.relation->right.u.valueSet.items;

  Held<ZQQualifierStruct> up(xdr_ZQQualifierStruct);
  ASSERT_EQ(QualifierToCurrent(tree.get(), up.get()), 0);
  // The destination took the pointers over; the source's operands are empty values.
  EXPECT_EQ(up->u.relation->left.u.value.u.text, text);
  EXPECT_EQ(up->u.relation->right.u.valueSet.items, items);
  // The operand keeps its tag 2 while the value inside is all zero. The source tree thus keeps a
  // valid shape, yet has nothing left that the destination now owns.
  EXPECT_EQ(tree->u.relation->left.kind, 2u);
  EXPECT_TRUE(AllZero(tree->u.relation->left.u.value));
  EXPECT_TRUE(AllZero(tree->u.relation->right.u.valueSet));
  // The tree's nodes are new: both trees are released apart.
  EXPECT_NE(static_cast<void *>(up->u.relation), static_cast<void *>(tree->u.relation));
}

// A tree of every kind of node and the converted operands: and, or, not, stored query (down),
// arithmetic, a nested query with its own tree, values with texts.
ZQQualifierStructV1 *RichTree() {
  // The tree built is: (arith = "x" and not (query op 3 field 4)) or not (nothing). Kind 3 points
  // to an arithmetic node and kind 53 to a nested query whose qualifier is a tree too, so the
  // converters must recurse through operands as well as through nodes.
  ZQFieldValueOrArithV1 arith = {};
  arith.kind = 3;
  arith.u.arith = New<ZQArithOperationV1>();
  arith.u.arith->operation = 1;
  arith.u.arith->left = FieldOperand(2);
  arith.u.arith->right = TextOperand("t");
  ZQFieldValueOrArithV1 query = {};
  query.kind = 53;
  query.u.query = New<ZQQueryOperandV1>();
  Put(query.u.query->schema, "other");
  query.u.query->qualifier = Relation(2, FieldOperand(9), IntegerOperand(1));
  return Pair(
      2, Pair(1, Relation(1, arith, TextOperand("x")), Not(Relation(3, query, FieldOperand(4)))),
      Not(nullptr));
}

TEST(QualifierAllocation, EveryFailureLeavesAZeroDestination) {
  // The body runs again for each allocation point, so it builds a fresh tree every time: a
  // conversion moves texts out of its source and would leave nothing to compare on the next run.
  int points = ForEachAllocationFailure([] {
    LegacyTree tree(RichTree());
    // Taken before the conversion, since the source codes differently once its texts have moved.
    Bytes before = tree.Encoded();
    Held<ZQQualifierStruct> up(xdr_ZQQualifierStruct);
    int rc = QualifierToCurrent(tree.get(), up.get());
    // The failure may strike in either conversion. If it struck here, the run ends, as there is no
    // converted tree to take down; otherwise the same question is asked again after the second
    // conversion.
    if (InjectedFailure()) {
      EXPECT_EQ(rc, 154);
      EXPECT_TRUE(up.IsZero());
      return;
    }
    ASSERT_EQ(rc, 0);
    Held<ZQQualifierStruct> withStored(xdr_ZQQualifierStruct);
    withStored->operation = 1;
    withStored->u.pair.left =
        static_cast<ZQQualifierStruct *>(calloc(1, sizeof(ZQQualifierStruct)));
    *withStored->u.pair.left = *up;  // the converted tree, now held under an and-node
    // The children now belong to withStored. Clearing the old root leaves them one owner; without
    // it both holders would release the same nodes.
    std::memset(up.get(), 0, sizeof *up);
    withStored->u.pair.right =
        static_cast<ZQQualifierStruct *>(calloc(1, sizeof(ZQQualifierStruct)));
    // A stored query node can't come from the way up, which refuses tag 5, so it is added by hand
    // to take the way down through its rewriting as well.
    withStored->u.pair.right->operation = 5;
    Held<ZQQualifierStructV1> down(xdr_ZQQualifierStructV1);
    rc = QualifierToLegacy(withStored.get(), down.get());
    if (InjectedFailure()) {
      EXPECT_EQ(rc, 154);
      EXPECT_TRUE(down.IsZero());
      return;
    }
    ASSERT_EQ(rc, 0);
    // Back down, the left side codes the bytes the source tree coded.
    Held<ZQQualifierStructV1> left(xdr_ZQQualifierStructV1);
    *left = *down->u.pair.left;
    // The left node was copied into the holder, so only its empty block is freed. Nulling the
    // pointer next keeps down from reaching nodes that left now owns.
    free(down->u.pair.left);
    down->u.pair.left = nullptr;
    EXPECT_EQ(left.Encoded(), before);
  });
  // Guards against a harness that injects nothing: a tree this size must offer more than ten
  // places to fail.
  EXPECT_GT(points, 10);
}

}  // namespace
