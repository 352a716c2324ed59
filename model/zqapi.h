/* API data model: types, codecs, release and copy routines, status list, catalog. */
#ifndef ZQ_MODEL_ZQAPI_H
#define ZQ_MODEL_ZQAPI_H

#include "common/zqexport.h"

/* Layouts, codecs and the mechanical release and copy routines are generated from the
 * descriptions beside this header (the .zqd files) into the build tree. */
#include "model/base_xdr.h"
#include "model/status_xdr.h"

ZQ_BEGIN_DECLS

/* Wrappers the codecs call. */
ZQ_EXPORT bool_t ZqXdrOpaque(XDR *xdrs, void *data, u_int length);
ZQ_EXPORT bool_t ZqXdrString(XDR *xdrs, char **text, u_int maximum);
ZQ_EXPORT bool_t ZqXdrBytes(XDR *xdrs, char **bytes, u_int *length, u_int maximum);
ZQ_EXPORT bool_t ZQGuardOpaqueOnHook(XDR *xdrs, void *slot);
ZQ_EXPORT bool_t ZQGuardOpaqueOffHook(XDR *xdrs, void *slot);
ZQ_EXPORT bool_t XdrOpaque20(XDR *xdrs, void *data);
ZQ_EXPORT bool_t XdrOpaque40(XDR *xdrs, void *data);
ZQ_EXPORT bool_t XdrInlineName(XDR *xdrs, char *slot);
ZQ_EXPORT bool_t XdrInlineAccountName(XDR *xdrs, char *slot);
ZQ_EXPORT bool_t ZqXdrLegacyName(XDR *xdrs, char *slot);

/* Protocol helpers. A host that defines Zq_xdr_api_protocol_vers decides the version for the
 * whole process; the library's own returns 12. */
ZQ_EXPORT int Zq_xdr_api_protocol_vers(void);
ZQ_EXPORT u_int Zq_xdr_versioned_string_max(void);
/* Convert a text between two charsets into a destination of 3 x strlen(source) + 1 bytes; 1 on
 * success. The first converts only a text that is valid in its source charset (0 otherwise, the
 * destination untouched). */
ZQ_EXPORT u_int Zq_xdr_clntsvr_convert(const char *source, char *destination, u_int fromCharset,
                                       u_int toCharset);
ZQ_EXPORT u_int Zq_xdr_svrclnt_convert(const char *source, char *destination, u_int fromCharset,
                                       u_int toCharset);

ZQ_END_DECLS

/* Message catalog and status list */
#include <rpc/types.h>
#include <rpc/xdr.h>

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

/* Value model */
#define ZQ_LOC_FILENAME 1u
#define ZQ_LOC_BUFFER 2u

/* VALUE-TYPES-BEGIN */
typedef struct ZQByteArray {
  unsigned int count;
  unsigned char *bytes;
} ZQByteArray;
typedef struct ZQByteList {
  unsigned int type;
  ZQByteArray bytes;
} ZQByteList;
typedef struct ZQAttachBuffer {
  unsigned int size;
  char *data;
} ZQAttachBuffer;
typedef struct ZQAttachLocation {
  unsigned int locationType;
  union {
    char *fileName;
    ZQAttachBuffer buffer;
  } u;
} ZQAttachLocation;
typedef struct ZQAttachment {
  char *name;
  unsigned int firstSize;
  unsigned int secondSize;
  ZQAttachLocation location;
} ZQAttachment;
typedef ZQAttachment ZQAttachmentGuarded;
typedef ZQAttachment ZQAttachmentGuardedV1;
typedef ZQAttachLocation ZQAttachLocationGuarded;
typedef ZQAttachLocation ZQAttachLocationGuardedV1;
typedef struct ZQCurrencyDetail {
  char *amount;
  ZQCode4 code;
} ZQCurrencyDetail;
typedef struct ZQCurrencyDetailList {
  unsigned int count;
  ZQCurrencyDetail *items;
} ZQCurrencyDetailList;
typedef struct ZQCurrencyValue {
  char *amount;
  ZQCode4 code;
  ZQTimestamp timestamp;
  ZQCurrencyDetailList details;
} ZQCurrencyValue;
typedef struct ZQCurrencyValueList {
  unsigned int count;
  ZQCurrencyValue *items;
} ZQCurrencyValueList;
typedef struct ZQCoordinate {
  int x;
  int y;
} ZQCoordinate;
typedef struct ZQCoordinateList {
  unsigned int count;
  ZQCoordinate *items;
} ZQCoordinateList;
typedef struct ZQValue {
  unsigned int kind;
  union {
    int integer;
    unsigned int unsignedInteger;
    ZQTimestamp timestamp;
    double real;
    char *text;
    ZQByteList *byteList;
    ZQAttachment *attachment;
    ZQCurrencyValue *currency;
    ZQCoordinateList *coordinates;
  } u;
} ZQValue;
typedef struct ZQValueList {
  unsigned int count;
  ZQValue *items;
} ZQValueList;
typedef struct ZQValueListList {
  unsigned int count;
  ZQValueList *items;
} ZQValueListList;
/* VALUE-TYPES-END */

