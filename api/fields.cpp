// The field operations: rows of the definition engine, with the default value's own copy rule and
// the hand-over of a field's name and texts.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/definitions.h"
#include "api/zqi.h"
#include "common/alloc.h"

namespace zq::api {

namespace {

using namespace def;

// Data types whose value is a text.
constexpr uint32_t kCharType = 4, kDiaryType = 5, kTextType = 43;
// Data types that take no default value.
constexpr uint32_t kNoDefaultTypes[] = {11, 33, 34, 42};
constexpr size_t kMaxDefaultText = 255;

uint32_t Word(const void *p) {
  uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

bool TextType(uint32_t kind) { return kind == kCharType || kind == kDiaryType || kind == kTextType; }

// A text default without its text goes to the host as an empty value.
int CopyDefault(void *field, const void *caller) {
  const auto *value = static_cast<const ZQValue *>(caller);
  if (TextType(value->kind) && value->u.text == nullptr) return 0;
  return DupValue(static_cast<ZQValue *>(field), value);
}
void ReleaseDefault(void *field) { FreeValue(static_cast<ZQValue *>(field), 0); }

bool LongText(const void *arg, bool (*typed)(uint32_t)) {
  const auto *value = static_cast<const ZQValue *>(arg);
  return value != nullptr && typed(value->kind) && value->u.text != nullptr &&
         strnlen(value->u.text, kMaxDefaultText + 1) > kMaxDefaultText;
}

// A counted text becomes the caller's char*: bytes the host did not end with a NUL get one.
void HandTerminated(const Frame &frame, void *caller, void *field) {
  auto *text = static_cast<ZQCountedString *>(field);
  char *bytes = text->bytes;
  if (bytes != nullptr && (text->length == 0 || bytes[text->length - 1] != '\0')) {
    char *grown = static_cast<char *>(zq_realloc(bytes, size_t{text->length} + 1));
    if (grown == nullptr) {
      frame.Error(300);  // the text goes with the reply
      return;
    }
    grown[text->length] = '\0';
    bytes = grown;
  }
  std::memcpy(caller, &bytes, sizeof bytes);
  *text = {};
}
inline constexpr Out TerminatedText(uint8_t arg, At<ZQCountedString> at) {
  return CustomOut<char *>(arg, at, HandTerminated).Clearing(Clear::Pointer);
}

// ---- Replies

using GetReply = ZQGetFieldReturn;
constexpr ReplyMember kGetFieldReply[] = {
    ZQ_REPLY_MEMBER(GetReply, mapping, reply::Codec<xdr_ZQFieldMapping>),
    ZQ_REPLY_MEMBER(GetReply, defaultValue, reply::Routine<FreeValue>),
    ZQ_REPLY_MEMBER(GetReply, firstPermissions, reply::Routine<FreePermissionList>),
    ZQ_REPLY_MEMBER(GetReply, permissions, reply::Routine<FreePermissionList>),
    ZQ_REPLY_MEMBER(GetReply, limit, reply::Routine<FreeFieldLimit>),
    ZQ_REPLY_MEMBER(GetReply, display, reply::Routine<FreeDisplayInstanceList>),
    ZQ_REPLY_MEMBER(GetReply, helpText, reply::CountedText),
    ZQ_REPLY_MEMBER(GetReply, changeDiary, reply::CountedText),
    ZQ_REPLY_MEMBER(GetReply, properties, reply::Routine<FreePropertyList>),
    ZQ_REPLY_MEMBER(GetReply, status, reply::Status),
};
constexpr ReplyMember kCreateFieldReply[] = {
    ZQ_REPLY_MEMBER(ZQCreateFieldReturn, status, reply::Status),
};
constexpr ReplyMember kIdListReply[] = {
    ZQ_REPLY_MEMBER(ZQIdListReturn, ids, reply::Routine<FreeNumericIdList>),
    ZQ_REPLY_MEMBER(ZQIdListReturn, status, reply::Status),
};
constexpr ReplyMember kFieldNamesReply[] = {
    ZQ_REPLY_MEMBER(ZQGetListFieldNameReturn, names, reply::Routine<FreeNameList>),
    ZQ_REPLY_MEMBER(ZQGetListFieldNameReturn, status, reply::Status),
};
using MultipleReply = ZQGetMultipleFieldsReturn;
constexpr ReplyMember kGetMultipleFieldsReply[] = {
    ZQ_REPLY_MEMBER(MultipleReply, flags, reply::Routine<FreeFlagByteList>),
    ZQ_REPLY_MEMBER(MultipleReply, fieldIds, reply::Routine<FreeNumericIdList>),
    ZQ_REPLY_MEMBER(MultipleReply, names, reply::Routine<FreeNameList>),
    ZQ_REPLY_MEMBER(MultipleReply, mappings, reply::Codec<xdr_ZQFieldMappingList>),
    ZQ_REPLY_MEMBER(MultipleReply, dataTypes, reply::Routine<FreeIntList>),
    ZQ_REPLY_MEMBER(MultipleReply, options, reply::Routine<FreeIntList>),
    ZQ_REPLY_MEMBER(MultipleReply, createModes, reply::Routine<FreeIntList>),
    ZQ_REPLY_MEMBER(MultipleReply, fourths, reply::Routine<FreeIntList>),
    ZQ_REPLY_MEMBER(MultipleReply, defaultValues, reply::Routine<FreeValueList>),
    ZQ_REPLY_MEMBER(MultipleReply, firstPermissions, reply::Routine<FreePermissionListList>),
    ZQ_REPLY_MEMBER(MultipleReply, permissions, reply::Routine<FreePermissionListList>),
    ZQ_REPLY_MEMBER(MultipleReply, limits, reply::Routine<FreeFieldLimitList>),
    ZQ_REPLY_MEMBER(MultipleReply, displays, reply::Routine<FreeDisplayInstanceListList>),
    ZQ_REPLY_MEMBER(MultipleReply, helpTexts, reply::HostNames),
    ZQ_REPLY_MEMBER(MultipleReply, timestamps, reply::Codec<xdr_ZQTimestampList>),
    ZQ_REPLY_MEMBER(MultipleReply, owners, reply::Routine<FreeAccountNameList>),
    ZQ_REPLY_MEMBER(MultipleReply, lastChangedBy, reply::Routine<FreeAccountNameList>),
    ZQ_REPLY_MEMBER(MultipleReply, changeDiaries, reply::HostNames),
    ZQ_REPLY_MEMBER(MultipleReply, properties, reply::Routine<FreePropertyListList>),
    ZQ_REPLY_MEMBER(MultipleReply, status, reply::Status),
};

// ---- The rows. Argument positions count from the first argument after the call context.

using GetArgs = ZQGetFieldArgs;
constexpr uint8_t kGetName = 2, kGetDisplay = 11, kGetProperties = 17;
constexpr In kGetFieldIn[] = {Name(0, ZQ_FIELD(GetArgs, formName)),
                              Number(1, ZQ_FIELD(GetArgs, fieldId))};
constexpr Out kGetFieldOut[] = {
    FixedName(kGetName, ZQ_FIELD(GetReply, fieldName)),
    Moved(3, ZQ_FIELD(GetReply, mapping)).Bit(1).Clearing(Clear::FirstWord),
    Moved(4, ZQ_FIELD(GetReply, dataType)),
    Moved(5, ZQ_FIELD(GetReply, option)),
    Moved(6, ZQ_FIELD(GetReply, createMode)),
    Moved(7, ZQ_FIELD(GetReply, fourth)),
    Moved(8, ZQ_FIELD(GetReply, defaultValue)).Bit(2).Clearing(Clear::FirstWord),
    List(9, ZQ_FIELD(GetReply, permissions)).Bit(4),
    Moved(10, ZQ_FIELD(GetReply, limit)).Bit(8).Clearing(Clear::FirstWord),
    List(kGetDisplay, ZQ_FIELD(GetReply, display)).Bit(16),
    TerminatedText(12, ZQ_FIELD(GetReply, helpText)).Bit(32),
    Moved(13, ZQ_FIELD(GetReply, timestamp)),
    FixedName(14, ZQ_FIELD(GetReply, owner)).Bit(128).Clearing(Clear::NulAfterReset),
    FixedName(15, ZQ_FIELD(GetReply, lastChangedBy)).Bit(256).Clearing(Clear::NulAfterReset),
    TerminatedText(16, ZQ_FIELD(GetReply, changeDiary)).Bit(64),
    Moved(kGetProperties, ZQ_FIELD(GetReply, properties)),
};
constexpr Plan kGetField{Kind::Read, kGetFieldIn, kGetFieldOut, {}, offsetof(GetArgs, mask)};

// Set and create share the default value's copy and the attributes after it.
template <class Args, uint8_t Default>
struct Attributes {
  static constexpr In kRows[] = {
      Converted(Default, ZQ_FIELD(Args, defaultValue), CopyDefault, ReleaseDefault).Bit(8),
      Copied<DupPermissionList, FreePermissionList>(Default + 1, ZQ_FIELD(Args, permissions))
          .Bit(16),
      Copied<DupFieldLimit, FreeFieldLimit>(Default + 2, ZQ_FIELD(Args, limit)).Bit(32),
      Copied<DupDisplayInstanceList, FreeDisplayInstanceList>(Default + 3,
                                                              ZQ_FIELD(Args, display))
          .Bit(64),
      Text(Default + 4, ZQ_FIELD(Args, helpText)).OrEmptyText().Bit(128),
      Name(Default + 5, ZQ_FIELD(Args, owner)).OrEmptyText().Bit(256),
      Text(Default + 6, ZQ_FIELD(Args, changeDiary)).OrEmptyText().Bit(512),
  };
};

// ---- Change

using SetArgs = ZQSetFieldArgs;
constexpr uint8_t kSetDefault = 7, kSetFlags = 14, kSetProperties = 15;
constexpr uint32_t kFlagsBit = 4096, kPropertiesBit = 8192;
constexpr In kSetFieldHead[] = {
    Name(0, ZQ_FIELD(SetArgs, formName)),
    Number(1, ZQ_FIELD(SetArgs, fieldId)),
    Name(2, ZQ_FIELD(SetArgs, newName)).OrEmptyText().Bit(1),
    Whole(3, ZQ_FIELD(SetArgs, mapping)).Bit(1024),
    Number(4, ZQ_FIELD(SetArgs, option)).Bit(2),
    Number(5, ZQ_FIELD(SetArgs, createMode)).Bit(4),
    Number(6, ZQ_FIELD(SetArgs, fourth)).Bit(2048),
};
// Without a bit here: the property list does not count in the nothing-to-change test.
constexpr In kSetFieldProperties[] = {
    Copied<DupPropertyList, FreePropertyList>(kSetProperties, ZQ_FIELD(SetArgs, properties)),
};
constexpr auto kSetFieldIn =
    Join(kSetFieldHead, Attributes<SetArgs, kSetDefault>::kRows, kSetFieldProperties);

bool SetDefaultTooLong(Argv argv) {
  return LongText(argv[kSetDefault], [](uint32_t kind) { return kind == kCharType; });
}
constexpr Rule kSetFieldRules[] = {
    Within(4, 1, 4, 118),
    Within(5, 1, 2, 119),
    {kSetDefault, Test::Custom, 180, 0, 0, 2, SetDefaultTooLong},
};
constexpr Plan kSetField{Kind::Change, kSetFieldIn, {}, kSetFieldRules, offsetof(SetArgs, mask)};

// ---- Create

using CreateArgs = ZQCreateFieldArgs;
constexpr uint8_t kCreateType = 5, kCreateDefault = 9;
constexpr In kCreateFieldHead[] = {
    Name(0, ZQ_FIELD(CreateArgs, formName)),
    Number(1, ZQ_FIELD(CreateArgs, fieldId)),
    Whole(2, ZQ_FIELD(CreateArgs, idFlag)),
    Name(3, ZQ_FIELD(CreateArgs, fieldName)).OrEmptyText(),
    Whole(4, ZQ_FIELD(CreateArgs, mapping)),
    Number(kCreateType, ZQ_FIELD(CreateArgs, dataType)),
    Number(6, ZQ_FIELD(CreateArgs, option)),
    Number(7, ZQ_FIELD(CreateArgs, createMode)),
    Number(8, ZQ_FIELD(CreateArgs, fourth)),
};
constexpr In kCreateFieldProperties[] = {
    Copied<DupPropertyList, FreePropertyList>(16, ZQ_FIELD(CreateArgs, properties)),
};
constexpr auto kCreateFieldIn = WithoutBits(
    Join(kCreateFieldHead, Attributes<CreateArgs, kCreateDefault>::kRows, kCreateFieldProperties));
constexpr Out kCreateFieldOut[] = {Moved(1, ZQ_FIELD(ZQCreateFieldReturn, fieldId))};

const ZQValue *CreateDefault(Argv argv) { return static_cast<const ZQValue *>(argv[kCreateDefault]); }
uint32_t CreateType(Argv argv) { return Word(argv[kCreateType]); }

bool DefaultNotTaken(Argv argv) {
  const ZQValue *value = CreateDefault(argv);
  if (value == nullptr || value->kind == 0) return false;
  for (uint32_t type : kNoDefaultTypes) {
    if (CreateType(argv) == type) return true;
  }
  return false;
}
bool CreateDefaultTooLong(Argv argv) {
  return LongText(argv[kCreateDefault],
                  [](uint32_t kind) { return kind == kCharType || kind == kTextType; });
}
bool DefaultOfOtherType(Argv argv) {
  const ZQValue *value = CreateDefault(argv);
  return value != nullptr && value->kind != CreateType(argv) && value->kind != 0 &&
         value->kind != 1;
}
constexpr Rule kCreateFieldRules[] = {
    Required(1, 178),
    Within(kCreateType, 2, 43, 110),
    Within(6, 1, 4, 118),
    Within(7, 1, 2, 119),
    {kCreateDefault, Test::Custom, 111, 0, 0, 2, DefaultNotTaken},
    {kCreateDefault, Test::Custom, 180, 0, 0, 2, CreateDefaultTooLong},
    {kCreateDefault, Test::Custom, 166, 0, 0, 2, DefaultOfOtherType},
};
constexpr Plan kCreateField{Kind::Create, kCreateFieldIn, kCreateFieldOut, kCreateFieldRules};

// ---- Delete

using DeleteArgs = ZQDeleteFieldArgs;
constexpr In kDeleteFieldIn[] = {Name(0, ZQ_FIELD(DeleteArgs, formName)),
                                 Number(1, ZQ_FIELD(DeleteArgs, fieldId)),
                                 Number(2, ZQ_FIELD(DeleteArgs, option))};
constexpr Plan kDeleteField{Kind::Delete, kDeleteFieldIn};

using DeleteSeveralArgs = ZQDeleteMultipleFieldsArgs;
constexpr In kDeleteMultipleFieldsIn[] = {
    Name(0, ZQ_FIELD(DeleteSeveralArgs, formName)),
    Number(2, ZQ_FIELD(DeleteSeveralArgs, option)),
    Copied<DupNumericIdList, FreeNumericIdList>(1, ZQ_FIELD(DeleteSeveralArgs, fieldIds)),
};
constexpr Plan kDeleteMultipleFields{Kind::Delete, kDeleteMultipleFieldsIn};

// ---- Lists

using ListArgs = ZQGetListFieldArgs;
constexpr In kGetListFieldIn[] = {
    Name(0, ZQ_FIELD(ListArgs, formName)),
    Number(1, ZQ_FIELD(ListArgs, number)),
    Whole(2, ZQ_FIELD(ListArgs, timestamp)),
    Whole(3, ZQ_FIELD(ListArgs, properties)),  // the caller's header, neither copied nor released
};
constexpr Out kGetListFieldOut[] = {List(4, ZQ_FIELD(ZQIdListReturn, ids))};
constexpr Rule kGetListFieldRules[] = {Required(4, 105)};
constexpr Plan kGetListField{Kind::List, kGetListFieldIn, kGetListFieldOut, kGetListFieldRules};

using NamesArgs = ZQGetListFieldNameArgs;
constexpr In kGetListFieldNameIn[] = {Name(0, ZQ_FIELD(NamesArgs, name))};
constexpr Out kGetListFieldNameOut[] = {List(1, ZQ_FIELD(ZQGetListFieldNameReturn, names))};
constexpr Rule kGetListFieldNameRules[] = {Required(1, 105)};
constexpr Plan kGetListFieldName{Kind::List, kGetListFieldNameIn, kGetListFieldNameOut,
                                 kGetListFieldNameRules};

// ---- Read several

using MultipleArgs = ZQGetMultipleFieldsArgs;
constexpr In kGetMultipleFieldsIn[] = {
    Name(0, ZQ_FIELD(MultipleArgs, formName)),
    Copied<DupNumericIdList, FreeNumericIdList>(1, ZQ_FIELD(MultipleArgs, fieldIds)),
};
constexpr Out kGetMultipleFieldsOut[] = {
    List(2, ZQ_FIELD(MultipleReply, flags)),
    List(3, ZQ_FIELD(MultipleReply, fieldIds)).Bit(1),
    List(4, ZQ_FIELD(MultipleReply, names)).Bit(2),
    List(5, ZQ_FIELD(MultipleReply, mappings)).Bit(4),
    List(6, ZQ_FIELD(MultipleReply, dataTypes)).Bit(8),
    List(7, ZQ_FIELD(MultipleReply, options)).Bit(16),
    List(8, ZQ_FIELD(MultipleReply, createModes)).Bit(32),
    List(9, ZQ_FIELD(MultipleReply, fourths)).Bit(32768),
    List(10, ZQ_FIELD(MultipleReply, defaultValues)).Bit(64),
    List(11, ZQ_FIELD(MultipleReply, permissions)).Bit(128),
    List(12, ZQ_FIELD(MultipleReply, limits)).Bit(256),
    List(13, ZQ_FIELD(MultipleReply, displays)).Bit(512),
    TextListOut(14, ZQ_FIELD(MultipleReply, helpTexts)).Bit(1024),
    List(15, ZQ_FIELD(MultipleReply, timestamps)).Bit(2048),
    List(16, ZQ_FIELD(MultipleReply, owners)).Bit(4096),
    List(17, ZQ_FIELD(MultipleReply, lastChangedBy)).Bit(8192),
    TextListOut(18, ZQ_FIELD(MultipleReply, changeDiaries)).Bit(16384),
    List(19, ZQ_FIELD(MultipleReply, properties)).Bit(131072),
};
constexpr Rule kGetMultipleFieldsRules[] = {Required(2, 292)};
constexpr Plan kGetMultipleFields{Kind::ReadSeveral, kGetMultipleFieldsIn, kGetMultipleFieldsOut,
                                  kGetMultipleFieldsRules, offsetof(MultipleArgs, mask)};

// ---- The operations

template <Op Id>
struct GetFieldOp : Definition<GetFieldOp<Id>, GetArgs, GetReply> {
  using Base = Definition<GetFieldOp<Id>, GetArgs, GetReply>;
  static constexpr Op kId = Id;
  static constexpr const auto &kReply = kGetFieldReply;
  static constexpr const Plan &kPlan = kGetField;

  void ClearOutputs() {
    Base::ClearOutputs();
    if (auto *display = Caller<ZQDisplayInstanceList>(kGetDisplay)) display->instancesCount = 0;
  }
  void AfterReset(Frame &frame) {
    Base::AfterReset(frame);
    if (auto *properties = Caller<ZQPropertyList>(kGetProperties)) properties->count = 0;
  }
  // A field the host names with the empty text is called by its id.
  Stop HandOver(Frame &frame) {
    Base::HandOver(frame);
    if (auto *name = Caller<char>(kGetName); name != nullptr && name[0] == '\0') {
      std::snprintf(name, sizeof(ZQName), "%" PRIu32, Word(this->argv[1]));
    }
    return {};
  }

  template <class T>
  T *Caller(uint8_t arg) const {
    return static_cast<T *>(const_cast<void *>(this->argv[arg]));
  }
};

struct SetFieldOp : Definition<SetFieldOp, SetArgs, ZQStatusReturn> {
  using Base = Definition<SetFieldOp, SetArgs, ZQStatusReturn>;
  static constexpr Op kId = Op::SetField;
  static constexpr const auto &kReply = kStatusReturnReply;
  static constexpr const Plan &kPlan = kSetField;

  // The flags and the property list carry their bits only beside a change of another kind.
  Stop Prepare(Frame &frame) {
    if (Stop stop = Base::Prepare(frame)) return stop;
    if ((Word(argv[kSetFlags]) & 1) != 0) args.mask |= kFlagsBit;
    if (argv[kSetProperties] != nullptr) args.mask |= kPropertiesBit;
    return {};
  }
};

struct CreateFieldOp : Definition<CreateFieldOp, CreateArgs, ZQCreateFieldReturn> {
  static constexpr Op kId = Op::CreateField;
  static constexpr const auto &kReply = kCreateFieldReply;
  static constexpr const Plan &kPlan = kCreateField;
};
struct DeleteFieldOp : Definition<DeleteFieldOp, DeleteArgs, ZQStatusReturn> {
  static constexpr Op kId = Op::DeleteField;
  static constexpr const auto &kReply = kStatusReturnReply;
  static constexpr const Plan &kPlan = kDeleteField;
};
struct DeleteMultipleFieldsOp
    : Definition<DeleteMultipleFieldsOp, DeleteSeveralArgs, ZQStatusReturn> {
  static constexpr Op kId = Op::DeleteMultipleFields;
  static constexpr const auto &kReply = kStatusReturnReply;
  static constexpr const Plan &kPlan = kDeleteMultipleFields;
};
template <Op Id>
struct GetListFieldOp : Definition<GetListFieldOp<Id>, ListArgs, ZQIdListReturn> {
  static constexpr Op kId = Id;
  static constexpr const auto &kReply = kIdListReply;
  static constexpr const Plan &kPlan = kGetListField;
};
struct GetListFieldNameOp
    : Definition<GetListFieldNameOp, NamesArgs, ZQGetListFieldNameReturn> {
  static constexpr Op kId = Op::GetListFieldName;
  static constexpr const auto &kReply = kFieldNamesReply;
  static constexpr const Plan &kPlan = kGetListFieldName;
};
struct GetMultipleFieldsOp
    : Definition<GetMultipleFieldsOp, MultipleArgs, ZQGetMultipleFieldsReturn> {
  static constexpr Op kId = Op::GetMultipleFields;
  static constexpr const auto &kReply = kGetMultipleFieldsReply;
  static constexpr const Plan &kPlan = kGetMultipleFields;
};

}  // namespace

}  // namespace zq::api

using namespace zq::api;
using zq::api::def::Run;

extern "C" {

uint32_t ZQIGetField(ZQCallContext *context, const char *schema, uint32_t fieldId,
                     char *fieldName, ZQFieldMapping *mapping, uint32_t *dataType,
                     uint32_t *option, uint32_t *createMode, uint32_t *fourth,
                     ZQValue *defaultValue, ZQPermissionList *permissions, ZQFieldLimit *limit,
                     ZQDisplayInstanceList *display, char **helpText, ZQTimestamp *timestamp,
                     char *owner, char *lastChangedBy, char **changeDiary,
                     ZQPropertyList *properties, ZQStatusList *status) {
  return Run<GetFieldOp<Op::GetField>>(
      context, status,
      {schema, &fieldId, fieldName, mapping, dataType, option, createMode, fourth, defaultValue,
       permissions, limit, display, helpText, timestamp, owner, lastChangedBy, changeDiary,
       properties});
}

uint32_t ZQIWfGetField(const char *schema, uint32_t fieldId, char *fieldName,
                       ZQFieldMapping *mapping, uint32_t *dataType, uint32_t *option,
                       uint32_t *createMode, uint32_t *fourth, ZQValue *defaultValue,
                       ZQPermissionList *permissions, ZQFieldLimit *limit,
                       ZQDisplayInstanceList *display, char **helpText, ZQTimestamp *timestamp,
                       char *owner, char *lastChangedBy, char **changeDiary,
                       ZQStatusList *status) {
  return Run<GetFieldOp<Op::WfGetField>>(
      nullptr, status,
      {schema, &fieldId, fieldName, mapping, dataType, option, createMode, fourth, defaultValue,
       permissions, limit, display, helpText, timestamp, owner, lastChangedBy, changeDiary,
       nullptr});
}

uint32_t ZQISetField(ZQCallContext *context, const char *schema, uint32_t fieldId,
                     const char *newName, const ZQFieldMapping *mapping, const uint32_t *option,
                     const uint32_t *createMode, const uint32_t *fourth,
                     const ZQValue *defaultValue, const ZQPermissionList *permissions,
                     const ZQFieldLimit *limit, const ZQDisplayInstanceList *display,
                     const char *helpText, const char *owner, const char *changeDiary,
                     uint32_t flags, const ZQPropertyList *properties, ZQStatusList *status) {
  return Run<SetFieldOp>(context, status,
                         {schema, &fieldId, newName, mapping, option, createMode, fourth,
                          defaultValue, permissions, limit, display, helpText, owner, changeDiary,
                          &flags, properties});
}

uint32_t ZQICreateField(ZQCallContext *context, const char *schema, uint32_t *fieldId,
                        uint8_t reserveId, const char *fieldName, const ZQFieldMapping *mapping,
                        uint32_t dataType, uint32_t option, uint32_t createMode, uint32_t fourth,
                        const ZQValue *defaultValue, const ZQPermissionList *permissions,
                        const ZQFieldLimit *limit, const ZQDisplayInstanceList *display,
                        const char *helpText, const char *owner, const char *changeDiary,
                        const ZQPropertyList *properties, ZQStatusList *status) {
  return Run<CreateFieldOp>(context, status,
                            {schema, fieldId, &reserveId, fieldName, mapping, &dataType, &option,
                             &createMode, &fourth, defaultValue, permissions, limit, display,
                             helpText, owner, changeDiary, properties});
}

uint32_t ZQIDeleteField(ZQCallContext *context, const char *schema, uint32_t fieldId,
                        uint32_t option, ZQStatusList *status) {
  return Run<DeleteFieldOp>(context, status, {schema, &fieldId, &option});
}

uint32_t ZQIDeleteMultipleFields(ZQCallContext *context, const char *schema,
                                 const ZQNumericIdList *fieldIds, uint32_t option,
                                 ZQStatusList *status) {
  return Run<DeleteMultipleFieldsOp>(context, status, {schema, fieldIds, &option});
}

uint32_t ZQIGetListField(ZQCallContext *context, const char *schema, uint32_t selector,
                         ZQTimestamp changedSince, const ZQPropertyList *properties,
                         ZQNumericIdList *fieldIds, ZQStatusList *status) {
  return Run<GetListFieldOp<Op::GetListField>>(
      context, status, {schema, &selector, &changedSince, properties, fieldIds});
}

uint32_t ZQIWfGetListField(const char *schema, uint32_t selector, ZQTimestamp changedSince,
                           ZQNumericIdList *fieldIds, ZQStatusList *status) {
  return Run<GetListFieldOp<Op::WfGetListField>>(
      nullptr, status, {schema, &selector, &changedSince, nullptr, fieldIds});
}

uint32_t ZQIGetListFieldName(ZQCallContext *context, const char *schema, ZQNameList *names,
                             ZQStatusList *status) {
  return Run<GetListFieldNameOp>(context, status, {schema, names});
}

uint32_t ZQIGetMultipleFields(
    ZQCallContext *context, const char *schema, const ZQNumericIdList *fieldIds,
    ZQFlagByteList *found, ZQNumericIdList *ids, ZQNameList *names,
    ZQFieldMappingList *mappings, ZQIntList *dataTypes, ZQIntList *options,
    ZQIntList *createModes, ZQIntList *fourths, ZQValueList *defaultValues,
    ZQPermissionListList *permissions, ZQFieldLimitList *limits,
    ZQDisplayInstanceListList *displays, ZQTextList *helpTexts, ZQTimestampList *timestamps,
    ZQAccountNameList *owners, ZQAccountNameList *lastChangedBy, ZQTextList *changeDiaries,
    ZQPropertyListList *properties, ZQStatusList *status) {
  return Run<GetMultipleFieldsOp>(
      context, status,
      {schema, fieldIds, found, ids, names, mappings, dataTypes, options, createModes, fourths,
       defaultValues, permissions, limits, displays, helpTexts, timestamps, owners,
       lastChangedBy, changeDiaries, properties});
}

}  // extern "C"
