// The copies of field values and of display-instance lists, which are not mechanical.
#include "common/alloc.h"
#include "model/zeroed.h"
#include "model/zqapi.h"

namespace {

constexpr int kNoMemory = 300;

}  // namespace

extern "C" {

int DupFieldValue(ZQFieldValue *destination, const ZQFieldValue *source) {
  if (destination == nullptr) return 0;
  zq::model::Zero(destination);
  if (source == nullptr) return 0;
  // What the value's copy made is released before the pair is zeroed.
  destination->fieldId = source->fieldId;
  int result = DupValue(&destination->value, &source->value);
  if (result != 0) {
    FreeValue(&destination->value, 0);
    zq::model::Zero(destination);
  }
  return result;
}

int DupFieldValueItem(ZQFieldValue *destination, const ZQFieldValue *source) {
  return DupFieldValue(destination, source);
}

int DupDisplayInstanceList(ZQDisplayInstanceList *destination,
                           const ZQDisplayInstanceList *source) {
  if (destination == nullptr) return 0;
  zq::model::Zero(destination);
  // Without instances there is nothing the common properties would apply to.
  if (source == nullptr || source->instancesCount == 0 || source->instances == nullptr) return 0;
  if (DupPropertyList(&destination->common, &source->common) != 0) return kNoMemory;
  destination->instances = static_cast<ZQDisplayInstance *>(
      zq_calloc(source->instancesCount, sizeof(ZQDisplayInstance)));
  if (destination->instances == nullptr) {
    FreePropertyList(&destination->common, 0);
    return kNoMemory;
  }
  destination->instancesCount = source->instancesCount;
  for (unsigned i = 0; i < source->instancesCount; ++i) {
    if (DupDisplayInstance(&destination->instances[i], &source->instances[i]) != 0) {
      FreeDisplayInstanceList(destination, 0);
      return kNoMemory;
    }
  }
  return 0;
}

}  // extern "C"
