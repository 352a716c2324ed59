// The server-wide services: server information, running a process, the keyword services, the
// SQL flush, the trace line, server properties and the outside-schema candidates.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/engine.h"
#include "api/handover.h"
#include "api/zqi.h"
#include "common/alloc.h"

namespace zq::api {

namespace {

constexpr ReplyMember kServerInfoReply[] = {
    ZQ_REPLY_MEMBER(ZQGetServerInfoReturn, items, reply::Routine<FreeServerInfoList>),
    ZQ_REPLY_MEMBER(ZQGetServerInfoReturn, status, reply::Status),
};
constexpr ReplyMember kExecuteProcessReply[] = {
    ZQ_REPLY_MEMBER(ZQExecuteProcessReturn, output, reply::CountedText),
    ZQ_REPLY_MEMBER(ZQExecuteProcessReturn, status, reply::Status),
};

struct GetServerInfo : Operation<ZQGetServerInfoArgs, ZQGetServerInfoReturn> {
  static constexpr Op kId = Op::GetServerInfo;
  static constexpr const auto &kReply = kServerInfoReply;
  const ZQServerInfoRequestList *items;
  ZQServerInfoList *info;

  void ClearOutputs() {
    if (info != nullptr) info->count = 0;
  }
  Stop Prepare(Frame &) {
    if (int rc = DupServerInfoRequestList(&args.requests, items)) return static_cast<uint32_t>(rc);
    return {};
  }
  void Release() { FreeServerInfoRequestList(&args.requests, 0); }
  Stop HandOver(Frame &) {
    if (info != nullptr) MoveHeader(info, result.items);
    return {};
  }
};

struct ExecuteProcess : Operation<ZQExecuteProcessArgs, ZQExecuteProcessReturn> {
  static constexpr Op kId = Op::ExecuteProcess;
  static constexpr const auto &kReply = kExecuteProcessReply;
  const char *command;
  uint32_t *returnCode;
  char **output;

  Stop Check(Frame &frame) {
    if (command == nullptr) return frame.Error(117);
    return {};
  }
  Stop Prepare(Frame &) {
    args.command = const_cast<char *>(command);
    args.wait = returnCode != nullptr || output != nullptr ? 1 : 0;
    return {};
  }
  Stop HandOver(Frame &frame) {
    if (output != nullptr) {
      // The caller gets a text: counted bytes the host did not terminate are terminated here.
      ZQCountedString &bytes = result.output;
      if (bytes.bytes != nullptr && (bytes.length == 0 || bytes.bytes[bytes.length - 1] != '\0')) {
        auto *grown = static_cast<char *>(zq_realloc(bytes.bytes, size_t{bytes.length} + 1));
        if (grown == nullptr) return frame.Error(300);
        grown[bytes.length] = '\0';
        bytes.bytes = grown;
        ++bytes.length;
      }
      *output = bytes.bytes;
      bytes = {};
    }
    if (returnCode != nullptr) *returnCode = static_cast<uint32_t>(result.returnStatus);
    return {};
  }
};

}  // namespace

}  // namespace zq::api

using namespace zq::api;

extern "C" {

uint32_t ZQIGetServerInfo(ZQCallContext *context, const ZQServerInfoRequestList *items,
                          ZQServerInfoList *info, ZQStatusList *status) {
  GetServerInfo op;
  op.items = items;
  op.info = info;
  return HostCall(op, context, status);
}

uint32_t ZQIExecuteProcess(ZQCallContext *context, const char *command, uint32_t *returnCode,
                           char **output, ZQStatusList *status) {
  ExecuteProcess op;
  op.command = command;
  op.returnCode = returnCode;
  op.output = output;
  return HostCall(op, context, status);
}

}  // extern "C"
