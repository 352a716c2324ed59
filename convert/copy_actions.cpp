// Deep copies of the records workflow actions carry: property lists, display instances, named
// texts, server texts and the record tree of an object invocation. Each builds its owned members
// in order; on failure the destination, holding only what the copy built, is released by its
// codec and zeroed.
#include "convert/convert.h"
#include "convert/copy_support.h"
#include "convert/engine.h"

namespace zq::conv {
namespace {

using namespace copy;

// For records zeroed first: whatever they hold on failure is the copy's own.
template <auto Codec, class T>
int ReleaseOnFailure(T *destination, int rc) {
  if (rc != kOk) FreeCopy<Codec>(destination);
  return ZeroOnFailure(destination, rc);
}

// Named texts run out of memory with 154, not 300.
int DupNamedText(char **to, const char *from) {
  return DupText(to, from) == kOk ? kOk : kNoMemory;
}

int CopyNamedText(ZQTextParam *destination, const ZQTextParam *source) {
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  CopyName(destination->name, source->name);
  return DupNamedText(&destination->text, source->text);
}

}  // namespace
}  // namespace zq::conv

using namespace zq::conv;

extern "C" int CopyIdTextProperties(ZQIdTextProperties *destination,
                                    const ZQIdTextProperties *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  *destination = *source;
  destination->properties = {0, nullptr};
  int rc = DupText(&destination->text, source->text);
  if (rc == kOk) {
    rc = CopyPropertyList(&destination->properties, &source->properties);
    if (rc != kOk) zq_free(destination->text);
  }
  return ZeroOnFailure(destination, rc);
}

extern "C" int CopyPropertyValue(ZQPropertyValue *destination, const ZQPropertyValue *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  destination->propertyId = source->propertyId;
  return ZeroOnFailure(destination, CopyValue(&destination->value, &source->value));
}

extern "C" int CopyPropertyList(ZQPropertyList *destination, const ZQPropertyList *source) {
  return CopyItems<CopyPropertyValue, xdr_ZQPropertyValue>(destination, source);
}

extern "C" int CopyDisplayInstance(ZQDisplayInstance *destination,
                                   const ZQDisplayInstance *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  destination->viewId = source->viewId;
  return ZeroOnFailure(destination,
                       CopyPropertyList(&destination->properties, &source->properties));
}

extern "C" int CopyDisplayInstanceList(ZQDisplayInstanceList *destination,
                                       const ZQDisplayInstanceList *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  int rc = CopyPropertyList(&destination->common, &source->common);
  if (rc == kOk) {
    // The instances are a list of their own under other member names.
    struct Instances {
      uint32_t count;
      ZQDisplayInstance *items;
    } from{source->instancesCount, source->instances}, to{};
    rc = CopyItems<CopyDisplayInstance, xdr_ZQDisplayInstance>(&to, &from);
    destination->instancesCount = to.count;
    destination->instances = to.items;
  }
  return ReleaseOnFailure<xdr_ZQDisplayInstanceList>(destination, rc);
}

extern "C" int CopyNamedTextGroup(ZQNamedTextGroup *destination, const ZQNamedTextGroup *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  CopyName(destination->name, source->name);
  int rc = DupNamedText(&destination->text, source->text);
  if (rc == kOk) rc = CopyNamedTextList(&destination->params, &source->params);
  return ReleaseOnFailure<xdr_ZQNamedTextGroup>(destination, rc);
}

extern "C" int CopyNamedTextList(ZQNamedTextList *destination, const ZQNamedTextList *source) {
  return ConvertList(
      const_cast<ZQNamedTextList *>(source), destination,
      [](const ZQTextParam *s, ZQTextParam *d) { return CopyNamedText(d, s); },
      ListMode::Standard, &FreeCopy<xdr_ZQTextParam>, kNoMemory);
}

extern "C" int CopyServerText(ZQServerText *destination, const ZQServerText *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  CopyName(destination->server, source->server);
  return ZeroOnFailure(destination, DupText(&destination->statement, source->statement));
}

extern "C" int CopyTextPair2(ZQCharMenuFile *destination, const ZQCharMenuFile *source) {
  return CopyTextPair(destination, source);
}

extern "C" int CopyFieldOrValue(ZQFieldOrValue *destination, const ZQFieldOrValue *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  int rc = kOk;
  switch (source->kind) {
    case 0:
      break;
    case 1:
      destination->u.fieldId = source->u.fieldId;
      break;
    case 2:
      rc = CopyValue(&destination->u.value, &source->u.value);
      break;
    default:
      rc = kUnknownKind;
      break;
  }
  if (rc == kOk) destination->kind = source->kind;
  return ZeroOnFailure(destination, rc);
}

extern "C" int CopyNamedOperand(ZQNamedOperand *destination, const ZQNamedOperand *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  destination->id = source->id;
  int rc = DupText(&destination->name, source->name);
  if (rc == kOk) rc = CopyFieldOrValue(&destination->source, &source->source);
  return ReleaseOnFailure<xdr_ZQNamedOperand>(destination, rc);
}

extern "C" int CopyNamedOperandEntry(ZQNamedOperandEntry *destination,
                                     const ZQNamedOperandEntry *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  destination->number = source->number;
  int rc = DupText(&destination->name, source->name);
  if (rc == kOk) rc = CopyNamedOperand(&destination->binding, &source->binding);
  return ReleaseOnFailure<xdr_ZQNamedOperandEntry>(destination, rc);
}

extern "C" int CopyNamedOperandEntryList(ZQNamedOperandEntryList *destination,
                                         const ZQNamedOperandEntryList *source) {
  return CopyItems<CopyNamedOperandEntry, xdr_ZQNamedOperandEntry>(destination, source);
}

extern "C" int CopyOperandGroup(ZQOperandGroup *destination, const ZQOperandGroup *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  destination->number = source->number;
  static constexpr char *ZQOperandGroup::*kTexts[] = {&ZQOperandGroup::name,
                                                      &ZQOperandGroup::secondName};
  int rc = DupTexts(destination, source, kTexts);
  if (rc == kOk) rc = CopyNamedOperand(&destination->result, &source->result);
  if (rc == kOk) rc = CopyNamedOperandEntryList(&destination->params, &source->params);
  return ReleaseOnFailure<xdr_ZQOperandGroup>(destination, rc);
}

extern "C" int CopyOperandGroupList(ZQOperandGroupList *destination,
                                    const ZQOperandGroupList *source) {
  return CopyItems<CopyOperandGroup, xdr_ZQOperandGroup>(destination, source);
}

extern "C" int CopyOperandGroupAction(ZQOperandGroupAction *destination,
                                      const ZQOperandGroupAction *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  destination->flag = source->flag;
  using A = ZQOperandGroupAction;
  static constexpr char *A::*kTexts[] = {&A::object, &A::name, &A::text};
  int rc = DupTexts(destination, source, kTexts);
  if (rc == kOk) rc = CopyOperandGroupList(&destination->methods, &source->methods);
  return ReleaseOnFailure<xdr_ZQOperandGroupAction>(destination, rc);
}
