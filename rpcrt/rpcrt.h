/* RPC runtime extensions: per-thread context, hooks, XDR free, transports. */
#ifndef ZQ_RPCRT_RPCRT_H
#define ZQ_RPCRT_RPCRT_H

#include "common/zqexport.h"

ZQ_BEGIN_DECLS

ZQ_END_DECLS

#endif
