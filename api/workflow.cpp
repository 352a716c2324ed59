// The workflow-internal calls: entry reads and changes inside the host's current workflow
// context, the filter phasing and the filter interface. They send no call context and add to the
// caller's status list.
#include <cstring>

#include "api/engine.h"
#include "api/entryread.h"
#include "api/handover.h"
#include "api/zqi.h"

namespace zq::api {

namespace {

constexpr ReplyMember kWfCreateEntryReply[] = {
    ZQ_REPLY_MEMBER(ZQWfCreateEntryReturn, status, reply::Status),
};
constexpr ReplyMember kWfGetEntryReply[] = {
    ZQ_REPLY_MEMBER(ZQWfGetEntryReturn, values, reply::Routine<FreeFieldValueList>),
    ZQ_REPLY_MEMBER(ZQWfGetEntryReturn, status, reply::Status),
};
constexpr ReplyMember kWfListReply[] = {
    ZQ_REPLY_MEMBER(ZQWfGetListEntryWithFieldsReturn, entries,
                    reply::Routine<FreeEntryWithFieldsList>),
    ZQ_REPLY_MEMBER(ZQWfGetListEntryWithFieldsReturn, status, reply::Status),
};
constexpr ReplyMember kWfFilterAPIReply[] = {
    ZQ_REPLY_MEMBER(ZQWfFilterAPIReturn, values, reply::Routine<FreeValueList>),
    ZQ_REPLY_MEMBER(ZQWfFilterAPIReturn, status, reply::Status),
};

struct WfCreateEntry : Operation<ZQWfCreateEntryArgs, ZQWfCreateEntryReturn> {
  static constexpr Op kId = Op::WfCreateEntry;
  static constexpr const auto &kReply = kWfCreateEntryReply;
  const char *schema;
  const ZQFieldValueList *values;
  char *newEntryId;
  uint32_t option;

  Stop Prepare(Frame &) {
    args.schema = const_cast<char *>(schema);
    args.option = option;
    if (Stop s = Copied(DupFieldValueList(&args.values, values))) return s;
    return {};
  }
  void Release() { FreeFieldValueList(&args.values, 0); }
  // At most 15 characters and a NUL, also when the host filled all 16 bytes.
  Stop HandOver(Frame &) {
    if (newEntryId != nullptr) {
      const size_t length = strnlen(result.entryId, sizeof(ZQEntryId) - 1);
      std::memcpy(newEntryId, result.entryId, length);
      newEntryId[length] = '\0';
    }
    return {};
  }
};

struct WfSetCurrEntry : Operation<ZQWfSetCurrEntryArgs, ZQHostStatusReturn> {
  static constexpr Op kId = Op::WfSetCurrEntry;
  static constexpr const auto &kReply = kHostStatusReply;
  const ZQFieldValueList *values;
  uint32_t option;

  Stop Prepare(Frame &) {
    args.option = option;
    if (Stop s = Copied(DupFieldValueList(&args.values, values))) return s;
    return {};
  }
  void Release() { FreeFieldValueList(&args.values, 0); }
};

struct WfSetEntry : Operation<ZQWfSetEntryArgs, ZQHostStatusReturn> {
  static constexpr Op kId = Op::WfSetEntry;
  static constexpr const auto &kReply = kHostStatusReply;
  const char *schema;
  const ZQEntryIdList *entry;
  const ZQFieldValueList *values;
  uint32_t option;

  Stop Prepare(Frame &) {
    args.schema = const_cast<char *>(schema);
    args.option = option;
    if (Stop s = Copied(DupFieldValueList(&args.values, values))) return s;
    if (Stop s = Copied(DupEntryIdList(&args.entryId, entry))) return s;
    return {};
  }
  void Release() {
    FreeFieldValueList(&args.values, 0);
    FreeEntryIdList(&args.entryId, 0);
  }
};

struct WfGetEntry : EntryRead<ZQWfGetEntryArgs, ZQWfGetEntryReturn> {
  static constexpr Op kId = Op::WfGetEntry;
  static constexpr const auto &kReply = kWfGetEntryReply;
};

struct WfDeleteEntry : Operation<ZQWfDeleteEntryArgs, ZQHostStatusReturn> {
  static constexpr Op kId = Op::WfDeleteEntry;
  static constexpr const auto &kReply = kHostStatusReply;
  const char *schema;
  const ZQEntryIdList *entry;
  uint32_t option;