ZQ_EXPORT void FreeValue(ZQValue *value, unsigned char freeStruct);
ZQ_EXPORT void FreeValueList(ZQValueList *list, unsigned char freeStruct);
ZQ_EXPORT void FreeValueListList(ZQValueListList *list, unsigned char freeStruct);
ZQ_EXPORT void FreeByteList(ZQByteList *record, unsigned char freeStruct);
ZQ_EXPORT void FreeAttachBuffer(ZQAttachBuffer *buffer, unsigned char freeStruct);
ZQ_EXPORT void FreeAttachLocation(ZQAttachLocation *location, unsigned char freeStruct);
ZQ_EXPORT void FreeAttachment(ZQAttachment *record, unsigned char freeStruct);
ZQ_EXPORT void FreeCurrencyDetail(ZQCurrencyDetail *detail, unsigned char freeStruct);
ZQ_EXPORT void FreeCurrencyDetailList(ZQCurrencyDetailList *list, unsigned char freeStruct);
ZQ_EXPORT void FreeCurrencyValue(ZQCurrencyValue *value, unsigned char freeStruct);
ZQ_EXPORT void FreeCurrencyValueList(ZQCurrencyValueList *list, unsigned char freeStruct);
ZQ_EXPORT void FreeCoordinateList(ZQCoordinateList *list, unsigned char freeStruct);
ZQ_EXPORT int DupValue(ZQValue *destination, const ZQValue *source);
ZQ_EXPORT int DupValueList(ZQValueList *destination, const ZQValueList *source);
ZQ_EXPORT int DupCurrencyValue(ZQCurrencyValue *destination, const ZQCurrencyValue *source);
ZQ_EXPORT int DupCurrencyDetailList(ZQCurrencyDetailList *destination,
                                    const ZQCurrencyDetailList *source);
ZQ_EXPORT int DupCurrencyDetail(ZQCurrencyDetail *destination, const ZQCurrencyDetail *source);

/* Field-value lists, property lists and display instances */
/* FIELDVALUE-TYPES-BEGIN */
typedef struct ZQFieldValue {
  ZQNumericId fieldId;
  ZQValue value;
} ZQFieldValue;
typedef struct ZQFieldValueList {
  unsigned int count;
  ZQFieldValue *items;
} ZQFieldValueList;
typedef struct ZQFieldValueListList {
  unsigned int count;
  ZQFieldValueList *items;
} ZQFieldValueListList;
typedef struct ZQPropertyValue {
  unsigned int propertyId;
  ZQValue value;
} ZQPropertyValue;
typedef struct ZQPropertyList {
  unsigned int count;
  ZQPropertyValue *items;
} ZQPropertyList;
typedef struct ZQPropertyListList {
  unsigned int count;
  ZQPropertyList *items;
} ZQPropertyListList;
typedef struct ZQDisplayInstance {
  ZQNumericId viewId;
  ZQPropertyList properties;
} ZQDisplayInstance;
typedef struct ZQDisplayInstanceList {
  ZQPropertyList common;
  unsigned int count;
  ZQDisplayInstance *items;
} ZQDisplayInstanceList;
typedef struct ZQDisplayInstanceListList {
  unsigned int count;
  ZQDisplayInstanceList *items;
} ZQDisplayInstanceListList;
/* FIELDVALUE-TYPES-END */

ZQ_EXPORT void FreeFieldValue(ZQFieldValue *pair, unsigned char freeStruct);
ZQ_EXPORT void FreeFieldValueList(ZQFieldValueList *list, unsigned char freeStruct);
ZQ_EXPORT void FreeFieldValueListList(ZQFieldValueListList *list, unsigned char freeStruct);
ZQ_EXPORT void FreePropertyValue(ZQPropertyValue *pair, unsigned char freeStruct);
ZQ_EXPORT void FreePropertyList(ZQPropertyList *list, unsigned char freeStruct);
ZQ_EXPORT void FreePropertyListList(ZQPropertyListList *list, unsigned char freeStruct);
ZQ_EXPORT void FreeDisplayInstance(ZQDisplayInstance *instance, unsigned char freeStruct);
ZQ_EXPORT void FreeDisplayInstanceList(ZQDisplayInstanceList *list, unsigned char freeStruct);
ZQ_EXPORT void FreeDisplayInstanceListList(ZQDisplayInstanceListList *list,
                                           unsigned char freeStruct);
