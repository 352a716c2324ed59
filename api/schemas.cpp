// The schema operations: rows of the definition engine, and the schedule information converted
// between the caller's layout and the host's.
#include <array>
#include <cstdlib>
#include <cstring>

#include "api/definitions.h"
#include "api/zqi.h"
#include "common/alloc.h"

namespace zq::api {

namespace {

using namespace def;

// ---- Schedule information. The caller's flag bits 1, 2, 4 and 8 are the host's target kind;
// 0x20 and 0x40 stand for the host's second number (1, 2, or both for 3).
constexpr uint32_t kKindBits = 0x0F;
constexpr uint32_t kNameKind = 0x01;
constexpr uint32_t kTextKinds = 0x0C;
constexpr uint32_t kSecondOne = 0x20;
constexpr uint32_t kSecondTwo = 0x40;

// A name slot copied as a string: never read past the slot, always terminated.
void CopySlot(char *to, const char *from) {
  const size_t n = strnlen(from, sizeof(ZQName) - 1);
  std::memcpy(to, from, n);
  std::memset(to + n, 0, sizeof(ZQName) - n);
}

// One payload, in the precedence the kind's union arms give: a name with bit 1, else a text.
bool HoldsText(uint32_t kind) { return (kind & kNameKind) == 0 && (kind & kTextKinds) != 0; }

// Moves the host's item into the caller's: the target text and the query tree change owner.
void ScheduleFromHost(ZQScheduleInfo *to, ZQSchemaScheduleInfo *from) {
  *to = {};
  to->firstNumber = from->firstNumber;
  to->flags = from->target.kind;
  if (from->secondNumber == 1 || from->secondNumber == 3) to->flags |= kSecondOne;
  if (from->secondNumber == 2 || from->secondNumber == 3) to->flags |= kSecondTwo;
  if ((from->target.kind & kNameKind) != 0) {
    CopySlot(to->target.name, from->target.u.name);
  } else if (HoldsText(from->target.kind)) {
    to->target.text = from->target.u.text;
  }
  to->time = from->time;
  to->qualifier = from->qualifier;
  CopySlot(to->name, from->name);
  std::memset(static_cast<void *>(from), 0, sizeof *from);
}

void HandSchedule(const Frame &, void *caller, void *field) {
  ScheduleFromHost(static_cast<ZQScheduleInfo *>(caller),
                   static_cast<ZQSchemaScheduleInfo *>(field));
}

void HandSchedules(const Frame &frame, void *caller, void *field) {
  auto *to = static_cast<ZQSchemaScheduleSpecList *>(caller);
  auto *from = static_cast<ZQSchemaScheduleInfoList *>(field);
  *to = {};
  if (from->count == 0 || from->items == nullptr) return;
  auto *items = static_cast<ZQScheduleInfo *>(zq_calloc(from->count, sizeof(ZQScheduleInfo)));
  if (items == nullptr) {
    frame.Error(300);  // the host's list goes with the reply
    return;
  }
  for (uint32_t i = 0; i < from->count; ++i) ScheduleFromHost(&items[i], &from->items[i]);
  std::free(from->items);
  *to = {from->count, items};
  *from = {};
}

// Into the host's layout; only the target text is copied, the query tree stays the caller's.
int ScheduleToHost(void *field, const void *caller) {
  auto *to = static_cast<ZQSchemaScheduleInfo *>(field);
  const auto *from = static_cast<const ZQScheduleInfo *>(caller);
  const uint32_t kind = from->flags & kKindBits;
  // The host's target is a name or a text, not both: a kind it cannot carry would have it read
  // a name's bytes as a pointer.
  if ((kind & kNameKind) != 0 && (kind & kTextKinds) != 0) return 310;
  if ((kind & kTextKinds) == kTextKinds) return 310;
  to->firstNumber = from->firstNumber;
  to->secondNumber = ((from->flags & kSecondOne) != 0 ? 1u : 0u) +
                     ((from->flags & kSecondTwo) != 0 ? 2u : 0u);
  to->target.kind = kind;
  if ((kind & kNameKind) != 0) {
    CopySlot(to->target.u.name, from->target.name);
  } else if (HoldsText(kind) && from->target.text != nullptr) {
    to->target.u.text = zq_strdup(from->target.text);
    if (to->target.u.text == nullptr) return 300;
  }
  to->time = from->time;
  to->qualifier = from->qualifier;
  CopySlot(to->name, from->name);
  return 0;
}

void ReleaseScheduleCopy(void *field) {
  auto *schedule = static_cast<ZQSchemaScheduleInfo *>(field);
  if (HoldsText(schedule->target.kind)) {
    std::free(schedule->target.u.text);
    schedule->target.u.text = nullptr;
  }
}

// The id list of a multiple read travels behind a pointer: null when the caller gives none.
int CopyHeldIds(void *field, const void *caller) {
  auto *holder = static_cast<ZQNumericIdList *>(zq_calloc(1, sizeof(ZQNumericIdList)));
  if (holder == nullptr) return 300;
  std::memcpy(field, &holder, sizeof holder);
  return DupNumericIdList(holder, static_cast<const ZQNumericIdList *>(caller));
}

void ReleaseHeldIds(void *field) {
  ZQNumericIdList *holder;
  std::memcpy(&holder, field, sizeof holder);
  if (holder != nullptr) FreeNumericIdList(holder, 1);
  holder = nullptr;
  std::memcpy(field, &holder, sizeof holder);
}

// ---- Reply tables

constexpr ReplyMember kGetSchemaReply[] = {
    ZQ_REPLY_MEMBER(ZQGetSchemaReturn, compound, reply::Routine<FreeCompoundSchema>),
    ZQ_REPLY_MEMBER(ZQGetSchemaReturn, relations, reply::Routine<FreeSchemaRelationList>),
    ZQ_REPLY_MEMBER(ZQGetSchemaReturn, firstPermissions, reply::Routine<FreePermissionList>),
    ZQ_REPLY_MEMBER(ZQGetSchemaReturn, permissions, reply::Routine<FreePermissionList>),
    ZQ_REPLY_MEMBER(ZQGetSchemaReturn, ids, reply::Routine<FreeNumericIdList>),
    ZQ_REPLY_MEMBER(ZQGetSchemaReturn, listFields, reply::Routine<FreeEntryListFieldList>),
    ZQ_REPLY_MEMBER(ZQGetSchemaReturn, sort, reply::Routine<FreeSortList>),
    ZQ_REPLY_MEMBER(ZQGetSchemaReturn, indexes, reply::Routine<FreeIndexDefList>),
    ZQ_REPLY_MEMBER(ZQGetSchemaReturn, schedule, reply::Codec<xdr_ZQSchemaScheduleInfo>),
    ZQ_REPLY_MEMBER(ZQGetSchemaReturn, link, reply::Routine<FreeSchemaLinkInfo>),
    ZQ_REPLY_MEMBER(ZQGetSchemaReturn, helpText, reply::CountedText),
    ZQ_REPLY_MEMBER(ZQGetSchemaReturn, changeDiary, reply::CountedText),
    ZQ_REPLY_MEMBER(ZQGetSchemaReturn, properties, reply::Routine<FreePropertyList>),
    ZQ_REPLY_MEMBER(ZQGetSchemaReturn, status, reply::Status),
};

using MultipleReply = ZQGetMultipleSchemasReturn;
constexpr ReplyMember kGetMultipleSchemasReply[] = {
    ZQ_REPLY_MEMBER(MultipleReply, flags, reply::Routine<FreeFlagByteList>),
    ZQ_REPLY_MEMBER(MultipleReply, names, reply::Routine<FreeNameList>),
    ZQ_REPLY_MEMBER(MultipleReply, compounds, reply::Routine<FreeCompoundSchemaList>),
    ZQ_REPLY_MEMBER(MultipleReply, relations, reply::Routine<FreeSchemaRelationListList>),
    ZQ_REPLY_MEMBER(MultipleReply, firstPermissions, reply::Routine<FreePermissionListList>),
    ZQ_REPLY_MEMBER(MultipleReply, permissions, reply::Routine<FreePermissionListList>),
    ZQ_REPLY_MEMBER(MultipleReply, ids, reply::Routine<FreeNumericIdListList>),
    ZQ_REPLY_MEMBER(MultipleReply, listFields, reply::Routine<FreeEntryListFieldListList>),
    ZQ_REPLY_MEMBER(MultipleReply, sorts, reply::Routine<FreeSortListList>),
    ZQ_REPLY_MEMBER(MultipleReply, indexes, reply::Routine<FreeIndexDefListList>),
    ZQ_REPLY_MEMBER(MultipleReply, schedules, reply::Codec<xdr_ZQSchemaScheduleInfoList>),
    ZQ_REPLY_MEMBER(MultipleReply, links, reply::Routine<FreeSchemaLinkInfoList>),
    ZQ_REPLY_MEMBER(MultipleReply, extraNames, reply::Routine<FreeNameList>),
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
using GetReply = ZQGetSchemaReturn;
constexpr In kGetSchemaIn[] = {Name(0, ZQ_FIELD(GetArgs, name))};
constexpr Out kGetSchemaOut[] = {
    Moved(1, ZQ_FIELD(GetReply, compound)).Bit(1).Clearing(Clear::FirstWord),
    List(2, ZQ_FIELD(GetReply, relations)),
    List(3, ZQ_FIELD(GetReply, permissions)).Bit(2),
    List(4, ZQ_FIELD(GetReply, ids)).Bit(4),
    List(5, ZQ_FIELD(GetReply, listFields)).Bit(8),
    List(6, ZQ_FIELD(GetReply, sort)).Bit(16),
    List(7, ZQ_FIELD(GetReply, indexes)).Bit(32),
    CustomOut<ZQScheduleInfo>(8, ZQ_FIELD(GetReply, schedule), HandSchedule)
        .Bit(512).Clearing(Clear::Whole),
    Moved(9, ZQ_FIELD(GetReply, link)).Bit(1024).Clearing(Clear::Whole),
    FixedName(10, ZQ_FIELD(GetReply, extraName)),
    TextOut(11, ZQ_FIELD(GetReply, helpText)).Bit(64),
    Moved(12, ZQ_FIELD(GetReply, timestamp)),
    FixedName(13, ZQ_FIELD(GetReply, owner)).Bit(2048).Clearing(Clear::NulAfterReset),
    FixedName(14, ZQ_FIELD(GetReply, lastChangedBy)).Bit(4096).Clearing(Clear::NulAfterReset),
    TextOut(15, ZQ_FIELD(GetReply, changeDiary)).Bit(128),
    List(16, ZQ_FIELD(GetReply, properties)).Bit(256),
};
constexpr Plan kGetSchema{Kind::Read, kGetSchemaIn, kGetSchemaOut, {},
                          offsetof(GetArgs, mask)};

// Set and create share their attributes, one position apart (the set's new name).
template <class Args, uint8_t First>
struct Attributes {
  static constexpr In kRows[] = {
      Whole(First, ZQ_FIELD(Args, compound)).Bit(2),
      // First + 1: the relation list, accepted and not read
      Copied<DupPermissionList, FreePermissionList>(First + 2, ZQ_FIELD(Args, permissions))
          .Bit(4),
      Copied<DupNumericIdList, FreeNumericIdList>(First + 3, ZQ_FIELD(Args, ids)).Bit(8),
      Copied<DupEntryListFieldList, FreeEntryListFieldList>(First + 4,
                                                            ZQ_FIELD(Args, listFields))
          .Bit(16),
      Copied<DupSortList, FreeSortList>(First + 5, ZQ_FIELD(Args, sort)).Bit(32),
      Copied<DupIndexDefList, FreeIndexDefList>(First + 6, ZQ_FIELD(Args, indexes)).Bit(64),
      Converted(First + 7, ZQ_FIELD(Args, schedule), ScheduleToHost, ReleaseScheduleCopy)
          .Bit(4096),
      Whole(First + 8, ZQ_FIELD(Args, link)).Bit(8192),
      Name(First + 9, ZQ_FIELD(Args, extraName)).OrEmptyText().Bit(2048),
      Text(First + 10, ZQ_FIELD(Args, helpText)).OrEmptyText().Bit(128),
      Name(First + 11, ZQ_FIELD(Args, owner)).OrEmptyText().Bit(256),
      Text(First + 12, ZQ_FIELD(Args, changeDiary)).OrEmptyText().Bit(512),
      Copied<DupPropertyList, FreePropertyList>(First + 13, ZQ_FIELD(Args, properties)).Bit(1024),
  };
};

using SetArgs = ZQSetSchemaArgs;
constexpr In kSetSchemaNames[] = {Name(0, ZQ_FIELD(SetArgs, name)),
                                  NewName(1, ZQ_FIELD(SetArgs, newName))};
constexpr auto kSetSchemaIn = Join(kSetSchemaNames, Attributes<SetArgs, 2>::kRows);
constexpr Plan kSetSchema{Kind::Change, kSetSchemaIn, {}, {}, offsetof(SetArgs, mask)};

using CreateArgs = ZQCreateSchemaArgs;
constexpr In kCreateSchemaName[] = {Name(0, ZQ_FIELD(CreateArgs, name))};
constexpr auto kCreateSchemaIn =
    WithoutBits(Join(kCreateSchemaName, Attributes<CreateArgs, 1>::kRows));
// The compound schema is the one attribute a schema cannot do without.
constexpr Rule kCreateSchemaRules[] = {Required(1, 233)};
constexpr Plan kCreateSchema{Kind::Create, kCreateSchemaIn, {}, kCreateSchemaRules};

using DeleteArgs = ZQDeleteByNameArgs;
constexpr In kDeleteSchemaIn[] = {Name(0, ZQ_FIELD(DeleteArgs, name)),
                                  Number(1, ZQ_FIELD(DeleteArgs, option))};
constexpr Plan kDeleteSchema{Kind::Delete, kDeleteSchemaIn};

using ListArgs = ZQGetListSchemaArgs;
constexpr In kGetListSchemaIn[] = {
    Whole(0, ZQ_FIELD(ListArgs, timestamp)),
    Name(2, ZQ_FIELD(ListArgs, name)).OrEmptyText(),
    Number(1, ZQ_FIELD(ListArgs, number)),
    Copied<DupNumericIdList, FreeNumericIdList>(3, ZQ_FIELD(ListArgs, ids)),
    Copied<DupPropertyList, FreePropertyList>(4, ZQ_FIELD(ListArgs, properties)),
};
constexpr Out kGetListSchemaOut[] = {NameListOut(5, ZQ_FIELD(ZQNameListReturn, names))};
constexpr Rule kGetListSchemaRules[] = {Required(5, 105)};
constexpr Plan kGetListSchema{Kind::List, kGetListSchemaIn, kGetListSchemaOut,
                              kGetListSchemaRules};

using MultipleArgs = ZQGetMultipleSchemasArgs;
constexpr In kGetMultipleSchemasIn[] = {
    Copied<DupNameList, FreeNameList>(2, ZQ_FIELD(MultipleArgs, names)),
    Whole(0, ZQ_FIELD(MultipleArgs, timestamp)),
    Copied<DupIntList, FreeIntList>(1, ZQ_FIELD(MultipleArgs, ints)),
    Converted(3, ZQ_FIELD(MultipleArgs, ids), CopyHeldIds, ReleaseHeldIds),
};
constexpr Out kGetMultipleSchemasOut[] = {
    List(4, ZQ_FIELD(MultipleReply, flags)).Bit(1),
    List(5, ZQ_FIELD(MultipleReply, names)).Bit(2),
    List(6, ZQ_FIELD(MultipleReply, compounds)).Bit(4),
    List(7, ZQ_FIELD(MultipleReply, relations)),
    List(8, ZQ_FIELD(MultipleReply, permissions)).Bit(8),
    List(9, ZQ_FIELD(MultipleReply, ids)).Bit(16),
    List(10, ZQ_FIELD(MultipleReply, listFields)).Bit(32),
    List(11, ZQ_FIELD(MultipleReply, sorts)).Bit(64),
    List(12, ZQ_FIELD(MultipleReply, indexes)).Bit(128),
    CustomOut<ZQSchemaScheduleSpecList>(13, ZQ_FIELD(MultipleReply, schedules), HandSchedules)
        .Bit(32768).Clearing(Clear::FirstWord),
    List(14, ZQ_FIELD(MultipleReply, links)).Bit(65536),
    List(15, ZQ_FIELD(MultipleReply, extraNames)).Bit(256),
    TextListOut(16, ZQ_FIELD(MultipleReply, helpTexts)).Bit(512),
    List(17, ZQ_FIELD(MultipleReply, timestamps)).Bit(1024),
    List(18, ZQ_FIELD(MultipleReply, owners)).Bit(2048),
    List(19, ZQ_FIELD(MultipleReply, lastChangedBy)).Bit(4096),
    TextListOut(20, ZQ_FIELD(MultipleReply, changeDiaries)).Bit(8192),
    List(21, ZQ_FIELD(MultipleReply, properties)).Bit(16384),
};
constexpr Plan kGetMultipleSchemas{Kind::ReadSeveral, kGetMultipleSchemasIn,
                                   kGetMultipleSchemasOut, {}, offsetof(MultipleArgs, mask)};

template <Op Id>
struct GetSchemaOp : Definition<GetSchemaOp<Id>, GetArgs, GetReply> {
  static constexpr Op kId = Id;
  static constexpr const auto &kReply = kGetSchemaReply;
  static constexpr const Plan &kPlan = kGetSchema;
};
struct SetSchemaOp : Definition<SetSchemaOp, SetArgs, ZQStatusReturn> {
  static constexpr Op kId = Op::SetSchema;
  static constexpr const auto &kReply = kStatusReturnReply;
  static constexpr const Plan &kPlan = kSetSchema;
};
struct CreateSchemaOp : Definition<CreateSchemaOp, CreateArgs, ZQStatusReturn> {
  static constexpr Op kId = Op::CreateSchema;
  static constexpr const auto &kReply = kStatusReturnReply;
  static constexpr const Plan &kPlan = kCreateSchema;
};
struct DeleteSchemaOp : Definition<DeleteSchemaOp, DeleteArgs, ZQStatusReturn> {
  static constexpr Op kId = Op::DeleteSchema;
  static constexpr const auto &kReply = kStatusReturnReply;
  static constexpr const Plan &kPlan = kDeleteSchema;
};
template <Op Id>
struct GetListSchemaOp : Definition<GetListSchemaOp<Id>, ListArgs, ZQNameListReturn> {
  static constexpr Op kId = Id;
  static constexpr const auto &kReply = kNameListReturnReply;
  static constexpr const Plan &kPlan = kGetListSchema;
};
struct GetMultipleSchemasOp
    : Definition<GetMultipleSchemasOp, MultipleArgs, ZQGetMultipleSchemasReturn> {
  static constexpr Op kId = Op::GetMultipleSchemas;
  static constexpr const auto &kReply = kGetMultipleSchemasReply;
  static constexpr const Plan &kPlan = kGetMultipleSchemas;
};

}  // namespace

}  // namespace zq::api

using namespace zq::api;
using zq::api::def::Run;

extern "C" {

uint32_t ZQIGetSchema(ZQCallContext *context, const char *name, ZQCompoundSchema *compound,
                      ZQSchemaRelationList *relations, ZQPermissionList *permissions,
                      ZQNumericIdList *ids, ZQEntryListFieldList *listFields, ZQSortList *sort,
                      ZQIndexDefList *indexes, ZQScheduleInfo *schedule, ZQSchemaLinkInfo *link,
                      char *trailingName, char **helpText, ZQTimestamp *timestamp, char *owner,
                      char *lastChangedBy, char **changeDiary, ZQPropertyList *properties,
                      ZQStatusList *status) {
  return Run<GetSchemaOp<Op::GetSchema>>(
      context, status,
      {name, compound, relations, permissions, ids, listFields, sort, indexes, schedule, link,
       trailingName, helpText, timestamp, owner, lastChangedBy, changeDiary, properties});
}

uint32_t ZQIWfGetSchema(const char *name, ZQCompoundSchema *compound,
                        ZQSchemaRelationList *relations, ZQPermissionList *permissions,
                        ZQNumericIdList *ids, ZQEntryListFieldList *listFields, ZQSortList *sort,
                        ZQIndexDefList *indexes, ZQScheduleInfo *schedule, ZQSchemaLinkInfo *link,
                        char *trailingName, char **helpText, ZQTimestamp *timestamp, char *owner,
                        char *lastChangedBy, char **changeDiary, ZQPropertyList *properties,
                        ZQStatusList *status) {
  return Run<GetSchemaOp<Op::WfGetSchema>>(
      nullptr, status,
      {name, compound, relations, permissions, ids, listFields, sort, indexes, schedule, link,
       trailingName, helpText, timestamp, owner, lastChangedBy, changeDiary, properties});
}

uint32_t ZQISetSchema(ZQCallContext *context, const char *name, const char *newName,
                      const ZQCompoundSchema *compound, const ZQSchemaRelationList *relations,
                      const ZQPermissionList *permissions, const ZQNumericIdList *ids,
                      const ZQEntryListFieldList *listFields, const ZQSortList *sort,
                      const ZQIndexDefList *indexes, const ZQScheduleInfo *schedule,
                      const ZQSchemaLinkInfo *link, const char *trailingName,
                      const char *helpText, const char *owner, const char *changeDiary,
                      const ZQPropertyList *properties, const void *further,
                      ZQStatusList *status) {
  return Run<SetSchemaOp>(context, status,
                          {name, newName, compound, relations, permissions, ids, listFields,
                           sort, indexes, schedule, link, trailingName, helpText, owner,
                           changeDiary, properties, further});
}

uint32_t ZQICreateSchema(ZQCallContext *context, const char *name,
                         const ZQCompoundSchema *compound, const ZQSchemaRelationList *relations,
                         const ZQPermissionList *permissions, const ZQNumericIdList *ids,
                         const ZQEntryListFieldList *listFields, const ZQSortList *sort,
                         const ZQIndexDefList *indexes, const ZQScheduleInfo *schedule,
                         const ZQSchemaLinkInfo *link, const char *trailingName,
                         const char *helpText, const char *owner, const char *changeDiary,
                         const ZQPropertyList *properties, ZQStatusList *status) {
  return Run<CreateSchemaOp>(context, status,
                             {name, compound, relations, permissions, ids, listFields, sort,
                              indexes, schedule, link, trailingName, helpText, owner,
                              changeDiary, properties});
}

uint32_t ZQIDeleteSchema(ZQCallContext *context, const char *name, uint32_t option,
                         ZQStatusList *status) {
  return Run<DeleteSchemaOp>(context, status, {name, &option});
}

uint32_t ZQIGetListSchema(ZQCallContext *context, ZQTimestamp changedSince, uint32_t selector,
                          const char *name, const ZQNumericIdList *ids,
                          const ZQPropertyList *properties, ZQNameList *names,
                          ZQStatusList *status) {
  return Run<GetListSchemaOp<Op::GetListSchema>>(
      context, status, {&changedSince, &selector, name, ids, properties, names});
}

uint32_t ZQIWfGetListSchema(ZQTimestamp changedSince, uint32_t selector, const char *name,
                            const ZQNumericIdList *ids, const ZQPropertyList *properties,
                            ZQNameList *names, ZQStatusList *status) {
  return Run<GetListSchemaOp<Op::WfGetListSchema>>(
      nullptr, status, {&changedSince, &selector, name, ids, properties, names});
}

uint32_t ZQIGetMultipleSchemas(
    ZQCallContext *context, ZQTimestamp changedSince, const ZQIntList *ints,
    const ZQNameList *names, const ZQNumericIdList *ids, ZQFlagByteList *found,
    ZQNameList *foundNames, ZQCompoundSchemaList *compounds, ZQSchemaRelationListList *relations,
    ZQPermissionListList *permissions, ZQNumericIdListList *idLists,
    ZQEntryListFieldListList *listFields, ZQSortListList *sorts, ZQIndexDefListList *indexes,
    ZQSchemaScheduleSpecList *schedules, ZQSchemaLinkInfoList *links, ZQNameList *trailingNames,
    ZQTextList *helpTexts, ZQTimestampList *timestamps, ZQAccountNameList *owners,
    ZQAccountNameList *lastChangedBy, ZQTextList *changeDiaries, ZQPropertyListList *properties,
    ZQStatusList *status) {
  return Run<GetMultipleSchemasOp>(
      context, status,
      {&changedSince, ints, names, ids, found, foundNames, compounds, relations, permissions,
       idLists, listFields, sorts, indexes, schedules, links, trailingNames, helpTexts,
       timestamps, owners, lastChangedBy, changeDiaries, properties});
}

}  // extern "C"