  Stop Prepare(Frame &) {
    args.schema = const_cast<char *>(schema);
    args.option = option;
    if (Stop s = Copied(DupEntryIdList(&args.entryId, entry))) return s;
    return {};
  }
  void Release() { FreeEntryIdList(&args.entryId, 0); }
};

struct WfGetListEntryWithFields
    : Operation<ZQWfGetListEntryWithFieldsArgs, ZQWfGetListEntryWithFieldsReturn> {
  static constexpr Op kId = Op::WfGetListEntryWithFields;
  static constexpr const auto &kReply = kWfListReply;
  static constexpr uint32_t kWantEntries = 1;
  static constexpr uint32_t kWantMatches = 2;
  const char *schema;
  const ZQQualifierStruct *query;
  const ZQEntryListFieldList *fields;
  const ZQSortList *sort;
  uint32_t firstEntry;
  uint32_t maxEntries;
  ZQFlagByte flag;
  ZQEntryWithFieldsList *entries;
  uint32_t *matches;

  Stop Prepare(Frame &) {
    args.schema = const_cast<char *>(schema);
    // The top node by value: the tree below it stays the caller's, neither copied nor released.
    if (query != nullptr) args.qualifier = *query;
    args.firstEntry = firstEntry;
    args.maxEntries = maxEntries;
    args.flag = flag;
    args.wanted = (entries != nullptr ? kWantEntries : 0) | (matches != nullptr ? kWantMatches : 0);
    if (Stop s = Copied(DupEntryListFieldList(&args.listFields, fields))) return s;
    if (Stop s = Copied(DupSortList(&args.sort, sort))) return s;
    return {};
  }
  void Release() {
    args.qualifier = {};
    FreeEntryListFieldList(&args.listFields, 0);
    FreeSortList(&args.sort, 0);
  }
  Stop HandOver(Frame &) {
    if (entries != nullptr) MoveHeader(entries, result.entries);
    if (matches != nullptr) *matches = result.matches;
    return {};
  }
};

struct WfSetFilterPhasing : Operation<ZQWfSetFilterPhasingArgs, ZQHostStatusReturn> {
  static constexpr Op kId = Op::WfSetFilterPhasing;
  static constexpr const auto &kReply = kHostStatusReply;
  uint32_t phase;

  Stop Prepare(Frame &) {
    args.phase = phase;
    return {};
  }
};

struct WfFilterAPI : Operation<ZQWfFilterAPIArgs, ZQWfFilterAPIReturn> {
  static constexpr Op kId = Op::WfFilterAPI;
  static constexpr const auto &kReply = kWfFilterAPIReply;
  const char *name;
  const ZQValueList *inputs;
  ZQValueList *outputs;

  Stop Prepare(Frame &) {
    args.name = const_cast<char *>(name);
    if (Stop s = Copied(DupValueList(&args.values, inputs))) return s;
    return {};
  }
  void Release() { FreeValueList(&args.values, 0); }
  Stop HandOver(Frame &) {
    if (outputs != nullptr) MoveHeader(outputs, result.values);
    return {};
  }
};

}  // namespace

}  // namespace zq::api

using namespace zq::api;

extern "C" {

uint32_t ZQIWfCreateEntry(const char *schema, const ZQFieldValueList *values, char *newEntryId,
                          uint32_t option, ZQStatusList *status) {
  WfCreateEntry op;
  op.schema = schema;
  op.values = values;
  op.newEntryId = newEntryId;
  op.option = option;
  return HostCall(op, nullptr, status);
}

uint32_t ZQIWfSetCurrEntry(const ZQFieldValueList *values, uint32_t option,
                           ZQStatusList *status) {
  WfSetCurrEntry op;
  op.values = values;
  op.option = option;
  return HostCall(op, nullptr, status);
}

uint32_t ZQIWfSetEntry(const char *schema, const ZQEntryIdList *entry,
                       const ZQFieldValueList *values, uint32_t option, ZQStatusList *status) {
  WfSetEntry op;
  op.schema = schema;
  op.entry = entry;
  op.values = values;
  op.option = option;
  return HostCall(op, nullptr, status);
}

uint32_t ZQIWfGetEntry(const char *schema, const ZQEntryIdList *entry,
                       const ZQNumericIdList *fields, ZQFieldValueList *values,
                       ZQStatusList *status) {
  WfGetEntry op;
  op.schema = schema;
  op.entry = entry;
  op.fields = fields;
  op.values = values;
  return HostCall(op, nullptr, status);
}

uint32_t ZQIWfDeleteEntry(const char *schema, const ZQEntryIdList *entry, uint32_t option,
                          ZQStatusList *status) {
  WfDeleteEntry op;
  op.schema = schema;
  op.entry = entry;
  op.option = option;
  return HostCall(op, nullptr, status);
}

uint32_t ZQIWfGetListEntryWithFields(const char *schema, const ZQQualifierStruct *query,
                                     const ZQEntryListFieldList *fields, const ZQSortList *sort,
                                     uint32_t firstEntry, uint32_t maxEntries, ZQFlagByte flag,
                                     ZQEntryWithFieldsList *entries, uint32_t *matches,
                                     ZQStatusList *status) {
  WfGetListEntryWithFields op;
  op.schema = schema;
  op.query = query;
  op.fields = fields;
  op.sort = sort;
  op.firstEntry = firstEntry;
  op.maxEntries = maxEntries;
  op.flag = flag;
  op.entries = entries;
  op.matches = matches;
  return HostCall(op, nullptr, status);
}

uint32_t ZQIWfSetFilterPhasing(uint32_t phase, ZQStatusList *status) {
  WfSetFilterPhasing op;
  op.phase = phase;
  return HostCall(op, nullptr, status);
}

uint32_t ZQIWfFilterAPI(const char *name, const ZQValueList *inputs, ZQValueList *outputs,
                        ZQStatusList *status) {
  WfFilterAPI op;
  op.name = name;
  op.inputs = inputs;
  op.outputs = outputs;
  return HostCall(op, nullptr, status);
}

}  // extern "C"
