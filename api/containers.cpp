// The container operations: rows of the definition engine. Containers carry no schema
// references, so nothing is converted into the host's counted form.
#include <array>

#include "api/definitions.h"
#include "api/zqi.h"

namespace zq::api {

namespace {

using namespace def;

// ---- Reply tables. The results carry two permission lists; the first is never handed over.

using GetReply = ZQGetContainerReturn;
constexpr ReplyMember kGetContainerReply[] = {
    ZQ_REPLY_MEMBER(GetReply, firstPermissions, reply::Routine<FreePermissionList>),
    ZQ_REPLY_MEMBER(GetReply, permissions, reply::Routine<FreePermissionList>),
    ZQ_REPLY_MEMBER(GetReply, ids, reply::Routine<FreeNumericIdList>),
    ZQ_REPLY_MEMBER(GetReply, ownerObjects, reply::Routine<FreeContainerOwnerObjList>),
    ZQ_REPLY_MEMBER(GetReply, label, reply::CountedText),
    ZQ_REPLY_MEMBER(GetReply, description, reply::CountedText),
    ZQ_REPLY_MEMBER(GetReply, references, reply::Routine<FreeReferenceList>),
    ZQ_REPLY_MEMBER(GetReply, helpText, reply::CountedText),
    ZQ_REPLY_MEMBER(GetReply, changeDiary, reply::CountedText),
    ZQ_REPLY_MEMBER(GetReply, properties, reply::Routine<FreePropertyList>),
    ZQ_REPLY_MEMBER(GetReply, status, reply::Status),
};

using MultipleReply = ZQGetMultipleContainersReturn;
constexpr ReplyMember kGetMultipleContainersReply[] = {
    ZQ_REPLY_MEMBER(MultipleReply, flags, reply::Routine<FreeFlagByteList>),
    ZQ_REPLY_MEMBER(MultipleReply, names, reply::Routine<FreeNameList>),
    ZQ_REPLY_MEMBER(MultipleReply, firstPermissions, reply::Routine<FreePermissionListList>),
    ZQ_REPLY_MEMBER(MultipleReply, permissions, reply::Routine<FreePermissionListList>),
    ZQ_REPLY_MEMBER(MultipleReply, ids, reply::Routine<FreeNumericIdListList>),
    ZQ_REPLY_MEMBER(MultipleReply, ownerObjects, reply::Routine<FreeContainerOwnerObjListList>),
    ZQ_REPLY_MEMBER(MultipleReply, labels, reply::HostNames),
    ZQ_REPLY_MEMBER(MultipleReply, descriptions, reply::HostNames),
    ZQ_REPLY_MEMBER(MultipleReply, containerTypes, reply::Routine<FreeIntList>),
    ZQ_REPLY_MEMBER(MultipleReply, references, reply::Routine<FreeReferenceListList>),
    ZQ_REPLY_MEMBER(MultipleReply, helpTexts, reply::HostNames),
    ZQ_REPLY_MEMBER(MultipleReply, timestamps, reply::Codec<xdr_ZQTimestampList>),
    ZQ_REPLY_MEMBER(MultipleReply, owners, reply::Routine<FreeAccountNameList>),
    ZQ_REPLY_MEMBER(MultipleReply, lastChangedBy, reply::Routine<FreeAccountNameList>),
    ZQ_REPLY_MEMBER(MultipleReply, changeDiaries, reply::HostNames),
    ZQ_REPLY_MEMBER(MultipleReply, properties, reply::Routine<FreePropertyListList>),
    ZQ_REPLY_MEMBER(MultipleReply, status, reply::Status),
};

using ListReply = ZQGetListContainerReturn;
constexpr ReplyMember kGetListContainerReply[] = {
    ZQ_REPLY_MEMBER(ListReply, containers, reply::Routine<FreeContainerInfoList>),
    ZQ_REPLY_MEMBER(ListReply, status, reply::Status),
};

// ---- The rows. Argument positions count from the first argument after the call context.

using GetArgs = ZQGetContainerArgs;
constexpr In kGetContainerIn[] = {
    Name(0, ZQ_FIELD(GetArgs, name)),
    Copied<DupContainerTypeList, FreeContainerTypeList>(1, ZQ_FIELD(GetArgs, referenceTypes)),
};
constexpr Out kGetContainerOut[] = {
    List(2, ZQ_FIELD(GetReply, permissions)).Bit(1),
    List(3, ZQ_FIELD(GetReply, ids)).Bit(2),
    List(4, ZQ_FIELD(GetReply, ownerObjects)).Bit(4),
    TextOut(5, ZQ_FIELD(GetReply, label)).Bit(8),
    TextOut(6, ZQ_FIELD(GetReply, description)).Bit(16),
    Moved(7, ZQ_FIELD(GetReply, containerType)).Bit(32).Clearing(Clear::FirstWord),
    List(8, ZQ_FIELD(GetReply, references)).Bit(64),
    TextOut(9, ZQ_FIELD(GetReply, helpText)).Bit(128),
    FixedName(10, ZQ_FIELD(GetReply, owner)).Bit(1024).Clearing(Clear::NulAfterReset),
    Moved(11, ZQ_FIELD(GetReply, timestamp)),
    FixedName(12, ZQ_FIELD(GetReply, lastChangedBy)).Bit(2048).Clearing(Clear::NulAfterReset),
    TextOut(13, ZQ_FIELD(GetReply, changeDiary)).Bit(256),
    List(14, ZQ_FIELD(GetReply, properties)).Bit(512),
};
constexpr Plan kGetContainer{Kind::Read, kGetContainerIn, kGetContainerOut, {},
                             offsetof(GetArgs, mask)};

// Set and create share their attributes after the name(s), at the same distances; the flag owns
// no bit and is sent on every call.
template <class Args, uint8_t First>
struct Attributes {
  static constexpr In kRows[] = {
      Copied<DupPermissionList, FreePermissionList>(First, ZQ_FIELD(Args, permissions)).Bit(2),
      Copied<DupNumericIdList, FreeNumericIdList>(First + 1, ZQ_FIELD(Args, ids)).Bit(4),
      Copied<DupContainerOwnerObjList, FreeContainerOwnerObjList>(First + 2,
                                                                  ZQ_FIELD(Args, ownerObjects))
          .Bit(8),
      Number(First + 5, ZQ_FIELD(Args, containerType)).Bit(16),
      Copied<DupReferenceList, FreeReferenceList>(First + 6, ZQ_FIELD(Args, references)).Bit(32),
      Text(First + 3, ZQ_FIELD(Args, label)).OrEmptyText().Bit(64),
      Text(First + 4, ZQ_FIELD(Args, description)).OrEmptyText().Bit(128),
      Text(First + 8, ZQ_FIELD(Args, helpText)).OrEmptyText().Bit(256),
      Name(First + 9, ZQ_FIELD(Args, owner)).OrEmptyText().Bit(512),
      Text(First + 10, ZQ_FIELD(Args, changeDiary)).OrEmptyText().Bit(1024),
      Copied<DupPropertyList, FreePropertyList>(First + 11, ZQ_FIELD(Args, properties)).Bit(2048),
      Whole(First + 7, ZQ_FIELD(Args, flag)),
  };
};

using SetArgs = ZQSetContainerArgs;
constexpr In kSetContainerNames[] = {Name(0, ZQ_FIELD(SetArgs, name)),
                                     NewName(1, ZQ_FIELD(SetArgs, newName))};
constexpr auto kSetContainerIn = Join(kSetContainerNames, Attributes<SetArgs, 2>::kRows);
constexpr Plan kSetContainer{Kind::Change, kSetContainerIn, {}, {}, offsetof(SetArgs, mask)};

using CreateArgs = ZQCreateContainerArgs;
constexpr In kCreateContainerName[] = {Name(0, ZQ_FIELD(CreateArgs, name))};
constexpr auto kCreateContainerIn =
    WithoutBits(Join(kCreateContainerName, Attributes<CreateArgs, 1>::kRows));
constexpr Plan kCreateContainer{Kind::Create, kCreateContainerIn};

using DeleteArgs = ZQDeleteByNameArgs;
constexpr In kDeleteContainerIn[] = {Name(0, ZQ_FIELD(DeleteArgs, name)),
                                     Number(1, ZQ_FIELD(DeleteArgs, option))};
constexpr Plan kDeleteContainer{Kind::Delete, kDeleteContainerIn};

using ListArgs = ZQGetListContainerArgs;
constexpr In kGetListContainerIn[] = {
    Whole(0, ZQ_FIELD(ListArgs, timestamp)),
    Copied<DupContainerTypeList2, FreeContainerTypeList2>(1, ZQ_FIELD(ListArgs, containerTypes)),
    Number(2, ZQ_FIELD(ListArgs, selection)),
    Copied<DupContainerOwnerObjList, FreeContainerOwnerObjList>(3,
                                                                ZQ_FIELD(ListArgs, ownerObjects)),
    Copied<DupPropertyList, FreePropertyList>(4, ZQ_FIELD(ListArgs, properties)),
};
constexpr Out kGetListContainerOut[] = {List(5, ZQ_FIELD(ListReply, containers))};
constexpr Rule kGetListContainerRules[] = {Required(5, 105)};
constexpr Plan kGetListContainer{Kind::List, kGetListContainerIn, kGetListContainerOut,
                                 kGetListContainerRules};

using MultipleArgs = ZQGetMultipleContainersArgs;
constexpr In kGetMultipleContainersIn[] = {
    Copied<DupNameList, FreeNameList>(1, ZQ_FIELD(MultipleArgs, names)),
    Copied<DupContainerTypeList2, FreeContainerTypeList2>(2,
                                                          ZQ_FIELD(MultipleArgs, containerTypes)),
    Copied<DupContainerOwnerObjList, FreeContainerOwnerObjList>(
        4, ZQ_FIELD(MultipleArgs, ownerObjects)),
    Copied<DupContainerTypeList, FreeContainerTypeList>(5, ZQ_FIELD(MultipleArgs, referenceTypes)),
    Whole(0, ZQ_FIELD(MultipleArgs, timestamp)),
    Number(3, ZQ_FIELD(MultipleArgs, selection)),
};
// The bits follow the result's fields, where the change times come before the owners.
constexpr Out kGetMultipleContainersOut[] = {
    List(6, ZQ_FIELD(MultipleReply, flags)).Bit(1),
    List(7, ZQ_FIELD(MultipleReply, names)).Bit(2),
    List(8, ZQ_FIELD(MultipleReply, permissions)).Bit(4),
    List(9, ZQ_FIELD(MultipleReply, ids)).Bit(8),
    List(10, ZQ_FIELD(MultipleReply, ownerObjects)).Bit(16),
    TextListOut(11, ZQ_FIELD(MultipleReply, labels)).Bit(32),
    TextListOut(12, ZQ_FIELD(MultipleReply, descriptions)).Bit(64),
    List(13, ZQ_FIELD(MultipleReply, containerTypes)).Bit(128),
    List(14, ZQ_FIELD(MultipleReply, references)).Bit(256),
    TextListOut(15, ZQ_FIELD(MultipleReply, helpTexts)).Bit(512),
    List(16, ZQ_FIELD(MultipleReply, owners)).Bit(2048),
    List(17, ZQ_FIELD(MultipleReply, timestamps)).Bit(1024),
    List(18, ZQ_FIELD(MultipleReply, lastChangedBy)).Bit(4096),
    TextListOut(19, ZQ_FIELD(MultipleReply, changeDiaries)).Bit(8192),
    List(20, ZQ_FIELD(MultipleReply, properties)).Bit(16384),
};
constexpr Plan kGetMultipleContainers{Kind::ReadSeveral, kGetMultipleContainersIn,
                                      kGetMultipleContainersOut, {}, offsetof(MultipleArgs, mask)};

using GetContainerOp =
    Plain<Op::GetContainer, GetArgs, GetReply, kGetContainerReply, kGetContainer>;
using SetContainerOp =
    Plain<Op::SetContainer, SetArgs, ZQStatusReturn, kStatusReturnReply, kSetContainer>;
using CreateContainerOp =
    Plain<Op::CreateContainer, CreateArgs, ZQStatusReturn, kStatusReturnReply, kCreateContainer>;
using DeleteContainerOp =
    Plain<Op::DeleteContainer, DeleteArgs, ZQStatusReturn, kStatusReturnReply, kDeleteContainer>;
using GetListContainerOp =
    Plain<Op::GetListContainer, ListArgs, ListReply, kGetListContainerReply, kGetListContainer>;
using GetMultipleContainersOp = Plain<Op::GetMultipleContainers, MultipleArgs, MultipleReply,
                                      kGetMultipleContainersReply, kGetMultipleContainers>;

}  // namespace

}  // namespace zq::api

