// Deep copies of assignments and the records built on them: see copy_support.h for the rules every
// copy follows.
#include "convert/convert.h"
#include "convert/copy_support.h"

namespace zq::conv {
namespace {

using namespace copy;

// A list with the server and name it applies to: the list first, then the names.
template <auto ListCopy, class Set, class List>
int CopySet(Set *destination, const Set *source, List Set::*list) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  int rc = ListCopy(&(destination->*list), &(source->*list));
  if (rc == kOk) {
    CopyName(destination->server, source->server);
    CopyName(destination->schema, source->schema);
  }
  return ZeroOnFailure(destination, rc);
}

int CopyFieldAssignment(ZQFieldAssignment *destination, const ZQFieldAssignment *source) {
  destination->fieldId = source->fieldId;
  return CopyAssignment(&destination->assignment, &source->assignment);
}

}  // namespace
}  // namespace zq::conv

using namespace zq::conv;

extern "C" int CopyAssignment(ZQAssignment *destination, const ZQAssignment *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  // Zeroed here too: kinds without a payload would otherwise keep whatever the caller left.
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  destination->kind = source->kind;
  auto &d = destination->u;
  const auto &s = source->u;
  int rc = kOk;
  switch (source->kind) {
    case 1:
      rc = CopyValue(&d.value, &s.value);
      break;
    case 2:
      rc = RequiredChild(&d.field, s.field, CopyAssignField);
      break;
    case 3:
      rc = DupText(&d.text, s.text);
      break;
    case 4:
      rc = RequiredChild(&d.arith, s.arith, CopyAssignArith);
      break;
    case 5:
      rc = RequiredChild(&d.function, s.function, CopyAssignCodeList);
      break;
    case 6:
      rc = RequiredChild(&d.exchange, s.exchange, CopyAssignText5);
      break;
    case 7:
      rc = RequiredChild(&d.sql, s.sql, CopyAssignRecord7);
      break;
    case 8:
      rc = RequiredChild(&d.call, s.call, CopyAssignCall);
      break;
    default:
      break;
  }
  return ZeroOnFailure(destination, rc);
}

extern "C" int CopyAssignmentList(ZQAssignmentList *destination, const ZQAssignmentList *source) {
  return CopyItems<CopyAssignment, xdr_ZQAssignment>(destination, source);
}

extern "C" int CopyAssignField(ZQAssignField *destination, const ZQAssignField *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  *destination = *source;
  int rc = CopyQualifierStruct(&destination->qualifier, &source->qualifier);
  if (rc == kOk && source->target.kind == 6) {
    rc = DupItems(&destination->target.u.currencyPart, source->target.u.currencyPart, 1);
    if (rc != kOk) FreeCopy<xdr_ZQQualifierStruct>(&destination->qualifier);
  }
  // Zeroing also drops the target pointer the record copy brought from the source.
  return ZeroOnFailure(destination, rc);
}

extern "C" int CopyAssignArith(ZQAssignArith *destination, const ZQAssignArith *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  destination->operation = source->operation;
  using A = ZQAssignArith;
  return ZeroOnFailure(destination, InOrder<xdr_ZQAssignment>(destination, source, &A::left,
                                                              CopyAssignment, &A::right,
                                                              CopyAssignment));
}

extern "C" int CopyAssignCodeList(ZQAssignCodeList *destination, const ZQAssignCodeList *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  destination->functionCode = source->functionCode;
  return ZeroOnFailure(destination, CopyAssignmentList(&destination->arguments, &source->arguments));
}

extern "C" int CopyAssignCall(ZQAssignCall *destination, const ZQAssignCall *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  destination->number = source->number;
  CopyName(destination->name, source->name);
  return ZeroOnFailure(destination, CopyAssignmentList(&destination->arguments, &source->arguments));
}

