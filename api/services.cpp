// The server-wide services: server information, running a process, the keyword services, the
// SQL flush, the trace line, server properties and the outside-schema candidates.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/engine.h"
#include "api/frame.h"
#include "api/handover.h"
#include "api/internal.h"
#include "api/zqi.h"
#include "charset/charset.h"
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

constexpr ReplyMember kExtSchemaCandidatesReply[] = {
    ZQ_REPLY_MEMBER(ZQGetListExtSchemaCandidatesReturn, schemas,
                    reply::Routine<FreeCompoundSchemaList>),
    ZQ_REPLY_MEMBER(ZQGetListExtSchemaCandidatesReturn, status, reply::Status),
};
constexpr ReplyMember kExtFieldCandidatesReply[] = {
    ZQ_REPLY_MEMBER(ZQGetMultipleExtFieldCandidatesReturn, mappings,
                    reply::Codec<xdr_ZQFieldMappingList>),
    ZQ_REPLY_MEMBER(ZQGetMultipleExtFieldCandidatesReturn, limits,
                    reply::Routine<FreeFieldLimitList>),
    ZQ_REPLY_MEMBER(ZQGetMultipleExtFieldCandidatesReturn, dataTypes, reply::Routine<FreeIntList>),
    ZQ_REPLY_MEMBER(ZQGetMultipleExtFieldCandidatesReturn, status, reply::Status),
};
constexpr ReplyMember kServerPropsReply[] = {
    ZQ_REPLY_MEMBER(ZQGetServerPropsReturn, properties, reply::Routine<FreePropertyList>),
    ZQ_REPLY_MEMBER(ZQGetServerPropsReturn, status, reply::Status),
};
constexpr ReplyMember kKeywordValueReply[] = {
    ZQ_REPLY_MEMBER(ZQConvertKeyWordToValueReturn, value, reply::Routine<FreeValue>),
    ZQ_REPLY_MEMBER(ZQConvertKeyWordToValueReturn, status, reply::Status),
};

// The caller's structure is the record's member, copied whole; its pointers stay the caller's.
static_assert(sizeof(ZQCompoundSchema) == 2312);

struct GetListExtSchemaCandidates
    : Operation<ZQGetListExtSchemaCandidatesArgs, ZQGetListExtSchemaCandidatesReturn> {
  static constexpr Op kId = Op::GetListExtSchemaCandidates;
  static constexpr const auto &kReply = kExtSchemaCandidatesReply;
  uint32_t value;
  ZQCompoundSchemaList *candidates;

  Stop Prepare(Frame &) {
    args.schemaType = value;
    return {};
  }
  Stop HandOver(Frame &) {
    if (candidates != nullptr) MoveHeader(candidates, result.schemas);
    return {};
  }
};

struct GetMultipleExtFieldCandidates
    : Operation<ZQGetMultipleExtFieldCandidatesArgs, ZQGetMultipleExtFieldCandidatesReturn> {
  static constexpr Op kId = Op::GetMultipleExtFieldCandidates;
  static constexpr const auto &kReply = kExtFieldCandidatesReply;
  const ZQCompoundSchema *schema;
  ZQFieldMappingList *mappings;
  ZQFieldLimitList *limits;
  ZQIntList *dataTypes;

  Stop Prepare(Frame &) {
    if (schema != nullptr) std::memcpy(&args.schema, schema, sizeof args.schema);
    return {};
  }
  Stop HandOver(Frame &) {
    if (mappings != nullptr) MoveHeader(mappings, result.mappings);
    if (limits != nullptr) MoveHeader(limits, result.limits);
    if (dataTypes != nullptr) MoveHeader(dataTypes, result.dataTypes);
    return {};
  }
};

struct GetServerProps : Operation<ZQGetServerPropsArgs, ZQGetServerPropsReturn> {
  static constexpr Op kId = Op::GetServerProps;
  static constexpr const auto &kReply = kServerPropsReply;
  const ZQIntList *propertyIds;
  ZQPropertyList *properties;

  Stop Prepare(Frame &) {
    // An empty list is sent as {0, null}, not copied.
    if (propertyIds != nullptr && propertyIds->count != 0) {
      if (int rc = DupIntList(&args.properties, propertyIds)) return static_cast<uint32_t>(rc);
    }
    return {};
  }
  void Release() { FreeIntList(&args.properties, 0); }
  Stop HandOver(Frame &) {
    if (properties != nullptr) MoveHeader(properties, result.properties);
    return {};
  }
};

// The trace line is cut to strlen(format) + 999 bytes, at a whole character of the process
// charset.
struct WriteTraceLog : Operation<ZQWriteTraceLogArgs, ZQStatusReturn> {
  static constexpr Op kId = Op::WriteTraceLog;
  static constexpr const auto &kReply = kStatusReturnReply;
  static constexpr size_t kRoom = 1000;
  uint32_t firstValue;
  int32_t secondValue;
  ZQFlagByte firstFlag;
  const ZQStatusList *statusToLog;
  ZQFlagByte secondFlag;
  const char *format;
  va_list *arguments;

