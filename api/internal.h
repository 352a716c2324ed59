/* The host services the library keeps to itself: hidden, reached from inside the library (and
 * from tests through the static archive). Internal. */
#ifndef ZQ_API_INTERNAL_H
#define ZQ_API_INTERNAL_H

#include "api/zqi.h"

ZQ_BEGIN_DECLS

/* Adds to the status list; sends no call context. value (optional) receives the host's value of
 * the keyword, its payload the caller's. */
uint32_t ZQIConvertKeyWordToValue(uint32_t keyword, ZQValue *value, ZQStatusList *status);
/* Adds to the status list; sends no call context. */
uint32_t ZQIZqFlushSQL(ZQStatusList *status);

ZQ_END_DECLS

#endif
