// The entry operations: each is its row of the operation table, the copies of the caller's inputs
// into the newest argument record and the hand-over of the reply.
#include <cstdlib>
#include <cstring>

#include "api/engine.h"
#include "api/entryread.h"
#include "api/handover.h"
#include "api/zqi.h"
#include "common/alloc.h"

namespace zq::api {

namespace {

// The new id of a created or merged entry reaches a 16-byte buffer as at most 15 characters and
// a NUL, also when the host filled the whole id without a terminator.
void CopyNewEntryId(char *out, const ZQEntryId &id) {
  const size_t length = strnlen(id, sizeof(ZQEntryId) - 1);
  std::memcpy(out, id, length);
  out[length] = '\0';
}

// The reply tables: what each result holds that the host allocated.
constexpr ReplyMember kGetEntryReply[] = {
    ZQ_REPLY_MEMBER(ZQGetEntryReturn, values, reply::Routine<FreeFieldValueList>),
    ZQ_REPLY_MEMBER(ZQGetEntryReturn, status, reply::Status),
};
constexpr ReplyMember kCreateEntryReply[] = {
    ZQ_REPLY_MEMBER(ZQCreateEntryReturn, status, reply::Status),
};
constexpr ReplyMember kGetListEntryReply[] = {
    ZQ_REPLY_MEMBER(ZQGetListEntryReturn, entries, reply::Routine<FreeEntryList>),
    ZQ_REPLY_MEMBER(ZQGetListEntryReturn, status, reply::Status),
};
constexpr ReplyMember kGetMultipleEntriesReply[] = {
    ZQ_REPLY_MEMBER(ZQGetMultipleEntriesReturn, found, reply::Codec<xdr_ZQFlagByteList>),
    ZQ_REPLY_MEMBER(ZQGetMultipleEntriesReturn, values, reply::Routine<FreeFieldValueListList>),
    ZQ_REPLY_MEMBER(ZQGetMultipleEntriesReturn, status, reply::Status),
};
constexpr ReplyMember kGetListSQLReply[] = {
    ZQ_REPLY_MEMBER(ZQGetListSQLReturn, rows, reply::Routine<FreeValueListList>),
    ZQ_REPLY_MEMBER(ZQGetListSQLReturn, status, reply::Status),
};
constexpr ReplyMember kListPointerReply[] = {
    ZQ_REPLY_MEMBER(ZQListPointerReturn, entries, reply::Held<FreeEntryWithFieldsList>),
    ZQ_REPLY_MEMBER(ZQListPointerReturn, status, reply::Status),
};
constexpr ReplyMember kMultiSchemaListReply[] = {
    ZQ_REPLY_MEMBER(ZQMultiSchemaListPointerReturn, rows,
                    reply::Held<FreeMultiSchemaFieldFuncValueListList>),
    ZQ_REPLY_MEMBER(ZQMultiSchemaListPointerReturn, status, reply::Status),
};
constexpr ReplyMember kServiceEntryReply[] = {
    ZQ_REPLY_MEMBER(ZQServiceEntryReturn, values, reply::Routine<FreeFieldValueList>),
    ZQ_REPLY_MEMBER(ZQServiceEntryReturn, status, reply::Status),
};


struct GetEntry : EntryRead<ZQGetEntryArgs, ZQGetEntryReturn> {
  static constexpr Op kId = Op::GetEntry;
  static constexpr const auto &kReply = kGetEntryReply;
};

struct SetEntry : Operation<ZQSetEntryArgs, ZQStatusReturn> {
  static constexpr Op kId = Op::SetEntry;
  static constexpr const auto &kReply = kStatusReturnReply;
  const char *schema;
  const ZQEntryIdList *entry;
  const ZQFieldValueList *values;
  uint32_t timestamp;
  uint32_t option;

