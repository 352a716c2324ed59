// Assignments between the layouts: hand-built assignments coded by the destination's codec
// against bytes worked out by hand, the kinds table, ownership and every allocation failure.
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

ZQAssignFieldV2 *Field(const std::string &schema) {
  auto *f = New<ZQAssignFieldV2>();
  Put(f->server, "s");
  Put(f->schema, schema);
  f->target.kind = 1;
  f->target.u.fieldId = 9;
  f->firstNumber = 1;
  f->secondNumber = 2;
  return f;
}

TEST(AssignGolden, FieldOfAnotherSchemaGoesUp) {
  Held<ZQAssignmentV2> source(xdr_ZQAssignmentV2);
  source->kind = 2;
  source->u.field = Field("emp");
  Held<ZQAssignment> up(xdr_ZQAssignment);
  ASSERT_EQ(AssignmentToCurrent(source.get(), up.get()), 0);
  // kind 2, record present, server (65 bytes), schema (255), no condition, target field 9, 1, 2
  EXPECT_EQ(up.Encoded(), Cat({Hex("00000002 00000001"), XdrSlot("s", 65), XdrSlot("emp", 255),
                               Hex("00000000 00000001 00000009 00000001 00000002")}));
}

struct KindCase {
  uint32_t kind;
  int up;    // legacy -> current
  int down;  // current -> legacy
  uint32_t downKind;
};

TEST(AssignKinds, TableOfKinds) {
  for (const KindCase &c : std::vector<KindCase>{{0, 0, 0, 0},
                                                 {3, 0, 0, 3},
                                                 {6, 0, 0, 6},
                                                 {7, 0, 0, 7},
                                                 {8, 310, 0, 0},
                                                 {9, 310, 310, 0},
                                                 {0xffffffffu, 310, 310, 0}}) {
    SCOPED_TRACE(c.kind);
    // Pointer kinds here carry a null pointer, which stays null.
    ZQAssignmentV2 legacy = {};
    legacy.kind = c.kind;
    ZQAssignment current;
    std::memset(&current, 0x5a, sizeof current);
    EXPECT_EQ(AssignmentToCurrent(&legacy, &current), c.up);
    if (c.up == 0) {
      EXPECT_EQ(current.kind, c.kind);
      EXPECT_EQ(current.u.text, nullptr);
    } else {
      EXPECT_TRUE(AllZero(current));
    }
    ZQAssignment from = {};
    from.kind = c.kind;
    ZQAssignmentV2 down;
    std::memset(&down, 0x5a, sizeof down);
    EXPECT_EQ(AssignmentToLegacy(&from, &down), c.down);
    if (c.down == 0) {
      EXPECT_EQ(down.kind, c.downKind);
      EXPECT_EQ(down.u.text, nullptr);
    } else {
      EXPECT_TRUE(AllZero(down));
    }
  }
}

TEST(AssignOwnership, MovedValuesTextsAndRecords) {
  Held<ZQAssignmentV2> value(xdr_ZQAssignmentV2);
  value->kind = 1;
  value->u.value.kind = 4;
  value->u.value.u.text = strdup("value text");
  char *text = value->u.value.u.text;
  Held<ZQAssignment> up(xdr_ZQAssignment);
  ASSERT_EQ(AssignmentToCurrent(value.get(), up.get()), 0);
  EXPECT_EQ(up->u.value.u.text, text);
  EXPECT_TRUE(AllZero(value->u.value));

  Held<ZQAssignment> sql(xdr_ZQAssignment);
  sql->kind = 7;
  sql->u.sql = New<ZQAssignSQL>();
  sql->u.sql->statement = strdup("select 1");
  ZQAssignSQL *record = sql->u.sql;
  Held<ZQAssignmentV2> down(xdr_ZQAssignmentV2);
  ASSERT_EQ(AssignmentToLegacy(sql.get(), down.get()), 0);
  EXPECT_EQ(down->u.sql, record);
  EXPECT_EQ(sql->u.sql, nullptr);

  // The call record has no legacy form: the source keeps it.
  Held<ZQAssignment> call(xdr_ZQAssignment);
  call->kind = 8;
  call->u.call = New<ZQAssignCall>();
  Put(call->u.call->name, "kept");
  Held<ZQAssignmentV2> empty(xdr_ZQAssignmentV2);
  ASSERT_EQ(AssignmentToLegacy(call.get(), empty.get()), 0);
  EXPECT_TRUE(empty.IsZero());
  ASSERT_NE(call->u.call, nullptr);
  EXPECT_STREQ(call->u.call->name, "kept");
}

