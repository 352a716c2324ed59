// Small records between their legacy and current layouts: entry-list items, container owners,
// references and summaries, export items, users and groups; and the raw prefix copies.
#include "charset/charset_bounds.h"
#include "convert/convert.h"
#include "convert/engine.h"

namespace zq::conv {
namespace {

#define AT(T, m) offsetof(T, m)

constexpr size_t kLegacyText = sizeof(ZQLegacyName);

// ---- Container owner objects and export items: a type and a name (export items leave their
// element names with the source).
template <size_t SourceType, size_t SourceName, size_t Type, size_t Name>
constexpr Member kTypeNameUp[] = {
    Copy(SourceType, Type, sizeof(uint32_t)),
    NameUpAt(SourceName, Name, kLegacyText),
};
template <size_t SourceType, size_t SourceName, size_t Type, size_t Name>
constexpr Member kTypeNameDown[] = {
    Copy(SourceType, Type, sizeof(uint32_t)),
    NameDownAt(SourceName, Name),
};
using Owner1 = ZQContainerOwnerObjV1;
using Owner = ZQContainerOwnerObj;
constexpr RecordTable kOwnerUp = Record<Owner1, Owner>(
    kTypeNameUp<AT(Owner1, ownerType), AT(Owner1, ownerName), AT(Owner, ownerType),
                AT(Owner, ownerName)>);
constexpr RecordTable kOwnerDown = Record<Owner, Owner1>(
    kTypeNameDown<AT(Owner, ownerType), AT(Owner, ownerName), AT(Owner1, ownerType),
                  AT(Owner1, ownerName)>);
using Export1 = ZQExportItemV1;
using Export = ZQExportItem;
constexpr RecordTable kExportUp = Record<Export1, Export>(
    kTypeNameUp<AT(Export1, type), AT(Export1, name), AT(Export, type), AT(Export, name)>);
constexpr RecordTable kExportDown = Record<Export, Export1>(
    kTypeNameDown<AT(Export, type), AT(Export, name), AT(Export1, type), AT(Export1, name)>);

// ---- References: the union first; label, description and type move only once it converted.
using RefUnion1 = ZQReferenceUnionV1;
using RefUnion = ZQReferenceUnion;
constexpr Member kNameUp[] = {NameUpAt(0, 0, kLegacyText)};
constexpr Member kNameDown[] = {NameDownAt(0, 0)};
constexpr Member kExternal[] = {Move(0, 0, sizeof(ZQExtReferenceStruct))};
constexpr Arm kUnionUpArms[] = {Kinds(0, 0, kNameUp), Kinds(1, 1, kExternal)};
constexpr Arm kUnionDownArms[] = {Kinds(0, 0, kNameDown), Kinds(1, 1, kExternal)};
constexpr UnionTable kUnionUp = Union<RefUnion1, RefUnion>(kUnionUpArms);
constexpr UnionTable kUnionDown = Union<RefUnion, RefUnion1>(kUnionDownArms);

template <class S, class D, auto Target>
constexpr Member kReferenceRows[] = {
    Nested(AT(S, target), AT(D, target), Erased<Target>),
    Move(AT(S, label), AT(D, label), sizeof(char *)),
    Move(AT(S, description), AT(D, description), sizeof(char *)),
    Move(AT(S, referenceType), AT(D, referenceType), sizeof(uint32_t)),
};
using Ref1 = ZQReferenceStructV1;
using Ref = ZQReferenceStruct;
constexpr RecordTable kReferenceUp =
    Record<Ref1, Ref>(kReferenceRows<Ref1, Ref, &ReferenceUnionToCurrent>);
constexpr RecordTable kReferenceDown =
    Record<Ref, Ref1>(kReferenceRows<Ref, Ref1, &ReferenceUnionToLegacy>);

// ---- Users: generations 2, 3 and 4 share one layout; the text moves or is duplicated.
using User = ZQUserInfoV2;
template <Member TextRow>
constexpr Member kUserRows[] = {
    SlotText(AT(User, name), AT(User, name), kLegacyText),
    Copy(AT(User, firstTime), AT(User, firstTime), sizeof(ZQTimestamp)),
    Copy(AT(User, secondTime), AT(User, secondTime), sizeof(ZQTimestamp)),
    Copy(AT(User, number), AT(User, number), sizeof(uint32_t)),
    TextRow,
};
constexpr RecordTable kUserMoved =
    Record<User, User>(kUserRows<Move(AT(User, text), AT(User, text), sizeof(char *))>);
constexpr RecordTable kUserCopied =
    Record<User, User>(kUserRows<DupText(AT(User, text), AT(User, text))>);

int UserCopied(void *source, void *destination) {
  return ConvertRecord<kUserCopied>(source, destination);
}


// ---- Groups: the name list copied; up, the added number tells group 7.
template <class S, class D>
int GroupCopy(void *source, void *destination) {
  auto *s = static_cast<S *>(source);
  auto *d = static_cast<D *>(destination);
  d->groupId = s->groupId;
  d->type = s->type;
  if constexpr (requires { d->category; }) d->category = s->groupId == 7 ? 1 : 0;
  return CopyLegacyNameList(&d->names, &s->names);
}

}  // namespace
}  // namespace zq::conv

