// Names, name lists, counted strings and the workflow schema reference between the layouts.
#include "convert/convert.h"
#include "convert/engine.h"

namespace zq::conv {
namespace {

constexpr size_t kLegacySlot = sizeof(ZQLegacyName);
constexpr size_t kNameSlot = sizeof(ZQName);

// A counted string for a name: its length counts the terminator.
int ToCountedString(const char *name, size_t slot, ZQCountedString *out) {
  size_t n = strnlen(name, slot - 1);
  out->bytes = static_cast<char *>(zq_malloc(n + 1));
  if (out->bytes == nullptr) {
    out->length = 0;
    return kNoMemory;
  }
  std::memcpy(out->bytes, name, n);
  out->bytes[n] = '\0';
  out->length = static_cast<uint32_t>(n + 1);
  return kOk;
}

// The filtering step of the down lists: a name the cut would change is left out.
int KeepIfWhole(const char *name, size_t bound, char *slot) {
  size_t n;
  if (!FitsLegacy(name, bound, &n)) return kDropped;
  std::memcpy(slot, name, n);
  slot[n] = '\0';
  return kOk;
}

// The host's list sits under the caller's header type of the reference.
ZQCountedStringList *HostList(ZQNameList *names) {
  return reinterpret_cast<ZQCountedStringList *>(names);
}

template <class S, class D, class F>
int ConvertHolder(const S *source, D *destination, F &&convertList) {
  if (source == nullptr || destination == nullptr) return kNullArgument;
  std::memset(destination, 0, sizeof *destination);
  destination->kind = source->kind;
  if (source->kind == 0) return kOk;
  if (source->kind != 1) {
    std::memset(destination, 0, sizeof *destination);
    return kUnknownKind;
  }
  if (source->u.names == nullptr) return kOk;
  int rc = convertList(source->u.names, destination);
  if (rc != kOk) std::memset(destination, 0, sizeof *destination);
  return rc;
}

// A zeroed header for the destination's list, released with free when its list fails.
template <class L, class F>
int InNewHeader(L **slot, F &&fill) {
  auto *header = static_cast<L *>(zq_calloc(1, sizeof(L)));
  if (header == nullptr) return kNoMemory;
  int rc = fill(header);
  if (rc != kOk) {
    zq_free(header);
    return rc;
  }
  *slot = header;
  return kOk;
}

}  // namespace
}  // namespace zq::conv

using namespace zq::conv;

extern "C" {

int CopyNameToCurrent(const char *name, char *slot) {
  if (name == nullptr || slot == nullptr) return kNullArgument;
  NameUp(name, kLegacySlot, slot, kNameSlot);
  return kOk;
}

int CopyNameToLegacy(const char *name, char *slot) {
  if (name != nullptr && slot != nullptr) NameDown(name, kNameSlot, slot);
  return kOk;
}

int NameListToCurrent(const ZQLegacyNameList *source, ZQNameList *destination) {
  return ConvertList(
      source, destination,
      [](const ZQLegacyName *s, ZQName *d) {
        NameUp(*s, kLegacySlot, *d, kNameSlot);
        return kOk;
      },
      ListMode::Standard);
}

int NameListToLegacy(const ZQNameList *source, ZQLegacyNameList *destination) {
  return ConvertList(
      source, destination,
      [](const ZQName *s, ZQLegacyName *d) { return KeepIfWhole(*s, kNameSlot, *d); },
      ListMode::Filtering);
}

int LegacyNameListToCountedStrings(const ZQLegacyNameList *source,
                                   ZQCountedStringList *destination) {
  return ConvertList(
      source, destination,
      [](const ZQLegacyName *s, ZQCountedString *d) { return ToCountedString(*s, kLegacySlot, d); },
      ListMode::Standard, ReleaseBy<xdr_ZQCountedString>);
}

int NameListToCountedStrings(const ZQNameList *source, ZQCountedStringList *destination) {
  return ConvertList(
      source, destination,
      [](const ZQName *s, ZQCountedString *d) { return ToCountedString(*s, kNameSlot, d); },
      ListMode::Standard, ReleaseBy<xdr_ZQCountedString>);
}

int CountedStringsToLegacyNameList(const ZQCountedStringList *source,
                                   ZQLegacyNameList *destination) {
  return ConvertList(
      source, destination,
      [](const ZQCountedString *s, ZQLegacyName *d) {
        // Read within its length; a counted string without a text has no name to keep.
        if (s->bytes == nullptr) return kDropped;
        return KeepIfWhole(s->bytes, s->length, *d);
      },
      ListMode::Filtering);
}

int WorkflowSchemaRefToCurrent(const ZQWorkflowSchemaRefV2 *source,
                               ZQWorkflowSchemaRef *destination) {
  return ConvertHolder(source, destination,
                       [](const ZQLegacyNameList *names, ZQWorkflowSchemaRef *d) {
                         ZQCountedStringList *list = nullptr;
                         int rc = InNewHeader(&list, [names](ZQCountedStringList *header) {
                           return LegacyNameListToCountedStrings(names, header);
                         });
                         d->u.names = reinterpret_cast<ZQNameList *>(list);
                         return rc;
                       });
}

int WorkflowSchemaRefToLegacy(const ZQWorkflowSchemaRef *source,
                              ZQWorkflowSchemaRefV2 *destination) {
  return ConvertHolder(source, destination, [](ZQNameList *names, ZQWorkflowSchemaRefV2 *d) {
    return InNewHeader(&d->u.names, [names](ZQLegacyNameList *header) {
      return CountedStringsToLegacyNameList(HostList(names), header);
    });
  });
}

}  // extern "C"
