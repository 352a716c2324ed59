// The host's account data (groups, users, roles, the calling user's flags) and the states of
// applications.
#include <cstring>

#include "api/engine.h"
#include "api/handover.h"
#include "api/zqi.h"

namespace zq::api {

namespace {

constexpr ReplyMember kVerifyUserReply[] = {
    ZQ_REPLY_MEMBER(ZQVerifyUserReturn, status, reply::Status),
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

uint32_t ZQIVerifyUser(ZQCallContext *context, ZQFlagByte *firstFlag, ZQFlagByte *secondFlag,
                       ZQFlagByte *thirdFlag, ZQStatusList *status) {
  VerifyUser op;
  op.flags[0] = firstFlag;
  op.flags[1] = secondFlag;
  op.flags[2] = thirdFlag;
  return HostCall(op, context, status);
}

}  // extern "C"
