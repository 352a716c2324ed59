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
/* Qualifier tree, administration lists, permissions and account records, schema parts, compound
 * schemas and field mappings. */
#include "model/qualifier_xdr.h"
#include "model/admin_xdr.h"
#include "model/permission_xdr.h"
#include "model/schema_xdr.h"
#include "model/schedule_xdr.h"
#include "model/compound_xdr.h"

/* Workflow actions: assignments, filter actions, active link actions. */
#include "model/alaction_xdr.h"
#include "model/assign_xdr.h"
#include "model/filteraction_xdr.h"

/* The names the call records and converters give the same workflow action types; each codes
 * with the codec of the type it names. */
typedef ZQAssignFilterAPI ZQAssignCall;
#define xdr_ZQAssignCall xdr_ZQAssignFilterAPI
typedef ZQAssignFunctionV2 ZQAssignCodeListV2;
#define xdr_ZQAssignCodeListV2 xdr_ZQAssignFunctionV2
typedef ZQAssignFunction ZQAssignCodeList;
#define xdr_ZQAssignCodeList xdr_ZQAssignFunction
typedef ZQAssignFieldTarget ZQFieldRefTarget;
#define xdr_ZQFieldRefTarget xdr_ZQAssignFieldTarget
typedef ZQNotifyActionV4 ZQTextIdsRecordV1;
#define xdr_ZQTextIdsRecordV1 xdr_ZQNotifyActionV4
typedef ZQNotifyActionV5 ZQTextIdsRecordV2;
#define xdr_ZQTextIdsRecordV2 xdr_ZQNotifyActionV5
typedef ZQNotifyAction ZQTextIdsRecord;
#define xdr_ZQTextIdsRecord xdr_ZQNotifyAction
typedef ZQMappedObjectActionV1 ZQServerItemRefV1;
#define xdr_ZQServerItemRefV1 xdr_ZQMappedObjectActionV1
typedef ZQMappedObjectActionV2 ZQServerItemRefV2;
#define xdr_ZQServerItemRefV2 xdr_ZQMappedObjectActionV2
typedef ZQMappedObjectAction ZQServerItemRef;
#define xdr_ZQServerItemRef xdr_ZQMappedObjectAction
typedef ZQSQLAction ZQServerText;
#define xdr_ZQServerText xdr_ZQSQLAction
typedef ZQSetFieldsAction ZQFieldAssignmentSet;
#define xdr_ZQFieldAssignmentSet xdr_ZQSetFieldsAction
typedef ZQPushFieldItemV1 ZQFieldRefAssignmentV2;
#define xdr_ZQFieldRefAssignmentV2 xdr_ZQPushFieldItemV1
typedef ZQPushFieldItem ZQFieldRefAssignment;
#define xdr_ZQFieldRefAssignment xdr_ZQPushFieldItem
typedef ZQPushFieldItemListV1 ZQFieldRefAssignmentListV2;
#define xdr_ZQFieldRefAssignmentListV2 xdr_ZQPushFieldItemListV1
typedef ZQPushFieldItemList ZQFieldRefAssignmentList;
#define xdr_ZQFieldRefAssignmentList xdr_ZQPushFieldItemList
typedef ZQPushFieldsAction ZQFieldRefAssignmentSet;
#define xdr_ZQFieldRefAssignmentSet xdr_ZQPushFieldsAction
typedef ZQTextParamV1 ZQNamedTextV1;
#define xdr_ZQNamedTextV1 xdr_ZQTextParamV1
typedef ZQTextParam ZQNamedText;
#define xdr_ZQNamedText xdr_ZQTextParam
typedef ZQTextParamListV1 ZQNamedTextListV1;
#define xdr_ZQNamedTextListV1 xdr_ZQTextParamListV1
typedef ZQTextParamList ZQNamedTextList;
#define xdr_ZQNamedTextList xdr_ZQTextParamList
typedef ZQTextWithParamsV1 ZQNamedTextGroupV1;
#define xdr_ZQNamedTextGroupV1 xdr_ZQTextWithParamsV1
typedef ZQTextWithParams ZQNamedTextGroup;
#define xdr_ZQNamedTextGroup xdr_ZQTextWithParams
typedef ZQFieldPropsActionV2 ZQIdTextPropertiesV1;
#define xdr_ZQIdTextPropertiesV1 xdr_ZQFieldPropsActionV2
typedef ZQFieldPropsActionV3 ZQIdTextPropertiesV2;
#define xdr_ZQIdTextPropertiesV2 xdr_ZQFieldPropsActionV3
typedef ZQFieldPropsAction ZQIdTextProperties;
#define xdr_ZQIdTextProperties xdr_ZQFieldPropsAction
typedef ZQObjectMethod ZQOperandGroup;
#define xdr_ZQOperandGroup xdr_ZQObjectMethod
typedef ZQObjectMethodList ZQOperandGroupList;
#define xdr_ZQOperandGroupList xdr_ZQObjectMethodList
typedef ZQObjectInvocation ZQOperandGroupAction;
#define xdr_ZQOperandGroupAction xdr_ZQObjectInvocation
typedef ZQMethodBinding ZQNamedOperand;
#define xdr_ZQNamedOperand xdr_ZQMethodBinding
typedef ZQMethodParam ZQNamedOperandEntry;
#define xdr_ZQNamedOperandEntry xdr_ZQMethodParam
typedef ZQMethodParamList ZQNamedOperandEntryList;
#define xdr_ZQNamedOperandEntryList xdr_ZQMethodParamList
typedef ZQBindingSource ZQFieldOrValue;
#define xdr_ZQFieldOrValue xdr_ZQBindingSource
typedef ZQFormQueryActionV1 ZQTwoSchemaAssignmentsV1;
#define xdr_ZQTwoSchemaAssignmentsV1 xdr_ZQFormQueryActionV1
typedef ZQFormQueryAction ZQTwoSchemaAssignments;
#define xdr_ZQTwoSchemaAssignments xdr_ZQFormQueryAction