  Stop Check(Frame &) {
    // Nothing to change: nothing is sent and nothing reported.
    if (values == nullptr || values->count == 0) return 0u;
    return {};
  }
  Stop Prepare(Frame &) {
    args.schema = const_cast<char *>(schema);
    args.timestamp = static_cast<ZQTimestamp>(timestamp);
    args.option = option;
    if (int rc = DupEntryIdList(&args.entryId, entry)) return static_cast<uint32_t>(rc);
    if (DupFieldValueList(&args.values, values) != 0) return 300u;
    return {};
  }
  void Release() {
    FreeEntryIdList(&args.entryId, 0);
    FreeFieldValueList(&args.values, 0);
  }
};

// Create and merge share their result and the new id's hand-over.
template <Op Id, class Args>
struct NewEntry : Operation<Args, ZQCreateEntryReturn> {
  static constexpr Op kId = Id;
  static constexpr const auto &kReply = kCreateEntryReply;
  const char *schema;
  const ZQFieldValueList *values;
  char *newEntryId;

  void ClearOutputs() {
    if (newEntryId != nullptr) newEntryId[0] = '\0';
  }
  Stop Prepare(Frame &) {
    this->args.schema = const_cast<char *>(schema);
    if (DupFieldValueList(&this->args.values, values) != 0) return 300u;
    return {};
  }
  void Release() { FreeFieldValueList(&this->args.values, 0); }
  Stop HandOver(Frame &) {
    if (newEntryId != nullptr) CopyNewEntryId(newEntryId, this->result.entryId);
    return {};
  }
};

using CreateEntry = NewEntry<Op::CreateEntry, ZQCreateEntryArgs>;

struct MergeEntry : NewEntry<Op::MergeEntry, ZQMergeEntryArgs> {
  uint32_t mergeOption;
  Stop Prepare(Frame &frame) {
    args.option = mergeOption;  // the query stays empty and the number after it 0
    return NewEntry::Prepare(frame);
  }
};

struct DeleteEntry : Operation<ZQDeleteEntryArgs, ZQStatusReturn> {
  static constexpr Op kId = Op::DeleteEntry;
  static constexpr const auto &kReply = kStatusReturnReply;
  const char *schema;
  const ZQEntryIdList *entry;
  uint32_t option;

  Stop Prepare(Frame &) {
    args.schema = const_cast<char *>(schema);
    args.option = option;
    if (int rc = DupEntryIdList(&args.entryId, entry)) return static_cast<uint32_t>(rc);
    return {};
  }
  void Release() { FreeEntryIdList(&args.entryId, 0); }
};

// The inputs both entry lists send: the query's copy failing is reported under the operation's
// name, the other copies return their number.
template <class Result>
struct EntryListing : Operation<ZQGetListEntryArgs, Result> {
  const char *schema;
  const ZQQualifierStruct *query;
  const ZQEntryListFieldList *listFields;
  const ZQSortList *sort;
  uint32_t firstEntry;
  uint32_t maxEntries;
  ZQFlagByte flag;
  uint32_t *matches;

  Stop Prepare(Frame &frame) {
    ZQGetListEntryArgs &a = this->args;
    a.schema = const_cast<char *>(schema);
    a.firstEntry = firstEntry;
    a.maxEntries = maxEntries;
    a.flag = flag;
    a.countWanted = matches != nullptr ? 1 : 0;
    if (query != nullptr && DupQualifierStruct(&a.qualifier, query) != 0) {
      return frame.Error(9905, frame.row().detail);
    }
    if (int rc = DupEntryListFieldList(&a.listFields, listFields)) return static_cast<uint32_t>(rc);
    if (int rc = DupSortList(&a.sort, sort)) return static_cast<uint32_t>(rc);
    return {};
  }
  void Release() {
    FreeQualifierStruct(&this->args.qualifier, 0);
    FreeEntryListFieldList(&this->args.listFields, 0);
    FreeSortList(&this->args.sort, 0);
  }
  void HandMatches() {
    if (matches != nullptr) *matches = this->result.matches;
  }
};

template <class O>
void SetListing(O &op, const char *schema, const ZQQualifierStruct *query,
                const ZQEntryListFieldList *listFields, const ZQSortList *sort,
                uint32_t firstEntry, uint32_t maxEntries, ZQFlagByte flag, uint32_t *matches) {
  op.schema = schema;
  op.query = query;
  op.listFields = listFields;
  op.sort = sort;
  op.firstEntry = firstEntry;
  op.maxEntries = maxEntries;
  op.flag = flag;
  op.matches = matches;
}

struct GetListEntry : EntryListing<ZQGetListEntryReturn> {
  static constexpr Op kId = Op::GetListEntry;
  static constexpr const auto &kReply = kGetListEntryReply;
  ZQEntryList *entries;
  ZQEntryList moved{};

