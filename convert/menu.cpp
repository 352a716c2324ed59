// Character menus between their first and second generation; menus nest through item values.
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
