// Qualifier trees, administration lists, permissions, schema parts and compound schemas on the
// wire: the kinds each generation codes, bytes worked out by hand for the first and the newest
// generation of each family, the depth limit, and what their releases and copies promise.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/zqapi.h"
#include "support/alloc_fault.h"
#include "wire_cases.h"
#include "xdr_support.h"

namespace {

using namespace zq::test;

// Transcribed from the tables of the unions; every other kind up to 120 fails.
const UnionKinds kUnions[] = {
    {"ZQQualifierStructV1", "1-4", "0"},
    {"ZQQualifierStruct", "1-5", "0"},
    {"ZQFieldValueOrArithV1", "1-5,12-23,50-53,99", "0"},
    {"ZQFieldValueOrArith", "1-6,12-26,50-56,99", "0"},
    {"ZQWorkflowSchemaRefV2", "1", "0"},
    {"ZQWorkflowSchemaRef", "1", "0"},
    {"ZQServerStatResult", "1-6", "0"},
    {"ZQScheduleTarget", "1,3,4,8", "0,2"},
    {"ZQEscalationTime", "1,2", "0"},
    {"ZQCompoundSchemaV1", "2,3,5", "0,1,4"},
    {"ZQCompoundSchemaV2", "2,3,5", "0,1,4"},
    {"ZQCompoundSchema", "2,3,5", "0,1,4"},
    {"ZQFieldMappingV1", "2,3", "0,1"},
    {"ZQFieldMappingV2", "2-4", "0,1"},
    {"ZQFieldMapping", "2-5", "0,1"},
};

// The rows show where the generations differ: ZQQualifierStructV1 stops at kind 4 where the newest
// has 5, and the V1 operand lacks 6, 24-26 and 54-56. The bound of 120 also tries the gaps between
// the ranges and the values above 99.
TEST(QueryTypeKinds, EachGenerationCodesItsOwnKinds) {
  ExpectUnionKinds(kUnions, 120);
}

// --- Qualifier tree

// and(rel(1: field 7, integer 5), not(rel(2: field 8, pair 1, 2))), in either generation.
const char kAndNotTree[] =
    "00000001"
    " 00000001 00000004 00000001 00000001 00000001 00000007 00000034 00000005"
    " 00000001 00000003 00000001 00000004 00000001"
    " 00000002 00000001 00000008 00000004 00000001 00000002";

// One template serves both generations because their nodes have the same member names. It only
// links structs that the caller owns, so a tree built here must not be given to a release routine.
// On the wire the left branch reads: present 1, node 4, present 1, relation 1, operand kind 1 with
// field 7, then 00000034, which is kind 52, with integer 5.
template <class Node, class Rel>
void BuildAndNotTree(Node *root, Node *left, Node *right, Node *inner, Rel *first, Rel *second) {
  first->operation = 1;
  first->left.kind = 1;
  first->left.u.fieldId = 7;
  first->right.kind = 52;
  first->right.u.integer = 5;
  second->operation = 2;
  second->left.kind = 1;
  second->left.u.fieldId = 8;
  second->right.kind = 4;
  second->right.u.intPair = {1, 2};
  left->operation = 4;
  left->u.relation = first;
  inner->operation = 4;
  inner->u.relation = second;
  right->operation = 3;
  right->u.negated = inner;
  root->operation = 1;
  root->u.pair.left = left;
  root->u.pair.right = right;
}

TEST(QualifierWire, AndOfRelationAndNegationInBothGenerations) {
  ZQQualifierStruct root{}, left{}, right{}, inner{};
  ZQRelOperation first{}, second{};
  BuildAndNotTree(&root, &left, &right, &inner, &first, &second);
  EXPECT_EQ(Encode(xdr_ZQQualifierStruct, &root), Hex(kAndNotTree));

  // Same tree, same bytes: none of the kinds that only the newer generation accepts occurs here,
  // so one expected text does for both.
  ZQQualifierStructV1 root1{}, left1{}, right1{}, inner1{};
  ZQRelOperationV1 first1{}, second1{};
  BuildAndNotTree(&root1, &left1, &right1, &inner1, &first1, &second1);
  EXPECT_EQ(Encode(xdr_ZQQualifierStructV1, &root1), Hex(kAndNotTree));

  ZQQualifierStruct decoded;
  ASSERT_TRUE(Decode(xdr_ZQQualifierStruct, Hex(kAndNotTree), &decoded));
  ASSERT_EQ(decoded.operation, 1u);
  ASSERT_NE(decoded.u.pair.right, nullptr);
  EXPECT_EQ(decoded.u.pair.right->operation, 3u);
  EXPECT_EQ(decoded.u.pair.right->u.negated->u.relation->right.u.intPair.second, 2);
  // With 0 the root stays with the caller and ends as operation 0, the empty node. That is why the
  // second release finds nothing to free.
  FreeQualifierStruct(&decoded, 0);
  EXPECT_EQ(decoded.operation, 0u);
  FreeQualifierStruct(&decoded, 0);
}

TEST(QualifierWire, NumericIdNodeOnlyInTheNewestGeneration) {
  ZQQualifierStruct id{};
  id.operation = 5;
  id.u.id = 42;
  EXPECT_EQ(Encode(xdr_ZQQualifierStruct, &id), Hex("00000005 0000002a"));
  ZQQualifierStructV1 old{};
  old.operation = 5;
  bool ok = true;
  Encode(xdr_ZQQualifierStructV1, &old, &ok);
  EXPECT_FALSE(ok);
}

// An operand of kind 53: a query on schema "T" of server "s" without a tree.
template <class Operand, class Query>
Bytes NestedQuery(Codec<Operand> codec) {
  // Everything is on the stack, which is enough because the codec follows the pointer only while
  // Encode runs. The tree pointer stays null and appears on the wire as the zero unit between the
  // server and the two numbers.
  Query query{};
  std::strcpy(query.schema, "T");
  std::strcpy(query.server, "s");
  query.fieldId = 3;
  query.number = 4;
  Operand nested{};
  nested.kind = 53;
  nested.u.query = &query;
  return Encode(codec, &nested);
}

TEST(QualifierWire, OperandPayloads) {
  ZQCurrencyPartRef part{};
  part.fieldId = 9;
  part.part = 2;
  std::memcpy(part.code, "USD", 4);
  ZQFieldValueOrArith currency{};
  currency.kind = 6;
  currency.u.currencyPart = &part;
  EXPECT_EQ(Encode(xdr_ZQFieldValueOrArith, &currency),
            Hex("00000006 00000001 00000009 00000002 55534400"));

  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments. The generations differ in the schema slot alone, 255 bytes against 31, so this
  // operand takes 344 bytes here and 120 in V1.
  EXPECT_EQ((NestedQuery<ZQFieldValueOrArith, ZQQueryOperand>(xdr_ZQFieldValueOrArith)),
            Hex("00000035 00000001" + Slot("T", 255) + Slot("s", 65) +
                "00000000 00000003 00000004"));
  EXPECT_EQ((NestedQuery<ZQFieldValueOrArithV1, ZQQueryOperandV1>(xdr_ZQFieldValueOrArithV1)),
            Hex("00000035 00000001" + Slot("T", 31) + Slot("s", 65) +
                "00000000 00000003 00000004"));

  // Arithmetic operation 6 codes both operands.
  ZQArithOperation negate{};
  negate.operation = 6;
  negate.left.kind = 1;
  negate.left.u.fieldId = 1;
  negate.right.kind = 52;
  negate.right.u.integer = -1;
  ZQFieldValueOrArith arith{};
  arith.kind = 3;
  arith.u.arith = &negate;
  EXPECT_EQ(Encode(xdr_ZQFieldValueOrArith, &arith),
            Hex("00000003 00000001 00000006 00000001 00000001 00000034 ffffffff"));
}

// A chain of n not-nodes ending in an empty node.
Bytes NotChain(size_t n) { return Hex(Repeat("00000003 00000001 ", n) + "00000000"); }

TEST(QualifierWire, DepthIsBounded) {
  ZQQualifierStruct root;
  // 999 not-nodes and the empty one at the end make 1000 nested nodes, the deepest tree the codec
  // accepts; one more not-node, as in the decode further down, is refused.
  ASSERT_TRUE(Decode(xdr_ZQQualifierStruct, NotChain(999), &root));
  // Encoding the tree it decoded gives the same bytes back.
  EXPECT_EQ(Encode(xdr_ZQQualifierStruct, &root), NotChain(999));
  FreeQualifierStruct(&root, 0);
  EXPECT_FALSE(Decode(xdr_ZQQualifierStruct, NotChain(1000), &root));
  FreeQualifierStruct(&root, 0);  // what the failed decode built is released

  // A deeper tree built in memory fails to encode.
  std::vector<ZQQualifierStruct> chain(1001);
  // The vector is sized once and not grown, since the nodes point at each other's storage. The
  // last node stays zeroed, which gives 1000 not-nodes and an empty end, the depth that decoding
  // refuses as well. The vector owns the nodes, so no release follows.
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    chain[i].operation = 3;
    chain[i].u.negated = &chain[i + 1];
  }
  bool ok = true;
  Encode(xdr_ZQQualifierStruct, &chain[0], &ok);
  EXPECT_FALSE(ok);
}

