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

ZQ_END_DECLS

/* further types */

#endif
