// Qualifier trees between the layouts: nodes, pairs, relational and arithmetic operations,
// operands and nested queries, each a table of the engine; the converters recurse through them.
#include "convert/convert.h"
#include "convert/engine.h"

#include <initializer_list>

namespace zq::conv {
namespace {

#define AT(T, m) offsetof(T, m)

// The legacy tree has no node that names a stored query: the node becomes the comparison 1 = 1.
int AlwaysTrue(void *, void *destination) {
  auto *relation = static_cast<ZQRelOperationV1 *>(zq_calloc(1, sizeof(ZQRelOperationV1)));
  if (relation == nullptr) return kNoMemory;
  relation->operation = 1;
  for (ZQFieldValueOrArithV1 *side : {&relation->left, &relation->right}) {
    side->kind = 2;
    side->u.value.kind = 2;
    side->u.value.u.integer = 1;
  }
  *static_cast<ZQRelOperationV1 **>(destination) = relation;
  return kOk;
}

// ---- Nodes: rows on the payloads.
template <class DNode, auto Node, auto Pair, class DRelation, auto Relation>
struct NodeRows {
  static constexpr Member pair[] = {Nested(0, 0, Erased<Pair>)};
  static constexpr Member negated[] = {Child(0, 0, sizeof(DNode), Erased<Node>)};
  static constexpr Member relation[] = {Child(0, 0, sizeof(DRelation), Erased<Relation>)};
  static constexpr Member storedQuery[] = {Nested(0, 0, AlwaysTrue)};
};
using NodeUp = NodeRows<ZQQualifierStruct, &QualifierToCurrent, &AndOrPairToCurrent, ZQRelOperation,
                        &RelOperationToCurrent>;
using NodeDown = NodeRows<ZQQualifierStructV1, &QualifierToLegacy, &AndOrPairToLegacy,
                          ZQRelOperationV1, &RelOperationToLegacy>;

constexpr Arm kNodeUpArms[] = {
    Kinds(0, 0),
    Kinds(1, 2, NodeUp::pair),
    Kinds(3, 3, NodeUp::negated),
    Kinds(4, 4, NodeUp::relation),
};
constexpr Arm kNodeDownArms[] = {
    Kinds(0, 0),
    Kinds(1, 2, NodeDown::pair),
    Kinds(3, 3, NodeDown::negated),
    Kinds(4, 4, NodeDown::relation),
    MapKind(5, 5, 4, NodeDown::storedQuery),
};
constexpr UnionTable kNodeUpTable = Union<ZQQualifierStructV1, ZQQualifierStruct>(kNodeUpArms);
constexpr UnionTable kNodeDownTable = Union<ZQQualifierStruct, ZQQualifierStructV1>(kNodeDownArms);

// ---- Pairs
template <class S, class D, class DNode, auto Node>
constexpr Member kPairRows[] = {
    Child(AT(S, left), AT(D, left), sizeof(DNode), Erased<Node>),
    Child(AT(S, right), AT(D, right), sizeof(DNode), Erased<Node>),
};
constexpr RecordTable kPairUp = Record<ZQAndOrPairV1, ZQAndOrPair>(
    kPairRows<ZQAndOrPairV1, ZQAndOrPair, ZQQualifierStruct, &QualifierToCurrent>,
    ReleaseBy<xdr_ZQAndOrPair>);
constexpr RecordTable kPairDown = Record<ZQAndOrPair, ZQAndOrPairV1>(
    kPairRows<ZQAndOrPair, ZQAndOrPairV1, ZQQualifierStructV1, &QualifierToLegacy>,
    ReleaseBy<xdr_ZQAndOrPairV1>);

// ---- Relational and arithmetic operations: the operation, then the operands in order;
// arithmetic operation 6 has no left operand.
template <class S, class D, auto Operand>
constexpr Member kOperationRows[] = {
    Copy(AT(S, operation), AT(D, operation), sizeof(uint32_t)),
    Nested(AT(S, left), AT(D, left), Erased<Operand>),
    Nested(AT(S, right), AT(D, right), Erased<Operand>),
};
template <class S, class D, auto Operand>
constexpr Member kRightOnlyRows[] = {
    Copy(AT(S, operation), AT(D, operation), sizeof(uint32_t)),
    Nested(AT(S, right), AT(D, right), Erased<Operand>),
};
template <class S, class D, auto Operand, auto Codec>
struct Operations {
  static constexpr RecordTable both = Record<S, D>(kOperationRows<S, D, Operand>, ReleaseBy<Codec>);
  static constexpr RecordTable rightOnly =
      Record<S, D>(kRightOnlyRows<S, D, Operand>, ReleaseBy<Codec>);
};
using RelationUp =
    Operations<ZQRelOperationV1, ZQRelOperation, &FieldValueOrArithToCurrent, xdr_ZQRelOperation>;
using RelationDown =
    Operations<ZQRelOperation, ZQRelOperationV1, &FieldValueOrArithToLegacy, xdr_ZQRelOperationV1>;
using ArithUp = Operations<ZQArithOperationV1, ZQArithOperation, &FieldValueOrArithToCurrent,
                           xdr_ZQArithOperation>;
using ArithDown = Operations<ZQArithOperation, ZQArithOperationV1, &FieldValueOrArithToLegacy,
                             xdr_ZQArithOperationV1>;
constexpr uint32_t kRightOnly = 6;

template <class Ops, class S, class D>
int ConvertArith(S *source, D *destination) {
  if (source != nullptr && source->operation == kRightOnly)
    return ConvertRecord<Ops::rightOnly>(source, destination);
  return ConvertRecord<Ops::both>(source, destination);
}

// ---- Operands: numbers copied, values and value lists moved, operations and queries converted.
template <class DArith, auto Arith, class DQuery, auto Query>
struct OperandRows {
  static constexpr Member number[] = {Copy(0, 0, sizeof(uint32_t))};
  static constexpr Member value[] = {Move(0, 0, sizeof(ZQValue))};
  static constexpr Member values[] = {Move(0, 0, sizeof(ZQValueList))};
  static constexpr Member pair[] = {Copy(0, 0, sizeof(ZQOperandIntPair))};
  static constexpr Member arith[] = {Child(0, 0, sizeof(DArith), Erased<Arith>)};
  static constexpr Member query[] = {Child(0, 0, sizeof(DQuery), Erased<Query>)};
  static constexpr Arm arms[] = {
      Kinds(1, 1, number), Kinds(50, 52, number), Kinds(99, 99, number), Kinds(2, 2, value),
      Kinds(5, 5, values), Kinds(4, 4, pair),     Kinds(3, 3, arith),    Kinds(53, 53, query),
  };
};
using OperandUp =
    OperandRows<ZQArithOperation, &ArithOperationToCurrent, ZQQueryOperand, &QueryOperandToCurrent>;
using OperandDown = OperandRows<ZQArithOperationV1, &ArithOperationToLegacy, ZQQueryOperandV1,
                                &QueryOperandToLegacy>;
constexpr UnionTable kOperandUp =
    Union<ZQFieldValueOrArithV1, ZQFieldValueOrArith>(OperandUp::arms);
constexpr UnionTable kOperandDown =
    Union<ZQFieldValueOrArith, ZQFieldValueOrArithV1>(OperandDown::arms);

// ---- Nested queries: the numbers only once the tree has converted.
template <class S, class D, class DNode, auto Node, Member SchemaRow>
constexpr Member kQueryRows[] = {
    SchemaRow,
    Copy(AT(S, server), AT(D, server), sizeof(ZQServerName)),
    Child(AT(S, qualifier), AT(D, qualifier), sizeof(DNode), Erased<Node>),
    Copy(AT(S, fieldId), AT(D, fieldId), sizeof(ZQNumericId)),
    Copy(AT(S, number), AT(D, number), sizeof(uint32_t)),
};
constexpr RecordTable kQueryUp = Record<ZQQueryOperandV1, ZQQueryOperand>(
    kQueryRows<ZQQueryOperandV1, ZQQueryOperand, ZQQualifierStruct, &QualifierToCurrent,
               NameUpAt(AT(ZQQueryOperandV1, schema), AT(ZQQueryOperand, schema),
                        sizeof(ZQLegacyName))>);
constexpr RecordTable kQueryDown = Record<ZQQueryOperand, ZQQueryOperandV1>(
    kQueryRows<ZQQueryOperand, ZQQueryOperandV1, ZQQualifierStructV1, &QualifierToLegacy,
               NameDownAt(AT(ZQQueryOperand, schema), AT(ZQQueryOperandV1, schema))>);

#undef AT

}  // namespace
}  // namespace zq::conv

