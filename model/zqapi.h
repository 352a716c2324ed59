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
/* Decoding into a null pointer allocates length + 1 bytes and puts a NUL after the bytes. */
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

/* Message catalog, status list, value model, field-value lists, entry lists */
#include "model/entrylist_xdr.h"
#include "model/fieldvalue_xdr.h"
#include "model/value_xdr.h"

ZQ_BEGIN_DECLS

/* Fills buffer (256 bytes) with the catalog text of number; always 0. Numbers 0, 8914 and those
 * above 9999 have no text. */
ZQ_EXPORT int GetMessageText(unsigned int number, char *buffer);
ZQ_EXPORT void GetCatalogMessage(unsigned int number, char *buffer);
/* Makes lookups use one cached catalog handle, opened afresh now. */
ZQ_EXPORT void ReopenCatalog(void);

/* Severities of status entries, from the least to the most severe. */
#define ZQ_SEVERITY_NOTE 0u
#define ZQ_SEVERITY_WARNING 1u
#define ZQ_SEVERITY_ERROR 2u
#define ZQ_SEVERITY_FATAL 3u

/* Value model */
#define ZQ_LOC_FILENAME 1u
#define ZQ_LOC_BUFFER 2u

/* The element routine of a field-value list. */
ZQ_EXPORT bool_t ZqXdrFieldValue(XDR *xdrs, ZQFieldValue *pair);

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
/* Resizes *array to count elements; false (array untouched) above 0x0FFFFFFF elements or when
 * memory runs out. */
ZQ_EXPORT int GrowArray(void **array, unsigned int elementSize, unsigned int count);
ZQ_EXPORT int StatusNoOp(unsigned int first, unsigned int second);

ZQ_END_DECLS

/* further types */

/* Call-context records (they hold the value model's byte and property lists). */
#include "model/callctx_xdr.h"
/* Enumeration items of field limits. */
#include "model/enumitem_xdr.h"

#endif
