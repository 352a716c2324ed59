// The active-link operations: rows of the definition engine.
#include "api/definitions.h"
#include "api/workflowrows.h"
#include "api/zqi.h"

namespace zq::api {

namespace {

using namespace def;

// ---- Reply tables

using GetReply = ZQGetActiveLinkReturn;
constexpr ReplyMember kGetActiveLinkReply[] = {
    ZQ_REPLY_MEMBER(GetReply, forms, reply::Codec<xdr_ZQWorkflowSchemaRef>),  // host form
    ZQ_REPLY_MEMBER(GetReply, firstIds, reply::Routine<FreeNumericIdList>),  // never handed over
    ZQ_REPLY_MEMBER(GetReply, groupIds, reply::Routine<FreeNumericIdList>),
    ZQ_REPLY_MEMBER(GetReply, qualifier, reply::Routine<FreeQualifierStruct>),
    ZQ_REPLY_MEMBER(GetReply, actions, reply::Routine<FreeActiveLinkActionList>),
    ZQ_REPLY_MEMBER(GetReply, elseActions, reply::Routine<FreeActiveLinkActionList>),
    ZQ_REPLY_MEMBER(GetReply, helpText, reply::CountedText),
    ZQ_REPLY_MEMBER(GetReply, changeDiary, reply::CountedText),
    ZQ_REPLY_MEMBER(GetReply, properties, reply::Routine<FreePropertyList>),
    ZQ_REPLY_MEMBER(GetReply, status, reply::Status),
};

using MultipleReply = ZQGetMultipleActiveLinksReturn;
constexpr ReplyMember kGetMultipleActiveLinksReply[] = {
    ZQ_REPLY_MEMBER(MultipleReply, flags, reply::Routine<FreeFlagByteList>),
    ZQ_REPLY_MEMBER(MultipleReply, names, reply::Routine<FreeNameList>),
    ZQ_REPLY_MEMBER(MultipleReply, orders, reply::Routine<FreeIntList>),
    ZQ_REPLY_MEMBER(MultipleReply, forms, reply::Codec<xdr_ZQWorkflowSchemaRefList>),
    ZQ_REPLY_MEMBER(MultipleReply, firstIds, reply::Routine<FreeNumericIdListList>),
    ZQ_REPLY_MEMBER(MultipleReply, groupIds, reply::Routine<FreeNumericIdListList>),
    ZQ_REPLY_MEMBER(MultipleReply, executeMasks, reply::Routine<FreeIntList>),
    ZQ_REPLY_MEMBER(MultipleReply, firstFieldIds, reply::Routine<FreeNumericIdList>),
    ZQ_REPLY_MEMBER(MultipleReply, secondFieldIds, reply::Routine<FreeNumericIdList>),
    ZQ_REPLY_MEMBER(MultipleReply, enables, reply::Routine<FreeIntList>),
    ZQ_REPLY_MEMBER(MultipleReply, qualifiers, reply::Routine<FreeQualifierList>),
    ZQ_REPLY_MEMBER(MultipleReply, actions, reply::Routine<FreeActiveLinkActionListList>),
    ZQ_REPLY_MEMBER(MultipleReply, elseActions, reply::Routine<FreeActiveLinkActionListList>),
    ZQ_REPLY_MEMBER(MultipleReply, helpTexts, reply::HostNames),
    ZQ_REPLY_MEMBER(MultipleReply, timestamps, reply::Codec<xdr_ZQTimestampList>),
    ZQ_REPLY_MEMBER(MultipleReply, owners, reply::Routine<FreeAccountNameList>),
    ZQ_REPLY_MEMBER(MultipleReply, lastChangedBy, reply::Routine<FreeAccountNameList>),
    ZQ_REPLY_MEMBER(MultipleReply, changeDiaries, reply::HostNames),
    ZQ_REPLY_MEMBER(MultipleReply, properties, reply::Routine<FreePropertyListList>),
    ZQ_REPLY_MEMBER(MultipleReply, status, reply::Status),
    ZQ_REPLY_MEMBER(MultipleReply, extraNumbers, reply::Routine<FreeIntList>),
    ZQ_REPLY_MEMBER(MultipleReply, extraNames, reply::Routine<FreeNameList>),
};

// ---- The rows. Argument positions count from the first argument after the call context.

using GetArgs = ZQGetByNameArgs;
constexpr Out kGetActiveLinkOut[] = {
    Moved(1, ZQ_FIELD(GetReply, order)),
    SchemaRefOut(2, ZQ_FIELD(GetReply, forms)),
    List(3, ZQ_FIELD(GetReply, groupIds)).Bit(1),
    Moved(4, ZQ_FIELD(GetReply, executeMask)),
    Moved(5, ZQ_FIELD(GetReply, firstFieldId)),
    Moved(6, ZQ_FIELD(GetReply, secondFieldId)),
    Moved(7, ZQ_FIELD(GetReply, enable)),
    Moved(8, ZQ_FIELD(GetReply, qualifier)).Bit(2).Clearing(Clear::FirstWord),
    List(9, ZQ_FIELD(GetReply, actions)).Bit(4),
    List(10, ZQ_FIELD(GetReply, elseActions)).Bit(8),
    TextOut(11, ZQ_FIELD(GetReply, helpText)).Bit(16),
    Moved(12, ZQ_FIELD(GetReply, timestamp)),
    FixedName(13, ZQ_FIELD(GetReply, owner)).Bit(128).Clearing(Clear::NulAfterReset),
    FixedName(14, ZQ_FIELD(GetReply, lastChangedBy)).Bit(256).Clearing(Clear::NulAfterReset),
    TextOut(15, ZQ_FIELD(GetReply, changeDiary)).Bit(32),
    List(16, ZQ_FIELD(GetReply, properties)).Bit(64),
    Moved(17, ZQ_FIELD(GetReply, extraNumber)),
    FixedName(18, ZQ_FIELD(GetReply, extraName)),
};
constexpr Plan kGetActiveLink{Kind::Read, kGetByNameIn, kGetActiveLinkOut, {},
                              offsetof(GetArgs, mask)};

// Set and create share their attributes after the name(s); the create passes its numbers by
// value (here by their address), which always counts as given. The action lists are the
// caller's headers, the query the caller's node.
template <class Args, uint8_t First>
struct Attributes {
  static constexpr In kRows[] = {
      Number(First, ZQ_FIELD(Args, order)).Bit(2),
      SchemaRefIn(First + 1, ZQ_FIELD(Args, forms)).Bit(4).WhenKindSet(),
      Copied<DupNumericIdList, FreeNumericIdList>(First + 2, ZQ_FIELD(Args, groupIds)).Bit(8),
      Number(First + 3, ZQ_FIELD(Args, executeMask)).Bit(16),
      Whole(First + 4, ZQ_FIELD(Args, firstFieldId)).Bit(32),
      Whole(First + 5, ZQ_FIELD(Args, secondFieldId)).Bit(64),
      Number(First + 6, ZQ_FIELD(Args, enable)).Bit(128).OrWords(1),
      Whole(First + 7, ZQ_FIELD(Args, qualifier)).Bit(256),
      Whole(First + 8, ZQ_FIELD(Args, actions)).Bit(512),
      Whole(First + 9, ZQ_FIELD(Args, elseActions)).Bit(1024),
      Text(First + 10, ZQ_FIELD(Args, helpText)).OrEmptyText().Bit(2048),
      Name(First + 11, ZQ_FIELD(Args, owner)).OrEmptyText().Bit(4096),
      Text(First + 12, ZQ_FIELD(Args, changeDiary)).OrEmptyText().Bit(8192),
      Copied<DupPropertyList, FreePropertyList>(First + 13, ZQ_FIELD(Args, properties))
          .Bit(16384),
      Number(First + 14, ZQ_FIELD(Args, extraNumber)).Bit(32768),
      Name(First + 15, ZQ_FIELD(Args, extraName)).OrEmptyText().Bit(65536),
  };
};

constexpr uint32_t kEmptyGroups = 71;

// The change warns of a group list given empty, the create also of none at all.
bool GroupsGivenEmpty(Argv argv, uint8_t at) {
  const auto *groups = static_cast<const ZQNumericIdList *>(argv[at]);
  return groups != nullptr && groups->count == 0;
}
bool SetGroupsEmpty(Argv argv) { return GroupsGivenEmpty(argv, 4); }
bool CreateGroupsEmpty(Argv argv) {
  return argv[3] == nullptr || GroupsGivenEmpty(argv, 3);
}

// The limits both check, in order, at the position of the order argument; the warning goes on.
template <uint8_t First>
constexpr Rule kActiveLinkRules[] = {
    Within(First, 0, 1000, 169),
    Within(First + 1, 1, 1, 8923),
    {First + 2, Test::Custom, kEmptyGroups, 0, 0, 1,
     First == 2 ? SetGroupsEmpty : CreateGroupsEmpty},
    Within(First + 3, 0, 0x1FFFFF, 187),
    Within(First + 6, 0, 1, 251),
};

using SetArgs = ZQSetActiveLinkArgs;
constexpr In kSetActiveLinkNames[] = {Name(0, ZQ_FIELD(SetArgs, name)),
                                      NewName(1, ZQ_FIELD(SetArgs, newName))};
constexpr auto kSetActiveLinkIn = Join(kSetActiveLinkNames, Attributes<SetArgs, 2>::kRows);
constexpr Plan kSetActiveLink{Kind::Change, kSetActiveLinkIn, {}, kActiveLinkRules<2>,
                              offsetof(SetArgs, mask)};

// The create takes every attribute as given: a null schema reference is kind 0, a null trailing
// name stays null.
using CreateArgs = ZQCreateActiveLinkArgs;
constexpr In kCreateActiveLinkName[] = {Name(0, ZQ_FIELD(CreateArgs, name))};
constexpr auto CreateRows() {
  auto rows = WithoutBits(Join(kCreateActiveLinkName, Attributes<CreateArgs, 1>::kRows));
  rows.back().absent = Absent::Zero;
  return rows;
}
constexpr auto kCreateActiveLinkIn = CreateRows();
constexpr Plan kCreateActiveLink{Kind::Create, kCreateActiveLinkIn, {}, kActiveLinkRules<1>};

using MultipleArgs = ZQGetMultipleByNamesArgs;
// Every list given is cleared by its count only; its array pointer stays as the caller left it.
constexpr Out kGetMultipleActiveLinksOut[] = {
    List(2, ZQ_FIELD(MultipleReply, flags)).Bit(1),
    List(3, ZQ_FIELD(MultipleReply, names)).Bit(2),
    List(4, ZQ_FIELD(MultipleReply, orders)).Bit(4),
    SchemaRefListOut(5, ZQ_FIELD(MultipleReply, forms)).Bit(8),
    List(6, ZQ_FIELD(MultipleReply, groupIds)).Bit(16),
    List(7, ZQ_FIELD(MultipleReply, executeMasks)).Bit(32),
    List(8, ZQ_FIELD(MultipleReply, firstFieldIds)).Bit(64),
    List(9, ZQ_FIELD(MultipleReply, secondFieldIds)).Bit(128),
    List(10, ZQ_FIELD(MultipleReply, enables)).Bit(256),
    List(11, ZQ_FIELD(MultipleReply, qualifiers)).Bit(512),
    List(12, ZQ_FIELD(MultipleReply, actions)).Bit(1024),
    List(13, ZQ_FIELD(MultipleReply, elseActions)).Bit(2048),
    TextListOut(14, ZQ_FIELD(MultipleReply, helpTexts)).Bit(4096),
    List(15, ZQ_FIELD(MultipleReply, timestamps)).Bit(8192),
    List(16, ZQ_FIELD(MultipleReply, owners)).Bit(16384),
    List(17, ZQ_FIELD(MultipleReply, lastChangedBy)).Bit(32768),
    TextListOut(18, ZQ_FIELD(MultipleReply, changeDiaries)).Bit(65536),
    List(19, ZQ_FIELD(MultipleReply, properties)).Bit(131072),
    List(20, ZQ_FIELD(MultipleReply, extraNumbers)),
    List(21, ZQ_FIELD(MultipleReply, extraNames)),
};
constexpr Plan kGetMultipleActiveLinks{Kind::ReadSeveral, kMultipleByNamesIn,
                                       kGetMultipleActiveLinksOut, {},
                                       offsetof(MultipleArgs, mask)};

using GetActiveLinkOp =
    Plain<Op::GetActiveLink, GetArgs, GetReply, kGetActiveLinkReply, kGetActiveLink>;
using SetActiveLinkOp =
    Plain<Op::SetActiveLink, SetArgs, ZQStatusReturn, kStatusReturnReply, kSetActiveLink>;
using CreateActiveLinkOp = Plain<Op::CreateActiveLink, CreateArgs, ZQStatusReturn,
                                 kStatusReturnReply, kCreateActiveLink>;
using DeleteActiveLinkOp = DeleteByName<Op::DeleteActiveLink>;
using GetListActiveLinkOp = ListBySchema<Op::GetListActiveLink>;
using GetMultipleActiveLinksOp =
    Plain<Op::GetMultipleActiveLinks, MultipleArgs, MultipleReply, kGetMultipleActiveLinksReply,
          kGetMultipleActiveLinks>;

}  // namespace

}  // namespace zq::api

