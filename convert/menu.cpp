// Character menus between their first and second generation (converted) and their second and
// third (copied); menus nest through item values.
#include "convert/convert.h"
#include "convert/engine.h"

namespace zq::conv {
namespace {

#define AT(T, m) offsetof(T, m)

// ---- Queries: one id in the legacy form, five in the current one.
template <class S, class D, Member NameRow, Member FirstId, auto Node>
constexpr Member kQueryRows[] = {
    Copy(AT(S, server), AT(D, server), sizeof(ZQServerName)),
    FirstId,
    Copy(AT(S, numberA), AT(D, numberA), sizeof(ZQNumericId)),
    Copy(AT(S, flag), AT(D, flag), sizeof(ZQFlagByte)),
    NameRow,
    Nested(AT(S, qualifier), AT(D, qualifier), Erased<Node>),
};
using Query1 = ZQCharMenuQueryV1;
using Query2 = ZQCharMenuQueryV2;
constexpr RecordTable kQueryUp = Record<Query1, Query2>(
    kQueryRows<
        Query1, Query2, NameUpAt(AT(Query1, schema), AT(Query2, schema), sizeof(ZQLegacyName)),
        Copy(AT(Query1, fieldId), AT(Query2, fieldIds), sizeof(ZQNumericId)), &QualifierToCurrent>,
    ReleaseBy<xdr_ZQCharMenuQueryV2>);
constexpr RecordTable kQueryDown = Record<Query2, Query1>(
    kQueryRows<Query2, Query1, NameDownAt(AT(Query2, schema), AT(Query1, schema)),
               Copy(AT(Query2, fieldIds), AT(Query1, fieldId), sizeof(ZQNumericId)),
               &QualifierToLegacy>,
    ReleaseBy<xdr_ZQCharMenuQueryV1>);

// ---- SQL menus: the first number is the first of five, the second the last member.
using Sql1 = ZQCharMenuSQLV1;
using Sql2 = ZQCharMenuSQL;
constexpr Member kSqlUp[] = {
    Copy(AT(Sql1, server), AT(Sql2, server), sizeof(ZQServerName)),
    Move(AT(Sql1, sql), AT(Sql2, sql), sizeof(char *)),
    Copy(AT(Sql1, numberA), AT(Sql2, numbers), sizeof(int32_t)),
    Copy(AT(Sql1, numberB), AT(Sql2, last), sizeof(int32_t)),
};
constexpr Member kSqlDown[] = {
    Copy(AT(Sql2, server), AT(Sql1, server), sizeof(ZQServerName)),
    Move(AT(Sql2, sql), AT(Sql1, sql), sizeof(char *)),
    Copy(AT(Sql2, numbers), AT(Sql1, numberA), sizeof(int32_t)),
    Copy(AT(Sql2, last), AT(Sql1, numberB), sizeof(int32_t)),
};

// ---- The menu union. Kinds 5 and 6 have no legacy form.
template <auto Items, auto Query, const Member (&Sql)[4]>
struct MenuRows {
  static constexpr Member items[] = {Nested(0, 0, Erased<Items>)};
  static constexpr Member query[] = {Nested(0, 0, Erased<Query>)};
  static constexpr Member file[] = {Move(0, 0, sizeof(ZQCharMenuFile))};
  static constexpr Arm arms[] = {
      Kinds(0, 0), Kinds(1, 1, items), Kinds(2, 2, query), Kinds(3, 3, file), Kinds(4, 4, Sql),
  };
};
constexpr UnionTable kMenuUp = Union<ZQCharMenuV1, ZQCharMenuV2>(
    MenuRows<&CharMenuItemListToCurrent, &CharMenuQueryToCurrent, kSqlUp>::arms);
constexpr UnionTable kMenuDown = Union<ZQCharMenuV2, ZQCharMenuV1>(
    MenuRows<&CharMenuItemListToLegacy, &CharMenuQueryToLegacy, kSqlDown>::arms);

// ---- Item values: texts duplicated (the source keeps its own), child menus converted.
template <class DChild, auto Menu>
struct ValueRows {
  static constexpr Member text[] = {DupText(0, 0)};
  static constexpr Member child[] = {Child(0, 0, sizeof(DChild), Erased<Menu>)};
  static constexpr Arm arms[] = {Kinds(0, 0), Kinds(1, 1, text), Kinds(2, 2, child)};
};
constexpr UnionTable kValueUp = Union<ZQCharMenuItemValueV1, ZQCharMenuItemValueV2>(
    ValueRows<ZQCharMenuV2, &CharMenuToCurrent>::arms);
constexpr UnionTable kValueDown = Union<ZQCharMenuItemValueV2, ZQCharMenuItemValueV1>(
    ValueRows<ZQCharMenuV1, &CharMenuToLegacy>::arms);

// ---- Items.
template <class S, class D, Member Label, auto Value>
constexpr Member kItemRows[] = {Label, Nested(AT(S, value), AT(D, value), Erased<Value>)};
constexpr RecordTable kItemUp = Record<ZQCharMenuItemV1, ZQCharMenuItemV2>(
    kItemRows<ZQCharMenuItemV1, ZQCharMenuItemV2,
              NameUpAt(AT(ZQCharMenuItemV1, label), AT(ZQCharMenuItemV2, label),
                       sizeof(ZQLegacyName)),
              &CharMenuItemValueToCurrent>);
constexpr RecordTable kItemDown = Record<ZQCharMenuItemV2, ZQCharMenuItemV1>(
    kItemRows<ZQCharMenuItemV2, ZQCharMenuItemV1,
              NameDownAt(AT(ZQCharMenuItemV2, label), AT(ZQCharMenuItemV1, label)),
              &CharMenuItemValueToLegacy>);

// ---- Generations 2 and 3 copy: the source keeps everything but the field-value lists of kind 5.

// A deep copy (destination first) run as a row.
template <class T, int (*F)(T *, const T *)>
int DeepCopy(void *source, void *destination) {
  return F(static_cast<T *>(destination), static_cast<const T *>(source));
}

// The generation-3 query is the generation-2 one with a second schema and server after it.
using Query3 = ZQCharMenuQueryV3;
static_assert(AT(Query2, qualifier) == AT(Query3, qualifier) &&
              AT(Query2, fieldIds) == AT(Query3, fieldIds) && AT(Query2, flag) == AT(Query3, flag));
// Up to the end of the flag only: the padding after it would land in the second schema.
constexpr Member kQueryCopy[] = {
    Copy(0, 0, AT(Query2, qualifier)),
    Nested(AT(Query2, qualifier), AT(Query3, qualifier),
           DeepCopy<ZQQualifierStruct, CopyQualifierStruct>),
    Copy(AT(Query2, fieldIds), AT(Query3, fieldIds),
         AT(Query2, flag) + sizeof(ZQFlagByte) - AT(Query2, fieldIds)),
};
constexpr RecordTable kQueryToV3 = Record<Query2, Query3>(kQueryCopy);
constexpr RecordTable kQueryToV2 = Record<Query3, Query2>(kQueryCopy);

using File = ZQCharMenuFile;
using Fields = ZQCharMenuFieldsV1;
template <auto Items, auto Query>
struct CopiedMenuRows {
  static constexpr Member items[] = {Nested(0, 0, Erased<Items>)};
  static constexpr Member query[] = {Nested(0, 0, Erased<Query>)};
  static constexpr Member file[] = {
      Copy(AT(File, number), AT(File, number), sizeof(uint32_t)),
      DupText(AT(File, fileName), AT(File, fileName)),
  };
  static constexpr Member sql[] = {
      Copy(AT(Sql2, server), AT(Sql2, server), sizeof(ZQServerName)),
      DupText(AT(Sql2, sql), AT(Sql2, sql)),
      Copy(AT(Sql2, numbers), AT(Sql2, numbers), sizeof(Sql2::numbers)),
      Copy(AT(Sql2, last), AT(Sql2, last), sizeof(int32_t)),
  };
  // The field-value lists move only once the qualifiers are copied: a failure leaves the
  // source whole.
  static constexpr Member fields[] = {
      Copy(AT(Fields, name), AT(Fields, name), sizeof(ZQName)),
      Nested(AT(Fields, qualifiers), AT(Fields, qualifiers),
             DeepCopy<ZQQualifierList, CopyQualifierList>),
      Move(AT(Fields, first), AT(Fields, first), sizeof(ZQFieldValueList)),
      Move(AT(Fields, second), AT(Fields, second), sizeof(ZQFieldValueList)),
  };
  static constexpr Member server[] = {Copy(0, 0, sizeof(ZQCharMenuKind6V1))};
  static constexpr Arm arms[] = {
      Kinds(0, 0),      Kinds(1, 1, items),  Kinds(2, 2, query),  Kinds(3, 3, file),
      Kinds(4, 4, sql), Kinds(5, 5, fields), Kinds(6, 6, server),
  };
};
// Kinds above 6 keep their kind and carry nothing.
constexpr UnionTable kMenuToV3 = Union<ZQCharMenuV2, ZQCharMenuV3>(
    CopiedMenuRows<&CharMenuItemListV2ToV3, &CharMenuQueryV2ToV3>::arms, kOk);
constexpr UnionTable kMenuToV2 = Union<ZQCharMenuV3, ZQCharMenuV2>(
    CopiedMenuRows<&CharMenuItemListV3ToV2, &CharMenuQueryV3ToV2>::arms, kOk);

// Item types other than 1 and 2 keep their type and carry nothing.
constexpr UnionTable kValueToV3 = Union<ZQCharMenuItemValueV2, ZQCharMenuItemValueV3>(
    ValueRows<ZQCharMenuV3, &CharMenuV2ToV3>::arms, kOk);
constexpr UnionTable kValueToV2 = Union<ZQCharMenuItemValueV3, ZQCharMenuItemValueV2>(
    ValueRows<ZQCharMenuV2, &CharMenuV3ToV2>::arms, kOk);
int ValueToV3(void *source, void *destination) {
  return ConvertUnion<kValueToV3>(source, destination);
}
int ValueToV2(void *source, void *destination) {
  return ConvertUnion<kValueToV2>(source, destination);
}

template <class S, class D, Step Value>
constexpr Member kCopiedItemRows[] = {
    Copy(AT(S, label), AT(D, label), sizeof(ZQName)),
    Nested(AT(S, value), AT(D, value), Value),
};
constexpr RecordTable kItemToV3 = Record<ZQCharMenuItemV2, ZQCharMenuItemV3>(
    kCopiedItemRows<ZQCharMenuItemV2, ZQCharMenuItemV3, ValueToV3>);
constexpr RecordTable kItemToV2 = Record<ZQCharMenuItemV3, ZQCharMenuItemV2>(
    kCopiedItemRows<ZQCharMenuItemV3, ZQCharMenuItemV2, ValueToV2>);

#undef AT

}  // namespace
}  // namespace zq::conv

