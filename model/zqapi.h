/* API data model: types, codecs, release and copy routines, status list, catalog. */
#ifndef ZQ_MODEL_ZQAPI_H
#define ZQ_MODEL_ZQAPI_H

#include "common/zqexport.h"

ZQ_BEGIN_DECLS

ZQ_END_DECLS

#endif