  Stop Prepare(Frame &) {
    args.first = static_cast<int32_t>(firstValue);
    args.second = secondValue;
    args.firstFlag = firstFlag;
    if (statusToLog != nullptr) args.status = *statusToLog;  // shared with the caller
    args.secondFlag = secondFlag;
    if (format == nullptr) return {};
    const size_t size = std::strlen(format) + kRoom;
    auto *line = static_cast<char *>(zq_malloc(size));
    if (line == nullptr) return 300u;
    const int written = std::vsnprintf(line, size, format, *arguments);
    if (written < 0) {
      line[0] = '\0';
    } else if (static_cast<size_t>(written) >= size) {
      line[CharsetSafePrefixLength(line, size - 1)] = '\0';
    }
    args.line = line;
    return {};
  }
  void Release() {
    args.status = {};
    std::free(args.line);
    args.line = nullptr;
  }
};

struct CheckStringForKeyword : Operation<ZQCheckStringForKeywordArgs, ZQHostStatusReturn> {
  static constexpr Op kId = Op::CheckStringForKeyword;
  static constexpr const auto &kReply = kHostStatusReply;
  const char *text;
  const ZQValue *value;
  char *const *secondText;

  Stop Check(Frame &frame) {
    if (secondText == nullptr) return frame.Error(233);
    return {};
  }
  Stop Prepare(Frame &) {
    args.text = const_cast<char *>(text);
    if (value != nullptr) args.value = *value;  // by value: its payload stays the caller's
    args.secondText = *secondText;
    return {};
  }
  void Release() { args.value = {}; }
};

// The two services the library keeps to itself.
struct ConvertKeyWordToValue
    : Operation<ZQConvertKeyWordToValueArgs, ZQConvertKeyWordToValueReturn> {
  static constexpr Op kId = Op::ConvertKeyWordToValue;
  static constexpr const auto &kReply = kKeywordValueReply;
  uint32_t keyword;
  ZQValue *value;

  Stop Prepare(Frame &) {
    args.keyword = keyword;
    return {};
  }
  Stop HandOver(Frame &) {
    if (value != nullptr) MoveHeader(value, result.value);
    return {};
  }
};

// The host's entry receives a zeroed word in place of an argument record.
struct ZqFlushSQL : Operation<uint32_t, ZQHostStatusReturn> {
  static constexpr Op kId = Op::ZqFlushSQL;
  static constexpr const auto &kReply = kHostStatusReply;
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

uint32_t ZQIGetListExtSchemaCandidates(ZQCallContext *context, uint32_t value,
                                       ZQCompoundSchemaList *candidates, ZQStatusList *status) {
  GetListExtSchemaCandidates op;
  op.value = value;
  op.candidates = candidates;
  return HostCall(op, context, status);
}

uint32_t ZQIGetMultipleExtFieldCandidates(ZQCallContext *context, const ZQCompoundSchema *schema,
                                          ZQFieldMappingList *mappings, ZQFieldLimitList *limits,
                                          ZQIntList *dataTypes, ZQStatusList *status) {
  GetMultipleExtFieldCandidates op;
  op.schema = schema;
  op.mappings = mappings;
  op.limits = limits;
  op.dataTypes = dataTypes;
  return HostCall(op, context, status);
}

uint32_t ZQIGetServerProps(ZQCallContext *context, const ZQIntList *propertyIds,
                           ZQPropertyList *properties, ZQStatusList *status) {
  GetServerProps op;
  op.propertyIds = propertyIds;
  op.properties = properties;
  return HostCall(op, context, status);
}

uint32_t ZQIWriteTraceLog(ZQCallContext *context, uint32_t firstValue, int32_t secondValue,
                          ZQFlagByte firstFlag, const ZQStatusList *statusToLog,
                          ZQFlagByte secondFlag, ZQStatusList *status, const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  WriteTraceLog op;
  op.firstValue = firstValue;
  op.secondValue = secondValue;
  op.firstFlag = firstFlag;
  op.statusToLog = statusToLog;
  op.secondFlag = secondFlag;
  op.format = format;
  op.arguments = &arguments;
  const uint32_t value = HostCall(op, context, status);
  va_end(arguments);
  return value;
}

uint32_t ZQICheckStringForKeyword(const char *text, const ZQValue *value, char *const *secondText,
                                  ZQStatusList *status) {
  CheckStringForKeyword op;
  op.text = text;
  op.value = value;
  op.secondText = secondText;
  return HostCall(op, nullptr, status);
}

uint32_t ZQIConvertKeyWordToValue(uint32_t keyword, ZQValue *value, ZQStatusList *status) {
  ConvertKeyWordToValue op;
  op.keyword = keyword;
  op.value = value;
  return HostCall(op, nullptr, status);
}

uint32_t ZQIZqFlushSQL(ZQStatusList *status) {
  ZqFlushSQL op;
  return HostCall(op, nullptr, status);
}

}  // extern "C"
