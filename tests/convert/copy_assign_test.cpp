// Deep copies of assignments and the action records built on them, by hand: what each kind
// copies, null payloads, and which partial copies a failure releases (the leak check sees any
// left over; a zero destination shows nothing of the source was kept).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "convert_support.h"

namespace {

using namespace zq::test::conv;
using zq::test::FailNthAllocation;

ZQAssignment TextAssignment(const char *text) {
  ZQAssignment a = Tagged<ZQAssignment>(3);
  a.u.text = text != nullptr ? Text(text) : nullptr;
  return a;
}

template <class T>
T *Zeroed() {
  return static_cast<T *>(calloc(1, sizeof(T)));
}

// Only the kind travels: no payload at all, or one that is not a pointer to a record.
TEST(AssignmentCopies, KindsWithoutRecordPayload) {
  struct Row {
    uint32_t kind;
    const char *text;
  };
  const Row rows[] = {{0, nullptr}, {9, nullptr}, {40, nullptr}, {3, nullptr}, {3, "x+1"}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.kind);
    Held<ZQAssignment> source(xdr_ZQAssignment);
    *source = Tagged<ZQAssignment>(r.kind);
    if (r.text != nullptr) source->u.text = Text(r.text);
    Held<ZQAssignment> copy(xdr_ZQAssignment);
    // A destination left dirty by its caller keeps nothing of it.
    std::memset(static_cast<void *>(copy.get()), 0xab, sizeof *copy);
    ASSERT_EQ(CopyAssignment(copy.get(), source.get()), 0);
    EXPECT_EQ(copy->kind, r.kind);
    if (r.text == nullptr) {
      copy->kind = 0;
      EXPECT_TRUE(copy.IsZero());
      continue;
    }
    EXPECT_STREQ(copy->u.text, r.text);
    EXPECT_NE(copy->u.text, source->u.text);
  }
}

