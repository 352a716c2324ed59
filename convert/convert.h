/* Generation converters between the legacy and the current record layouts. */
#ifndef ZQ_CONVERT_CONVERT_H
#define ZQ_CONVERT_CONVERT_H

#include "common/zqexport.h"

ZQ_BEGIN_DECLS

ZQ_END_DECLS

#endif