ZQ_EXPORT int DupFieldValue(ZQFieldValue *destination, const ZQFieldValue *source);
ZQ_EXPORT int DupFieldValueItem(ZQFieldValue *destination, const ZQFieldValue *source);
ZQ_EXPORT int DupFieldValueList(ZQFieldValueList *destination, const ZQFieldValueList *source);
ZQ_EXPORT int DupPropertyList(ZQPropertyList *destination, const ZQPropertyList *source);
ZQ_EXPORT int DupDisplayInstance(ZQDisplayInstance *destination, const ZQDisplayInstance *source);
ZQ_EXPORT int DupDisplayInstanceList(ZQDisplayInstanceList *destination,
                                     const ZQDisplayInstanceList *source);

/* XDR codecs of the value model and its lists */
ZQ_EXPORT bool_t xdr_ZQByteArray(XDR *xdrs, ZQByteArray *object);
ZQ_EXPORT bool_t xdr_ZQByteList(XDR *xdrs, ZQByteList *object);
ZQ_EXPORT bool_t xdr_ZQAttachLocation(XDR *xdrs, ZQAttachLocation *object);
ZQ_EXPORT bool_t xdr_ZQAttachment(XDR *xdrs, ZQAttachment *object);
ZQ_EXPORT bool_t xdr_ZQGuardedBytes(XDR *xdrs, ZQAttachBuffer *object);
ZQ_EXPORT bool_t xdr_ZQAttachLocationGuarded(XDR *xdrs, ZQAttachLocationGuarded *object);
ZQ_EXPORT bool_t xdr_ZQAttachmentGuarded(XDR *xdrs, ZQAttachmentGuarded *object);
ZQ_EXPORT bool_t xdr_ZQAttachLocationGuardedV1(XDR *xdrs, ZQAttachLocationGuardedV1 *object);
ZQ_EXPORT bool_t xdr_ZQAttachmentGuardedV1(XDR *xdrs, ZQAttachmentGuardedV1 *object);
ZQ_EXPORT bool_t xdr_ZQCurrencyDetail(XDR *xdrs, ZQCurrencyDetail *object);
ZQ_EXPORT bool_t xdr_ZQCurrencyDetailList(XDR *xdrs, ZQCurrencyDetailList *object);
ZQ_EXPORT bool_t xdr_ZQCurrencyValue(XDR *xdrs, ZQCurrencyValue *object);
ZQ_EXPORT bool_t xdr_ZQCurrencyValueList(XDR *xdrs, ZQCurrencyValueList *object);
ZQ_EXPORT bool_t xdr_ZQCoordinate(XDR *xdrs, ZQCoordinate *object);
ZQ_EXPORT bool_t xdr_ZQCoordinateList(XDR *xdrs, ZQCoordinateList *object);
ZQ_EXPORT bool_t xdr_ZQValue(XDR *xdrs, ZQValue *object);
ZQ_EXPORT bool_t xdr_ZQValueList(XDR *xdrs, ZQValueList *object);
ZQ_EXPORT bool_t xdr_ZQValueListList(XDR *xdrs, ZQValueListList *object);
ZQ_EXPORT bool_t ZqXdrFieldValue(XDR *xdrs, ZQFieldValue *object);
ZQ_EXPORT bool_t xdr_ZQFieldValue(XDR *xdrs, ZQFieldValue *object);
ZQ_EXPORT bool_t xdr_ZQFieldValueList(XDR *xdrs, ZQFieldValueList *object);
ZQ_EXPORT bool_t xdr_ZQFieldValueListList(XDR *xdrs, ZQFieldValueListList *object);
ZQ_EXPORT bool_t xdr_ZQPropertyValue(XDR *xdrs, ZQPropertyValue *object);
ZQ_EXPORT bool_t xdr_ZQPropertyList(XDR *xdrs, ZQPropertyList *object);
ZQ_EXPORT bool_t xdr_ZQPropertyListList(XDR *xdrs, ZQPropertyListList *object);
ZQ_EXPORT bool_t xdr_ZQDisplayInstance(XDR *xdrs, ZQDisplayInstance *object);
ZQ_EXPORT bool_t xdr_ZQDisplayInstanceList(XDR *xdrs, ZQDisplayInstanceList *object);
ZQ_EXPORT bool_t xdr_ZQDisplayInstanceListList(XDR *xdrs, ZQDisplayInstanceListList *object);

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

/* further types */

/* Call-context records (they hold the value model's byte and property lists). */
#include "model/callctx_xdr.h"

#endif
