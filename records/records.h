/* Call records of the client-server protocol and their codecs. */
#ifndef ZQ_RECORDS_RECORDS_H
#define ZQ_RECORDS_RECORDS_H

#include "common/zqexport.h"

ZQ_BEGIN_DECLS

ZQ_END_DECLS

#endif
