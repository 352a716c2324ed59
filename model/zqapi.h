/* API data model: types, codecs, release and copy routines, status list, catalog. */
#ifndef ZQ_MODEL_ZQAPI_H
#define ZQ_MODEL_ZQAPI_H

#include "common/zqexport.h"

ZQ_BEGIN_DECLS

ZQ_END_DECLS

/* Message catalog and status list */
ZQ_BEGIN_DECLS

/* Fills buffer (256 bytes) with the catalog text of number; always 0. Numbers 0, 8914 and those
 * above 9999 have no text. */
ZQ_EXPORT int GetMessageText(unsigned int number, char *buffer);
ZQ_EXPORT void GetCatalogMessage(unsigned int number, char *buffer);
/* Makes lookups use one cached catalog handle, opened afresh now. */
ZQ_EXPORT void ReopenCatalog(void);

ZQ_END_DECLS

#endif