using namespace zq::conv;

extern "C" {

int CharMenuToCurrent(ZQCharMenuV1 *source, ZQCharMenuV2 *destination) {
  return ConvertUnion<kMenuUp>(source, destination);
}
int CharMenuToLegacy(ZQCharMenuV2 *source, ZQCharMenuV1 *destination) {
  return ConvertUnion<kMenuDown>(source, destination);
}
int CharMenuItemListToCurrent(ZQCharMenuItemListV1 *source, ZQCharMenuItemListV2 *destination) {
  return ConvertListWith<CharMenuItemToCurrent>(source, destination, ListMode::Standard,
                                                ReleaseBy<xdr_ZQCharMenuItemV2>);
}
int CharMenuItemListToLegacy(ZQCharMenuItemListV2 *source, ZQCharMenuItemListV1 *destination) {
  return ConvertListWith<CharMenuItemToLegacy>(source, destination, ListMode::Standard,
                                               ReleaseBy<xdr_ZQCharMenuItemV1>);
}
int CharMenuItemToCurrent(ZQCharMenuItemV1 *source, ZQCharMenuItemV2 *destination) {
  return ConvertRecord<kItemUp>(source, destination);
}
int CharMenuItemToLegacy(ZQCharMenuItemV2 *source, ZQCharMenuItemV1 *destination) {
  return ConvertRecord<kItemDown>(source, destination);
}
int CharMenuItemValueToCurrent(ZQCharMenuItemValueV1 *source, ZQCharMenuItemValueV2 *destination) {
  return ConvertUnion<kValueUp>(source, destination);
}
int CharMenuItemValueToLegacy(ZQCharMenuItemValueV2 *source, ZQCharMenuItemValueV1 *destination) {
  return ConvertUnion<kValueDown>(source, destination);
}
int CharMenuQueryToCurrent(ZQCharMenuQueryV1 *source, ZQCharMenuQueryV2 *destination) {
  return ConvertRecord<kQueryUp>(source, destination);
}
int CharMenuQueryToLegacy(ZQCharMenuQueryV2 *source, ZQCharMenuQueryV1 *destination) {
  return ConvertRecord<kQueryDown>(source, destination);
}

}  // extern "C"

