// Release and copy of the caller's schedule record, whose target payload is a name slot or a text
// pointer by its flag bits: no discriminant the description language could switch on.
#include <cstring>

#include "common/alloc.h"
#include "model/zeroed.h"
#include "model/zqapi.h"

namespace {

constexpr int kNoMemory = 300;
constexpr int kNoArm = 310;
constexpr uint32_t kTargetBits = 0x0F;
constexpr uint32_t kNameBit = 0x01;
constexpr uint32_t kTextBits = 0x0C;

// Release and copy read the payload in one precedence: a name when bit 1 is set (even beside a
// text bit), else a text when bit 4 or 8 is.
bool HoldsText(uint32_t flags) { return (flags & kNameBit) == 0 && (flags & kTextBits) != 0; }

// The target kinds the host's record can carry.
bool CarriedKind(uint32_t flags) {
  switch (flags & kTargetBits) {
    case 0: case 1: case 2: case 3: case 4: case 8:
      return true;
    default:
      return false;
  }
}

// A name slot copied as a string: never read past the slot, nothing stale after the name.
void CopySlot(char *destination, const char *source) {
  const size_t n = strnlen(source, sizeof(ZQName));
  memcpy(destination, source, n);
  memset(destination + n, 0, sizeof(ZQName) - n);
}

}  // namespace

extern "C" {

void FreeSchemaScheduleSpec(ZQSchemaScheduleSpec *schedule, unsigned char freeStruct) {
  if (schedule == nullptr) return;
  FreeQualifierStruct(&schedule->qualifier, 0);
  if (HoldsText(schedule->flags)) {
    zq_free(schedule->target.text);
    schedule->target.text = nullptr;
  }
  if (freeStruct) {
    zq_free(schedule);
    return;
  }
  zq::model::Zero(schedule);
}

int DupSchemaScheduleSpec(ZQSchemaScheduleSpec *destination, const ZQSchemaScheduleSpec *source) {
  if (destination == nullptr) return 0;
  zq::model::Zero(destination);
  if (source == nullptr) return 0;
  if (!CarriedKind(source->flags)) return kNoArm;
  destination->firstNumber = source->firstNumber;
  destination->flags = source->flags;
  destination->time = source->time;
  CopySlot(destination->name, source->name);
  if (source->flags & kNameBit) {
    CopySlot(destination->target.name, source->target.name);
  } else if (HoldsText(source->flags) && source->target.text != nullptr) {
    destination->target.text = zq_strdup(source->target.text);
    if (destination->target.text == nullptr) {
      zq::model::Zero(destination);
      return kNoMemory;
    }
  }
  int result = DupQualifierStruct(&destination->qualifier, &source->qualifier);
  if (result != 0) FreeSchemaScheduleSpec(destination, 0);
  return result;
}

}  // extern "C"
