// Operations run through the call frame for the tests: each is a row of the operation table with
// the plainest records of its shape, so that the frame's steps show on their own.
#ifndef ZQ_TESTS_API_FRAME_OPS_H
#define ZQ_TESTS_API_FRAME_OPS_H

#include <cstddef>
#include <cstring>

#include "api/engine.h"
#include "testhost/testhost.h"

namespace zq::test {

using api::Op;

// A call that sends a name and gets its status back (the deletes, most calls' shape).
template <Op Id>
struct ByName : api::Operation<ZQDeleteByNameArgs, ZQStatusReturn> {
  static constexpr Op kId = Id;
  static constexpr const auto &kReply = api::kStatusReturnReply;
  const char *name = "a name";
  api::Stop Prepare(api::Frame &) {
    args.name = const_cast<char *>(name);
    return {};
  }
};

template <Op Id>
uint32_t CallByName(ZQCallContext *context, ZQStatusList *status, const char *name = "a name") {
  ByName<Id> op;
  op.name = name;
  return api::HostCall(op, context, status);
}

// The host's records of the calls without a call context.
struct BareArgs {
  uint32_t value;
};
struct BareReturn {
  ZQStatusList status;
};
inline constexpr api::ReplyMember kBareReply[] = {
    ZQ_REPLY_MEMBER(BareReturn, status, api::reply::Status),
};

template <Op Id>
struct Bare : api::Operation<BareArgs, BareReturn> {
  static constexpr Op kId = Id;
  static constexpr const auto &kReply = kBareReply;
};

template <Op Id>
uint32_t CallBare(ZQStatusList *status) {
  Bare<Id> op;
  op.args.value = 7;
  return api::HostCall(op, nullptr, status);
}

// A list read: the reply's names come in the host's counted form and reach the caller as slots.
struct ListNames : api::Operation<ZQDeleteByNameArgs, ZQNameListReturn> {
  static constexpr Op kId = Op::GetListSchema;
  static constexpr const auto &kReply = api::kNameListReturnReply;
  ZQNameList *out = nullptr;
  int converted = -1;
  api::Stop Accept(api::Frame &) {
    converted = NameListFromHost(&result.names);
    return {};
  }
  api::Stop HandOver(api::Frame &) {
    // Converted, the list is no longer in the form the reply table releases.
    ZQNameList names;
    std::memcpy(static_cast<void *>(&names), &result.names, sizeof names);
    result.names = {};
    if (out != nullptr) {
      *out = names;
    } else {
      FreeNameList(&names, 0);
    }
    return {};
  }
};

// Host bindings for the records above: where the reply's status list is and whether the reply
// echoes the call context.
inline void BindStatusReply(testhost::Host &host, uint16_t slot, size_t statusOffset, bool echo,
                            testhost::Codec argsCodec = nullptr, size_t argsSize = 0) {
  testhost::Binding b;
  b.statusOffset = statusOffset;
  b.echo = echo;
  b.argsCodec = argsCodec;
  b.argsSize = argsSize;
  host.Bind(slot, std::move(b));
}

}  // namespace zq::test

#endif