TEST(QualifierRelease, KeptNodesAndOperandsEndEmpty) {
  ZQQualifierStruct *id = static_cast<ZQQualifierStruct *>(calloc(1, sizeof(ZQQualifierStruct)));
  id->operation = 5;
  id->u.id = 7;
  FreeQualifierStruct(id, 1);  // the node alone

  ZQQualifierStruct decoded;
  ASSERT_TRUE(Decode(xdr_ZQQualifierStruct, Hex(kAndNotTree), &decoded));
  ZQRelOperation *relation = decoded.u.pair.left->u.relation;
  // The relation is emptied in place while its tree still links to it. Because 0 keeps the block,
  // the tree's own release further down can walk through it and free it.
  FreeRelOperation(relation, 0);
  EXPECT_EQ(relation->left.kind, 0u);
  EXPECT_EQ(relation->right.kind, 0u);
  FreeQualifierStruct(&decoded, 0);

  // Arithmetic operation 6 releases both of its operands.
  ZQArithOperation *negate = static_cast<ZQArithOperation *>(calloc(1, sizeof(ZQArithOperation)));
  negate->operation = 6;
  negate->left.kind = 3;
  // An otherwise empty arithmetic operation on the left and a currency part on the right give each
  // side one block to release, and the nulled pointers afterwards let the header go with a second
  // call.
  negate->left.u.arith = static_cast<ZQArithOperation *>(calloc(1, sizeof(ZQArithOperation)));
  negate->right.kind = 6;
  negate->right.u.currencyPart =
      static_cast<ZQCurrencyPartRef *>(calloc(1, sizeof(ZQCurrencyPartRef)));
  FreeArithOperation(negate, 0);
  EXPECT_EQ(negate->left.u.arith, nullptr);
  EXPECT_EQ(negate->right.u.currencyPart, nullptr);
  FreeArithOperation(negate, 1);

  ZQQualifierList list;
  ASSERT_TRUE(Decode(xdr_ZQQualifierList, Hex("00000002 00000000" + std::string(kAndNotTree)),
                     &list));
  FreeQualifierList(&list, 0);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.items, nullptr);
  FreeQualifierList(&list, 0);
}

