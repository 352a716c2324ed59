// The view operations: rows of the definition engine. A view is named by its schema and its id,
// so a change has no current name to compare a new one with.
#include <cstring>

#include "api/definitions.h"
#include "api/zqi.h"

namespace zq::api {

namespace {

using namespace def;

// The record sends the locale as a text of at most 16 bytes.
constexpr size_t kMaxLocale = 16;

bool LocaleTooLong(Argv argv, uint8_t arg) {
  const auto *locale = static_cast<const char *>(argv[arg]);
  return locale != nullptr && strnlen(locale, kMaxLocale + 1) > kMaxLocale;
}
template <uint8_t Arg>
bool LocaleTooLongAt(Argv argv) {
  return LocaleTooLong(argv, Arg);
}
template <uint8_t Arg>
constexpr Rule kLocaleBound{Arg, Test::Custom, kNameTooLong, 0, 0, 2, LocaleTooLongAt<Arg>};

// ---- Reply tables

using GetReply = ZQGetVUIReturn;
constexpr ReplyMember kGetVUIReply[] = {
    ZQ_REPLY_MEMBER(GetReply, viewProperties, reply::Routine<FreePropertyList>),
    ZQ_REPLY_MEMBER(GetReply, helpText, reply::CountedText),
    ZQ_REPLY_MEMBER(GetReply, changeDiary, reply::CountedText),
    ZQ_REPLY_MEMBER(GetReply, properties, reply::Routine<FreePropertyList>),
    ZQ_REPLY_MEMBER(GetReply, status, reply::Status),
};

using MultipleReply = ZQGetMultipleVUIsReturn;
constexpr ReplyMember kGetMultipleVUIsReply[] = {
    ZQ_REPLY_MEMBER(MultipleReply, flags, reply::Routine<FreeFlagByteList>),
    ZQ_REPLY_MEMBER(MultipleReply, viewIds, reply::Routine<FreeNumericIdList>),
    ZQ_REPLY_MEMBER(MultipleReply, names, reply::Routine<FreeNameList>),
    ZQ_REPLY_MEMBER(MultipleReply, locales, reply::Codec<xdr_ZQLocaleList>),
    ZQ_REPLY_MEMBER(MultipleReply, viewTypes, reply::Routine<FreeIntList>),
    ZQ_REPLY_MEMBER(MultipleReply, viewProperties, reply::Routine<FreePropertyListList>),
    ZQ_REPLY_MEMBER(MultipleReply, helpTexts, reply::HostNames),
    ZQ_REPLY_MEMBER(MultipleReply, timestamps, reply::Codec<xdr_ZQTimestampList>),
    ZQ_REPLY_MEMBER(MultipleReply, owners, reply::Routine<FreeAccountNameList>),
    ZQ_REPLY_MEMBER(MultipleReply, lastChangedBy, reply::Routine<FreeAccountNameList>),
    ZQ_REPLY_MEMBER(MultipleReply, changeDiaries, reply::HostNames),
    ZQ_REPLY_MEMBER(MultipleReply, properties, reply::Routine<FreePropertyListList>),
    ZQ_REPLY_MEMBER(MultipleReply, status, reply::Status),
};

using ListReply = ZQIdListReturn2;
constexpr ReplyMember kGetListVUIReply[] = {
    ZQ_REPLY_MEMBER(ListReply, ids, reply::Routine<FreeNumericIdList>),
    ZQ_REPLY_MEMBER(ListReply, status, reply::Status),
};

constexpr ReplyMember kCreateVUIReply[] = {
    ZQ_REPLY_MEMBER(ZQCreateVUIReturn, status, reply::Status),
};

// ---- The rows. Argument positions count from the first argument after the call context.

using GetArgs = ZQGetVUIArgs;
constexpr In kGetVUIIn[] = {Name(0, ZQ_FIELD(GetArgs, formName)),
                            Number(1, ZQ_FIELD(GetArgs, viewId))};
constexpr Out kGetVUIOut[] = {
    FixedName(2, ZQ_FIELD(GetReply, name)),
    FixedName(3, ZQ_FIELD(GetReply, locale)),
    Moved(4, ZQ_FIELD(GetReply, viewType)),
    List(5, ZQ_FIELD(GetReply, viewProperties)).Bit(1).Clearing(Clear::Whole),
    TextOut(6, ZQ_FIELD(GetReply, helpText)).Bit(2),
    Moved(7, ZQ_FIELD(GetReply, timestamp)),
    FixedName(8, ZQ_FIELD(GetReply, owner)).Bit(8).Clearing(Clear::NulAfterReset),
    FixedName(9, ZQ_FIELD(GetReply, lastChangedBy)).Bit(16).Clearing(Clear::NulAfterReset),
    TextOut(10, ZQ_FIELD(GetReply, changeDiary)).Bit(4),
    List(11, ZQ_FIELD(GetReply, properties)).Bit(32).Clearing(Clear::CountAfterReset),
};
constexpr Plan kGetVUI{Kind::Read, kGetVUIIn, kGetVUIOut, {}, offsetof(GetArgs, mask)};

// Set and create share their attributes after the schema and the id, at the same positions. The
// view name counts as a change whenever it is given.
template <class Args>
struct Attributes {
  static constexpr In kRows[] = {
      Name(0, ZQ_FIELD(Args, formName)),
      Number(1, ZQ_FIELD(Args, viewId)),
      Name(2, ZQ_FIELD(Args, name)).OrEmptyText().Bit(1),
      Text(3, ZQ_FIELD(Args, locale)).OrEmptyText().Bit(32),
      Number(4, ZQ_FIELD(Args, viewType)).Bit(64),
      Copied<DupPropertyList, FreePropertyList>(5, ZQ_FIELD(Args, viewProperties)).Bit(2),
      Copied<DupPropertyList, FreePropertyList>(9, ZQ_FIELD(Args, properties)).Bit(128),
      Text(6, ZQ_FIELD(Args, helpText)).OrEmptyText().Bit(4),
      Name(7, ZQ_FIELD(Args, owner)).OrEmptyText().Bit(8),
      Text(8, ZQ_FIELD(Args, changeDiary)).OrEmptyText().Bit(16),
  };
};
constexpr Rule kSetVUIRules[] = {kLocaleBound<3>};
// Without the id pointer there is nothing to create and nowhere to put the new id: refused
// before anything else.
constexpr Rule kCreateVUIRules[] = {Required(1, 178), kLocaleBound<3>};

using SetArgs = ZQSetVUIArgs;
constexpr Plan kSetVUI{Kind::Change, Attributes<SetArgs>::kRows, {}, kSetVUIRules,
                       offsetof(SetArgs, mask)};

// The id asked for comes in through the caller's pointer, the new view's id goes out through it.
using CreateArgs = ZQCreateVUIArgs;
constexpr auto CreateRows() {
  std::array<In, std::size(Attributes<CreateArgs>::kRows)> rows{};
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = Attributes<CreateArgs>::kRows[i];
  return WithoutBits(rows);
}
constexpr auto kCreateVUIIn = CreateRows();
constexpr Out kCreateVUIOut[] = {Moved(1, ZQ_FIELD(ZQCreateVUIReturn, fieldId))};
constexpr Plan kCreateVUI{Kind::Create, kCreateVUIIn, kCreateVUIOut, kCreateVUIRules};

using DeleteArgs = ZQDeleteVUIArgs;
constexpr In kDeleteVUIIn[] = {Name(0, ZQ_FIELD(DeleteArgs, formName)),
                               Number(1, ZQ_FIELD(DeleteArgs, viewId))};
constexpr Plan kDeleteVUI{Kind::Delete, kDeleteVUIIn};

// The property list goes as the caller's header: nothing is copied.
using ListArgs = ZQGetListVUIArgs;
constexpr In kGetListVUIIn[] = {
    Name(0, ZQ_FIELD(ListArgs, formName)),
    Whole(1, ZQ_FIELD(ListArgs, timestamp)),
    Whole(2, ZQ_FIELD(ListArgs, properties)),
};
constexpr Out kGetListVUIOut[] = {List(3, ZQ_FIELD(ListReply, ids))};
constexpr Rule kGetListVUIRules[] = {Required(3, 105)};
constexpr Plan kGetListVUI{Kind::List, kGetListVUIIn, kGetListVUIOut, kGetListVUIRules};

using MultipleArgs = ZQGetMultipleVUIsArgs;
constexpr In kGetMultipleVUIsIn[] = {
    Name(0, ZQ_FIELD(MultipleArgs, formName)),
    Copied<DupNumericIdList, FreeNumericIdList>(1, ZQ_FIELD(MultipleArgs, viewIds)),
    Whole(2, ZQ_FIELD(MultipleArgs, timestamp)),
};
// Every list cleared to count 0 and no array before the call, the object properties by count.
// The found flags own bit 1024.
constexpr Out kGetMultipleVUIsOut[] = {
    List(3, ZQ_FIELD(MultipleReply, flags)).Bit(1024).Clearing(Clear::Whole),
    List(4, ZQ_FIELD(MultipleReply, viewIds)).Bit(1).Clearing(Clear::Whole),
    List(5, ZQ_FIELD(MultipleReply, names)).Bit(2).Clearing(Clear::Whole),
    List(6, ZQ_FIELD(MultipleReply, locales)).Bit(4).Clearing(Clear::Whole),
    List(7, ZQ_FIELD(MultipleReply, viewTypes)).Bit(8).Clearing(Clear::Whole),
    List(8, ZQ_FIELD(MultipleReply, viewProperties)).Bit(16).Clearing(Clear::Whole),
    TextListOut(9, ZQ_FIELD(MultipleReply, helpTexts)).Bit(32).Clearing(Clear::Whole),
    List(10, ZQ_FIELD(MultipleReply, timestamps)).Bit(64).Clearing(Clear::Whole),
    List(11, ZQ_FIELD(MultipleReply, owners)).Bit(128).Clearing(Clear::Whole),
    List(12, ZQ_FIELD(MultipleReply, lastChangedBy)).Bit(256).Clearing(Clear::Whole),
    TextListOut(13, ZQ_FIELD(MultipleReply, changeDiaries)).Bit(512).Clearing(Clear::Whole),
    List(14, ZQ_FIELD(MultipleReply, properties)).Bit(2048),
};
// The call context is filled before the schema name is required.
constexpr Rule kGetMultipleVUIsRules[] = {Required(0, 233).AfterFill()};
constexpr Plan kGetMultipleVUIs{Kind::ReadSeveral, kGetMultipleVUIsIn, kGetMultipleVUIsOut,
                                kGetMultipleVUIsRules, offsetof(MultipleArgs, mask)};

using GetVUIOp = Plain<Op::GetVUI, GetArgs, GetReply, kGetVUIReply, kGetVUI>;
using SetVUIOp = Plain<Op::SetVUI, SetArgs, ZQStatusReturn, kStatusReturnReply, kSetVUI>;
using DeleteVUIOp =
    Plain<Op::DeleteVUI, DeleteArgs, ZQStatusReturn, kStatusReturnReply, kDeleteVUI>;
using GetListVUIOp = Plain<Op::GetListVUI, ListArgs, ListReply, kGetListVUIReply, kGetListVUI>;

using CreateVUIOp =
    Plain<Op::CreateVUI, CreateArgs, ZQCreateVUIReturn, kCreateVUIReply, kCreateVUI>;
using GetMultipleVUIsOp = Plain<Op::GetMultipleVUIs, MultipleArgs, MultipleReply,
                                kGetMultipleVUIsReply, kGetMultipleVUIs>;

}  // namespace

}  // namespace zq::api

