// Compound schemas and field mappings between the layouts.
#include "convert/convert.h"
#include "convert/engine.h"

namespace zq::conv {
namespace {

#define AT(T, m) offsetof(T, m)

// ---- Join and text records.
template <class S, class D, auto Node, Member First, Member Second>
constexpr Member kJoinRows[] = {
    First,
    Second,
    Nested(AT(S, qualifier), AT(D, qualifier), Erased<Node>),
    Copy(AT(S, option), AT(D, option), sizeof(uint32_t)),
};
constexpr RecordTable kJoinUp = Record<ZQJoinSchemaV1, ZQJoinSchema>(
    kJoinRows<ZQJoinSchemaV1, ZQJoinSchema, &QualifierToCurrent,
              NameUpAt(AT(ZQJoinSchemaV1, firstSchema), AT(ZQJoinSchema, firstSchema),
                       sizeof(ZQLegacyName)),
              NameUpAt(AT(ZQJoinSchemaV1, secondSchema), AT(ZQJoinSchema, secondSchema),
                       sizeof(ZQLegacyName))>);
constexpr RecordTable kJoinDown = Record<ZQJoinSchema, ZQJoinSchemaV1>(
    kJoinRows<ZQJoinSchema, ZQJoinSchemaV1, &QualifierToLegacy,
              NameDownAt(AT(ZQJoinSchema, firstSchema), AT(ZQJoinSchemaV1, firstSchema)),
              NameDownAt(AT(ZQJoinSchema, secondSchema), AT(ZQJoinSchemaV1, secondSchema))>);

// The legacy record's trailing text has no place in the current one: it stays with the source.
constexpr Member kTextUpRows[] = {
    SlotText(AT(ZQTextCompoundSchemaV1, text), AT(ZQTextCompoundSchemaV2, text), 256),
    NameUpAt(AT(ZQTextCompoundSchemaV1, name), AT(ZQTextCompoundSchemaV2, name),
             sizeof(ZQLegacyName)),
};
constexpr Member kTextDownRows[] = {
    SlotText(AT(ZQTextCompoundSchemaV2, text), AT(ZQTextCompoundSchemaV1, text), 256),
    NameDownAt(AT(ZQTextCompoundSchemaV2, name), AT(ZQTextCompoundSchemaV1, name)),
};
constexpr RecordTable kTextUp = Record<ZQTextCompoundSchemaV1, ZQTextCompoundSchemaV2>(kTextUpRows);
constexpr RecordTable kTextDown =
    Record<ZQTextCompoundSchemaV2, ZQTextCompoundSchemaV1>(kTextDownRows);

// ---- The compound-schema union: a named compound has no legacy form and goes down bare.
template <auto Join, auto Text>
struct CompoundRows {
  static constexpr Member join[] = {Nested(0, 0, Erased<Join>)};
  static constexpr Member text[] = {Nested(0, 0, Erased<Text>)};
};
using CompoundUp = CompoundRows<&JoinSchemaToCurrent, &TextCompoundSchemaToCurrent>;
using CompoundDown = CompoundRows<&JoinSchemaToLegacy, &TextCompoundSchemaToLegacy>;
constexpr Arm kCompoundUpArms[] = {
    Kinds(0, 1),
    Kinds(4, 4),
    Kinds(2, 2, CompoundUp::join),
    Kinds(3, 3, CompoundUp::text),
};
constexpr Arm kCompoundDownArms[] = {
    Kinds(0, 1),      Kinds(4, 4), Kinds(2, 2, CompoundDown::join), Kinds(3, 3, CompoundDown::text),
    MapKind(5, 5, 1),
};
constexpr UnionTable kCompoundUp = Union<ZQCompoundSchemaV1, ZQCompoundSchemaV2>(kCompoundUpArms);
constexpr UnionTable kCompoundDown =
    Union<ZQCompoundSchemaV2, ZQCompoundSchemaV1>(kCompoundDownArms);

// ---- Field mappings: a mapping to a named compound goes down bare.
constexpr Member kJoinMapping[] = {Copy(0, 0, sizeof(ZQJoinMapping))};
constexpr Member kColumnUp[] = {NameUpAt(0, 0, sizeof(ZQLegacyName))};
constexpr Member kColumnDown[] = {NameDownAt(0, 0)};
constexpr Arm kMappingUpArms[] = {Kinds(0, 1), Kinds(2, 2, kJoinMapping), Kinds(3, 3, kColumnUp)};
constexpr Arm kMappingDownArms[] = {
    Kinds(0, 1),
    Kinds(2, 2, kJoinMapping),
    Kinds(3, 3, kColumnDown),
    MapKind(4, 4, 1),
};
constexpr UnionTable kMappingUp = Union<ZQFieldMappingV1, ZQFieldMappingV2>(kMappingUpArms);
constexpr UnionTable kMappingDown = Union<ZQFieldMappingV2, ZQFieldMappingV1>(kMappingDownArms);

#undef AT

}  // namespace
}  // namespace zq::conv

using namespace zq::conv;

extern "C" {

int CompoundSchemaToCurrent(ZQCompoundSchemaV1 *source, ZQCompoundSchemaV2 *destination) {
  return ConvertUnion<kCompoundUp>(source, destination);
}
int CompoundSchemaToLegacy(ZQCompoundSchemaV2 *source, ZQCompoundSchemaV1 *destination) {
  return ConvertUnion<kCompoundDown>(source, destination);
}
int JoinSchemaToCurrent(ZQJoinSchemaV1 *source, ZQJoinSchema *destination) {
  return ConvertRecord<kJoinUp>(source, destination);
}
int JoinSchemaToLegacy(ZQJoinSchema *source, ZQJoinSchemaV1 *destination) {
  return ConvertRecord<kJoinDown>(source, destination);
}
int TextCompoundSchemaToCurrent(ZQTextCompoundSchemaV1 *source,
                                ZQTextCompoundSchemaV2 *destination) {
  return ConvertRecord<kTextUp>(source, destination);
}
int TextCompoundSchemaToLegacy(ZQTextCompoundSchemaV2 *source,
                               ZQTextCompoundSchemaV1 *destination) {
  return ConvertRecord<kTextDown>(source, destination);
}
int FieldMappingToCurrent(ZQFieldMappingV1 *source, ZQFieldMappingV2 *destination) {
  return ConvertUnion<kMappingUp>(source, destination);
}
int FieldMappingToLegacy(ZQFieldMappingV2 *source, ZQFieldMappingV1 *destination) {
  return ConvertUnion<kMappingDown>(source, destination);
}
int FieldMappingListToCurrent(ZQFieldMappingListV1 *source, ZQFieldMappingListV2 *destination) {
  return ConvertListWith<FieldMappingToCurrent>(source, destination, ListMode::Standard,
                                                ReleaseBy<xdr_ZQFieldMappingV2>);
}
int FieldMappingListToLegacy(ZQFieldMappingListV2 *source, ZQFieldMappingListV1 *destination) {
  return ConvertListWith<FieldMappingToLegacy>(source, destination, ListMode::Standard,
                                               ReleaseBy<xdr_ZQFieldMappingV1>);
}

}  // extern "C"
