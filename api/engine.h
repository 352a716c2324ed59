// The call frame every host-calling operation runs, driven by the operation's row. Internal.
//
// An operation is a struct derived from Operation<Args, Result>: it names its row (kId) and its
// reply table (kReply), holds the caller's arguments, and overrides the hooks for what is its own:
//
//   ClearOutputs()   outputs cleared before the status list is tested
//   AfterReset(f)    outputs cleared once the status list is known
//   Check(f)         checks that come before the call context is filled
//   Prepare(f)       checks and input copies into `args`, after the call context is filled
//   Release()        releases the copies Prepare made (called whenever Prepare ran)
//   Accept(f)        work on the reply before its status list is merged
//   HandOver(f)      moves the outputs to the caller, zeroing them in `result`
//
// A hook that returns a value ends the call with it. Everything else (thread context, status
// list, call context, permission, notifications, the host call, the failure report, merge, echo,
// release of what the reply still holds, the return value) is the engine's, from the row.
#ifndef ZQ_API_ENGINE_H
#define ZQ_API_ENGINE_H

#include <cstdint>
#include <optional>

#include "api/frame.h"
#include "api/host.h"
#include "api/optable.h"
#include "api/reply.h"
#include "api/zqi.h"

namespace zq::api {

using Stop = std::optional<uint32_t>;

// What the hooks of an operation see of the call.
class Frame {
 public:
  Frame(const Row &row, ZQCallContext *context, ZQStatusList *status)
      : row_(row), context_(context), status_(status) {}

  const Row &row() const { return row_; }
  ZQCallContext *context() const { return context_; }
  ZQStatusList *status() const { return status_; }

  // AddStatus into the caller's list; its result.
  uint32_t Add(uint32_t severity, uint32_t number, const char *detail = nullptr) const;
  uint32_t Error(uint32_t number, const char *detail = nullptr) const {
    return Add(2, number, detail);
  }
  // The severity of the first entry of the caller's list, 0 when it is empty.
  uint32_t Severity() const {
    return status_->count != 0 && status_->entries != nullptr ? status_->entries[0].severity : 0;
  }
  // The calling thread's RPC context, for rpc_xdr_free.
  rpc_ctx *Rpc() const;

 private:
  const Row &row_;
  ZQCallContext *context_;
  ZQStatusList *status_;
};

template <class Args, class Result>
struct Operation {
  using ArgsType = Args;
  using ResultType = Result;

  Operation() {
    ZeroRecord(&args);
    ZeroRecord(&result);
  }
  Operation(const Operation &) = delete;
  Operation &operator=(const Operation &) = delete;

  void ClearOutputs() {}
  void AfterReset(Frame &) {}
  Stop Check(Frame &) { return {}; }
  Stop Prepare(Frame &) { return {}; }
  void Release() {}
  Stop Accept(Frame &) { return {}; }
  Stop HandOver(Frame &) { return {}; }

  Args args;
  Result result;
};

namespace engine {

template <class R>
concept HasControl = requires(R r) {
  { r.control } -> std::same_as<ZQCallContextRecord &>;
};

constexpr size_t StatusIndex(ReplyTable table) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].form == Form::Status) return i;
  }
  return table.size();
}

// The parts that do not depend on the operation's types.
inline uint32_t CallHost(const Row &row, void *args, void *result) {
  if (row.Notifies()) NotifyBegin(row.op);
  uint32_t answer = 0;
  if (row.TwoArguments()) {
    if (auto service = HostEntry<ZQHostService>(row.slot)) answer = service(args, result);
  } else {
    if (auto procedure = HostEntry<ZQHostProcedure>(row.slot)) {
      answer = procedure(args, result, nullptr);
    }
  }
  if (row.Notifies()) NotifyEnd();
  return answer;
}

uint32_t Refuse(const Frame &frame);

inline void Merge(const Frame &frame, ZQStatusList *reply) {
  // An empty reply changes nothing; whatever array it may hold goes with the reply's release.
  if (reply->count == 0) return;
  MergeStatusLists(reply, frame.status(), frame.status());
}

inline void Echo(const Row &row, ZQCallContext *context, const ZQCallContextRecord &echo) {
  context->firstWord = echo.firstNumber;
  if (row.EchoWords() == 2) context->secondWord = static_cast<uint32_t>(echo.time);
}

}  // namespace engine

template <class O>
uint32_t HostCall(O &op, ZQCallContext *context, ZQStatusList *status) {
  constexpr const Row &row = RowOf(O::kId);
  using Args = typename O::ArgsType;
  using Result = typename O::ResultType;
  constexpr ReplyTable reply{O::kReply};
  static_assert(StatusMembers(reply) == 1, "a reply table names the reply's status list once");
  constexpr size_t kStatus = engine::StatusIndex(reply);
  static_assert(!row.FillsContext() || engine::HasControl<Args>,
                "an operation that sends a call context has one in its argument record");
  static_assert(row.EchoWords() == 0 || engine::HasControl<Result>,
                "an operation that copies the echo has one in its result record");

  if constexpr (row.EnsuresThreadContext()) EnsureThreadXdrContext();
  op.ClearOutputs();
  if (status == nullptr) return Row::kNullStatus;
  if constexpr (row.Resets()) {
    status->count = 0;
    status->entries = nullptr;
  }
  Frame frame(row, context, status);
  op.AfterReset(frame);
  if constexpr (row.FillsContext()) {
    if (context == nullptr) return frame.Error(233);
  }
  if (Stop stop = op.Check(frame)) return *stop;
  if constexpr (row.FillsContext()) FillZeroedContextRecord(&op.args.control, context);

  auto *replyStatus =
      reinterpret_cast<ZQStatusList *>(reinterpret_cast<char *>(&op.result) + reply[kStatus].offset);
  uint32_t answer = 0;
  Stop stop = op.Prepare(frame);
  if (!stop && row.permission != 0 && AskPermission(row.permission) == 0) {
    stop = engine::Refuse(frame);
  }
  if (!stop) answer = engine::CallHost(row, &op.args, &op.result);
  op.Release();
  if (stop) {
    ReleaseReply(reply, &op.result);
    return *stop;
  }

  uint32_t value;
  if (answer == 0) {
    if constexpr (row.Has(kMergeEchoFailure)) {
      engine::Merge(frame, replyStatus);
      if constexpr (row.EchoWords() != 0) engine::Echo(row, context, op.result.control);
      value = frame.Error(9905, row.detail);
    } else {
      if constexpr (row.MergesOnFailure()) engine::Merge(frame, replyStatus);
      value = frame.Error(9905, row.detail);
    }
  } else if (Stop accepted = op.Accept(frame)) {
    value = *accepted;
  } else {
    engine::Merge(frame, replyStatus);
    if (Stop handed = op.HandOver(frame)) {
      value = *handed;
    } else {
      if constexpr (row.EchoWords() != 0) engine::Echo(row, context, op.result.control);
      value = frame.Severity();
    }
  }
  ReleaseReply(reply, &op.result);
  return value;
}

}  // namespace zq::api

#endif
