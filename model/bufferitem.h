/* A byte buffer with two values the caller gives it; the item owns the buffer. */
#ifndef ZQ_MODEL_BUFFERITEM_H
#define ZQ_MODEL_BUFFERITEM_H

#include <stdint.h>

#include "common/zqexport.h"

ZQ_BEGIN_DECLS

typedef struct ZQBufferItem {
  uint64_t first;
  uint64_t second;
  unsigned char *buffer;
  uint32_t length;
} ZQBufferItem;

/* 0, or 300 when memory runs out (the buffer pointer then null). A null source zeroes the copy. */
ZQ_EXPORT int DupBufferItem(ZQBufferItem *destination, const ZQBufferItem *source);
ZQ_EXPORT void FreeBufferItem(ZQBufferItem *item, unsigned char freeStruct);

ZQ_END_DECLS

#endif