extern "C" {

int CharMenuV2ToV3(ZQCharMenuV2 *source, ZQCharMenuV3 *destination) {
  return ConvertUnion<kMenuToV3>(source, destination);
}
int CharMenuV3ToV2(ZQCharMenuV3 *source, ZQCharMenuV2 *destination) {
  return ConvertUnion<kMenuToV2>(source, destination);
}
int CharMenuQueryV2ToV3(ZQCharMenuQueryV2 *source, ZQCharMenuQueryV3 *destination) {
  return ConvertRecord<kQueryToV3>(source, destination);
}
int CharMenuQueryV3ToV2(ZQCharMenuQueryV3 *source, ZQCharMenuQueryV2 *destination) {
  return ConvertRecord<kQueryToV2>(source, destination);
}
int CharMenuItemV2ToV3(ZQCharMenuItemV2 *source, ZQCharMenuItemV3 *destination) {
  return ConvertRecord<kItemToV3>(source, destination);
}
int CharMenuItemV3ToV2(ZQCharMenuItemV3 *source, ZQCharMenuItemV2 *destination) {
  return ConvertRecord<kItemToV2>(source, destination);
}
int CharMenuItemListV2ToV3(ZQCharMenuItemListV2 *source, ZQCharMenuItemListV3 *destination) {
  return ConvertListWith<CharMenuItemV2ToV3>(source, destination, ListMode::Standard,
                                             ReleaseBy<xdr_ZQCharMenuItemV3>);
}
int CharMenuItemListV3ToV2(ZQCharMenuItemListV3 *source, ZQCharMenuItemListV2 *destination) {
  return ConvertListWith<CharMenuItemV3ToV2>(source, destination, ListMode::Standard,
                                             ReleaseBy<xdr_ZQCharMenuItemV2>);
}

}  // extern "C"