  void ClearOutputs() {
    if (entries != nullptr) entries->count = 0;
  }
  Stop Check(Frame &frame) {
    if (entries == nullptr) return frame.Error(105);
    return {};
  }
  // The caller gets an array of exactly the reply's count.
  Stop Accept(Frame &frame) {
    const uint32_t count = result.entries.count;
    if (count == 0) {
      std::free(result.entries.items);
      result.entries.items = nullptr;
      return {};
    }
    auto *items = static_cast<ZQEntryListItem *>(zq_malloc(count * sizeof(ZQEntryListItem)));
    if (items == nullptr) return frame.Error(300);
    std::memcpy(static_cast<void *>(items), result.entries.items, count * sizeof *items);
    std::free(result.entries.items);
    result.entries = {};
    moved = {count, items};
    return {};
  }
  Stop HandOver(Frame &) {
    *entries = moved;
    moved = {};
    HandMatches();
    return {};
  }
};

// The host hands its list over in a holder it allocated.
struct GetListEntryWithFields : EntryListing<ZQListPointerReturn> {
  static constexpr Op kId = Op::GetListEntryWithFields;
  static constexpr const auto &kReply = kListPointerReply;
  ZQEntryWithFieldsList *entries;

  void ClearOutputs() {
    if (entries != nullptr) entries->count = 0;
  }
  Stop HandOver(Frame &) {
    if (entries != nullptr && result.entries != nullptr) {
      *entries = *result.entries;
      std::free(result.entries);
      result.entries = nullptr;
    }
    HandMatches();
    return {};
  }
};

// Every input is copied, each with the copy of its own layout; the first copy that fails is
// reported with its number under the operation's name.
struct GetListEntryWithMultiSchemaFields
    : Operation<ZQGetListEntryWithMultiSchemaFieldsArgs, ZQMultiSchemaListPointerReturn> {
  static constexpr Op kId = Op::GetListEntryWithMultiSchemaFields;
  static constexpr const auto &kReply = kMultiSchemaListReply;
  const ZQMultiSchemaQueryFromList2 *from;
  const ZQMultiSchemaFieldFuncList *fields;
  const ZQMultiSchemaQualifierStruct2 *where;
  const ZQMultiSchemaSortList *sort;
  uint32_t firstEntry;
  uint32_t maxEntries;
  ZQFlagByte flag;
  const ZQMultiSchemaFieldIdList *groupBy;
  const ZQMultiSchemaQualifierStruct3 *having;
  ZQMultiSchemaFieldFuncValueListList *rows;
  uint32_t *matches;

  void ClearOutputs() {
    if (rows != nullptr) rows->count = 0;
  }
  Stop Prepare(Frame &frame) {
    int rc = DupMultiSchemaQueryFromList2(&args.sources, from);
    if (rc == 0) rc = DupMultiSchemaFieldFuncList(&args.fields, fields);
    if (rc == 0) rc = DupMultiSchemaSortList(&args.sort, sort);
    if (rc == 0) rc = DupMultiSchemaQualifierStruct2(&args.qualifier, where);
    if (rc == 0) rc = DupMultiSchemaFieldIdList(&args.groupBy, groupBy);
    if (rc == 0) rc = DupMultiSchemaQualifierStruct3(&args.having, having);
    if (rc != 0) return frame.Error(static_cast<uint32_t>(rc), frame.row().detail);
    args.firstEntry = firstEntry;
    args.maxEntries = maxEntries;
    args.flag = flag;
    args.countWanted = matches != nullptr ? 1 : 0;
    return {};
  }
  void Release() {
    FreeMultiSchemaQueryFromList2(&args.sources, 0);
    FreeMultiSchemaFieldFuncList(&args.fields, 0);
    FreeMultiSchemaQualifierStruct2(&args.qualifier, 0);
    FreeMultiSchemaSortList(&args.sort, 0);
    FreeMultiSchemaFieldIdList(&args.groupBy, 0);
    FreeMultiSchemaQualifierStruct3(&args.having, 0);
  }
  Stop HandOver(Frame &) {
    if (rows != nullptr && result.rows != nullptr) {
      *rows = *result.rows;
      std::free(result.rows);
      result.rows = nullptr;
    }
    if (matches != nullptr) *matches = result.matches;
    return {};
  }
};

struct GetEntryBLOB : Operation<ZQGetEntryBLOBArgs, ZQBytesReturn> {
  static constexpr Op kId = Op::GetEntryBLOB;
  static constexpr const auto &kReply = kBytesReturnReply;
  const char *schema;
  const ZQEntryIdList *entry;
  uint32_t fieldId;
  ZQAttachLocation *location;

