// Field limits between generations 4 and 5 (converted) and 5 and 6 (copied), by data type.
#include "convert/convert.h"
#include "convert/engine.h"

namespace zq::conv {
namespace {

#define AT(T, m) offsetof(T, m)

// ---- Character limits (data type 4): the text moves.
template <class S, class D, Member NameRow>
constexpr Member kCharRows[] = {
    Copy(AT(S, numberA), AT(D, numberA), sizeof(uint32_t)),
    Copy(AT(S, numberB), AT(D, numberB), sizeof(uint32_t)),
    Copy(AT(S, numberC), AT(D, numberC), sizeof(uint32_t)),
    Copy(AT(S, numberD), AT(D, numberD), sizeof(uint32_t)),
    NameRow,
    Move(AT(S, text), AT(D, text), sizeof(char *)),
};
using Char3 = ZQCharLimitV3;
using Char4 = ZQCharLimitV4;
constexpr RecordTable kCharUp = Record<Char3, Char4>(
    kCharRows<Char3, Char4, NameUpAt(AT(Char3, name), AT(Char4, name), sizeof(ZQLegacyName))>);
constexpr RecordTable kCharDown =
    Record<Char4, Char3>(kCharRows<Char4, Char3, NameDownAt(AT(Char4, name), AT(Char3, name))>);

// ---- Table limits (data type 33).
template <class S, class D, Member NameRow, auto Node>
constexpr Member kTableRows[] = {
    Copy(AT(S, numberA), AT(D, numberA), sizeof(uint32_t)),
    Copy(AT(S, numberB), AT(D, numberB), sizeof(uint32_t)),
    Copy(AT(S, server), AT(D, server), sizeof(ZQServerName)),
    NameRow,
    Nested(AT(S, qualifier), AT(D, qualifier), Erased<Node>),
};
using Table2 = ZQTableLimitV2;
using Table3 = ZQTableLimitV3;
constexpr RecordTable kTableUp = Record<Table2, Table3>(
    kTableRows<Table2, Table3,
               NameUpAt(AT(Table2, schema), AT(Table3, schema), sizeof(ZQLegacyName)),
               &QualifierToCurrent>);
constexpr RecordTable kTableDown = Record<Table3, Table2>(
    kTableRows<Table3, Table2, NameDownAt(AT(Table3, schema), AT(Table2, schema)),
               &QualifierToLegacy>);

// ---- Enumerations (data types 6 and 8): the legacy generation has plain name lists only.
int EnumUp(void *source, void *destination) {
  auto *names = static_cast<ZQLegacyNameList *>(source);
  auto *limit = static_cast<ZQEnumLimitV1 *>(destination);
  limit->style = 1;
  return NameListToCurrent(names, &limit->u.names);
}
int EnumDown(void *source, void *destination) {
  auto *limit = static_cast<ZQEnumLimitV1 *>(source);
  if (limit->style != 1) return kCannotHold;
  return NameListToLegacy(&limit->u.names, static_cast<ZQLegacyNameList *>(destination));
}

// ---- Column limits (data type 34): the current generation has a number more, before the last.
using Column1 = ZQColumnLimitV1;
using Column = ZQColumnLimit;
constexpr Member kColumnUp[] = {
    Copy(AT(Column1, firstId), AT(Column, firstId), sizeof(ZQNumericId)),
    Copy(AT(Column1, secondId), AT(Column, secondId), sizeof(ZQNumericId)),
    Copy(AT(Column1, numberA), AT(Column, numberB), sizeof(uint32_t)),
};
constexpr Member kColumnDown[] = {
    Copy(AT(Column, firstId), AT(Column1, firstId), sizeof(ZQNumericId)),
    Copy(AT(Column, secondId), AT(Column1, secondId), sizeof(ZQNumericId)),
    Copy(AT(Column, numberB), AT(Column1, numberA), sizeof(uint32_t)),
};

template <size_t N>
constexpr Member kBlock[] = {Copy(0, 0, N)};

template <auto Char, Step Enum, auto Table, const Member (&Columns)[3], bool Up>
struct LimitRows {
  static constexpr Member character[] = {Nested(0, 0, Erased<Char>)};
  static constexpr Member enumeration[] = {Nested(0, 0, Enum)};
  static constexpr Member decimal[] = {Move(0, 0, sizeof(ZQDecimalLimit))};
  static constexpr Member table[] = {Nested(0, 0, Erased<Table>)};
  static constexpr Arm arms[] = {
      Kinds(0, 0),
      Kinds(7, 7),
      Kinds(9, 9),
      Kinds(2, 2, kBlock<sizeof(ZQIntegerLimit)>),
      Kinds(11, 11, kBlock<sizeof(ZQAttachLimitV1)>),
      Kinds(3, 3, kBlock<sizeof(ZQRealLimit)>),
      Kinds(4, 4, character),
      Kinds(5, 5, kBlock<sizeof(ZQDiaryLimit)>),
      Kinds(6, 6, enumeration),
      Kinds(8, 8, enumeration),
      Kinds(10, 10, decimal),
      Kinds(33, 33, table),
      Kinds(34, 34, Columns),
      // Views and displays have no legacy form; going up their number starts at 0.
      Up ? Kinds(42, 43) : Refuse(42, 43),
  };
};
constexpr UnionTable kLimitUp = Union<ZQFieldLimitV4, ZQFieldLimitV5>(
    LimitRows<&FieldLimitType4ToCurrent, EnumUp, &FieldLimitType33ToCurrent, kColumnUp,
              true>::arms);
constexpr UnionTable kLimitDown = Union<ZQFieldLimitV5, ZQFieldLimitV4>(
    LimitRows<&FieldLimitType4ToLegacy, EnumDown, &FieldLimitType33ToLegacy, kColumnDown,
              false>::arms);

// ---- Generations 5 and 6: alike but for the second schema and server of data type 33. Their
// limits are copied; a failed copy keeps the data type and plain members and owns nothing.
constexpr size_t kCommonReach = sizeof(ZQFieldLimitV5::u);
// Up to the end of the server only: the padding after it would land in the second schema.
constexpr size_t kTableReach = AT(ZQTableLimitV3, server) + sizeof(ZQServerName);
static_assert(kTableReach <= AT(ZQTableLimitV4, secondSchema));

template <class S, class D>
int CopyLimit(const S *source, D *destination) {
  if (source == nullptr || destination == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  destination->dataType = source->dataType;
  auto &d = destination->u;
  const auto &s = source->u;
  switch (source->dataType) {
    case 6:
    case 8:
      return CopyFieldLimitType6(&d.enumeration, &s.enumeration);
    case 10:
      return CopyFieldLimitType10(&d.decimal, &s.decimal);
    case 12:
      return CopyFieldLimitType12(&d.currency, &s.currency);
    case 33:
      std::memcpy(static_cast<void *>(&d.table), &s.table, kTableReach);
      return CopyQualifierStruct(&d.table.qualifier, &s.table.qualifier);
    case 4: {
      std::memcpy(static_cast<void *>(&d), &s, kCommonReach);
      char *&text = d.character.text;
      if (text == nullptr) return kOk;
      text = zq_strdup(text);
      return text != nullptr ? kOk : kNoMemory;
    }
    default:
      std::memcpy(static_cast<void *>(&d), &s, kCommonReach);
      return kOk;
  }
}

#undef AT

}  // namespace
}  // namespace zq::conv

using namespace zq::conv;

extern "C" {

int FieldLimitToCurrent(ZQFieldLimitV4 *source, ZQFieldLimitV5 *destination) {
  return ConvertUnion<kLimitUp>(source, destination);
}
int FieldLimitToLegacy(ZQFieldLimitV5 *source, ZQFieldLimitV4 *destination) {
  return ConvertUnion<kLimitDown>(source, destination);
}
int FieldLimitListToCurrent(ZQFieldLimitListV4 *source, ZQFieldLimitListV5 *destination) {
  return ConvertListWith<FieldLimitToCurrent>(source, destination, ListMode::Standard,
                                              ReleaseBy<xdr_ZQFieldLimitV5>);
}
int FieldLimitListToLegacy(ZQFieldLimitListV5 *source, ZQFieldLimitListV4 *destination) {
  return ConvertListWith<FieldLimitToLegacy>(source, destination, ListMode::Standard,
                                             ReleaseBy<xdr_ZQFieldLimitV4>);
}
int FieldLimitType4ToCurrent(ZQCharLimitV3 *source, ZQCharLimitV4 *destination) {
  return ConvertRecord<kCharUp>(source, destination);
}
int FieldLimitType4ToLegacy(ZQCharLimitV4 *source, ZQCharLimitV3 *destination) {
  return ConvertRecord<kCharDown>(source, destination);
}
int FieldLimitType33ToCurrent(ZQTableLimitV2 *source, ZQTableLimitV3 *destination) {
  return ConvertRecord<kTableUp>(source, destination);
}
int FieldLimitType33ToLegacy(ZQTableLimitV3 *source, ZQTableLimitV2 *destination) {
  return ConvertRecord<kTableDown>(source, destination);
}

}  // extern "C"

extern "C" {

int FieldLimitV5ToV6(ZQFieldLimitV5 *source, ZQFieldLimitV6 *destination) {
  return CopyLimit(source, destination);
}
int FieldLimitV6ToV5(ZQFieldLimitV6 *source, ZQFieldLimitV5 *destination) {
  return CopyLimit(source, destination);
}
int FieldLimitListV5ToV6(ZQFieldLimitListV5 *source, ZQFieldLimitListV6 *destination) {
  return ConvertListWith<FieldLimitV5ToV6>(source, destination, ListMode::Standard,
                                           ReleaseBy<xdr_ZQFieldLimitV6>);
}
int FieldLimitListV6ToV5(ZQFieldLimitListV6 *source, ZQFieldLimitListV5 *destination) {
  return ConvertListWith<FieldLimitV6ToV5>(source, destination, ListMode::Standard,
                                           ReleaseBy<xdr_ZQFieldLimitV5>);
}

}  // extern "C"