TEST(QualifierCopy, SharesNothingAndSurvivesEveryAllocationFailure) {
  // Every arm: and/or pairs, a negation, relations over arithmetic, values, value sets, currency
  // parts and a nested query with its own tree.
  const Bytes wire = Hex(
      "00000002"
      " 00000001 00000004 00000001 00000003"
      "   00000003 00000001 00000001 00000001 00000001 00000005 00000001 00000000"
      "   00000035 00000001" + Slot("Q", 255) + Slot("", 65) +
      "     00000001 00000005 00000009 00000001 00000002"
      " 00000001 00000003 00000001 00000004 00000001 00000001"
      "   00000036 00000001 00000002 00000003 45555200"
      "   00000004 00000003 00000004");
  // The root is an "or". Its left child is a relation between an arithmetic operation and a nested
  // query (00000035 is kind 53), whose own tree is an id node of 9. The right child negates a
  // relation between a currency part of kind 54 with code EUR and the pair 3, 4.
  ZQQualifierStruct source;
  ASSERT_TRUE(Decode(xdr_ZQQualifierStruct, wire, &source));

  ZQQualifierStruct copy;
  ASSERT_EQ(DupQualifierStruct(&copy, &source), 0);
  EXPECT_EQ(Encode(xdr_ZQQualifierStruct, &copy), wire);
  // Equal bytes and different addresses together make a deep copy; checking one without the other
  // would let either shared blocks or lost content pass.
  EXPECT_NE(copy.u.pair.left, source.u.pair.left);
  EXPECT_NE(copy.u.pair.left->u.relation, source.u.pair.left->u.relation);
  EXPECT_NE(copy.u.pair.left->u.relation->right.u.query,
            source.u.pair.left->u.relation->right.u.query);
  FreeQualifierStruct(&copy, 0);

  const int points = ForEachAllocationFailure([&] {
    ZQQualifierStruct attempt{};
    const int rc = DupQualifierStruct(&attempt, &source);
    EXPECT_EQ(rc, InjectedFailure() ? 300 : 0);
    // A failed copy may still carry the root's operation. What counts is that its children are
    // null by then, so that the release at the end of each attempt frees nothing twice.
    if (rc != 0 && attempt.operation == 2) {
      EXPECT_EQ(attempt.u.pair.left, nullptr);
      EXPECT_EQ(attempt.u.pair.right, nullptr);
    }
    FreeQualifierStruct(&attempt, 0);
  });
  // A lower bound: two children, the node under the negation, two relations, the arithmetic
  // operation, the nested query and its tree are eight blocks already, before the currency part.
  EXPECT_GE(points, 8);
  FreeQualifierStruct(&source, 0);
}

TEST(QualifierCopy, NullQueryTreeStaysNull) {
  ZQQueryOperand query{};
  std::strcpy(query.schema, "Q");
  ZQQueryOperand copy;
  ASSERT_EQ(DupQueryOperand(&copy, &query), 0);
  EXPECT_EQ(copy.qualifier, nullptr);
  EXPECT_STREQ(copy.schema, "Q");
}

// --- Workflow schema references: the caller's name list, the host's counted strings

TEST(WorkflowSchemaRefWire, LegacySlotsAndHostCountedStrings) {
  ZQLegacyName names1[2] = {"A", "BC"};
  ZQLegacyNameList list1{2, names1};
  ZQWorkflowSchemaRefV2 legacy{};
  legacy.kind = 1;
  legacy.u.names = &list1;
  EXPECT_EQ(Encode(xdr_ZQWorkflowSchemaRefV2, &legacy),
            Hex("00000001 00000001 00000002" + Slot("A", 31) + Slot("BC", 31)));

  char a[] = "A", bc[] = "BC";
  // These counts include the NUL, so "A" has 2 and "BC" has 3. On the wire that gives 00000002
  // 41000000 and 00000003 42430000, while a plain XDR string would count 1 and 2.
  ZQCountedString strings[2] = {{2, a}, {3, bc}};
  ZQCountedStringList host{2, strings};
  ZQWorkflowSchemaRef current{};
  current.kind = 1;
  // The member is declared as a list of fixed names, but the codec reads counted strings through
  // it. The two forms must not be mixed: a decoded reference goes back through the codec, as
  // below, and a reference in the caller's form through DupWorkflowSchemaRef and
  // FreeWorkflowSchemaRef.
  current.u.names = reinterpret_cast<ZQNameList *>(&host);  // as the host's records hold it
  const Bytes wire = Hex("00000001 00000001 00000002 00000002 41000000 00000003 42430000");
  EXPECT_EQ(Encode(xdr_ZQWorkflowSchemaRef, &current), wire);
  ZQWorkflowSchemaRef decoded;
  ASSERT_TRUE(Decode(xdr_ZQWorkflowSchemaRef, wire, &decoded));
  EXPECT_EQ(Encode(xdr_ZQWorkflowSchemaRef, &decoded), wire);
  Release(xdr_ZQWorkflowSchemaRef, &decoded);
  EXPECT_EQ(decoded.u.names, nullptr);

  ZQWorkflowSchemaRef none{};
  EXPECT_EQ(Encode(xdr_ZQWorkflowSchemaRef, &none), Hex("00000000"));
}