using namespace zq::api;
using zq::api::def::Run;

extern "C" {

uint32_t ZQIGetActiveLink(ZQCallContext *context, const char *name, uint32_t *order,
                          ZQWorkflowSchemaRef *schemas, ZQNumericIdList *groups,
                          uint32_t *executeMask, ZQNumericId *firstFieldId,
                          ZQNumericId *secondFieldId, uint32_t *enable, ZQQualifierStruct *query,
                          ZQActiveLinkActionList *actions, ZQActiveLinkActionList *elseActions,
                          char **helpText, ZQTimestamp *changed, char *owner,
                          char *lastChangedBy, char **changeDiary, ZQPropertyList *properties,
                          uint32_t *trailingNumber, char *trailingName, ZQStatusList *status) {
  return Run<GetActiveLinkOp>(context, status,
                              {name, order, schemas, groups, executeMask, firstFieldId,
                               secondFieldId, enable, query, actions, elseActions, helpText,
                               changed, owner, lastChangedBy, changeDiary, properties,
                               trailingNumber, trailingName});
}

uint32_t ZQISetActiveLink(ZQCallContext *context, const char *name, const char *newName,
                          const uint32_t *order, const ZQWorkflowSchemaRef *schemas,
                          const ZQNumericIdList *groups, const uint32_t *executeMask,
                          const ZQNumericId *firstFieldId, const ZQNumericId *secondFieldId,
                          const uint32_t *enable, const ZQQualifierStruct *query,
                          const ZQActiveLinkActionList *actions,
                          const ZQActiveLinkActionList *elseActions, const char *helpText,
                          const char *owner, const char *changeDiary,
                          const ZQPropertyList *properties, const uint32_t *trailingNumber,
                          const char *trailingName, ZQStatusList *status) {
  return Run<SetActiveLinkOp>(context, status,
                              {name, newName, order, schemas, groups, executeMask, firstFieldId,
                               secondFieldId, enable, query, actions, elseActions, helpText,
                               owner, changeDiary, properties, trailingNumber, trailingName});
}

uint32_t ZQICreateActiveLink(ZQCallContext *context, const char *name, uint32_t order,
                             const ZQWorkflowSchemaRef *schemas, const ZQNumericIdList *groups,
                             uint32_t executeMask, const ZQNumericId *firstFieldId,
                             const ZQNumericId *secondFieldId, uint32_t enable,
                             const ZQQualifierStruct *query,
                             const ZQActiveLinkActionList *actions,
                             const ZQActiveLinkActionList *elseActions, const char *helpText,
                             const char *owner, const char *changeDiary,
                             const ZQPropertyList *properties, uint32_t trailingNumber,
                             const char *trailingName, ZQStatusList *status) {
  return Run<CreateActiveLinkOp>(context, status,
                                 {name, &order, schemas, groups, &executeMask, firstFieldId,
                                  secondFieldId, &enable, query, actions, elseActions, helpText,
                                  owner, changeDiary, properties, &trailingNumber,
                                  trailingName});
}

uint32_t ZQIDeleteActiveLink(ZQCallContext *context, const char *name, uint32_t option,
                             ZQStatusList *status) {
  return Run<DeleteActiveLinkOp>(context, status, {name, &option});
}

uint32_t ZQIGetListActiveLink(ZQCallContext *context, const char *schema,
                              ZQTimestamp changedSince, const ZQPropertyList *properties,
                              ZQNameList *names, ZQStatusList *status) {
  return Run<GetListActiveLinkOp>(context, status, {schema, &changedSince, properties, names});
}

uint32_t ZQIGetMultipleActiveLinks(
    ZQCallContext *context, ZQTimestamp changedSince, const ZQNameList *names,
    ZQFlagByteList *found, ZQNameList *foundNames, ZQIntList *orders,
    ZQWorkflowSchemaRefList *schemas, ZQNumericIdListList *groups, ZQIntList *executeMasks,
    ZQNumericIdList *firstFieldIds, ZQNumericIdList *secondFieldIds, ZQIntList *enables,
    ZQQualifierList *queries, ZQActiveLinkActionListList *actions,
    ZQActiveLinkActionListList *elseActions, ZQTextList *helpTexts, ZQTimestampList *changed,
    ZQAccountNameList *owners, ZQAccountNameList *lastChangedBy, ZQTextList *changeDiaries,
    ZQPropertyListList *properties, ZQIntList *trailingNumbers, ZQNameList *trailingNames,
    ZQStatusList *status) {
  return Run<GetMultipleActiveLinksOp>(
      context, status,
      {&changedSince, names, found, foundNames, orders, schemas, groups, executeMasks,
       firstFieldIds, secondFieldIds, enables, queries, actions, elseActions, helpTexts, changed,
       owners, lastChangedBy, changeDiaries, properties, trailingNumbers, trailingNames});
}

}  // extern "C"
