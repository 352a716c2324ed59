// Deep copies of values, qualifier trees and the small limit records: destination first; every
// text, array and node a copy makes belongs to the destination, the source is only read.
#include "convert/convert.h"
#include "convert/copy_support.h"
#include "convert/engine.h"

namespace zq::conv {
namespace {

using namespace copy;

int CopyByteList(ZQByteList **to, const ZQByteList *from) {
  auto *list = NewZeroed<ZQByteList>();
  if (list == nullptr) return kCopyNoMemory;
  list->type = from->type;
  int rc = DupItems(&list->bytes.bytes, from->bytes.bytes, from->bytes.count);
  if (rc != kOk) {
    zq_free(list);
    return rc;
  }
  if (list->bytes.bytes != nullptr) list->bytes.count = from->bytes.count;
  *to = list;
  return kOk;
}

// The location keeps bytes or a file name only where the source holds them; a location
// without bytes to copy is empty, apart from a size given without a buffer.
int CopyLocation(ZQAttachLocation *to, const ZQAttachLocation *from) {
  *to = {};
  const uint32_t type = from->locationType;
  const ZQAttachBuffer &buffer = from->u.buffer;
  if (type == ZQ_LOC_BUFFER && buffer.data != nullptr && buffer.size != 0) {
    if (int rc = DupItems(&to->u.buffer.data, buffer.data, buffer.size); rc != kOk) return rc;
    to->u.buffer.size = buffer.size;
  } else if (type == ZQ_LOC_FILENAME) {
    if (int rc = DupText(&to->u.fileName, from->u.fileName); rc != kOk) return rc;
  } else if (type != 0 && buffer.size != 0 && buffer.data == nullptr) {
    to->u.buffer.size = buffer.size;
  } else {
    return kOk;
  }
  to->locationType = type;
  return kOk;
}

int CopyAttachment(ZQAttachment **to, const ZQAttachment *from) {
  auto *attachment = NewZeroed<ZQAttachment>();
  if (attachment == nullptr) return kCopyNoMemory;
  attachment->firstSize = from->firstSize;
  attachment->secondSize = from->secondSize;
  int rc = DupText(&attachment->name, from->name);
  if (rc == kOk) rc = CopyLocation(&attachment->location, &from->location);
  if (rc != kOk) {
    zq_free(attachment->name);
    zq_free(attachment);
    return rc;
  }
  *to = attachment;
  return kOk;
}

void FreeDetails(ZQCurrencyDetail *items, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) zq_free(items[i].amount);
  zq_free(items);
}

int CopyCurrency(ZQCurrencyValue **to, const ZQCurrencyValue *from) {
  auto *currency = NewZeroed<ZQCurrencyValue>();
  if (currency == nullptr) return kCopyNoMemory;
  *currency = *from;
  currency->details = {0, nullptr};
  int rc = DupText(&currency->amount, from->amount);
  const ZQCurrencyDetailList &details = from->details;
  if (rc == kOk && details.count != 0 && details.items != nullptr) {
    auto *items = static_cast<ZQCurrencyDetail *>(zq_calloc(details.count, sizeof(ZQCurrencyDetail)));
    uint32_t done = 0;
    rc = items != nullptr ? kOk : kCopyNoMemory;
    for (; rc == kOk && done < details.count; ++done) {
      std::memcpy(items[done].code, details.items[done].code, sizeof items[done].code);
      rc = DupText(&items[done].amount, details.items[done].amount);
    }
    if (rc == kOk) {
      currency->details = {details.count, items};
    } else if (items != nullptr) {
      FreeDetails(items, done);
    }
  }
  if (rc != kOk) {
    zq_free(currency->amount);
    zq_free(currency);
    return rc;
  }
  *to = currency;
  return kOk;
}

int CopyCoordinates(ZQCoordinateList **to, const ZQCoordinateList *from) {
  auto *list = NewZeroed<ZQCoordinateList>();
  if (list == nullptr) return kCopyNoMemory;
  if (int rc = FlatCopy(list, from); rc != kOk) {
    zq_free(list);
    return rc;
  }
  *to = list;
  return kOk;
}

}  // namespace
}  // namespace zq::conv

using namespace zq::conv;