  Stop Check(Frame &frame) {
    if (location == nullptr) return frame.Error(233);
    if (location->locationType != ZQ_LOC_BUFFER) return frame.Error(8700, "Must be ZQ_LOC_BUFFER");
    return {};
  }
  Stop Prepare(Frame &) {
    args.schema = const_cast<char *>(schema);
    args.fieldId = fieldId;
    if (int rc = DupEntryIdList(&args.entryId, entry)) return static_cast<uint32_t>(rc);
    return {};
  }
  void Release() { FreeEntryIdList(&args.entryId, 0); }
  Stop HandOver(Frame &frame) {
    // A reply too short for its header holds no data either.
    if (!HoldsDataHeader(result.data)) return frame.Error(9905, frame.row().also[0]);
    ReplyData data;
    if (!data.Take(result.data)) {
      frame.Error(300);
      return 2u;
    }
    if (!data.Unpack()) return frame.Error(160, frame.row().also[1]);
    location->u.buffer.size = data.length;
    location->u.buffer.data = data.Hand();
    return {};
  }
};

struct GetMultipleEntries : Operation<ZQGetMultipleEntriesArgs, ZQGetMultipleEntriesReturn> {
  static constexpr Op kId = Op::GetMultipleEntries;
  static constexpr const auto &kReply = kGetMultipleEntriesReply;
  const char *schema;
  const ZQEntryIdListList *entries;
  const ZQNumericIdList *fields;
  ZQFlagByteList *found;
  ZQFieldValueListList *values;

  void ClearOutputs() {
    if (found != nullptr) *found = {};
    if (values != nullptr) *values = {};
  }
  Stop Check(Frame &frame) {
    if (found == nullptr) return frame.Error(292);
    if (entries == nullptr) return frame.Error(233);
    return {};
  }
  Stop Prepare(Frame &) {
    args.schema = const_cast<char *>(schema);
    args.entryIds = *entries;  // the caller's ids are sent, not copied
    args.valuesWanted = values != nullptr ? 1 : 0;
    if (int rc = DupNumericIdList(&args.fieldIds, fields)) return static_cast<uint32_t>(rc);
    return {};
  }
  void Release() {
    args.entryIds = {};
    FreeNumericIdList(&args.fieldIds, 0);
  }
  Stop HandOver(Frame &) {
    MoveHeader(found, result.found);
    if (values != nullptr) MoveHeader(values, result.values);
    return {};
  }
};

struct GetListSQL : Operation<ZQGetListSQLArgs, ZQGetListSQLReturn> {
  static constexpr Op kId = Op::GetListSQL;
  static constexpr const auto &kReply = kGetListSQLReply;
  const char *sqlText;
  uint32_t maxRows;
  ZQValueListList *rows;
  uint32_t *matches;

