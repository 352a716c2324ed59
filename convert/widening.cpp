// Converters between adjacent generations of one name layout: active-link actions 4 and 5,
// filter actions 5 to 8, index definitions and field mappings. The copying ones copy payloads
// bitwise and leave the source to be discarded; filter actions 5 and 6 rewrite (move) as the
// legacy converters do.
#include "convert/convert.h"
#include "convert/engine.h"

#include <initializer_list>

#include "charset/charset.h"

namespace zq::conv {
namespace {

#define AT(T, m) offsetof(T, m)

// What a generation cannot hold of a server item reference: its two assignment lists, released
// from the source (which keeps nothing dangling: arrays null, counts zero).
int ReleaseItemLists(void *source, void *) {
  auto *ref = static_cast<ZQServerItemRef *>(source);
  for (ZQFieldAssignmentList *list : {&ref->firstAssignments, &ref->secondAssignments}) {
    for (uint32_t i = 0; list->items != nullptr && i < list->count; ++i)
      ReleaseBy<xdr_ZQFieldAssignment>(&list->items[i]);
    zq_free(list->items);
    list->items = nullptr;
    list->count = 0;
  }
  return kOk;
}

// The extension generation 6 has no place for, released through the source's pointer.
int ReleaseExtension(void *source, void *) {
  FreeNotifyExtension(static_cast<ZQNotifyExtension **>(source), 1);
  return kOk;
}

// ---- Active-link actions 4 and 5.
using Props3 = ZQIdTextPropertiesV2;
using Props = ZQIdTextProperties;
template <class S, class D>
constexpr Member kPropsRows[] = {
    Copy(AT(S, fieldId), AT(D, fieldId), sizeof(ZQNumericId)),
    Copy(AT(S, text), AT(D, text), sizeof(char *)),
    Copy(AT(S, properties), AT(D, properties), sizeof(ZQPropertyList)),
    Copy(AT(S, firstNumber), AT(D, firstNumber), sizeof(uint32_t)),
    Copy(AT(S, secondNumber), AT(D, secondNumber), sizeof(uint32_t)),
};
constexpr size_t kItemRefV2 = sizeof(ZQServerItemRefV2);
constexpr Member kItemRefUp[] = {Copy(0, 0, kItemRefV2)};
constexpr Member kItemRefDown[] = {Copy(0, 0, kItemRefV2), Nested(0, 0, ReleaseItemLists)};

template <size_t N>
constexpr Member kBlock[] = {Copy(0, 0, N)};

template <class SProps, class DProps, size_t ItemRows, const Member (&ItemRef)[ItemRows]>
struct AlWideRows {
  static constexpr Arm arms[] = {
      Kinds(1, 1, kBlock<sizeof(ZQNamedTextGroup)>),
      Kinds(10, 10, kBlock<sizeof(ZQTwoSchemaAssignments)>),
      Kinds(2, 2, kBlock<sizeof(ZQFieldAssignmentList)>),
      Kinds(7, 7, kBlock<sizeof(ZQFieldRefAssignmentList)>),
      Kinds(3, 3, kBlock<sizeof(char *)>),
      Kinds(15, 16, kBlock<sizeof(char *)>),
      Kinds(17, 17, kBlock<sizeof(ZQActionNumberPair)>),
      Kinds(4, 4, kBlock<sizeof(ZQLongMessage)>),
      Kinds(5, 5, kPropsRows<SProps, DProps>),
      Kinds(6, 6, kBlock<sizeof(ZQExchangeRequest)>),
      Kinds(9, 9, kBlock<sizeof(ZQOperandGroupAction)>),
      Kinds(8, 8, kBlock<sizeof(ZQServerText)>),
      Kinds(13, 13, ItemRef),
      Kinds(14, 14, kBlock<sizeof(ZQFlagByte)>),
  };
};
constexpr UnionTable kAlUp = Union<ZQActiveLinkActionV4, ZQActiveLinkActionV5>(
    AlWideRows<Props3, Props, 1, kItemRefUp>::arms, kOk);
constexpr UnionTable kAlDown = Union<ZQActiveLinkActionV5, ZQActiveLinkActionV4>(
    AlWideRows<Props, Props3, 2, kItemRefDown>::arms, kOk);

// ---- Filter actions 5 and 6 (rewriting).
template <auto Notify, auto Fields, auto Refs, bool Down>
struct FilterRewriteRows {
  static constexpr Member notify[] = {Nested(0, 0, Erased<Notify>)};
  static constexpr Member message[] = {Move(0, 0, sizeof(ZQStatusEntryV1))};
  static constexpr Member pointer[] = {Move(0, 0, sizeof(char *))};
  static constexpr Member fields[] = {Nested(0, 0, Erased<Fields>)};
  static constexpr Member refs[] = {Nested(0, 0, Erased<Refs>)};
  static constexpr Member sql[] = {Move(0, 0, sizeof(ZQServerText))};
  static constexpr Member numbers[] = {Move(0, 0, sizeof(ZQActionNumberPair))};
  static constexpr Arm arms[] = {
      Kinds(0, 0),
      Kinds(1, 1, notify),
      Kinds(2, 2, message),
      Kinds(3, 3, pointer),
      Kinds(5, 5, pointer),
      Kinds(4, 4, fields),
      Kinds(6, 6, refs),
      Kinds(7, 7, sql),
      Kinds(8, 8, numbers),
      // Kinds generation 5 does not know go down bare.
      Down ? Kinds(9, 11) : Refuse(9, 11),
  };
};
using FilterUp = FilterRewriteRows<&TextIdsRecordToV2, &FieldAssignmentListToCurrent,
                                   &FieldRefAssignmentListToCurrent, false>;
using FilterDown = FilterRewriteRows<&TextIdsRecordToV1, &FieldAssignmentListToLegacy,
                                     &FieldRefAssignmentListToLegacy, true>;
constexpr UnionTable kFilter5To6 = Union<ZQFilterActionV5, ZQFilterActionV6>(FilterUp::arms);
constexpr UnionTable kFilter6To5 = Union<ZQFilterActionV6, ZQFilterActionV5>(FilterDown::arms);

// The deep copy down to the legacy notify record: the second text cut to 255 bytes of whole
// characters in a 256-byte buffer, the id list copied.
int CutText255(void *source, void *destination) {
  const char *text = *static_cast<char **>(source);
  char **out = static_cast<char **>(destination);
  *out = nullptr;
  if (text == nullptr) return kOk;
  auto *cut = static_cast<char *>(zq_calloc(1, 256));
  if (cut == nullptr) return kNoMemory;
  int n = CharsetPrefixBytes(text, 255);
  if (n < 0) n = 0;
  CharsetSafeCopy(cut, text, static_cast<size_t>(n));
  cut[n] = '\0';
  *out = cut;
  return kOk;
}
int CopyIds(void *source, void *destination) {
  auto *s = static_cast<ZQNumericIdList *>(source);
  auto *d = static_cast<ZQNumericIdList *>(destination);
  *d = {0, nullptr};
  if (s->count == 0 || s->items == nullptr) return kOk;
  d->items = static_cast<ZQNumericId *>(zq_malloc(sizeof(ZQNumericId) * s->count));
  if (d->items == nullptr) return kNoMemory;
  std::memcpy(d->items, s->items, sizeof(ZQNumericId) * s->count);
  d->count = s->count;
  return kOk;
}
using Notify1 = ZQTextIdsRecordV1;
using Notify2 = ZQTextIdsRecordV2;
constexpr Member kNotifyMove[] = {Move(0, 0, sizeof(Notify1))};
constexpr Member kNotifyCopy[] = {
    DupText(AT(Notify2, name), AT(Notify1, name)),
    Nested(AT(Notify2, text), AT(Notify1, text), CutText255),
    Copy(AT(Notify2, firstNumber), AT(Notify1, firstNumber), sizeof(uint32_t)),
    Copy(AT(Notify2, secondNumber), AT(Notify1, secondNumber), sizeof(uint32_t)),
    Copy(AT(Notify2, id), AT(Notify1, id), sizeof(ZQNumericId)),
    DupText(AT(Notify2, secondText), AT(Notify1, secondText)),
    Copy(AT(Notify2, listMode), AT(Notify1, listMode), sizeof(uint32_t)),
    Nested(AT(Notify2, fieldIds), AT(Notify1, fieldIds), CopyIds),
};
constexpr RecordTable kNotifyToV2 = Record<Notify1, Notify2>(kNotifyMove);
constexpr RecordTable kNotifyToV1 =
    Record<Notify2, Notify1>(kNotifyCopy, ReleaseBy<xdr_ZQTextIdsRecordV1>);

// ---- Filter actions 6, 7 and 8 (copying), kinds below 12.
constexpr size_t kNotifyV2 = sizeof(ZQTextIdsRecordV2);
constexpr Member kNotifyDrop[] = {Copy(0, 0, kNotifyV2),
                                  Nested(AT(ZQTextIdsRecord, extension), 0, ReleaseExtension)};
// Up to generation 8 the id of the reference starts at 0.
constexpr Member kItemRefNoId[] = {Copy(0, 0, AT(ZQServerItemRefV2, id))};

template <size_t NotifyRows, const Member (&NotifyRow)[NotifyRows], size_t SetRows,
          const Member (&Set)[SetRows], const Member (&Refs)[SetRows], size_t ItemRows,
          const Member (&ItemRef)[ItemRows]>
struct FilterCopyRows {
  static constexpr Arm arms[] = {
      Kinds(0, 0),
      Kinds(1, 1, NotifyRow),
      Kinds(2, 2, kBlock<sizeof(ZQStatusEntryV1)>),
      Kinds(3, 3, kBlock<sizeof(char *)>),
      Kinds(5, 5, kBlock<sizeof(char *)>),
      Kinds(11, 11, kBlock<sizeof(char *)>),
      Kinds(8, 8, kBlock<sizeof(ZQActionNumberPair)>),
      Kinds(4, 4, Set),
      Kinds(6, 6, Refs),
      Kinds(7, 7, kBlock<sizeof(ZQServerText)>),
      Kinds(9, 9, ItemRef),
      Kinds(10, 10, kBlock<sizeof(ZQFlagByte)>),
  };
};
constexpr const Member (&kNotifyPrefix)[1] = kBlock<kNotifyV2>;
constexpr const Member (&kNotifyWhole)[1] = kBlock<sizeof(ZQTextIdsRecord)>;
constexpr const Member (&kFields)[1] = kBlock<sizeof(ZQFieldAssignmentList)>;
constexpr const Member (&kRefs)[1] = kBlock<sizeof(ZQFieldRefAssignmentList)>;
constexpr const Member (&kItemRefV2Block)[1] = kBlock<kItemRefV2>;

constexpr UnionTable kFilter6To7 = Union<ZQFilterActionV6, ZQFilterActionV7>(
    FilterCopyRows<1, kNotifyPrefix, 1, kFields, kRefs, 1, kItemRefV2Block>::arms);
constexpr UnionTable kFilter7To6 = Union<ZQFilterActionV7, ZQFilterActionV6>(
    FilterCopyRows<2, kNotifyDrop, 1, kFields, kRefs, 1, kItemRefV2Block>::arms);
constexpr UnionTable kFilter7To8 = Union<ZQFilterActionV7, ZQFilterActionV8>(
    FilterCopyRows<1, kNotifyWhole, 1, kFields, kRefs, 1, kItemRefNoId>::arms);
constexpr UnionTable kFilter8To7 = Union<ZQFilterActionV8, ZQFilterActionV7>(
    FilterCopyRows<1, kNotifyWhole, 1, kFields, kRefs, 2, kItemRefDown>::arms);

// A copying list acts on its source element by element: every kind is checked first, so that a
// refused list leaves its source whole.
template <class L>
int CheckFilterKinds(const L *list) {
  for (uint32_t i = 0; list->items != nullptr && i < list->count; ++i)
    if (list->items[i].kind >= 12) return kUnknownKind;
  return kOk;
}
template <auto Element, class SL, class DL>
int CopyFilterList(SL *source, DL *destination) {
  if (source == nullptr || destination == nullptr) return kNullArgument;
  if (int rc = CheckFilterKinds(source); rc != kOk) {
    std::memset(static_cast<void *>(destination), 0, sizeof *destination);
    return rc;
  }
  return ConvertListWith<Element>(source, destination, ListMode::Copying, nullptr);
}

// ---- Index definitions: count, ids and flag; the current generation's name and number are new.
constexpr size_t kIndexV1 = AT(ZQIndexDefV1, flag) + sizeof(ZQFlagByte);
template <class S, class D>
int CopyIndexList(S *source, D *destination) {
  return ConvertList(
      source, destination,
      [](auto *s, auto *d) {
        std::memcpy(static_cast<void *>(d), static_cast<const void *>(s), kIndexV1);
        return kOk;
      },
      ListMode::CountFirst);
}

// ---- Field mappings between generation 2 and the current one (copying).
constexpr Member kJoin[] = {Copy(0, 0, sizeof(ZQJoinMapping))};
constexpr Member kName[] = {Copy(0, 0, sizeof(ZQName))};
constexpr Arm kMappingUpArms[] = {Kinds(0, 1), Kinds(2, 2, kJoin), Kinds(3, 4, kName)};
constexpr Arm kMappingDownArms[] = {Kinds(0, 1), Kinds(2, 2, kJoin), Kinds(3, 4, kName),
                                    Kinds(5, 5)};
constexpr UnionTable kMappingUp = Union<ZQFieldMappingV2, ZQFieldMapping>(kMappingUpArms);
constexpr UnionTable kMappingDown = Union<ZQFieldMapping, ZQFieldMappingV2>(kMappingDownArms);

// A refused mapping keeps its kind, without payload.
template <const UnionTable &Table, class S, class D>
int ConvertMapping(S *source, D *destination) {
  int rc = ConvertUnion<Table>(source, destination);
  if (rc == kUnknownKind) destination->kind = source->kind;
  return rc;
}

#undef AT

}  // namespace
}  // namespace zq::conv