using namespace zq::api;
using zq::api::def::Run;

extern "C" {

uint32_t ZQIGetVUI(ZQCallContext *context, const char *schema, uint32_t viewId, char *viewName,
                   char *locale, uint32_t *typeNumber, ZQPropertyList *viewProperties,
                   char **helpText, ZQTimestamp *changed, char *owner, char *lastChangedBy,
                   char **changeDiary, ZQPropertyList *objectProperties, ZQStatusList *status) {
  return Run<GetVUIOp>(context, status,
                       {schema, &viewId, viewName, locale, typeNumber, viewProperties, helpText,
                        changed, owner, lastChangedBy, changeDiary, objectProperties});
}

uint32_t ZQISetVUI(ZQCallContext *context, const char *schema, uint32_t viewId,
                   const char *viewName, const char *locale, const uint32_t *typeNumber,
                   const ZQPropertyList *viewProperties, const char *helpText, const char *owner,
                   const char *changeDiary, const ZQPropertyList *objectProperties,
                   ZQStatusList *status) {
  return Run<SetVUIOp>(context, status,
                       {schema, &viewId, viewName, locale, typeNumber, viewProperties, helpText,
                        owner, changeDiary, objectProperties});
}

uint32_t ZQICreateVUI(ZQCallContext *context, const char *schema, uint32_t *viewId,
                      const char *viewName, const char *locale, uint32_t typeNumber,
                      const ZQPropertyList *viewProperties, const char *helpText,
                      const char *owner, const char *changeDiary,
                      const ZQPropertyList *objectProperties, ZQStatusList *status) {
  return Run<CreateVUIOp>(context, status,
                          {schema, viewId, viewName, locale, &typeNumber, viewProperties,
                           helpText, owner, changeDiary, objectProperties});
}

uint32_t ZQIDeleteVUI(ZQCallContext *context, const char *schema, uint32_t viewId,
                      ZQStatusList *status) {
  return Run<DeleteVUIOp>(context, status, {schema, &viewId});
}

uint32_t ZQIGetListVUI(ZQCallContext *context, const char *schema, ZQTimestamp changedSince,
                       const ZQPropertyList *properties, ZQNumericIdList *viewIds,
                       ZQStatusList *status) {
  return Run<GetListVUIOp>(context, status, {schema, &changedSince, properties, viewIds});
}

uint32_t ZQIGetMultipleVUIs(ZQCallContext *context, const char *schema,
                            const ZQNumericIdList *viewIds, ZQTimestamp changedSince,
                            ZQFlagByteList *found, ZQNumericIdList *foundIds,
                            ZQNameList *viewNames, ZQLocaleList *locales, ZQIntList *typeNumbers,
                            ZQPropertyListList *viewProperties, ZQTextList *helpTexts,
                            ZQTimestampList *changed, ZQAccountNameList *owners,
                            ZQAccountNameList *lastChangedBy, ZQTextList *changeDiaries,
                            ZQPropertyListList *objectProperties, ZQStatusList *status) {
  return Run<GetMultipleVUIsOp>(
      context, status,
      {schema, viewIds, &changedSince, found, foundIds, viewNames, locales, typeNumbers,
       viewProperties, helpTexts, changed, owners, lastChangedBy, changeDiaries,
       objectProperties});
}

}  // extern "C"