  void ClearOutputs() {
    if (rows != nullptr) rows->count = 0;
  }
  Stop Check(Frame &frame) {
    if (sqlText == nullptr || sqlText[0] == '\0') return frame.Error(261);
    if (rows == nullptr) return frame.Error(105);
    return {};
  }
  Stop Prepare(Frame &) {
    args.sql = const_cast<char *>(sqlText);
    args.maxRows = maxRows;
    args.countWanted = matches != nullptr ? 1 : 0;
    return {};
  }
  Stop HandOver(Frame &) {
    MoveHeader(rows, result.rows);
    if (matches != nullptr) *matches = result.matches;
    return {};
  }
};

struct ServiceEntry : Operation<ZQServiceEntryArgs, ZQServiceEntryReturn> {
  static constexpr Op kId = Op::ServiceEntry;
  static constexpr const auto &kReply = kServiceEntryReply;
  const char *schema;
  const ZQEntryIdList *entry;
  const ZQFieldValueList *inputValues;
  const ZQNumericIdList *fields;
  ZQFieldValueList *outputValues;

  Stop Prepare(Frame &) {
    args.schema = const_cast<char *>(schema);
    args.valuesWanted = outputValues != nullptr ? 1 : 0;
    if (int rc = DupEntryIdList(&args.entryId, entry)) return static_cast<uint32_t>(rc);
    if (int rc = DupNumericIdList(&args.fieldIds, fields)) return static_cast<uint32_t>(rc);
    if (DupFieldValueList(&args.values, inputValues) != 0) return 300u;
    return {};
  }
  void Release() {
    FreeEntryIdList(&args.entryId, 0);
    FreeNumericIdList(&args.fieldIds, 0);
    FreeFieldValueList(&args.values, 0);
  }
  Stop HandOver(Frame &) {
    if (outputValues != nullptr) MoveHeader(outputValues, result.values);
    return {};
  }
};

}  // namespace

}  // namespace zq::api

using namespace zq::api;