// A name list of the caller's form.
ZQNameList CallerNames(std::initializer_list<const char *> names) {
  // The array is allocated here and belongs to whichever record takes the list. The strcpy below
  // does not check lengths, so each name has to fit a ZQName with its NUL.
  ZQNameList list{static_cast<uint32_t>(names.size()),
                  static_cast<ZQName *>(calloc(names.size(), sizeof(ZQName)))};
  uint32_t i = 0;
  for (const char *n : names) std::strcpy(list.items[i++], n);
  return list;
}

TEST(WorkflowSchemaRefCopy, CallerFormCopiedAndReleased) {
  ZQWorkflowSchemaRef source{};
  source.kind = 1;
  source.u.names = static_cast<ZQNameList *>(malloc(sizeof(ZQNameList)));
  *source.u.names = CallerNames({"first", "second"});

  ZQWorkflowSchemaRef copy;
  ASSERT_EQ(DupWorkflowSchemaRef(&copy, &source), 0);
  ASSERT_NE(copy.u.names, source.u.names);
  ASSERT_EQ(copy.u.names->count, 2u);
  EXPECT_NE(copy.u.names->items, source.u.names->items);
  EXPECT_STREQ(copy.u.names->items[1], "second");
  FreeWorkflowSchemaRef(&copy, 0);
  EXPECT_EQ(copy.kind, 0u);
  EXPECT_EQ(copy.u.names, nullptr);
  FreeWorkflowSchemaRef(&copy, 0);

  ASSERT_EQ(DupWorkflowSchemaRef(&copy, nullptr), 0);
  EXPECT_EQ(copy.kind, 0u);
  // A kind of 1 without a list is accepted input: the copy keeps the kind and a null list and
  // reports 0, whereas a null source gives kind 0.
  ZQWorkflowSchemaRef nullList{};
  nullList.kind = 1;
  ASSERT_EQ(DupWorkflowSchemaRef(&copy, &nullList), 0);
  EXPECT_EQ(copy.kind, 1u);
  EXPECT_EQ(copy.u.names, nullptr);

  ForEachAllocationFailure([&] {
    ZQWorkflowSchemaRef attempt{};
    const int rc = DupWorkflowSchemaRef(&attempt, &source);
    EXPECT_EQ(rc, InjectedFailure() ? 300 : 0);
    if (rc != 0) {
      EXPECT_EQ(attempt.u.names, nullptr);
    }
    FreeWorkflowSchemaRef(&attempt, 0);
  });

  ZQWorkflowSchemaRefList list{1, static_cast<ZQWorkflowSchemaRef *>(malloc(sizeof source))};
  // Storing source in the list hands over its names, so the list's release frees them and source
  // must not be released separately.
  list.items[0] = source;
  FreeWorkflowSchemaRefList(&list, 0);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.items, nullptr);
}

// --- Administration lists

TEST(AdminWire, ExportItemsLocksStatisticsAndRevisions) {
  ZQExportItemV1 old{3, "ab"};
  EXPECT_EQ(Encode(xdr_ZQExportItemV1, &old), Hex("00000003" + Slot("ab", 31)));

  char x[] = "x";
  ZQCountedString element{2, x};
  ZQCountedStringList host{1, &element};
  ZQExportItem item{};
  item.type = 3;
  std::strcpy(item.name, "ab");
  // Copying the header relies on both list types having the same layout, a count and a pointer.
  // The codec then writes the elements as counted strings, here 2 and 78000000 for "x" with its
  // NUL.
  std::memcpy(&item.elements, &host, sizeof host);  // the host's form under the same header
  EXPECT_EQ(Encode(xdr_ZQExportItem, &item),
            Hex("00000003" + Slot("ab", 255) + "00000001 00000002 78000000"));

  ZQLockInfoV1 lock1{7, "k"};
  ZQLockInfo lock{7, "k"};
  EXPECT_EQ(Encode(xdr_ZQLockInfoV1, &lock1), Hex("00000007" + Slot("k", 31)));
  EXPECT_EQ(Encode(xdr_ZQLockInfo, &lock), Hex("00000007" + Slot("k", 31)));

  ZQServerStatResult stat{};
  EXPECT_EQ(Encode(xdr_ZQServerStatResult, &stat), Hex("00000000"));
  // 7 is the first value past the table. The kind is written before its arm is refused, so the
  // failed encoding still leaves four bytes, which is why both the bytes and the flag are checked.
  stat.kind = 7;
  bool ok = true;
  EXPECT_EQ(Encode(xdr_ZQServerStatResult, &stat, &ok), Hex("00000007"));
  EXPECT_FALSE(ok);

  ZQActiveLinkFieldRefV1 ref{1, "f", -1, 2, 3};
  EXPECT_EQ(Encode(xdr_ZQActiveLinkFieldRefV1, &ref),
            Hex("00000001" + Slot("f", 31) + "ffffffff 00000002 00000003"));
  ZQFieldDisplayV1 display{1, 2, -3, 4, 5};
  EXPECT_EQ(Encode(xdr_ZQFieldDisplayV1, &display),
            Hex("00000001 00000002 fffffffd 00000004 00000005"));

  ZQRevisionRef revision{};
  std::strcpy(revision.name, "rv");
  revision.number = 9;
  EXPECT_EQ(Encode(xdr_ZQRevisionRef, &revision), Hex("00000002 72760000 00000009"));
  // A slot without its NUL fails the in-place coding.
  std::memset(revision.name, 'a', sizeof revision.name);
  Encode(xdr_ZQRevisionRef, &revision, &ok);
  EXPECT_FALSE(ok);
}