extern "C" int CopyValue(ZQValue *destination, const ZQValue *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  *destination = *source;
  int rc = kOk;
  ZQValue &d = *destination;
  const ZQValue &s = *source;
  switch (s.kind) {
    case 4: case 5: case 10: case 42: case 43:
      rc = DupText(&d.u.text, s.u.text);
      break;
    case 9:
      rc = Pointed(&d.u.byteList, s.u.byteList, CopyByteList);
      break;
    // Free mode releases the attachment of 49 and 50 too: a shared one would go twice.
    case 11: case 49: case 50:
      rc = Pointed(&d.u.attachment, s.u.attachment, CopyAttachment);
      break;
    case 12:
      rc = Pointed(&d.u.currency, s.u.currency, CopyCurrency);
      break;
    case 41:
      rc = Pointed(&d.u.coordinates, s.u.coordinates, CopyCoordinates);
      break;
    default:
      break;
  }
  if (rc != kOk) d.u.text = nullptr;
  return rc;
}

extern "C" int CopyValueList(ZQValueList *destination, const ZQValueList *source) {
  return CopyItems<CopyValue, xdr_ZQValue>(destination, source);
}

extern "C" int CopyFieldValueOrArith(ZQFieldValueOrArith *destination,
                                     const ZQFieldValueOrArith *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  destination->kind = source->kind;
  auto &d = destination->u;
  const auto &s = source->u;
  int rc = kOk;
  switch (source->kind) {
    case 2:
      rc = CopyValue(&d.value, &s.value);
      break;
    case 5:
      rc = CopyValueList(&d.valueSet, &s.valueSet);
      break;
    case 3:
      rc = RequiredChild(&d.arith, s.arith, CopyArithOperation);
      break;
    case 6: case 54: case 55: case 56:
      rc = s.currencyPart == nullptr ? kOk : DupItems(&d.currencyPart, s.currencyPart, 1);
      break;
    case 53: {
      if (s.query == nullptr) {
        rc = kNullArgument;
        break;
      }
      auto *query = NewZeroed<ZQQueryOperand>();
      if (query == nullptr) {
        rc = kCopyNoMemory;
        break;
      }
      *query = *s.query;
      query->qualifier = nullptr;
      auto *node = NewZeroed<ZQQualifierStruct>();
      rc = node != nullptr ? CopyQualifierStruct(node, s.query->qualifier) : kCopyNoMemory;
      if (rc != kOk) {
        zq_free(node);
        zq_free(query);
        break;
      }
      query->qualifier = node;
      d.query = query;
      break;
    }
    default:
      *destination = *source;
      break;
  }
  return ZeroOnFailure(destination, rc);
}

extern "C" int CopyRelOperation(ZQRelOperation *destination, const ZQRelOperation *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  destination->operation = source->operation;
  using R = ZQRelOperation;
  return ZeroOnFailure(destination, InOrder<xdr_ZQFieldValueOrArith>(
                                        destination, source, &R::left, CopyFieldValueOrArith,
                                        &R::right, CopyFieldValueOrArith));
}

extern "C" int CopyArithOperation(ZQArithOperation *destination, const ZQArithOperation *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  destination->operation = source->operation;
  // The unary minus (6) has only its right operand.
  int rc = CopyFieldValueOrArith(&destination->right, &source->right);
  if (rc == kOk && source->operation != 6) {
    rc = CopyFieldValueOrArith(&destination->left, &source->left);
    if (rc != kOk) FreeCopy<xdr_ZQFieldValueOrArith>(&destination->right);
  }
  return ZeroOnFailure(destination, rc);
}

extern "C" int CopyQualifierStruct(ZQQualifierStruct *destination,
                                   const ZQQualifierStruct *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  destination->operation = source->operation;
  auto &d = destination->u;
  const auto &s = source->u;
  int rc = kOk;
  switch (source->operation) {
    case 1: case 2: {
      auto *left = NewZeroed<ZQQualifierStruct>();
      auto *right = NewZeroed<ZQQualifierStruct>();
      rc = left != nullptr && right != nullptr ? CopyQualifierStruct(left, s.pair.left)
                                               : kCopyNoMemory;
      if (rc == kOk) {
        rc = CopyQualifierStruct(right, s.pair.right);
        if (rc != kOk) FreeCopy<xdr_ZQQualifierStruct>(left);
      }
      if (rc != kOk) {
        zq_free(left);
        zq_free(right);
        break;
      }
      d.pair = {left, right};
      break;
    }
    case 3:
      rc = RequiredChild(&d.negated, s.negated, CopyQualifierStruct);
      break;
    case 4:
      rc = RequiredChild(&d.relation, s.relation, CopyRelOperation);
      break;
    default:
      *destination = *source;
      break;
  }
  return ZeroOnFailure(destination, rc);
}

