/* Character sets and platform services. */
#ifndef ZQ_CHARSET_CHARSET_H
#define ZQ_CHARSET_CHARSET_H

#include "common/zqexport.h"

ZQ_BEGIN_DECLS

ZQ_END_DECLS

/* Compression container and OS wrappers */
#include "charset/oswrap.h"
#include "charset/zipbuf.h"

#endif

/* date and time text parser and its drivers */
#include "charset/datetime.h"