using namespace zq::api;
using zq::api::def::Run;

extern "C" {

uint32_t ZQIGetContainer(ZQCallContext *context, const char *name,
                         const ZQContainerTypeList *referenceTypes, ZQPermissionList *permissions,
                         ZQNumericIdList *ids, ZQContainerOwnerObjList *ownerObjects,
                         char **label, char **description, uint32_t *containerType,
                         ZQReferenceList *references, char **helpText, char *owner,
                         ZQTimestamp *changed, char *lastChangedBy, char **changeDiary,
                         ZQPropertyList *properties, ZQStatusList *status) {
  return Run<GetContainerOp>(context, status,
                             {name, referenceTypes, permissions, ids, ownerObjects, label,
                              description, containerType, references, helpText, owner, changed,
                              lastChangedBy, changeDiary, properties});
}

uint32_t ZQISetContainer(ZQCallContext *context, const char *name, const char *newName,
                         const ZQPermissionList *permissions, const ZQNumericIdList *ids,
                         const ZQContainerOwnerObjList *ownerObjects, const char *label,
                         const char *description, const uint32_t *containerType,
                         const ZQReferenceList *references, ZQFlagByte flag,
                         const char *helpText, const char *owner, const char *changeDiary,
                         const ZQPropertyList *properties, ZQStatusList *status) {
  return Run<SetContainerOp>(context, status,
                             {name, newName, permissions, ids, ownerObjects, label, description,
                              containerType, references, &flag, helpText, owner, changeDiary,
                              properties});
}

uint32_t ZQICreateContainer(ZQCallContext *context, const char *name,
                            const ZQPermissionList *permissions, const ZQNumericIdList *ids,
                            const ZQContainerOwnerObjList *ownerObjects, const char *label,
                            const char *description, uint32_t containerType,
                            const ZQReferenceList *references, ZQFlagByte flag,
                            const char *helpText, const char *owner, const char *changeDiary,
                            const ZQPropertyList *properties, ZQStatusList *status) {
  return Run<CreateContainerOp>(context, status,
                                {name, permissions, ids, ownerObjects, label, description,
                                 &containerType, references, &flag, helpText, owner, changeDiary,
                                 properties});
}

uint32_t ZQIDeleteContainer(ZQCallContext *context, const char *name, uint32_t option,
                            ZQStatusList *status) {
  return Run<DeleteContainerOp>(context, status, {name, &option});
}

uint32_t ZQIGetListContainer(ZQCallContext *context, ZQTimestamp changedSince,
                             const ZQContainerTypeList2 *containerTypes, uint32_t selection,
                             const ZQContainerOwnerObjList *ownerObjects,
                             const ZQPropertyList *properties, ZQContainerInfoList *containers,
                             ZQStatusList *status) {
  return Run<GetListContainerOp>(
      context, status,
      {&changedSince, containerTypes, &selection, ownerObjects, properties, containers});
}

uint32_t ZQIGetMultipleContainers(
    ZQCallContext *context, ZQTimestamp changedSince, const ZQNameList *names,
    const ZQContainerTypeList2 *containerTypes, uint32_t selection,
    const ZQContainerOwnerObjList *ownerObjectsWanted, const ZQContainerTypeList *referenceTypes,
    ZQFlagByteList *found, ZQNameList *foundNames, ZQPermissionListList *permissions,
    ZQNumericIdListList *ids, ZQContainerOwnerObjListList *ownerObjects, ZQTextList *labels,
    ZQTextList *descriptions, ZQIntList *containerTypesOut, ZQReferenceListList *references,
    ZQTextList *helpTexts, ZQAccountNameList *owners, ZQTimestampList *changed,
    ZQAccountNameList *lastChangedBy, ZQTextList *changeDiaries, ZQPropertyListList *properties,
    ZQStatusList *status) {
  return Run<GetMultipleContainersOp>(
      context, status,
      {&changedSince, names, containerTypes, &selection, ownerObjectsWanted, referenceTypes,
       found, foundNames, permissions, ids, ownerObjects, labels, descriptions, containerTypesOut,
       references, helpTexts, owners, changed, lastChangedBy, changeDiaries, properties});
}

}  // extern "C"