// Every kind whose payload is a record refuses a null pointer and leaves nothing behind.
TEST(AssignmentCopies, NullRecordPayloads) {
  for (uint32_t kind : {2u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(kind);
    ZQAssignment source = Tagged<ZQAssignment>(kind);
    Held<ZQAssignment> copy(xdr_ZQAssignment);
    EXPECT_EQ(CopyAssignment(copy.get(), &source), 233);
    EXPECT_TRUE(copy.IsZero());
  }
}

TEST(AssignmentCopies, ArithmeticSideFailing) {
  // The right side failing releases the left side's copy; the left side failing builds nothing.
  for (bool rightFails : {true, false}) {
    SCOPED_TRACE(rightFails);
    Held<ZQAssignArith> source(xdr_ZQAssignArith);
    source->operation = 1;
    // A kind-4 side without its record is refused.
    source->left = rightFails ? TextAssignment("left") : Tagged<ZQAssignment>(4);
    source->right = rightFails ? Tagged<ZQAssignment>(4) : TextAssignment("right");
    Held<ZQAssignArith> copy(xdr_ZQAssignArith);
    EXPECT_EQ(CopyAssignArith(copy.get(), source.get()), 233);
    EXPECT_TRUE(copy.IsZero());
  }
}

// A field reference: a qualifier tree and currency part of the copy's own, the rest as it stands.
TEST(AssignmentCopies, FieldReferenceOwnsItsTreeAndCurrencyPart) {
  Held<ZQAssignField> source(xdr_ZQAssignField);
  Put(source->server, "srv");
  Put(source->schema, "Orders");
  source->qualifier.operation = 3;
  source->qualifier.u.negated = Zeroed<ZQQualifierStruct>();
  source->target.kind = 6;
  source->target.u.currencyPart = Zeroed<ZQCurrencyPartRef>();
  source->target.u.currencyPart->fieldId = 536870913;
  source->target.u.currencyPart->part = 2;
  std::memcpy(source->target.u.currencyPart->code, "EUR", 4);
  source->firstNumber = 7;
  source->secondNumber = 8;
  Held<ZQAssignField> copy(xdr_ZQAssignField);
  ASSERT_EQ(CopyAssignField(copy.get(), source.get()), 0);
  EXPECT_NE(copy->qualifier.u.negated, source->qualifier.u.negated);
  ASSERT_NE(copy->target.u.currencyPart, nullptr);
  EXPECT_NE(copy->target.u.currencyPart, source->target.u.currencyPart);
  EXPECT_EQ(std::memcmp(copy->target.u.currencyPart, source->target.u.currencyPart, 12), 0);
  EXPECT_EQ(copy.Encoded(), source.Encoded());

  // A null currency part stays null.
  Held<ZQAssignField> bare(xdr_ZQAssignField);
  bare->target.kind = 6;
  Held<ZQAssignField> bareCopy(xdr_ZQAssignField);
  ASSERT_EQ(CopyAssignField(bareCopy.get(), bare.get()), 0);
  EXPECT_EQ(bareCopy->target.kind, 6u);
  EXPECT_EQ(bareCopy->target.u.currencyPart, nullptr);

  // The tree failing leaves no pointer into the source's currency part.
  source->qualifier.u.negated->operation = 1;  // an and-node without its children
  Held<ZQAssignField> refused(xdr_ZQAssignField);
  EXPECT_EQ(CopyAssignField(refused.get(), source.get()), 233);
  EXPECT_TRUE(refused.IsZero());
}

// Field-assignment lists: the third item failing releases the first two and leaves an empty list;
// no room for the array is 154, any later shortage 300.
TEST(AssignmentCopies, FieldAssignmentListFailures) {
  Held<ZQFieldAssignmentList> source(xdr_ZQFieldAssignmentList);
  source->count = 3;
  source->items = static_cast<ZQFieldAssignment *>(calloc(3, sizeof(ZQFieldAssignment)));
  for (uint32_t i = 0; i < 3; ++i) {
    source->items[i].fieldId = 536870913 + i;
    source->items[i].assignment = TextAssignment("text");
  }
  free(source->items[2].assignment.u.text);
  source->items[2].assignment = Tagged<ZQAssignment>(2);
  Held<ZQFieldAssignmentList> copy(xdr_ZQFieldAssignmentList);
  EXPECT_EQ(CopyFieldAssignmentList(copy.get(), source.get()), 233);
  EXPECT_TRUE(copy.IsZero());

  source->items[2].assignment = TextAssignment(nullptr);
  const mem::Bytes before = source.Encoded();
  int attempt = 0;
  const int points = ForEachAllocationFailure([&] {
    ++attempt;
    Held<ZQFieldAssignmentList> copy(xdr_ZQFieldAssignmentList);
    int rc = CopyFieldAssignmentList(copy.get(), source.get());
    if (!InjectedFailure()) {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(copy.Encoded(), before);
      return;
    }
    EXPECT_EQ(rc, attempt == 1 ? 154 : 300);
    EXPECT_TRUE(copy.IsZero());
    EXPECT_EQ(source.Encoded(), before);
  });
  EXPECT_EQ(points, 3);  // the array and two texts
}

TEST(AssignmentCopies, SetsWithEmptyListsCopyTheirNames) {
  Held<ZQFieldAssignmentSet> set(xdr_ZQFieldAssignmentSet);
  Put(set->server, "srv");
  Put(set->schema, Repeat('n', 254));
  Held<ZQFieldAssignmentSet> setCopy(xdr_ZQFieldAssignmentSet);
  ASSERT_EQ(CopyFieldAssignmentSet(setCopy.get(), set.get()), 0);
  EXPECT_STREQ(setCopy->server, "srv");
  EXPECT_EQ(std::string(setCopy->schema), Repeat('n', 254));
  EXPECT_EQ(setCopy->assignments.count, 0u);
  EXPECT_EQ(setCopy->assignments.items, nullptr);

  // A name slot without its terminator is cut inside the slot, not read past it.
  auto *full = static_cast<ZQFieldAssignmentSet *>(calloc(1, sizeof(ZQFieldAssignmentSet)));
  std::memset(full->server, 's', sizeof full->server);
  std::memset(full->schema, 'n', sizeof full->schema);
  Held<ZQFieldAssignmentSet> fullCopy(xdr_ZQFieldAssignmentSet);
  ASSERT_EQ(CopyFieldAssignmentSet(fullCopy.get(), full), 0);
  EXPECT_EQ(std::string(fullCopy->server), Repeat('s', 64));
  EXPECT_EQ(std::string(fullCopy->schema), Repeat('n', 254));
  free(full);

  Held<ZQFieldRefAssignmentSet> refs(xdr_ZQFieldRefAssignmentSet);
  Put(refs->server, "other");
  Put(refs->schema, "Form");
  refs->items.count = 2;  // a count without an array holds nothing
  Held<ZQFieldRefAssignmentSet> refsCopy(xdr_ZQFieldRefAssignmentSet);
  ASSERT_EQ(CopyFieldRefAssignmentSet(refsCopy.get(), refs.get()), 0);
  EXPECT_STREQ(refsCopy->server, "other");
  EXPECT_STREQ(refsCopy->schema, "Form");
  EXPECT_EQ(refsCopy->items.count, 0u);
  EXPECT_EQ(refsCopy->items.items, nullptr);
  refs->items.count = 0;
}

// Records whose later part fails: the earlier part's copy is released and nothing of the source
// stays in the destination (a record copy first brings the source's pointers).
TEST(AssignmentCopies, LaterPartFailing) {
  Held<ZQFieldRefAssignment> ref(xdr_ZQFieldRefAssignment);
  ref->value = TextAssignment("value");
  ref->target.qualifier.operation = 4;  // a relation without its record
  Held<ZQFieldRefAssignment> refCopy(xdr_ZQFieldRefAssignment);
  EXPECT_EQ(CopyFieldRefAssignment(refCopy.get(), ref.get()), 233);
  EXPECT_TRUE(refCopy.IsZero());

  Held<ZQServerItemRef> item(xdr_ZQServerItemRef);
  Put(item->server, "srv");
  item->firstAssignments.count = 1;
  item->firstAssignments.items = Zeroed<ZQFieldAssignment>();
  item->firstAssignments.items->assignment = TextAssignment("first");
  item->secondAssignments.count = 1;
  item->secondAssignments.items = Zeroed<ZQFieldAssignment>();
  item->secondAssignments.items->assignment = Tagged<ZQAssignment>(8);
  Held<ZQServerItemRef> itemCopy(xdr_ZQServerItemRef);
  EXPECT_EQ(CopyServerItemRef(itemCopy.get(), item.get()), 233);
  EXPECT_TRUE(itemCopy.IsZero());
}

// The members are built in order (lists, tree, message, sort list, texts): with a message text
// and a sort list, the third allocation is the first text's.
TEST(AssignmentCopies, TwoSchemaFirstTextFailing) {
  Held<ZQTwoSchemaAssignments> source(xdr_ZQTwoSchemaAssignments);
  Put(source->server, "srv");
  Put(source->firstSchema, "A");
  Put(source->secondSchema, "B");
  source->message.text = Text("message");
  source->sort.count = 1;
  source->sort.items = Zeroed<ZQSortItem>();
  source->firstText = Text("first");
  char *second = Text("second");
  source->secondText = second;
  const mem::Bytes before = source.Encoded();
  Held<ZQTwoSchemaAssignments> copy(xdr_ZQTwoSchemaAssignments);
  {
    FailNthAllocation fail(3);
    EXPECT_EQ(CopyTwoSchemaAssignments(copy.get(), source.get()), 300);
    EXPECT_TRUE(InjectedFailure());
  }
  EXPECT_TRUE(copy.IsZero());
  EXPECT_EQ(source->secondText, second);
  EXPECT_STREQ(second, "second");
  EXPECT_EQ(source.Encoded(), before);

  ASSERT_EQ(CopyTwoSchemaAssignments(copy.get(), source.get()), 0);
  EXPECT_NE(copy->firstText, source->firstText);
  EXPECT_NE(copy->secondText, second);
  EXPECT_NE(copy->message.text, source->message.text);
  EXPECT_NE(copy->sort.items, source->sort.items);
  EXPECT_EQ(copy.Encoded(), before);
}

}  // namespace
