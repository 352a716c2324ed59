// Bulk and client-managed transactions, and the host's parse of a query text into a qualifier.
// All add to the caller's status list.
#include <cstdlib>
#include <cstring>

#include "api/engine.h"
#include "api/frame.h"
#include "api/handover.h"
#include "api/zqi.h"
#include "common/alloc.h"

namespace zq::api {

namespace {

// The property of the caller's context that holds the open client-managed transaction.
constexpr uint32_t kTransactionProperty = 60037;

// The three bulk calls send the call context alone and read their status.
template <Op Id>
struct BulkTransaction : Operation<ZQControlOnlyArgs, ZQStatusReturn> {
  static constexpr Op kId = Id;
  static constexpr const auto &kReply = kStatusReturnReply;
};

// The id's bytes and the status list are all the reply holds of its own: the echo's texts are
// the caller's, so the reply is never run through its codec in free mode.
constexpr ReplyMember kBeginTransactionReply[] = {
    ZQ_REPLY_MEMBER(ZQBeginClientManagedTransactionReturn, data, reply::CountedText),
    ZQ_REPLY_MEMBER(ZQBeginClientManagedTransactionReturn, status, reply::Status),
};

struct BeginClientManagedTransaction
    : Operation<ZQControlOnlyArgs, ZQBeginClientManagedTransactionReturn> {
  static constexpr Op kId = Op::BeginClientManagedTransaction;
  static constexpr const auto &kReply = kBeginTransactionReply;
  char **transactionId;

  Stop Check(Frame &frame) {
    if (transactionId == nullptr) return frame.Error(105);
    return {};
  }
  // Before the merge: without memory for the id the reply's messages are dropped with it.
  Stop Accept(Frame &frame) {
    const ZQCountedString &id = result.data;
    if (id.length == 0 || id.bytes == nullptr) return {};
    auto *text = static_cast<char *>(zq_malloc(size_t{id.length} + 1));
    if (text == nullptr) return frame.Error(300, frame.row().detail);
    std::memcpy(text, id.bytes, id.length);
    text[id.length] = '\0';
    *transactionId = text;
    return {};
  }
};

struct EndClientManagedTransaction : Operation<ZQControlIntArgs, ZQStatusReturn> {
  static constexpr Op kId = Op::EndClientManagedTransaction;
  static constexpr const auto &kReply = kStatusReturnReply;
  uint32_t action;

  Stop Prepare(Frame &) {
    args.value = action;
    return {};
  }
  // The ended transaction's property is emptied in place; its text stays allocated.
  Stop HandOver(Frame &frame) {
    const ZQPropertyList &properties = frame.context()->properties;
    for (uint32_t i = 0; properties.items != nullptr && i < properties.count; ++i) {
      ZQPropertyValue &p = properties.items[i];
      if (p.propertyId != kTransactionProperty) continue;
      if (p.value.kind == kTextValue && p.value.u.text != nullptr) p.value.u.text[0] = '\0';
      break;
    }
    return {};
  }
};

constexpr ReplyMember kLoadQualifierReply[] = {
    ZQ_REPLY_MEMBER(ZQLoadQualifierStructReturn, qualifier, reply::Routine<FreeQualifierStruct>),
    ZQ_REPLY_MEMBER(ZQLoadQualifierStructReturn, status, reply::Status),
};

struct ZQLoadQualifierStruct : Operation<ZQLoadQualifierStructArgs, ZQLoadQualifierStructReturn> {
  static constexpr Op kId = Op::ZQLoadQualifierStruct;
  static constexpr const auto &kReply = kLoadQualifierReply;
  const char *firstName;
  const char *secondName;
  const char *qualifierText;
  ZQQualifierStruct *query;

  Stop Check(Frame &frame) {
    if (query == nullptr) return frame.Error(105);
    return {};
  }
  Stop Prepare(Frame &) {
    args.first = const_cast<char *>(firstName);
    args.second = const_cast<char *>(secondName);
    args.qualifier = const_cast<char *>(qualifierText);
    return {};
  }
  // The node is copied; the tree below it becomes the caller's.
  Stop HandOver(Frame &) {
    MoveHeader(query, result.qualifier);
    return {};
  }
};

}  // namespace

}  // namespace zq::api

using namespace zq::api;

extern "C" {

uint32_t ZQIBulkTranBegin(ZQCallContext *context, ZQStatusList *status) {
  BulkTransaction<Op::BulkTranBegin> op;
  return HostCall(op, context, status);
}

uint32_t ZQIBulkTranRollback(ZQCallContext *context, ZQStatusList *status) {
  BulkTransaction<Op::BulkTranRollback> op;
  return HostCall(op, context, status);
}

uint32_t ZQIBulkTranCommit(ZQCallContext *context, ZQStatusList *status) {
  BulkTransaction<Op::BulkTranCommit> op;
  return HostCall(op, context, status);
}

uint32_t ZQIBeginClientManagedTransaction(ZQCallContext *context, char **transactionId,
                                          ZQStatusList *status) {
  BeginClientManagedTransaction op;
  op.transactionId = transactionId;
  return HostCall(op, context, status);
}

uint32_t ZQIEndClientManagedTransaction(ZQCallContext *context, uint32_t action,
                                        ZQStatusList *status) {
  EndClientManagedTransaction op;
  op.action = action;
  return HostCall(op, context, status);
}

uint32_t ZQIZQLoadQualifierStruct(ZQCallContext *context, const char *firstName,
                                  const char *secondName, const char *qualifierText,
                                  ZQQualifierStruct *query, ZQStatusList *status) {
  ZQLoadQualifierStruct op;
  op.firstName = firstName;
  op.secondName = secondName;
  op.qualifierText = qualifierText;
  op.query = query;
  return HostCall(op, context, status);
}

}  // extern "C"
