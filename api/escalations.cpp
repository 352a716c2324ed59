// The escalation operations: rows of the definition engine.
#include "api/definitions.h"
#include "api/workflowrows.h"
#include "api/zqi.h"

namespace zq::api {

namespace {

using namespace def;

// ---- Reply tables

using GetReply = ZQGetEscalationReturn;
constexpr ReplyMember kGetEscalationReply[] = {
    ZQ_REPLY_MEMBER(GetReply, forms, reply::Codec<xdr_ZQWorkflowSchemaRef>),  // host form
    ZQ_REPLY_MEMBER(GetReply, qualifier, reply::Routine<FreeQualifierStruct>),
    ZQ_REPLY_MEMBER(GetReply, actions, reply::Routine<FreeFilterActionList>),
    ZQ_REPLY_MEMBER(GetReply, elseActions, reply::Routine<FreeFilterActionList>),
    ZQ_REPLY_MEMBER(GetReply, helpText, reply::CountedText),
    ZQ_REPLY_MEMBER(GetReply, changeDiary, reply::CountedText),
    ZQ_REPLY_MEMBER(GetReply, properties, reply::Routine<FreePropertyList>),
    ZQ_REPLY_MEMBER(GetReply, status, reply::Status),
};

using MultipleReply = ZQGetMultipleEscalationsReturn;
constexpr ReplyMember kGetMultipleEscalationsReply[] = {
    ZQ_REPLY_MEMBER(MultipleReply, flags, reply::Routine<FreeFlagByteList>),
    ZQ_REPLY_MEMBER(MultipleReply, names, reply::Routine<FreeNameList>),
    ZQ_REPLY_MEMBER(MultipleReply, times, reply::Codec<xdr_ZQEscalationTimeList>),
    ZQ_REPLY_MEMBER(MultipleReply, forms, reply::Codec<xdr_ZQWorkflowSchemaRefList>),
    ZQ_REPLY_MEMBER(MultipleReply, enables, reply::Routine<FreeIntList>),
    ZQ_REPLY_MEMBER(MultipleReply, qualifiers, reply::Routine<FreeQualifierList>),
    ZQ_REPLY_MEMBER(MultipleReply, actions, reply::Routine<FreeFilterActionListList>),
    ZQ_REPLY_MEMBER(MultipleReply, elseActions, reply::Routine<FreeFilterActionListList>),
    ZQ_REPLY_MEMBER(MultipleReply, helpTexts, reply::HostNames),
    ZQ_REPLY_MEMBER(MultipleReply, timestamps, reply::Codec<xdr_ZQTimestampList>),
    ZQ_REPLY_MEMBER(MultipleReply, owners, reply::Routine<FreeAccountNameList>),
    ZQ_REPLY_MEMBER(MultipleReply, lastChangedBy, reply::Routine<FreeAccountNameList>),
    ZQ_REPLY_MEMBER(MultipleReply, changeDiaries, reply::HostNames),
    ZQ_REPLY_MEMBER(MultipleReply, properties, reply::Routine<FreePropertyListList>),
    ZQ_REPLY_MEMBER(MultipleReply, status, reply::Status),
};

// ---- The rows. Argument positions count from the first argument after the call context.

using GetArgs = ZQGetByNameArgs;
constexpr Out kGetEscalationOut[] = {
    Moved(1, ZQ_FIELD(GetReply, time)),
    SchemaRefOut(2, ZQ_FIELD(GetReply, forms)),
    Moved(3, ZQ_FIELD(GetReply, enable)),
    Moved(4, ZQ_FIELD(GetReply, qualifier)).Bit(1).Clearing(Clear::FirstWord),
    List(5, ZQ_FIELD(GetReply, actions)).Bit(2),
    List(6, ZQ_FIELD(GetReply, elseActions)).Bit(4),
    TextOut(7, ZQ_FIELD(GetReply, helpText)).Bit(8),
    Moved(8, ZQ_FIELD(GetReply, timestamp)),
    FixedName(9, ZQ_FIELD(GetReply, owner)).Bit(64).Clearing(Clear::NulAfterReset),
    FixedName(10, ZQ_FIELD(GetReply, lastChangedBy)).Bit(128).Clearing(Clear::NulAfterReset),
    TextOut(11, ZQ_FIELD(GetReply, changeDiary)).Bit(16),
    List(12, ZQ_FIELD(GetReply, properties)).Bit(32),
};
constexpr Plan kGetEscalation{Kind::Read, kGetByNameIn, kGetEscalationOut, {},
                              offsetof(GetArgs, mask)};

// Set and create share their attributes after the name(s). The action lists are the caller's
// headers: the host reads them during the call and keeps nothing.
template <class Args, uint8_t First>
struct Attributes {
  static constexpr In kRows[] = {
      Whole(First, ZQ_FIELD(Args, time)).Bit(2).OrWords(1, 300),
      SchemaRefIn(First + 1, ZQ_FIELD(Args, forms)).Bit(4).WhenKindSet(),
      Number(First + 2, ZQ_FIELD(Args, enable)).Bit(8).OrWords(1),
      Whole(First + 3, ZQ_FIELD(Args, qualifier)).Bit(16),
      Whole(First + 4, ZQ_FIELD(Args, actions)).Bit(32),
      Whole(First + 5, ZQ_FIELD(Args, elseActions)).Bit(64),
      Text(First + 6, ZQ_FIELD(Args, helpText)).OrEmptyText().Bit(128),
      Name(First + 7, ZQ_FIELD(Args, owner)).OrEmptyText().Bit(256),
      Text(First + 8, ZQ_FIELD(Args, changeDiary)).OrEmptyText().Bit(512),
      Copied<DupPropertyList, FreePropertyList>(First + 9, ZQ_FIELD(Args, properties)).Bit(1024),
  };
};

using SetArgs = ZQSetEscalationArgs;
constexpr In kSetEscalationNames[] = {Name(0, ZQ_FIELD(SetArgs, name)),
                                      NewName(1, ZQ_FIELD(SetArgs, newName))};
constexpr auto kSetEscalationIn = Join(kSetEscalationNames, Attributes<SetArgs, 2>::kRows);
constexpr Rule kSetEscalationRules[] = {Within(3, 1, 1, 8923), Within(4, 0, 1, 251)};
constexpr Plan kSetEscalation{Kind::Change, kSetEscalationIn, {}, kSetEscalationRules,
                              offsetof(SetArgs, mask)};

// The create record has no absent form of the time criterion: without one nothing is sent.
using CreateArgs = ZQCreateEscalationArgs;
constexpr In kCreateEscalationName[] = {Name(0, ZQ_FIELD(CreateArgs, name))};
constexpr auto kCreateEscalationIn =
    WithoutBits(Join(kCreateEscalationName, Attributes<CreateArgs, 1>::kRows));
constexpr Rule kCreateEscalationRules[] = {Required(1, 233), Within(2, 1, 1, 8923),
                                           Within(3, 0, 1, 251)};
constexpr Plan kCreateEscalation{Kind::Create, kCreateEscalationIn, {}, kCreateEscalationRules};

using MultipleArgs = ZQGetMultipleByNamesArgs;
constexpr Out kGetMultipleEscalationsOut[] = {
    List(2, ZQ_FIELD(MultipleReply, flags)).Bit(1).Clearing(Clear::Whole),
    List(3, ZQ_FIELD(MultipleReply, names)).Bit(2).Clearing(Clear::Whole),
    List(4, ZQ_FIELD(MultipleReply, times)).Bit(4).Clearing(Clear::Whole),
    SchemaRefListOut(5, ZQ_FIELD(MultipleReply, forms)).Bit(8).Clearing(Clear::Whole),
    List(6, ZQ_FIELD(MultipleReply, enables)).Bit(16).Clearing(Clear::Whole),
    List(7, ZQ_FIELD(MultipleReply, qualifiers)).Bit(32).Clearing(Clear::Whole),
    List(8, ZQ_FIELD(MultipleReply, actions)).Bit(64).Clearing(Clear::Whole),
    List(9, ZQ_FIELD(MultipleReply, elseActions)).Bit(128).Clearing(Clear::Whole),
    TextListOut(10, ZQ_FIELD(MultipleReply, helpTexts)).Bit(256).Clearing(Clear::Whole),
    List(11, ZQ_FIELD(MultipleReply, timestamps)).Bit(512).Clearing(Clear::Whole),
    List(12, ZQ_FIELD(MultipleReply, owners)).Bit(1024).Clearing(Clear::Whole),
    List(13, ZQ_FIELD(MultipleReply, lastChangedBy)).Bit(2048).Clearing(Clear::Whole),
    TextListOut(14, ZQ_FIELD(MultipleReply, changeDiaries)).Bit(4096).Clearing(Clear::Whole),
    List(15, ZQ_FIELD(MultipleReply, properties)).Bit(8192).Clearing(Clear::Whole),
};
constexpr Plan kGetMultipleEscalations{Kind::ReadSeveral, kMultipleByNamesIn,
                                       kGetMultipleEscalationsOut, {},
                                       offsetof(MultipleArgs, mask)};

using GetEscalationOp =
    Plain<Op::GetEscalation, GetArgs, GetReply, kGetEscalationReply, kGetEscalation>;
using SetEscalationOp =
    Plain<Op::SetEscalation, SetArgs, ZQStatusReturn, kStatusReturnReply, kSetEscalation>;
using CreateEscalationOp = Plain<Op::CreateEscalation, CreateArgs, ZQStatusReturn,
                                 kStatusReturnReply, kCreateEscalation>;
using DeleteEscalationOp = DeleteByName<Op::DeleteEscalation>;
using GetListEscalationOp = ListBySchema<Op::GetListEscalation>;
using GetMultipleEscalationsOp =
    Plain<Op::GetMultipleEscalations, MultipleArgs, MultipleReply, kGetMultipleEscalationsReply,
          kGetMultipleEscalations>;

}  // namespace

}  // namespace zq::api