using namespace zq::conv;

extern "C" {

int ActiveLinkActionV4ToV5(ZQActiveLinkActionV4 *source, ZQActiveLinkActionV5 *destination) {
  return ConvertUnion<kAlUp>(source, destination);
}
int ActiveLinkActionV5ToV4(ZQActiveLinkActionV5 *source, ZQActiveLinkActionV4 *destination) {
  return ConvertUnion<kAlDown>(source, destination);
}
int ActiveLinkActionListV4ToV5(ZQActiveLinkActionListV4 *source,
                               ZQActiveLinkActionListV5 *destination) {
  return ConvertListWith<ActiveLinkActionV4ToV5>(source, destination, ListMode::Copying, nullptr);
}
int ActiveLinkActionListV5ToV4(ZQActiveLinkActionListV5 *source,
                               ZQActiveLinkActionListV4 *destination) {
  return ConvertListWith<ActiveLinkActionV5ToV4>(source, destination, ListMode::Copying, nullptr);
}
int ActiveLinkActionListListV5ToV4(ZQActiveLinkActionListListV5 *source,
                                   ZQActiveLinkActionListListV4 *destination) {
  // The inner arrays are the destination's own: a failure frees them with the outer one.
  return ConvertListWith<ActiveLinkActionListV5ToV4>(
      source, destination, ListMode::Copying, [](void *list) {
        auto *l = static_cast<ZQActiveLinkActionListV4 *>(list);
        zq_free(l->items);
        *l = {0, nullptr};
      });
}
int FilterActionV5ToV6(ZQFilterActionV5 *source, ZQFilterActionV6 *destination) {
  return ConvertUnion<kFilter5To6>(source, destination);
}
int FilterActionV6ToV5(ZQFilterActionV6 *source, ZQFilterActionV5 *destination) {
  return ConvertUnion<kFilter6To5>(source, destination);
}
int TextIdsRecordToV2(ZQTextIdsRecordV1 *source, ZQTextIdsRecordV2 *destination) {
  return ConvertRecord<kNotifyToV2>(source, destination);
}
int TextIdsRecordToV1(ZQTextIdsRecordV2 *source, ZQTextIdsRecordV1 *destination) {
  return ConvertRecord<kNotifyToV1>(source, destination);
}
int FilterActionListV5ToV6(ZQFilterActionListV5 *source, ZQFilterActionListV6 *destination) {
  return ConvertListWith<FilterActionV5ToV6>(source, destination, ListMode::Standard,
                                             ReleaseBy<xdr_ZQFilterActionV6>);
}
int FilterActionListV6ToV5(ZQFilterActionListV6 *source, ZQFilterActionListV5 *destination) {
  return ConvertListWith<FilterActionV6ToV5>(source, destination, ListMode::Standard,
                                             ReleaseBy<xdr_ZQFilterActionV5>);
}
int FilterActionV6ToV7(ZQFilterActionV6 *source, ZQFilterActionV7 *destination) {
  return ConvertUnion<kFilter6To7>(source, destination);
}
int FilterActionV7ToV6(ZQFilterActionV7 *source, ZQFilterActionV6 *destination) {
  return ConvertUnion<kFilter7To6>(source, destination);
}
int FilterActionV7ToV8(ZQFilterActionV7 *source, ZQFilterActionV8 *destination) {
  return ConvertUnion<kFilter7To8>(source, destination);
}
int FilterActionV8ToV7(ZQFilterActionV8 *source, ZQFilterActionV7 *destination) {
  return ConvertUnion<kFilter8To7>(source, destination);
}
int FilterActionListV6ToV7(ZQFilterActionListV6 *source, ZQFilterActionListV7 *destination) {
  return CopyFilterList<FilterActionV6ToV7>(source, destination);
}
int FilterActionListV7ToV6(ZQFilterActionListV7 *source, ZQFilterActionListV6 *destination) {
  return CopyFilterList<FilterActionV7ToV6>(source, destination);
}
int FilterActionListV7ToV8(ZQFilterActionListV7 *source, ZQFilterActionListV8 *destination) {
  return CopyFilterList<FilterActionV7ToV8>(source, destination);
}
int FilterActionListV8ToV7(ZQFilterActionListV8 *source, ZQFilterActionListV7 *destination) {
  return CopyFilterList<FilterActionV8ToV7>(source, destination);
}
int IndexDefListToCurrent(ZQIndexDefListV1 *source, ZQIndexDefList *destination) {
  return CopyIndexList(source, destination);
}
int IndexDefListToLegacy(ZQIndexDefList *source, ZQIndexDefListV1 *destination) {
  return CopyIndexList(source, destination);
}
int IndexDefListListToCurrent(ZQIndexDefListListV1 *source, ZQIndexDefListList *destination) {
  return ConvertListWith<IndexDefListToCurrent>(source, destination, ListMode::CountFirst, nullptr);
}
int IndexDefListListToLegacy(ZQIndexDefListList *source, ZQIndexDefListListV1 *destination) {
  return ConvertListWith<IndexDefListToLegacy>(source, destination, ListMode::CountFirst, nullptr);
}
int FieldMappingToV2(ZQFieldMapping *source, ZQFieldMappingV2 *destination) {
  return ConvertMapping<kMappingDown>(source, destination);
}
int FieldMappingV2ToCurrent(ZQFieldMappingV2 *source, ZQFieldMapping *destination) {
  return ConvertMapping<kMappingUp>(source, destination);
}
int FieldMappingListToV2(ZQFieldMappingList *source, ZQFieldMappingListV2 *destination) {
  return ConvertListWith<FieldMappingToV2>(source, destination, ListMode::CountFirst, nullptr);
}
int FieldMappingListV2ToCurrent(ZQFieldMappingListV2 *source, ZQFieldMappingList *destination) {
  return ConvertListWith<FieldMappingV2ToCurrent>(source, destination, ListMode::CountFirst,
                                                  nullptr);
}

}  // extern "C"