extern "C" int CopyFieldAssignmentList(ZQFieldAssignmentList *destination,
                                       const ZQFieldAssignmentList *source) {
  // No room for the array is 154 here, unlike the other copies.
  return ConvertList(
      const_cast<ZQFieldAssignmentList *>(source), destination,
      [](const ZQFieldAssignment *s, ZQFieldAssignment *d) { return CopyFieldAssignment(d, s); },
      ListMode::Standard, &FreeCopy<xdr_ZQFieldAssignment>, kNoMemory);
}

extern "C" int CopyFieldAssignmentSet(ZQFieldAssignmentSet *destination,
                                      const ZQFieldAssignmentSet *source) {
  return CopySet<CopyFieldAssignmentList>(destination, source, &ZQFieldAssignmentSet::assignments);
}

extern "C" int CopyFieldRefAssignment(ZQFieldRefAssignment *destination,
                                      const ZQFieldRefAssignment *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  using R = ZQFieldRefAssignment;
  return ZeroOnFailure(destination, InOrder<xdr_ZQAssignment>(destination, source, &R::value,
                                                              CopyAssignment, &R::target,
                                                              CopyAssignField));
}

extern "C" int CopyFieldRefAssignmentList(ZQFieldRefAssignmentList *destination,
                                          const ZQFieldRefAssignmentList *source) {
  return CopyItems<CopyFieldRefAssignment, xdr_ZQFieldRefAssignment>(destination, source);
}

extern "C" int CopyFieldRefAssignmentSet(ZQFieldRefAssignmentSet *destination,
                                         const ZQFieldRefAssignmentSet *source) {
  return CopySet<CopyFieldRefAssignmentList>(destination, source, &ZQFieldRefAssignmentSet::items);
}

extern "C" int CopyTwoSchemaAssignments(ZQTwoSchemaAssignments *destination,
                                        const ZQTwoSchemaAssignments *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  // The record copy brings the plain members and the names. What the destination owns is cleared
  // until rebuilt, so that at any failure it holds only this copy's own and its codec releases it.
  ZQTwoSchemaAssignments &d = *destination;
  const ZQTwoSchemaAssignments &s = *source;
  d = s;
  d.firstAssignments = {};
  d.secondAssignments = {};
  d.firstText = nullptr;
  d.qualifier = {};
  d.message.text = nullptr;
  d.secondText = nullptr;
  d.sort = {};
  int rc = CopyFieldAssignmentList(&d.firstAssignments, &s.firstAssignments);
  if (rc == kOk) rc = CopyFieldAssignmentList(&d.secondAssignments, &s.secondAssignments);
  if (rc == kOk) rc = CopyQualifierStruct(&d.qualifier, &s.qualifier);
  if (rc == kOk) rc = CopyLongMessage(&d.message, &s.message);
  if (rc == kOk) rc = CopySortList(&d.sort, &s.sort);
  using T = ZQTwoSchemaAssignments;
  static constexpr char *T::*kTexts[] = {&T::firstText, &T::secondText};
  if (rc == kOk) rc = DupTexts(destination, source, kTexts);
  if (rc != kOk) FreeCopy<xdr_ZQTwoSchemaAssignments>(destination);
  return ZeroOnFailure(destination, rc);
}

extern "C" int CopyServerItemRef(ZQServerItemRef *destination, const ZQServerItemRef *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  *destination = *source;
  using R = ZQServerItemRef;
  int rc = InOrder<xdr_ZQFieldAssignmentList>(destination, source, &R::firstAssignments,
                                              CopyFieldAssignmentList, &R::secondAssignments,
                                              CopyFieldAssignmentList);
  // Zeroing also drops the second list the record copy brought from the source.
  return ZeroOnFailure(destination, rc);
}

extern "C" int CopyLongMessage(ZQLongMessage *destination, const ZQLongMessage *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  *destination = *source;
  return ZeroOnFailure(destination, DupText(&destination->text, source->text));
}

extern "C" int CopySortList(ZQSortList *destination, const ZQSortList *source) {
  return FlatCopy(destination, source);
}
