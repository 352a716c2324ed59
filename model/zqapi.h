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

/* Severities of status entries, most severe last. */
#define ZQ_SEVERITY_NOTE 0u
#define ZQ_SEVERITY_WARNING 1u
#define ZQ_SEVERITY_ERROR 2u
#define ZQ_SEVERITY_FATAL 3u

/* STATUS-TYPES-BEGIN (until the record generator describes them) */
typedef struct ZQStatusEntry {
  unsigned int severity;
  unsigned int messageNumber;
  char *messageText;
  char *detailText;
} ZQStatusEntry;
typedef struct ZQStatusList {
  unsigned int count;
  ZQStatusEntry *entries;
} ZQStatusList;
typedef struct ZQStatusEntryV1 {
  unsigned int severity;
  unsigned int messageNumber;
  char *messageText;
} ZQStatusEntryV1;
/* STATUS-TYPES-END */

/* Adds an entry before the first one of equal or lower severity; returns the severity of the
 * first entry afterwards, 2 without a list, 3 when memory runs out. */
ZQ_EXPORT int AddStatus(ZQStatusList *list, unsigned int severity, unsigned int number,
                        const char *detail);
ZQ_EXPORT int AddStatusWithNumber(ZQStatusList *list, unsigned int severity, unsigned int number,
                                  unsigned int value);
ZQ_EXPORT int AddStatusFormatted(ZQStatusList *list, unsigned int severity, unsigned int number,
                                 const char *format, ...) __attribute__((format(printf, 4, 5)));
ZQ_EXPORT int InsertEmptyStatus(ZQStatusList *list, unsigned int severity, unsigned int number);
/* Moves the entries of host and caller into result, most severe first, the caller's before the
 * host's among equals. */
ZQ_EXPORT void MergeStatusLists(ZQStatusList *host, ZQStatusList *caller, ZQStatusList *result);
ZQ_EXPORT int ReplaceStatusNumber(unsigned int oldNumber, unsigned int newNumber,
                                  unsigned int newSeverity, int absentResult, ZQStatusList *list);
ZQ_EXPORT int RemoveStatus(ZQStatusList *list, unsigned int severity, unsigned int number);
ZQ_EXPORT void RemoveStatusAt(ZQStatusList *list, unsigned int index);
ZQ_EXPORT void FreeStatusEntry(ZQStatusEntry *entry, unsigned char freeStruct);
ZQ_EXPORT void FreeStatusList(ZQStatusList *list, unsigned char freeStruct);
ZQ_EXPORT int DupStatusEntry(ZQStatusEntry *destination, const ZQStatusEntry *source);
ZQ_EXPORT int DupStatusList(ZQStatusList *destination, const ZQStatusList *source);
ZQ_EXPORT int DupStatusEntryV1(ZQStatusEntryV1 *destination, const ZQStatusEntryV1 *source);
/* Resizes *array to count elements; false (array untouched) above 0x0FFFFFFF elements or when
 * memory runs out. */
ZQ_EXPORT int GrowArray(void **array, unsigned int elementSize, unsigned int count);
ZQ_EXPORT int StatusNoOp(unsigned int first, unsigned int second);

ZQ_END_DECLS

#endif