TEST(AdminCopy, ExportItemListsRoundUpAndRollBack) {
  ZQExportItemList source{10, static_cast<ZQExportItem *>(calloc(10, sizeof(ZQExportItem)))};
  for (uint32_t i = 0; i < source.count; ++i) {
    source.items[i].type = i;
    std::snprintf(source.items[i].name, sizeof(ZQName), "item%u", i);
  }
  source.items[4].elements = CallerNames({"a", "b", "c"});
  ZQExportItemList copy;
  ASSERT_EQ(DupExportItemList(&copy, &source), 0);
  ASSERT_EQ(copy.count, 10u);
  // The copy keeps room beyond the count: 10 items get at least 20 places, and the 3 element names
  // below get at least 10. malloc_usable_size may report more than was asked for, hence the lower
  // bounds.
  EXPECT_GE(malloc_usable_size(copy.items), 20 * sizeof(ZQExportItem));
  EXPECT_EQ(copy.items[3].elements.items, nullptr);  // no list for an empty one
  ASSERT_EQ(copy.items[4].elements.count, 3u);
  EXPECT_NE(copy.items[4].elements.items, source.items[4].elements.items);
  EXPECT_GE(malloc_usable_size(copy.items[4].elements.items), 10 * sizeof(ZQName));
  EXPECT_STREQ(copy.items[4].elements.items[2], "c");
  FreeExportItemList(&copy, 0);
  EXPECT_EQ(copy.count, 0u);
  FreeExportItemList(&copy, 0);

  ForEachAllocationFailure([&] {
    ZQExportItemList attempt{};
    const int rc = DupExportItemList(&attempt, &source);
    EXPECT_EQ(rc, InjectedFailure() ? 300 : 0);
    if (rc != 0) {
      EXPECT_EQ(attempt.count, 0u);
      EXPECT_EQ(attempt.items, nullptr);
    }
    FreeExportItemList(&attempt, 0);
  });
  FreeExportItemList(&source, 0);

  ZQServerInfoRequestList empty{}, emptyCopy{1, nullptr};
  ASSERT_EQ(DupServerInfoRequestList(&emptyCopy, &empty), 0);
  EXPECT_EQ(emptyCopy.count, 0u);
  EXPECT_EQ(emptyCopy.items, nullptr);
}

TEST(AdminRelease, CountedStringsReleaseEveryTextThatIsSet) {
  // A text whose count says 0 is still released (ASan: nothing leaks).
  auto *list = static_cast<ZQCountedStringList *>(calloc(1, sizeof(ZQCountedStringList)));
  list->count = 2;
  list->items = static_cast<ZQCountedString *>(calloc(2, sizeof(ZQCountedString)));
  list->items[0] = {0, strdup("stale")};
  list->items[1] = {3, strdup("ab")};
  // kept is a second header over the same items. Releasing it frees the array and the texts, so
  // list is then only a bare block for plain free, and its own items pointer must not be used
  // again.
  ZQCountedStringList kept = *list;
  FreeCountedStringList(&kept, 0);
  EXPECT_EQ(kept.count, 0u);
  EXPECT_EQ(kept.items, nullptr);
  FreeCountedStringList(&kept, 0);
  free(list);
}

// --- Permissions, groups, roles and users

TEST(PermissionWire, ListsGroupsRolesAndUsers) {
  ZQPermissionItem items[2] = {{5, 2}, {7, 1}};
  ZQPermissionList permissions{2, items};
  EXPECT_EQ(Encode(xdr_ZQPermissionList, &permissions),
            Hex("00000002 00000005 00000002 00000007 00000001"));
  ZQPermissionListList perField{1, &permissions};
  EXPECT_EQ(Encode(xdr_ZQPermissionListList, &perField),
            Hex("00000001 00000002 00000005 00000002 00000007 00000001"));

  ZQLegacyName legacy[1] = {"g"};
  ZQGroupInfoV1 group1{4, 1, {1, legacy}};
  EXPECT_EQ(Encode(xdr_ZQGroupInfoV1, &group1), Hex("00000004 00000001 00000001" + Slot("g", 31)));
  // The older group codes each name as a slot of 32 bytes, this one as a string: 00000001 67000000
  // for "g". The group's five numbers stand around the names, two before and three after.
  ZQAccountName account[1] = {"g"};
  ZQGroupInfo group{};
  group.groupId = 4;
  group.type = 1;
  group.names = {1, account};
  group.category = 2;
  group.parentId = 9;
  group.lastNumber = 3;
  const Bytes groupWire =
      Hex("00000004 00000001 00000001 00000001 67000000 00000002 00000009 00000003");
  EXPECT_EQ(Encode(xdr_ZQGroupInfo, &group), groupWire);
  // The names decode in place: one array of slots, nothing per name.
  ZQGroupInfo decoded;
  ASSERT_TRUE(Decode(xdr_ZQGroupInfo, groupWire, &decoded));
  EXPECT_STREQ(decoded.names.items[0], "g");
  ZQGroupInfoList groups{1, static_cast<ZQGroupInfo *>(malloc(sizeof decoded))};
  // Assigning the struct moves the decoded names to the list, whose release then frees them along
  // with the item array; decoded must not be released as well.
  groups.items[0] = decoded;
  FreeGroupInfoList(&groups, 0);
  EXPECT_EQ(groups.count, 0u);

  ZQRoleInfoV1 role1{1, "r", 2};
  EXPECT_EQ(Encode(xdr_ZQRoleInfoV1, &role1), Hex("00000001" + Slot("r", 255) + "00000002"));
  ZQRoleInfo role{1, "r", 2};
  EXPECT_EQ(Encode(xdr_ZQRoleInfo, &role), Hex("00000001 00000001 72000000 00000002"));

  char hi[] = "hi";
  ZQUserInfoV1 user1{"u", 10, 11, 1, hi};
  EXPECT_EQ(Encode(xdr_ZQUserInfoV1, &user1),
            Hex(Slot("u", 31) + "0000000a 0000000b 00000001 00000002 68690000"));
  ZQUserInfo user{"u", 10, 11, 1, hi};
  EXPECT_EQ(Encode(xdr_ZQUserInfo, &user),
            Hex(Slot("u", 255) + "0000000a 0000000b 00000001 00000002 68690000"));
}

