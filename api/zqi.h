/* The in-process interface to the host server. */
#ifndef ZQ_API_ZQI_H
#define ZQ_API_ZQI_H

#include "common/zqexport.h"

ZQ_BEGIN_DECLS

ZQ_END_DECLS

#endif