TEST(AssignField, SchemaCutAndRefusedQualifier) {
  Held<ZQAssignField> current(xdr_ZQAssignField);
  Put(current->schema, Repeat('c', 40));
  current->target.kind = 1;
  Held<ZQAssignFieldV2> down(xdr_ZQAssignFieldV2);
  ASSERT_EQ(AssignFieldToLegacy(current.get(), down.get()), 0);
  EXPECT_EQ(std::string(down->schema), Repeat('c', 30));

  // A condition with an empty operand is refused; the source keeps its target.
  Held<ZQAssignFieldV2> legacy(xdr_ZQAssignFieldV2);
  legacy->qualifier.operation = 4;
  legacy->qualifier.u.relation = New<ZQRelOperationV1>();
  legacy->qualifier.u.relation->operation = 1;
  legacy->target.kind = 6;
  legacy->target.u.currencyPart = New<ZQCurrencyPartRef>();
  ZQCurrencyPartRef *part = legacy->target.u.currencyPart;
  Held<ZQAssignField> up(xdr_ZQAssignField);
  EXPECT_EQ(AssignFieldToCurrent(legacy.get(), up.get()), 310);
  EXPECT_TRUE(up.IsZero());
  EXPECT_EQ(legacy->target.u.currencyPart, part);
}

// Arithmetic on a field and a function of a text and a value; the field's condition has a node.
ZQAssignmentListV2 RichList() {
  ZQAssignmentListV2 list = {2, static_cast<ZQAssignmentV2 *>(calloc(2, sizeof(ZQAssignmentV2)))};
  ZQAssignmentV2 &arith = list.items[0];
  arith.kind = 4;
  arith.u.arith = New<ZQAssignArithV2>();
  arith.u.arith->operation = 1;
  arith.u.arith->left.kind = 2;
  arith.u.arith->left.u.field = Field("emp");
  arith.u.arith->left.u.field->qualifier.operation = 3;
  arith.u.arith->left.u.field->qualifier.u.negated = New<ZQQualifierStructV1>();
  arith.u.arith->right.kind = 3;
  arith.u.arith->right.u.text = strdup("right");
  ZQAssignmentV2 &function = list.items[1];
  function.kind = 5;
  function.u.function = New<ZQAssignCodeListV2>();
  function.u.function->functionCode = 12;
  ZQAssignmentListV2 &arguments = function.u.function->arguments;
  arguments = {2, static_cast<ZQAssignmentV2 *>(calloc(2, sizeof(ZQAssignmentV2)))};
  arguments.items[0].kind = 3;
  arguments.items[0].u.text = strdup("argument");
  arguments.items[1].kind = 1;
  arguments.items[1].u.value.kind = 2;
  arguments.items[1].u.value.u.integer = 5;
  return list;
}

TEST(AssignAllocation, EveryFailureLeavesAZeroDestination) {
  int points = EveryFailureUpAndDown<ZQAssignmentListV2, ZQAssignmentList>(
      xdr_ZQAssignmentListV2, xdr_ZQAssignmentList, AssignmentListToCurrent, AssignmentListToLegacy,
      [](ZQAssignmentListV2 *source) { *source = RichList(); });
  EXPECT_GT(points, 8);
}

}  // namespace
