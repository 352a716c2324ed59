/* The caller's form of a schema's schedule information. */
#ifndef ZQ_MODEL_SCHEDULE_RECORD_H
#define ZQ_MODEL_SCHEDULE_RECORD_H

#include "common/zqexport.h"
#include "model/qualifier_xdr.h"
#include "model/schema_xdr.h"

ZQ_BEGIN_DECLS

/* Flag bits 1, 2, 4 and 8 are the host's target kind: with bit 1 the target is a name, else with
 * bit 4 or 8 a text. Bits 32 and 64 stand for the host record's second number (1, 2 or 3). */
typedef struct ZQSchemaScheduleSpec {
  uint32_t firstNumber;
  uint32_t flags;
  union {
    ZQName name;
    char *text;
  } target;
  ZQTimeSpec time;
  ZQQualifierStruct qualifier;
  ZQName name;
} ZQSchemaScheduleSpec;

typedef ZQSchemaScheduleSpec ZQScheduleInfo;

/* A kept record is zeroed whole. */
ZQ_EXPORT void FreeSchemaScheduleSpec(ZQSchemaScheduleSpec *schedule, unsigned char freeStruct);
/* 0, 300, or 310 for a target kind the host's record cannot carry; the copy is zeroed on failure. */
ZQ_EXPORT int DupSchemaScheduleSpec(ZQSchemaScheduleSpec *destination,
                                    const ZQSchemaScheduleSpec *source);

ZQ_END_DECLS

#endif