/* Containers, field limits, character menus, field definitions and the other records of the
 * interface itself. */
#include "model/charmenu_xdr.h"
#include "model/container_xdr.h"
#include "model/fielddef_xdr.h"
#include "model/fieldlimit_xdr.h"
/* Queries over several schemas: sources under aliases, aliased fields, their trees and rows. */
#include "model/multischema_xdr.h"

ZQ_BEGIN_DECLS

/* The item routine of an aliased field-value list. */
ZQ_EXPORT bool_t ZqXdrMultiSchemaFieldValue(XDR *xdrs, ZQMultiSchemaFieldValueStruct *pair);

/* Other names of the field-limit members and their lists. */
typedef ZQEnumLimit ZQFieldLimitType6;
typedef ZQDecimalLimit ZQFieldLimitType10;
typedef ZQCurrencyLimit ZQFieldLimitType12;
typedef ZQCurrencyCodeList ZQPairList;
typedef ZQEnumItem ZQNamedNumber;
typedef ZQEnumItemList ZQNamedNumberList;

/* Per-field arguments of the multiple-field calls: element i belongs to field i, null when the
 * field gives none. FreePointerList frees the elements. */
typedef struct ZQPointerList {
  uint32_t count;
  void **items;
} ZQPointerList;
ZQ_EXPORT void FreePointerList(ZQPointerList *list, unsigned char freeStruct);
/* These release what each element holds and leave the element blocks to the caller. */
ZQ_EXPORT void FreeValuePointerList(ZQPointerList *list, unsigned char freeStruct);
ZQ_EXPORT void FreePermissionListPointerList(ZQPointerList *list, unsigned char freeStruct);
ZQ_EXPORT void FreeFieldLimitPointerList(ZQPointerList *list, unsigned char freeStruct);
ZQ_EXPORT void FreeDisplayInstanceListPointerList(ZQPointerList *list, unsigned char freeStruct);

/* Field definitions between their two generations: 0, or the failing copy's number (300 when
 * memory runs out) with the destination released and empty. The older generation has no second
 * permission list: it is dropped, and left empty the other way. */
ZQ_EXPORT int FieldInfoToV1(ZQFieldInfoV1 *destination, const ZQFieldInfo *source);
ZQ_EXPORT int FieldInfoFromV1(ZQFieldInfo *destination, const ZQFieldInfoV1 *source);
ZQ_EXPORT int FieldInfoListToV1(ZQFieldInfoListV1 *destination, const ZQFieldInfoList *source);
ZQ_EXPORT int FieldInfoListFromV1(ZQFieldInfoList *destination, const ZQFieldInfoListV1 *source);

ZQ_END_DECLS

#endif
