// The host's account data (groups, users, roles, the calling user's flags) and the states of
// applications.
#include <cstring>

#include "api/engine.h"
#include "api/handover.h"
#include "api/zqi.h"
#include "charset/charset.h"

namespace zq::api {

namespace {

// A name for a 255-byte record field holds at most 254 bytes and its NUL; a null name leaves the
// field empty.
constexpr uint32_t kNameTooLong = 103;
bool NameFits(const char *name) {
  return name == nullptr || strnlen(name, sizeof(ZQName)) < sizeof(ZQName);
}
Stop CheckNames(Frame &frame, std::initializer_list<const char *> names) {
  for (const char *name : names) {
    if (!NameFits(name)) return frame.Error(kNameTooLong);
  }
  return {};
}
void PutName(char (&field)[sizeof(ZQName)], const char *name) {
  if (name != nullptr) std::strcpy(field, name);
}

constexpr ReplyMember kGroupListReply[] = {
    ZQ_REPLY_MEMBER(ZQGetListGroupReturn, groups, reply::Routine<FreeGroupInfoList>),
    ZQ_REPLY_MEMBER(ZQGetListGroupReturn, status, reply::Status),
};
constexpr ReplyMember kUserListReply[] = {
    ZQ_REPLY_MEMBER(ZQGetListUserReturn, users, reply::Routine<FreeUserInfoList>),
    ZQ_REPLY_MEMBER(ZQGetListUserReturn, status, reply::Status),
};
constexpr ReplyMember kRoleListReply[] = {
    ZQ_REPLY_MEMBER(ZQGetListRoleReturn, roles, reply::Codec<xdr_ZQRoleInfoList>),
    ZQ_REPLY_MEMBER(ZQGetListRoleReturn, status, reply::Status),
};
constexpr ReplyMember kVerifyUserReply[] = {
    ZQ_REPLY_MEMBER(ZQVerifyUserReturn, status, reply::Status),
};
// The names of these replies come in 255-byte slots already: handed over as they are.
constexpr ReplyMember kSlotNamesReply[] = {
    ZQ_REPLY_MEMBER(ZQNameListReturn2, names, reply::Routine<FreeNameList>),
    ZQ_REPLY_MEMBER(ZQNameListReturn2, status, reply::Status),
};
constexpr ReplyMember kApplicationStateReply[] = {
    ZQ_REPLY_MEMBER(ZQGetApplicationStateReturn, status, reply::Status),
};
constexpr ReplyMember kSetApplicationStateReply[] = {
    ZQ_REPLY_MEMBER(ZQStatusReturn2, status, reply::Status),
};

// A list read whose output's count is cleared before anything and whose list is handed over by
// its header.
template <Op Id, class Args, class Result, const auto &Reply, class List, auto Member>
struct ListRead : Operation<Args, Result> {
  static constexpr Op kId = Id;
  static constexpr const auto &kReply = Reply;
  List *output;

  void ClearOutputs() {
    if (output != nullptr) output->count = 0;
  }
  Stop HandOver(Frame &) {
    if (output != nullptr) MoveHeader(output, this->result.*Member);
    return {};
  }
};

struct GetListGroup : ListRead<Op::GetListGroup, ZQGetListGroupArgs, ZQGetListGroupReturn,
                               kGroupListReply, ZQGroupInfoList, &ZQGetListGroupReturn::groups> {
  const char *userName;
  const char *secondText;

  Stop Check(Frame &frame) { return CheckNames(frame, {userName}); }
  Stop Prepare(Frame &) {
    PutName(args.userName, userName);
    args.secondText = const_cast<char *>(secondText);
    return {};
  }
};

struct GetListUser : ListRead<Op::GetListUser, ZQGetListUserArgs, ZQGetListUserReturn,
                              kUserListReply, ZQUserInfoList, &ZQGetListUserReturn::users> {
  uint32_t listType;
  ZQTimestamp changedSince;

  Stop Check(Frame &frame) {
    if (output == nullptr) return frame.Error(105);
    if (listType > 2) return frame.Error(235);
    return {};
  }
  Stop Prepare(Frame &) {
    args.listType = listType;
    args.changedSince = changedSince;
    return {};
  }
};

struct GetListRole : ListRead<Op::GetListRole, ZQGetListRoleArgs, ZQGetListRoleReturn,
                              kRoleListReply, ZQRoleInfoList, &ZQGetListRoleReturn::roles> {
  const char *schemaName;
  const char *userName;
  const char *thirdText;

  Stop Check(Frame &frame) { return CheckNames(frame, {schemaName, userName}); }
  Stop Prepare(Frame &) {
    PutName(args.schemaName, schemaName);
    PutName(args.userName, userName);
    args.thirdText = const_cast<char *>(thirdText);
    return {};
  }
};

struct GetListApplicationState
    : ListRead<Op::GetListApplicationState, ZQControlOnlyArgs, ZQNameListReturn2, kSlotNamesReply,
               ZQNameList, &ZQNameListReturn2::names> {};

struct GetApplicationMessages : Operation<ZQNameArgs255, ZQNameListReturn2> {
  static constexpr Op kId = Op::GetApplicationMessages;
  static constexpr const auto &kReply = kSlotNamesReply;
  const char *applicationName;
  ZQNameList *output;