TEST(PermissionCopy, EmptyArraysAndFailedInnerLists) {
  // A count of 3 without an array is taken as an empty list, not as an error, and the 9 set in
  // copy beforehand shows that the count is overwritten.
  ZQPermissionList counted{3, nullptr}, copy{9, nullptr};
  ASSERT_EQ(DupPermissionList(&copy, &counted), 0);
  EXPECT_EQ(copy.count, 0u);
  EXPECT_EQ(copy.items, nullptr);

  ZQPermissionItem items[2] = {{5, 2}, {7, 1}};
  ZQPermissionList lists[2] = {{2, items}, {1, items}};
  ZQPermissionListList source{2, lists}, out{};
  {
    FailNthAllocation third(3);  // outer array, first list, then the second list
    EXPECT_EQ(DupPermissionListList(&out, &source), 300);
  }
  // By the third allocation the outer array and one inner list exist. Both have to be freed and
  // the header left empty, since no release follows here.
  EXPECT_EQ(out.count, 0u);
  EXPECT_EQ(out.items, nullptr);
}

// --- Schema definition parts

TEST(SchemaWire, IndexesTargetsLinksDisplaysReferencesAndTimes) {
  ZQIndexDefV1 index1{};
  index1.fieldCount = 3;
  index1.fieldIds[0] = 1;
  index1.fieldIds[1] = 2;
  index1.fieldIds[2] = 3;
  index1.flag = 1;
  // Sixteen id places travel whatever fieldCount says: three used and thirteen zero. With the
  // count and the flag that is 18 units, 72 bytes.
  const std::string indexHex = "00000003 00000001 00000002 00000003" + Repeat("00000000", 13) +
                               "00000001";
  EXPECT_EQ(Encode(xdr_ZQIndexDefV1, &index1), Hex(indexHex));
  EXPECT_EQ(Encode(xdr_ZQIndexDefV1, &index1).size(), 72u);
  ZQIndexDef index{};
  // The older struct is the leading part of the newer one, so its bytes can be copied over it; the
  // name and number are added behind. On the wire 72 + 256 + 4 gives the 332 bytes checked below.
  std::memcpy(&index, &index1, sizeof index1);
  std::strcpy(index.name, "ix");
  index.number = 4;
  EXPECT_EQ(Encode(xdr_ZQIndexDef, &index), Hex(indexHex + Slot("ix", 255) + "00000004"));
  EXPECT_EQ(Encode(xdr_ZQIndexDef, &index).size(), 332u);

  char text[] = "abc";
  ZQScheduleTarget target{};
  target.kind = 4;
  target.u.text = text;
  EXPECT_EQ(Encode(xdr_ZQScheduleTarget, &target), Hex("00000004 00000003 61626300"));
  ZQSchemaScheduleInfo schedule{};
  schedule.firstNumber = 1;
  schedule.secondNumber = 2;
  // Kind 2 has no payload: after 1 and 2 comes the bare kind, and the next unit is already the
  // time's -1.
  schedule.target.kind = 2;
  schedule.time = {-1, 2, 3, 4};
  std::strcpy(schedule.name, "n");
  EXPECT_EQ(Encode(xdr_ZQSchemaScheduleInfo, &schedule),
            Hex("00000001 00000002 00000002 ffffffff 00000002 00000003 00000004 00000000" +
                Slot("n", 255)));

  ZQSchemaLinkInfoV1 link1{};
  link1.firstNumber = 1;
  link1.secondNumber = 2;
  std::strcpy(link1.name, "l");
  // The tree's root is part of the record rather than behind a pointer, so its operation follows
  // the name slot without a presence unit.
  link1.qualifier.operation = 5;
  link1.qualifier.u.id = 6;
  const std::string linkHex = "00000001 00000002" + Slot("l", 255) + "00000005 00000006";
  EXPECT_EQ(Encode(xdr_ZQSchemaLinkInfoV1, &link1), Hex(linkHex));
  ZQSchemaLinkInfo link{};
  std::memcpy(&link, &link1, sizeof link1);
  link.lastNumber = 7;
  EXPECT_EQ(Encode(xdr_ZQSchemaLinkInfo, &link), Hex(linkHex + "00000007"));

  ZQObjectRef object{};
  char o[] = "o", p[] = "p";
  object.name = o;
  object.objectType = 2;
  object.secondName = p;
  object.id = 9;
  const std::string objectHex = "00000001 6f000000 00000002 00000001 70000000 00000009";
  EXPECT_EQ(Encode(xdr_ZQObjectRef, &object), Hex(objectHex));
  ZQObjectRefEx objectEx{o, 2, p, 9, 10, 11};
  EXPECT_EQ(Encode(xdr_ZQObjectRefEx, &objectEx), Hex(objectHex + "0000000a 0000000b"));

  ZQEscalationTime interval{};
  interval.kind = 1;
  interval.u.interval = -5;
  EXPECT_EQ(Encode(xdr_ZQEscalationTime, &interval), Hex("00000001 fffffffb"));
  ZQEscalationTime time{};
  time.kind = 2;
  time.u.time = {1, 2, 3, 4};
  EXPECT_EQ(Encode(xdr_ZQEscalationTime, &time),
            Hex("00000002 00000001 00000002 00000003 00000004"));

  ZQNumericId ids[1] = {8};
  ZQSchemaRelationItem relationItem{};
  relationItem.firstNumber = 1;
  std::strcpy(relationItem.firstName, "a");
  std::strcpy(relationItem.secondName, "b");
  relationItem.ids = {1, ids};
  relationItem.numberA = 2;
  relationItem.numberB = 3;
  relationItem.numberC = 4;
  ZQSchemaRelation relation{};
  std::strcpy(relation.name, "r");
  relation.flag = 1;
  relation.number = 5;
  relation.items = {1, &relationItem};
  EXPECT_EQ(Encode(xdr_ZQSchemaRelation, &relation),
            Hex(Slot("r", 255) + "00000001 00000005 00000001 00000001" + Slot("a", 255) +
                Slot("b", 255) + "00000001 00000008 00000002 00000003 00000004"));
}

