// Work the host does later: a queued internal call, and timed calls registered and removed by
// their call id.
#include "api/engine.h"
#include "api/zqi.h"

namespace zq::api {

namespace {

constexpr ReplyMember kAddTimedCallReply[] = {
    ZQ_REPLY_MEMBER(ZQAddTimedCallReturn, status, reply::Status),
};

struct QueueInternalCall : Operation<ZQQueueInternalCallArgs, ZQStatusReturn> {
  static constexpr Op kId = Op::QueueInternalCall;
  static constexpr const auto &kReply = kStatusReturnReply;
  uint32_t values[3];

  Stop Prepare(Frame &) {
    args.first = static_cast<int32_t>(values[0]);
    args.second = static_cast<int32_t>(values[1]);
    args.third = static_cast<int32_t>(values[2]);
    return {};
  }
};

struct AddTimedCall : Operation<ZQAddTimedCallArgs, ZQAddTimedCallReturn> {
  static constexpr Op kId = Op::AddTimedCall;
  static constexpr const auto &kReply = kAddTimedCallReply;
  const char *texts[3];
  uint32_t time;
  uint32_t *callId;

  Stop Prepare(Frame &) {
    args.first = const_cast<char *>(texts[0]);
    args.second = const_cast<char *>(texts[1]);
    args.third = const_cast<char *>(texts[2]);
    args.when = static_cast<ZQTimestamp>(time);
    return {};
  }
  Stop HandOver(Frame &) {
    if (callId != nullptr) *callId = static_cast<uint32_t>(result.callId);
    return {};
  }
};

struct RemovedTimedCall : Operation<ZQRemoveTimedCallArgs, ZQStatusReturn> {
  static constexpr Op kId = Op::RemovedTimedCall;
  static constexpr const auto &kReply = kStatusReturnReply;
  uint32_t callId;

  Stop Prepare(Frame &) {
    args.callId = static_cast<int32_t>(callId);
    return {};
  }
};

}  // namespace

}  // namespace zq::api

using namespace zq::api;

extern "C" {

uint32_t ZQIQueueInternalCall(ZQCallContext *context, uint32_t firstValue, uint32_t secondValue,
                              uint32_t thirdValue, ZQStatusList *status) {
  QueueInternalCall op;
  op.values[0] = firstValue;
  op.values[1] = secondValue;
  op.values[2] = thirdValue;
  return HostCall(op, context, status);
}

uint32_t ZQIAddTimedCall(ZQCallContext *context, const char *firstText, const char *secondText,
                         const char *thirdText, uint32_t time, uint32_t *callId,
                         ZQStatusList *status) {
  AddTimedCall op;
  op.texts[0] = firstText;
  op.texts[1] = secondText;
  op.texts[2] = thirdText;
  op.time = time;
  op.callId = callId;
  return HostCall(op, context, status);
}

uint32_t ZQIRemovedTimedCall(ZQCallContext *context, uint32_t callId, ZQStatusList *status) {
  RemovedTimedCall op;
  op.callId = callId;
  return HostCall(op, context, status);
}

}  // extern "C"