using namespace zq::api;
using zq::api::def::Run;

extern "C" {

uint32_t ZQIGetEscalation(ZQCallContext *context, const char *name, ZQEscalationTime *time,
                          ZQWorkflowSchemaRef *schemas, uint32_t *enable,
                          ZQQualifierStruct *query, ZQFilterActionList *actions,
                          ZQFilterActionList *elseActions, char **helpText, ZQTimestamp *changed,
                          char *owner, char *lastChangedBy, char **changeDiary,
                          ZQPropertyList *properties, ZQStatusList *status) {
  return Run<GetEscalationOp>(context, status,
                              {name, time, schemas, enable, query, actions, elseActions,
                               helpText, changed, owner, lastChangedBy, changeDiary,
                               properties});
}

uint32_t ZQISetEscalation(ZQCallContext *context, const char *name, const char *newName,
                          const ZQEscalationTime *time, const ZQWorkflowSchemaRef *schemas,
                          const uint32_t *enable, const ZQQualifierStruct *query,
                          const ZQFilterActionList *actions,
                          const ZQFilterActionList *elseActions, const char *helpText,
                          const char *owner, const char *changeDiary,
                          const ZQPropertyList *properties, ZQStatusList *status) {
  return Run<SetEscalationOp>(context, status,
                              {name, newName, time, schemas, enable, query, actions, elseActions,
                               helpText, owner, changeDiary, properties});
}

uint32_t ZQICreateEscalation(ZQCallContext *context, const char *name,
                             const ZQEscalationTime *time, const ZQWorkflowSchemaRef *schemas,
                             uint32_t enable, const ZQQualifierStruct *query,
                             const ZQFilterActionList *actions,
                             const ZQFilterActionList *elseActions, const char *helpText,
                             const char *owner, const char *changeDiary,
                             const ZQPropertyList *properties, ZQStatusList *status) {
  return Run<CreateEscalationOp>(context, status,
                                 {name, time, schemas, &enable, query, actions, elseActions,
                                  helpText, owner, changeDiary, properties});
}

uint32_t ZQIDeleteEscalation(ZQCallContext *context, const char *name, uint32_t option,
                             ZQStatusList *status) {
  return Run<DeleteEscalationOp>(context, status, {name, &option});
}

uint32_t ZQIGetListEscalation(ZQCallContext *context, const char *schema,
                              ZQTimestamp changedSince, const ZQPropertyList *properties,
                              ZQNameList *names, ZQStatusList *status) {
  return Run<GetListEscalationOp>(context, status, {schema, &changedSince, properties, names});
}

uint32_t ZQIGetMultipleEscalations(
    ZQCallContext *context, ZQTimestamp changedSince, const ZQNameList *names,
    ZQFlagByteList *found, ZQNameList *foundNames, ZQEscalationTimeList *times,
    ZQWorkflowSchemaRefList *schemas, ZQIntList *enables, ZQQualifierList *queries,
    ZQFilterActionListList *actions, ZQFilterActionListList *elseActions, ZQTextList *helpTexts,
    ZQTimestampList *changed, ZQAccountNameList *owners, ZQAccountNameList *lastChangedBy,
    ZQTextList *changeDiaries, ZQPropertyListList *properties, ZQStatusList *status) {
  return Run<GetMultipleEscalationsOp>(
      context, status,
      {&changedSince, names, found, foundNames, times, schemas, enables, queries, actions,
       elseActions, helpTexts, changed, owners, lastChangedBy, changeDiaries, properties});
}

}  // extern "C"