TEST(SchemaWire, FieldDisplayCodesTheSameBytesWithoutAnInlineBuffer) {
  ZQFieldDisplayV2 display{"a", "b", 1, 2, 3, 4, 5, -6, 7};
  const Bytes wire = Hex(Slot("a", 31) + Slot("b", 31) +
                         "00000001 00000002 00000003 00000004 00000005 fffffffa 00000007");
  ASSERT_EQ(wire.size(), 92u);
  EXPECT_EQ(Encode(xdr_ZQFieldDisplayV2, &display), wire);

  // A stdio stream grants no inline buffer.
  FILE *file = tmpfile();
  ASSERT_NE(file, nullptr);
  XDR x;
  xdrstdio_create(&x, file, XDR_ENCODE);
  ASSERT_TRUE(xdr_ZQFieldDisplayV2(&x, &display));
  // xdr_destroy flushes a stdio stream but does not close the file, so the same file can be
  // rewound, read back and decoded.
  xdr_destroy(&x);
  // The extra byte catches a codec that writes too much: fread would then return 93 instead of 92.
  Bytes written(wire.size() + 1);
  rewind(file);
  EXPECT_EQ(fread(written.data(), 1, written.size(), file), wire.size());
  written.resize(wire.size());
  EXPECT_EQ(written, wire);
  rewind(file);
  ZQFieldDisplayV2 decoded{};
  xdrstdio_create(&x, file, XDR_DECODE);
  ASSERT_TRUE(xdr_ZQFieldDisplayV2(&x, &decoded));
  xdr_destroy(&x);
  fclose(file);
  EXPECT_EQ(std::memcmp(&decoded, &display, sizeof display), 0);
}

TEST(SchemaCopy, RoundedIndexListsAndScheduleTargets) {
  ZQIndexDefList empty{}, copy{};
  ASSERT_EQ(DupIndexDefListRounded(&copy, &empty), 0);
  EXPECT_EQ(copy.items, nullptr);
  ZQIndexDefList ten{10, static_cast<ZQIndexDef *>(calloc(10, sizeof(ZQIndexDef)))};
  ten.items[9].number = 99;
  ASSERT_EQ(DupIndexDefListRounded(&copy, &ten), 0);
  EXPECT_GE(malloc_usable_size(copy.items), 20 * sizeof(ZQIndexDef));
  EXPECT_EQ(copy.items[9].number, 99u);
  FreeIndexDefList(&copy, 0);
  FreeIndexDefList(&ten, 0);

  // Bit 4 without a text: nothing to copy or release.
  ZQSchemaScheduleSpec schedule{};
  schedule.flags = 4;
  ZQSchemaScheduleSpec scheduleCopy;
  ASSERT_EQ(DupSchemaScheduleSpec(&scheduleCopy, &schedule), 0);
  EXPECT_EQ(scheduleCopy.target.text, nullptr);
  FreeSchemaScheduleSpec(&scheduleCopy, 0);
  // Bits 1 and 4 together: a name, by the one precedence release and copy share.
  schedule.flags = 1 | 4;
  std::memset(schedule.target.name, 'n', sizeof schedule.target.name);  // no NUL in the slot
  EXPECT_EQ(DupSchemaScheduleSpec(&scheduleCopy, &schedule), 310);  // the host's codec refuses kind 5
  // 35 has bit 1 set, so the name applies again, but this time the copy goes through. The slot is
  // copied whole: its length, measured without finding a NUL, equals the full size of the array.
  schedule.flags = 1 | 2 | 32;
  ASSERT_EQ(DupSchemaScheduleSpec(&scheduleCopy, &schedule), 0);
  EXPECT_EQ(strnlen(scheduleCopy.target.name, sizeof(ZQName)), sizeof(ZQName));
  FreeSchemaScheduleSpec(&scheduleCopy, 0);

  char text[] = "every day";
  schedule.flags = 8;
  schedule.target.text = text;
  // The text is a stack array and the node below is allocated by hand, so schedule itself is never
  // passed to the release routine; only the node is freed at the end. Each attempt must therefore
  // copy both rather than borrow them, or its release would free memory it does not own.
  schedule.qualifier.operation = 3;
  schedule.qualifier.u.negated =
      static_cast<ZQQualifierStruct *>(calloc(1, sizeof(ZQQualifierStruct)));
  ForEachAllocationFailure([&] {
    ZQSchemaScheduleSpec attempt{};
    const int rc = DupSchemaScheduleSpec(&attempt, &schedule);
    EXPECT_EQ(rc, InjectedFailure() ? 300 : 0);
    if (rc == 0) {
      EXPECT_STREQ(attempt.target.text, "every day");
    }
    FreeSchemaScheduleSpec(&attempt, 0);
  });
  free(schedule.qualifier.u.negated);
}