using namespace zq::conv;

extern "C" int EntryListItemV2ToCurrent(ZQEntryListItemV2 *source,
                                        ZQEntryListItem *destination) {
  if (source == nullptr || destination == nullptr) return kNullArgument;
  *destination = *source;
  std::memset(static_cast<void *>(source), 0, sizeof *source);
  return kOk;
}

extern "C" int EntryListItemToV2(ZQEntryListItem *source, ZQEntryListItemV2 *destination) {
  if (source == nullptr || destination == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  // At most 128 bytes of whole characters: the 129th byte of the buffer ends the text.
  constexpr size_t kText = 129;
  auto *text = static_cast<char *>(zq_calloc(1, kText));
  if (text == nullptr) return kNoMemory;
  if (source->text != nullptr) CharsetSafeCopy(text, source->text, kText - 1);
  text[kText - 1] = '\0';
  destination->text = text;
  destination->entryId = source->entryId;
  source->entryId = {0, nullptr};
  return kOk;
}

extern "C" int EntryListV2ToCurrent(ZQEntryListV2 *source, ZQEntryList *destination) {
  return ConvertListWith<&EntryListItemV2ToCurrent>(source, destination, ListMode::Standard,
                                                    &ReleaseBy<xdr_ZQEntryListItem>);
}

extern "C" int EntryListToV2(ZQEntryList *source, ZQEntryListV2 *destination) {
  return ConvertListWith<&EntryListItemToV2>(source, destination, ListMode::Standard,
                                             &ReleaseBy<xdr_ZQEntryListItemV2>);
}

extern "C" int ContainerOwnerObjToCurrent(ZQContainerOwnerObjV1 *source,
                                          ZQContainerOwnerObj *destination) {
  return ConvertRecord<kOwnerUp>(source, destination);
}
extern "C" int ContainerOwnerObjToLegacy(ZQContainerOwnerObj *source,
                                         ZQContainerOwnerObjV1 *destination) {
  return ConvertRecord<kOwnerDown>(source, destination);
}
extern "C" int ContainerOwnerObjListToCurrent(ZQContainerOwnerObjListV1 *source,
                                              ZQContainerOwnerObjList *destination) {
  return ConvertListWith<&ContainerOwnerObjToCurrent>(source, destination, ListMode::Standard,
                                                      nullptr);
}
extern "C" int ContainerOwnerObjListToLegacy(ZQContainerOwnerObjList *source,
                                             ZQContainerOwnerObjListV1 *destination) {
  return ConvertListWith<&ContainerOwnerObjToLegacy>(source, destination, ListMode::Standard,
                                                     nullptr);
}

extern "C" int ReferenceUnionToCurrent(ZQReferenceUnionV1 *source, ZQReferenceUnion *destination) {
  return ConvertUnion<kUnionUp>(source, destination);
}
extern "C" int ReferenceUnionToLegacy(ZQReferenceUnion *source, ZQReferenceUnionV1 *destination) {
  return ConvertUnion<kUnionDown>(source, destination);
}
extern "C" int ReferenceStructToCurrent(ZQReferenceStructV1 *source,
                                        ZQReferenceStruct *destination) {
  return ConvertRecord<kReferenceUp>(source, destination);
}
extern "C" int ReferenceStructToLegacy(ZQReferenceStruct *source,
                                       ZQReferenceStructV1 *destination) {
  return ConvertRecord<kReferenceDown>(source, destination);
}
extern "C" int ReferenceListToCurrent(ZQReferenceListV1 *source, ZQReferenceList *destination) {
  return ConvertListWith<&ReferenceStructToCurrent>(source, destination, ListMode::Standard,
                                                    &ReleaseBy<xdr_ZQReferenceStruct>);
}
extern "C" int ReferenceListToLegacy(ZQReferenceList *source, ZQReferenceListV1 *destination) {
  return ConvertListWith<&ReferenceStructToLegacy>(source, destination, ListMode::Standard,
                                                   &ReleaseBy<xdr_ZQReferenceStructV1>);
}

extern "C" int ContainerInfoToCurrent(ZQContainerInfoV1 *source, ZQContainerInfo *destination) {
  if (source == nullptr || destination == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  auto *owner = static_cast<ZQContainerOwnerObj *>(zq_calloc(1, sizeof(ZQContainerOwnerObj)));
  if (owner == nullptr) return kNoMemory;
  destination->owners = {1, owner};
  NameUp(source->name, kLegacyText, destination->name, sizeof destination->name);
  NameUp(source->ownerName, kLegacyText, owner->ownerName, sizeof owner->ownerName);
  owner->ownerType = uint32_t(source->ownerType);
  destination->type = source->type;
  return kOk;
}

extern "C" int ContainerInfoToLegacy(ZQContainerInfo *source, ZQContainerInfoV1 *destination) {
  if (source == nullptr || destination == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  destination->type = source->type;
  NameDown(source->name, sizeof source->name, destination->name);
  // The legacy summary has room for one owner: the first.
  if (source->owners.count != 0 && source->owners.items != nullptr) {
    const ZQContainerOwnerObj &first = source->owners.items[0];
    destination->ownerType = int32_t(first.ownerType);
    NameDown(first.ownerName, sizeof first.ownerName, destination->ownerName);
  }
  return kOk;
}

extern "C" int ContainerInfoListToCurrent(ZQContainerInfoListV1 *source,
                                          ZQContainerInfoList *destination) {
  return ConvertListWith<&ContainerInfoToCurrent>(source, destination, ListMode::Standard,
                                                  &ReleaseBy<xdr_ZQContainerInfo>);
}
extern "C" int ContainerInfoListToLegacy(ZQContainerInfoList *source,
                                         ZQContainerInfoListV1 *destination) {
  return ConvertListWith<&ContainerInfoToLegacy>(source, destination, ListMode::Standard,
                                                 nullptr);
}

extern "C" int ExportItemToCurrent(ZQExportItemV1 *source, ZQExportItem *destination) {
  return ConvertRecord<kExportUp>(source, destination);
}
extern "C" int ExportItemToLegacy(ZQExportItem *source, ZQExportItemV1 *destination) {
  return ConvertRecord<kExportDown>(source, destination);
}
extern "C" int ExportItemListToCurrent(ZQExportItemListV1 *source, ZQExportItemList *destination) {
  return ConvertListWith<&ExportItemToCurrent>(source, destination, ListMode::Standard,
                                               &ReleaseBy<xdr_ZQExportItem>);
}
extern "C" int ExportItemListToLegacy(ZQExportItemList *source, ZQExportItemListV1 *destination) {
  return ConvertListWith<&ExportItemToLegacy>(source, destination, ListMode::Standard, nullptr);
}

extern "C" int UserInfoV2ToV3(ZQUserInfoV2 *source, ZQUserInfoV3 *destination) {
  return ConvertRecord<kUserMoved>(source, destination);
}
extern "C" int UserInfoV3ToV2(ZQUserInfoV3 *source, ZQUserInfoV2 *destination) {
  return ConvertRecord<kUserMoved>(source, destination);
}
extern "C" int UserInfoListV2ToV3(ZQUserInfoListV2 *source, ZQUserInfoListV3 *destination) {
  return ConvertListWith<&UserInfoV2ToV3>(source, destination, ListMode::Standard,
                                          &ReleaseBy<xdr_ZQUserInfoV3>);
}
extern "C" int UserInfoListV3ToV2(ZQUserInfoListV3 *source, ZQUserInfoListV2 *destination) {
  return ConvertListWith<&UserInfoV3ToV2>(source, destination, ListMode::Standard,
                                          &ReleaseBy<xdr_ZQUserInfoV2>);
}
extern "C" int UserInfoListV3ToV4(ZQUserInfoListV3 *source, ZQUserInfoListV4 *destination) {
  return ConvertList(source, destination, &UserCopied, ListMode::Standard,
                     &ReleaseBy<xdr_ZQUserInfoV4>);
}
extern "C" int UserInfoListV4ToV3(ZQUserInfoListV4 *source, ZQUserInfoListV3 *destination) {
  return ConvertList(source, destination, &UserCopied, ListMode::Standard,
                     &ReleaseBy<xdr_ZQUserInfoV3>);
}

extern "C" int GroupInfoListV1ToV2(ZQGroupInfoListV1 *source, ZQGroupInfoListV2 *destination) {
  return ConvertList(source, destination, &GroupCopy<ZQGroupInfoV1, ZQGroupInfoV2>,
                     ListMode::Standard, &ReleaseBy<xdr_ZQGroupInfoV2>);
}
extern "C" int GroupInfoListV2ToV1(ZQGroupInfoListV2 *source, ZQGroupInfoListV1 *destination) {
  return ConvertList(source, destination, &GroupCopy<ZQGroupInfoV2, ZQGroupInfoV1>,
                     ListMode::Standard, &ReleaseBy<xdr_ZQGroupInfoV1>);
}

extern "C" int CopyRecordPrefix384To704(const void *source, void *destination) {
  if (source == nullptr || destination == nullptr) return kNullArgument;
  std::memset(destination, 0, 704);
  std::memcpy(destination, source, 384);
  return kOk;
}
extern "C" int CopyRecordPrefix384(const void *source, void *destination) {
  if (source == nullptr || destination == nullptr) return kNullArgument;
  std::memcpy(destination, source, 384);
  return kOk;
}