extern "C" {

uint32_t ZQIGetEntry(ZQCallContext *context, const char *schema, const ZQEntryIdList *entry,
                     const ZQNumericIdList *fields, ZQFieldValueList *values,
                     ZQStatusList *status) {
  GetEntry op;
  op.schema = schema;
  op.entry = entry;
  op.fields = fields;
  op.values = values;
  return HostCall(op, context, status);
}

uint32_t ZQISetEntry(ZQCallContext *context, const char *schema, const ZQEntryIdList *entry,
                     const ZQFieldValueList *values, uint32_t timestamp, uint32_t option,
                     ZQStatusList *status) {
  SetEntry op;
  op.schema = schema;
  op.entry = entry;
  op.values = values;
  op.timestamp = timestamp;
  op.option = option;
  return HostCall(op, context, status);
}

uint32_t ZQICreateEntry(ZQCallContext *context, const char *schema, const ZQFieldValueList *values,
                        char *newEntryId, ZQStatusList *status) {
  CreateEntry op;
  op.schema = schema;
  op.values = values;
  op.newEntryId = newEntryId;
  return HostCall(op, context, status);
}

uint32_t ZQIDeleteEntry(ZQCallContext *context, const char *schema, const ZQEntryIdList *entry,
                        uint32_t option, ZQStatusList *status) {
  DeleteEntry op;
  op.schema = schema;
  op.entry = entry;
  op.option = option;
  return HostCall(op, context, status);
}

uint32_t ZQIMergeEntry(ZQCallContext *context, const char *schema, const ZQFieldValueList *values,
                       uint32_t mergeOption, char *newEntryId, ZQStatusList *status) {
  MergeEntry op;
  op.schema = schema;
  op.values = values;
  op.mergeOption = mergeOption;
  op.newEntryId = newEntryId;
  return HostCall(op, context, status);
}

uint32_t ZQIGetListEntry(ZQCallContext *context, const char *schema, const ZQQualifierStruct *query,
                         const ZQEntryListFieldList *listFields, const ZQSortList *sort,
                         uint32_t firstEntry, uint32_t maxEntries, ZQFlagByte flag,
                         ZQEntryList *entries, uint32_t *matches, ZQStatusList *status) {
  GetListEntry op;
  SetListing(op, schema, query, listFields, sort, firstEntry, maxEntries, flag, matches);
  op.entries = entries;
  return HostCall(op, context, status);
}

uint32_t ZQIGetMultipleEntries(ZQCallContext *context, const char *schema,
                               const ZQEntryIdListList *entries, const ZQNumericIdList *fields,
                               ZQFlagByteList *found, ZQFieldValueListList *values,
                               ZQStatusList *status) {
  GetMultipleEntries op;
  op.schema = schema;
  op.entries = entries;
  op.fields = fields;
  op.found = found;
  op.values = values;
  return HostCall(op, context, status);
}

uint32_t ZQIGetListSQL(ZQCallContext *context, const char *sqlText, uint32_t maxRows,
                       ZQValueListList *rows, uint32_t *matches, ZQStatusList *status) {
  GetListSQL op;
  op.sqlText = sqlText;
  op.maxRows = maxRows;
  op.rows = rows;
  op.matches = matches;
  return HostCall(op, context, status);
}

uint32_t ZQIServiceEntry(ZQCallContext *context, const char *schema, const ZQEntryIdList *entry,
                         const ZQFieldValueList *inputValues, const ZQNumericIdList *fields,
                         ZQFieldValueList *outputValues, ZQStatusList *status) {
  ServiceEntry op;
  op.schema = schema;
  op.entry = entry;
  op.inputValues = inputValues;
  op.fields = fields;
  op.outputValues = outputValues;
  return HostCall(op, context, status);
}

uint32_t ZQIGetListEntryWithFields(ZQCallContext *context, const char *schema,
                                   const ZQQualifierStruct *query,
                                   const ZQEntryListFieldList *fields, const ZQSortList *sort,
                                   uint32_t firstEntry, uint32_t maxEntries, ZQFlagByte flag,
                                   ZQEntryWithFieldsList *entries, uint32_t *matches,
                                   ZQStatusList *status) {
  GetListEntryWithFields op;
  SetListing(op, schema, query, fields, sort, firstEntry, maxEntries, flag, matches);
  op.entries = entries;
  return HostCall(op, context, status);
}

uint32_t ZQIGetListEntryWithMultiSchemaFields(
    ZQCallContext *context, const ZQMultiSchemaQueryFromList2 *from,
    const ZQMultiSchemaFieldFuncList *fields, const ZQMultiSchemaQualifierStruct2 *where,
    const ZQMultiSchemaSortList *sort, uint32_t firstEntry, uint32_t maxEntries, ZQFlagByte flag,
    const ZQMultiSchemaFieldIdList *groupBy, const ZQMultiSchemaQualifierStruct3 *having,
    ZQMultiSchemaFieldFuncValueListList *rows, uint32_t *matches, ZQStatusList *status) {
  GetListEntryWithMultiSchemaFields op;
  op.from = from;
  op.fields = fields;
  op.where = where;
  op.sort = sort;
  op.firstEntry = firstEntry;
  op.maxEntries = maxEntries;
  op.flag = flag;
  op.groupBy = groupBy;
  op.having = having;
  op.rows = rows;
  op.matches = matches;
  return HostCall(op, context, status);
}

uint32_t ZQIGetEntryBLOB(ZQCallContext *context, const char *schema, const ZQEntryIdList *entry,
                         uint32_t fieldId, ZQAttachLocation *location, ZQStatusList *status) {
  GetEntryBLOB op;
  op.schema = schema;
  op.entry = entry;
  op.fieldId = fieldId;
  op.location = location;
  return HostCall(op, context, status);
}

int32_t EntryIdListsEqual(const ZQEntryIdList *a, const ZQEntryIdList *b) {
  if (a == nullptr || b == nullptr || a->count != b->count) return 0;
  for (uint32_t i = 0; i < a->count; ++i) {
    if (strncmp(a->items[i], b->items[i], sizeof(ZQEntryId)) != 0) return 0;
  }
  return 1;
}

}  // extern "C"