TEST(SchemaRelease, KeptRecordsEndZero) {
  for (const char *type : {"ZQSchemaLinkInfo", "ZQSchemaRelationItem", "ZQSchemaRelation"}) {
    const zq::gen::CodecInfo *c = FindCodec(type);
    ASSERT_NE(c, nullptr) << type;
    ASSERT_NE(c->free, nullptr) << type;
    for (unsigned seed = 0; seed < 4; ++seed) {
      SCOPED_TRACE(std::string(type) + " seed " + std::to_string(seed));
      std::vector<unsigned char> object(c->size), zero(c->size);
      zq::gen::Filler f(seed);
      c->fill(object.data(), f);
      c->free(object.data(), 0);
      // The comparison covers the raw bytes of the record, so a release that leaves a single
      // number or count behind fails, not just one that leaves a pointer.
      EXPECT_EQ(object, zero);
      c->free(object.data(), 0);
    }
  }
}

// --- Compound schemas and field mappings

TEST(CompoundWire, TextArraysTravelWholeCharacterByCharacter) {
  ZQCompoundSchema text{};
  text.kind = 3;
  std::strcpy(text.u.text.text, "abc");
  std::strcpy(text.u.text.name, "n");
  const Bytes wire = Encode(xdr_ZQCompoundSchema, &text);
  // Each character takes a unit of its own: "a" is 00000061. The whole array of 2048 goes out,
  // three letters and 2045 zeros, which is 8192 bytes, where an XDR string of the same text would
  // need 8.
  EXPECT_EQ(wire, Hex("00000003 00000061 00000062 00000063" + Repeat("00000000", 2045) +
                      Slot("n", 255)));
  EXPECT_EQ(wire.size(), 4u + 8192u + 256u);

  char extra[] = "e";
  ZQCompoundSchemaV1 text1{};
  text1.kind = 3;
  std::strcpy(text1.u.text.text, "ab");
  std::strcpy(text1.u.text.name, "n");
  text1.u.text.extraText = extra;
  // The older array holds 256 characters, two letters and 254 zeros, or 1024 bytes, followed by a
  // 32-byte name and the extra text as an ordinary string.
  EXPECT_EQ(Encode(xdr_ZQCompoundSchemaV1, &text1),
            Hex("00000003 00000061 00000062" + Repeat("00000000", 254) + Slot("n", 31) +
                "00000001 65000000"));

  ZQCompoundSchemaV1 join1{};
  join1.kind = 2;
  std::strcpy(join1.u.join.firstSchema, "x");
  std::strcpy(join1.u.join.secondSchema, "y");
  join1.u.join.option = 1;
  EXPECT_EQ(Encode(xdr_ZQCompoundSchemaV1, &join1),
            Hex("00000002" + Slot("x", 31) + Slot("y", 31) + "00000000 00000001"));

  ZQFieldMappingV1 join{};
  join.kind = 2;
  join.u.join = {1, 7};
  EXPECT_EQ(Encode(xdr_ZQFieldMappingV1, &join), Hex("00000002 00000001 00000007"));
  ZQFieldMapping ref{};
  ref.kind = 5;
  std::strcpy(ref.u.ref.name, "m");
  ref.u.ref.firstNumber = 1;
  ref.u.ref.secondNumber = 2;
  EXPECT_EQ(Encode(xdr_ZQFieldMapping, &ref),
            Hex("00000005" + Slot("m", 255) + "00000001 00000002"));
}

TEST(CompoundCopy, JoinTreesAreCopiedDeepAndTextKindsHoldNothing) {
  ZQCompoundSchema copy;
  std::memset(&copy, 0x5a, sizeof copy);
  ASSERT_EQ(DupCompoundSchema(&copy, nullptr), 0);
  EXPECT_EQ(copy.kind, 0u);

  ZQCompoundSchema join{};
  join.kind = 2;
  ASSERT_TRUE(Decode(xdr_ZQQualifierStruct, Hex(kAndNotTree), &join.u.join.qualifier));
  ASSERT_EQ(DupCompoundSchema(&copy, &join), 0);
  EXPECT_NE(copy.u.join.qualifier.u.pair.left, join.u.join.qualifier.u.pair.left);
  EXPECT_NE(copy.u.join.qualifier.u.pair.right->u.negated,
            join.u.join.qualifier.u.pair.right->u.negated);
  EXPECT_EQ(Encode(xdr_ZQCompoundSchema, &copy), Encode(xdr_ZQCompoundSchema, &join));
  FreeCompoundSchema(&copy, 0);
  EXPECT_EQ(copy.kind, 0u);

  ForEachAllocationFailure([&] {
    ZQCompoundSchema attempt{};
    const int rc = DupCompoundSchema(&attempt, &join);
    EXPECT_EQ(rc, InjectedFailure() ? 300 : 0);
    FreeCompoundSchema(&attempt, 0);
  });

  ZQCompoundSchemaList list{2, static_cast<ZQCompoundSchema *>(calloc(2, sizeof(ZQCompoundSchema)))};
  // The list now owns the join's tree, so join is not released on its own. The second entry, kind
  // 5, holds no memory and has to pass through the same release.
  list.items[0] = join;
  list.items[1].kind = 5;
  FreeCompoundSchemaList(&list, 0);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.items, nullptr);

  ZQCompoundSchema named{};
  named.kind = 5;
  FreeCompoundSchema(&named, 0);
  EXPECT_EQ(named.kind, 0u);
}

}  // namespace