using namespace zq::conv;

extern "C" {

int QualifierToCurrent(ZQQualifierStructV1 *source, ZQQualifierStruct *destination) {
  return ConvertUnion<kNodeUpTable>(source, destination);
}
int QualifierToLegacy(ZQQualifierStruct *source, ZQQualifierStructV1 *destination) {
  return ConvertUnion<kNodeDownTable>(source, destination);
}
int AndOrPairToCurrent(ZQAndOrPairV1 *source, ZQAndOrPair *destination) {
  return ConvertRecord<kPairUp>(source, destination);
}
int AndOrPairToLegacy(ZQAndOrPair *source, ZQAndOrPairV1 *destination) {
  return ConvertRecord<kPairDown>(source, destination);
}
int RelOperationToCurrent(ZQRelOperationV1 *source, ZQRelOperation *destination) {
  return ConvertRecord<RelationUp::both>(source, destination);
}
int RelOperationToLegacy(ZQRelOperation *source, ZQRelOperationV1 *destination) {
  return ConvertRecord<RelationDown::both>(source, destination);
}
int ArithOperationToCurrent(ZQArithOperationV1 *source, ZQArithOperation *destination) {
  return ConvertArith<ArithUp>(source, destination);
}
int ArithOperationToLegacy(ZQArithOperation *source, ZQArithOperationV1 *destination) {
  return ConvertArith<ArithDown>(source, destination);
}
int FieldValueOrArithToCurrent(ZQFieldValueOrArithV1 *source, ZQFieldValueOrArith *destination) {
  return ConvertUnion<kOperandUp>(source, destination);
}
int FieldValueOrArithToLegacy(ZQFieldValueOrArith *source, ZQFieldValueOrArithV1 *destination) {
  return ConvertUnion<kOperandDown>(source, destination);
}
int QueryOperandToCurrent(ZQQueryOperandV1 *source, ZQQueryOperand *destination) {
  return ConvertRecord<kQueryUp>(source, destination);
}
int QueryOperandToLegacy(ZQQueryOperand *source, ZQQueryOperandV1 *destination) {
  return ConvertRecord<kQueryDown>(source, destination);
}

}  // extern "C"
