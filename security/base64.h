/* Base64 codec of the security library. */
#ifndef ZQ_SECURITY_BASE64_H
#define ZQ_SECURITY_BASE64_H

#include "common/zqexport.h"

ZQ_BEGIN_DECLS

ZQ_END_DECLS

#endif