extern "C" int CopyQualifierList(ZQQualifierList *destination, const ZQQualifierList *source) {
  return CopyItems<CopyQualifierStruct, xdr_ZQQualifierStruct>(destination, source);
}

extern "C" int CopyNameList(ZQNameList *destination, const ZQNameList *source) {
  return FlatCopy(destination, source);
}
extern "C" int CopyLegacyNameList(ZQLegacyNameList *destination, const ZQLegacyNameList *source) {
  return FlatCopy(destination, source);
}
extern "C" int CopyNamedNumberList(ZQNamedNumberList *destination,
                                   const ZQNamedNumberList *source) {
  return FlatCopy(destination, source);
}
extern "C" int CopyPairList(ZQPairList *destination, const ZQPairList *source) {
  return FlatCopy(destination, source);
}

extern "C" int CopyFieldLimitType6(ZQFieldLimitType6 *destination,
                                   const ZQFieldLimitType6 *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  destination->style = source->style;
  int rc = kOk;
  switch (source->style) {
    case 1:
      rc = CopyNameList(&destination->u.names, &source->u.names);
      break;
    case 2:
      rc = CopyNamedNumberList(&destination->u.items, &source->u.items);
      break;
    case 3: {
      destination->u.query = source->u.query;
      ZQQualifierStruct *node = nullptr;
      rc = RequiredChild(&node, source->u.query.qualifier, CopyQualifierStruct);
      destination->u.query.qualifier = node;
      break;
    }
    default:
      break;
  }
  return ZeroOnFailure(destination, rc);
}

extern "C" int CopyFieldLimitType10(ZQFieldLimitType10 *destination,
                                    const ZQFieldLimitType10 *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  destination->precision = source->precision;
  static constexpr char *ZQFieldLimitType10::*kTexts[] = {&ZQFieldLimitType10::high,
                                                          &ZQFieldLimitType10::low};
  return ZeroOnFailure(destination, DupTexts(destination, source, kTexts));
}

extern "C" int CopyFieldLimitType12(ZQFieldLimitType12 *destination,
                                    const ZQFieldLimitType12 *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  destination->precision = source->precision;
  static constexpr char *ZQFieldLimitType12::*kTexts[] = {&ZQFieldLimitType12::high,
                                                          &ZQFieldLimitType12::low};
  int rc = DupTexts(destination, source, kTexts);
  if (rc == kOk) rc = CopyPairList(&destination->firstCodes, &source->firstCodes);
  if (rc == kOk) rc = CopyPairList(&destination->secondCodes, &source->secondCodes);
  if (rc != kOk) {
    zq_free(destination->high);
    zq_free(destination->low);
    zq_free(destination->firstCodes.items);
  }
  return ZeroOnFailure(destination, rc);
}

extern "C" int CopyAssignText5(ZQExchangeRequest *destination, const ZQExchangeRequest *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  destination->number = source->number;
  using R = ZQExchangeRequest;
  static constexpr char *R::*kTexts[] = {&R::firstText, &R::secondText, &R::thirdText,
                                         &R::fourthText, &R::fifthText};
  return ZeroOnFailure(destination, DupTexts(destination, source, kTexts));
}

extern "C" int CopyAssignRecord7(ZQAssignSQL *destination, const ZQAssignSQL *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  *destination = *source;
  return ZeroOnFailure(destination, DupText(&destination->statement, source->statement));
}

extern "C" int CopyTextPair(ZQCharMenuFile *destination, const ZQCharMenuFile *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  destination->number = source->number;
  return ZeroOnFailure(destination, DupText(&destination->fileName, source->fileName));
}