  Stop Check(Frame &frame) { return CheckNames(frame, {applicationName}); }
  Stop Prepare(Frame &) {
    PutName(args.name, applicationName);
    return {};
  }
  Stop HandOver(Frame &) {
    if (output != nullptr) MoveHeader(output, result.names);
    return {};
  }
};

struct GetApplicationState : Operation<ZQNameArgs255, ZQGetApplicationStateReturn> {
  static constexpr Op kId = Op::GetApplicationState;
  static constexpr const auto &kReply = kApplicationStateReply;
  const char *applicationName;
  char *stateName;

  Stop Check(Frame &frame) {
    if (stateName == nullptr) return frame.Error(105);
    return CheckNames(frame, {applicationName});
  }
  Stop Prepare(Frame &) {
    PutName(args.name, applicationName);
    return {};
  }
  // The reply's 255 bytes need not be terminated: at most 254 are read, cut at a character.
  Stop HandOver(Frame &) {
    CharsetSafeCopy(stateName, result.stateName, sizeof(ZQName) - 1);
    stateName[sizeof(ZQName) - 1] = '\0';
    return {};
  }
};

struct SetApplicationState : Operation<ZQSetApplicationStateArgs, ZQStatusReturn2> {
  static constexpr Op kId = Op::SetApplicationState;
  static constexpr const auto &kReply = kSetApplicationStateReply;
  const char *applicationName;
  const char *stateName;

  Stop Check(Frame &frame) { return CheckNames(frame, {applicationName, stateName}); }
  Stop Prepare(Frame &) {
    PutName(args.applicationName, applicationName);
    PutName(args.stateName, stateName);
    return {};
  }
};

struct VerifyUser : Operation<ZQControlOnlyArgs, ZQVerifyUserReturn> {
  static constexpr Op kId = Op::VerifyUser;
  static constexpr const auto &kReply = kVerifyUserReply;
  ZQFlagByte *flags[3];

  void ClearOutputs() {
    for (ZQFlagByte *f : flags) {
      if (f != nullptr) *f = 0;
    }
  }
  Stop HandOver(Frame &) {
    const ZQFlagByte answer[3] = {result.firstFlag, result.secondFlag, result.thirdFlag};
    for (int i = 0; i < 3; ++i) {
      if (flags[i] != nullptr) *flags[i] = answer[i];
    }
    return {};
  }
};

}  // namespace

}  // namespace zq::api

using namespace zq::api;

extern "C" {

uint32_t ZQIGetListGroup(ZQCallContext *context, const char *userName, const char *secondText,
                         ZQGroupInfoList *groups, ZQStatusList *status) {
  GetListGroup op;
  op.userName = userName;
  op.secondText = secondText;
  op.output = groups;
  return HostCall(op, context, status);
}

uint32_t ZQIGetListUser(ZQCallContext *context, uint32_t listType, ZQTimestamp changedSince,
                        ZQUserInfoList *users, ZQStatusList *status) {
  GetListUser op;
  op.listType = listType;
  op.changedSince = changedSince;
  op.output = users;
  return HostCall(op, context, status);
}

uint32_t ZQIGetListRole(ZQCallContext *context, const char *schemaName, const char *userName,
                        const char *thirdText, ZQRoleInfoList *roles, ZQStatusList *status) {
  GetListRole op;
  op.schemaName = schemaName;
  op.userName = userName;
  op.thirdText = thirdText;
  op.output = roles;
  return HostCall(op, context, status);
}

uint32_t ZQIVerifyUser(ZQCallContext *context, ZQFlagByte *firstFlag, ZQFlagByte *secondFlag,
                       ZQFlagByte *thirdFlag, ZQStatusList *status) {
  VerifyUser op;
  op.flags[0] = firstFlag;
  op.flags[1] = secondFlag;
  op.flags[2] = thirdFlag;
  return HostCall(op, context, status);
}

uint32_t ZQIGetListApplicationState(ZQCallContext *context, ZQNameList *states,
                                    ZQStatusList *status) {
  GetListApplicationState op;
  op.output = states;
  return HostCall(op, context, status);
}

uint32_t ZQIGetApplicationState(ZQCallContext *context, const char *applicationName,
                                char *stateName, ZQStatusList *status) {
  GetApplicationState op;
  op.applicationName = applicationName;
  op.stateName = stateName;
  return HostCall(op, context, status);
}

uint32_t ZQISetApplicationState(ZQCallContext *context, const char *applicationName,
                                const char *stateName, ZQStatusList *status) {
  SetApplicationState op;
  op.applicationName = applicationName;
  op.stateName = stateName;
  return HostCall(op, context, status);
}

uint32_t ZQIGetApplicationMessages(ZQCallContext *context, const char *applicationName,
                                   ZQNameList *messages, ZQStatusList *status) {
  GetApplicationMessages op;
  op.applicationName = applicationName;
  op.output = messages;
  return HostCall(op, context, status);
}

}  // extern "C"
