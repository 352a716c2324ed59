// Assignments between the layouts: the union, the field of another schema, arithmetic on two
// assignments, the coded list, and lists of assignments.
#include "convert/convert.h"
#include "convert/engine.h"

namespace zq::conv {
namespace {

#define AT(T, m) offsetof(T, m)

// ---- The union: values and same-layout records move, the records that hold names convert.
template <class DField, auto Field, class DArith, auto Arith, class DCodes, auto Codes, bool Down>
struct AssignmentRows {
  static constexpr Member value[] = {Move(0, 0, sizeof(ZQValue))};
  static constexpr Member pointer[] = {Move(0, 0, sizeof(void *))};
  static constexpr Member field[] = {Child(0, 0, sizeof(DField), Erased<Field>)};
  static constexpr Member arith[] = {Child(0, 0, sizeof(DArith), Erased<Arith>)};
  static constexpr Member codes[] = {Child(0, 0, sizeof(DCodes), Erased<Codes>)};
  static constexpr Arm arms[] = {
      Kinds(0, 0),
      Kinds(1, 1, value),
      Kinds(2, 2, field),
      Kinds(3, 3, pointer),
      Kinds(4, 4, arith),
      Kinds(5, 5, codes),
      Kinds(6, 7, pointer),
      // The call record has no legacy form: the assignment goes down empty and the source keeps
      // its record.
      Down ? MapKind(8, 8, 0) : Refuse(8, 8),
  };
};
using AssignmentUp =
    AssignmentRows<ZQAssignField, &AssignFieldToCurrent, ZQAssignArith, &AssignArithToCurrent,
                   ZQAssignCodeList, &AssignCodeListToCurrent, false>;
using AssignmentDown =
    AssignmentRows<ZQAssignFieldV2, &AssignFieldToLegacy, ZQAssignArithV2, &AssignArithToLegacy,
                   ZQAssignCodeListV2, &AssignCodeListToLegacy, true>;
constexpr UnionTable kAssignmentUp = Union<ZQAssignmentV2, ZQAssignment>(AssignmentUp::arms);
constexpr UnionTable kAssignmentDown = Union<ZQAssignment, ZQAssignmentV2>(AssignmentDown::arms);

// ---- The field of another schema. The qualifier converts before the target moves, so that a
// failed conversion leaves the target with the source instead of with nobody.
template <class S, class D, auto Node, Member SchemaRow>
constexpr Member kFieldRows[] = {
    Copy(AT(S, server), AT(D, server), sizeof(ZQServerName)),
    SchemaRow,
    Copy(AT(S, firstNumber), AT(D, firstNumber), sizeof(uint32_t)),
    Copy(AT(S, secondNumber), AT(D, secondNumber), sizeof(uint32_t)),
    Nested(AT(S, qualifier), AT(D, qualifier), Erased<Node>),
    Move(AT(S, target), AT(D, target), sizeof(ZQFieldRefTarget)),
};
constexpr RecordTable kFieldUp = Record<ZQAssignFieldV2, ZQAssignField>(
    kFieldRows<ZQAssignFieldV2, ZQAssignField, &QualifierToCurrent,
               NameUpAt(AT(ZQAssignFieldV2, schema), AT(ZQAssignField, schema),
                        sizeof(ZQLegacyName))>);
constexpr RecordTable kFieldDown = Record<ZQAssignField, ZQAssignFieldV2>(
    kFieldRows<ZQAssignField, ZQAssignFieldV2, &QualifierToLegacy,
               NameCut31At(AT(ZQAssignField, schema), AT(ZQAssignFieldV2, schema))>);

// ---- Arithmetic on two assignments, the coded list.
template <class S, class D, auto Assignment>
constexpr Member kArithRows[] = {
    Copy(AT(S, operation), AT(D, operation), sizeof(uint32_t)),
    Nested(AT(S, left), AT(D, left), Erased<Assignment>),
    Nested(AT(S, right), AT(D, right), Erased<Assignment>),
};
constexpr RecordTable kArithUp = Record<ZQAssignArithV2, ZQAssignArith>(
    kArithRows<ZQAssignArithV2, ZQAssignArith, &AssignmentToCurrent>, ReleaseBy<xdr_ZQAssignArith>);
constexpr RecordTable kArithDown = Record<ZQAssignArith, ZQAssignArithV2>(
    kArithRows<ZQAssignArith, ZQAssignArithV2, &AssignmentToLegacy>,
    ReleaseBy<xdr_ZQAssignArithV2>);

template <class S, class D, auto List>
constexpr Member kCodesRows[] = {
    Copy(AT(S, functionCode), AT(D, functionCode), sizeof(uint32_t)),
    Nested(AT(S, arguments), AT(D, arguments), Erased<List>),
};
constexpr RecordTable kCodesUp = Record<ZQAssignCodeListV2, ZQAssignCodeList>(
    kCodesRows<ZQAssignCodeListV2, ZQAssignCodeList, &AssignmentListToCurrent>);
constexpr RecordTable kCodesDown = Record<ZQAssignCodeList, ZQAssignCodeListV2>(
    kCodesRows<ZQAssignCodeList, ZQAssignCodeListV2, &AssignmentListToLegacy>);

#undef AT

}  // namespace
}  // namespace zq::conv

using namespace zq::conv;

extern "C" {

int AssignmentToCurrent(ZQAssignmentV2 *source, ZQAssignment *destination) {
  return ConvertUnion<kAssignmentUp>(source, destination);
}
int AssignmentToLegacy(ZQAssignment *source, ZQAssignmentV2 *destination) {
  return ConvertUnion<kAssignmentDown>(source, destination);
}
int AssignmentListToCurrent(ZQAssignmentListV2 *source, ZQAssignmentList *destination) {
  return ConvertListWith<AssignmentToCurrent>(source, destination, ListMode::Standard,
                                              ReleaseBy<xdr_ZQAssignment>);
}
int AssignmentListToLegacy(ZQAssignmentList *source, ZQAssignmentListV2 *destination) {
  return ConvertListWith<AssignmentToLegacy>(source, destination, ListMode::Standard,
                                             ReleaseBy<xdr_ZQAssignmentV2>);
}
int AssignFieldToCurrent(ZQAssignFieldV2 *source, ZQAssignField *destination) {
  return ConvertRecord<kFieldUp>(source, destination);
}
int AssignFieldToLegacy(ZQAssignField *source, ZQAssignFieldV2 *destination) {
  return ConvertRecord<kFieldDown>(source, destination);
}
int AssignArithToCurrent(ZQAssignArithV2 *source, ZQAssignArith *destination) {
  return ConvertRecord<kArithUp>(source, destination);
}
int AssignArithToLegacy(ZQAssignArith *source, ZQAssignArithV2 *destination) {
  return ConvertRecord<kArithDown>(source, destination);
}
int AssignCodeListToCurrent(ZQAssignCodeListV2 *source, ZQAssignCodeList *destination) {
  return ConvertRecord<kCodesUp>(source, destination);
}
int AssignCodeListToLegacy(ZQAssignCodeList *source, ZQAssignCodeListV2 *destination) {
  return ConvertRecord<kCodesDown>(source, destination);
}

}  // extern "C"
