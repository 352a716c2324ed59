/* The in-process interface to the host server. */
#ifndef ZQ_API_ZQI_H
#define ZQ_API_ZQI_H

#include <stdint.h>
#include <stdio.h>

#include <rpc/types.h>
#include <rpc/xdr.h>

#include "common/zqexport.h"
#include "model/zqapi.h"
#include "records/records.h"
#include "rpcrt/rpcrt.h"

ZQ_BEGIN_DECLS

/* The library's interface version: printed when a host table is refused and sent to the host
 * in every interface-version record. */
#define ZQIInterfaceVersion 20u

/* --- The host's function table
 * 1730 entries of 8 bytes. Entry 0 holds the table's version in its first 32 bits; the library
 * calls only the fixed entries of the interface, through the types below, and treats a null
 * entry as a failed call. */
#define ZQ_HOST_TABLE_ENTRIES 1730

typedef union ZQHostEntry {
  uint32_t version;         /* entry 0 only */
  void (*function)(void);   /* every other entry: one of the types below, or null */
} ZQHostEntry;

typedef struct ZQHostTable {
  ZQHostEntry entries[ZQ_HOST_TABLE_ENTRIES];
} ZQHostTable;

/* Three 32-bit values, each in its own 8-byte slot: 1, 2 and ZQIInterfaceVersion. */
typedef struct ZQInterfaceVersionRecord {
  uint64_t first;
  uint64_t second;
  uint64_t version;
} ZQInterfaceVersionRecord;

/* An operation's procedure: argument record, result record and a third argument that is always
 * null; non-zero on success. The host services called without the third argument take two. */
typedef uint32_t (*ZQHostProcedure)(void *arguments, void *result, void *reserved);
typedef uint32_t (*ZQHostService)(void *arguments, void *result);
/* Begin-of-call (1, operation number) and end-of-call (1) notifications. */
typedef void (*ZQHostBeginCall)(uint32_t one, uint32_t operation);
typedef void (*ZQHostEndCall)(uint32_t one);
/* Receives the interface-version record before every call that sends a call context. */
typedef void (*ZQHostInterfaceVersion)(ZQInterfaceVersionRecord *record);
/* Cache-change permission for an operation number: non-zero allows. */
typedef uint32_t (*ZQHostPermission)(uint32_t operation);
/* The host's XDR routines behind the ZQI_svr_xdr_ pass-throughs. */
typedef bool_t (*ZQHostXdrOpaque)(XDR *stream, void *data, u_int length);
typedef bool_t (*ZQHostXdrString)(XDR *stream, char **text, u_int maximum);
typedef bool_t (*ZQHostXdrGuard)(XDR *stream, void *object);
typedef bool_t (*ZQHostXdrBytes)(XDR *stream, char **bytes, u_int *length, u_int maximum);

/* --- The caller's call context, first argument of nearly every operation. The frame copies it
 * into the host's call-context record by pointer (nothing is copied); after a successful call
 * the first two words are rewritten from the host's echo. */
typedef struct ZQCallContext {
  uint32_t firstWord;
  uint32_t secondWord;
  char *firstText;
  char *secondText;
  ZQByteList bytes;       /* the bytes pointer is passed only when the count is not 0 */
  char *thirdText;
  char nameA[65];         /* the six names are passed when their first byte is not NUL */
  char nameB[16];
  char nameC[65];
  char nameD[33];
  char nameE[33];
  char nameF[16];
  int32_t values[4];
  ZQPropertyList properties; /* the header is passed; the items stay the caller's */
  uint32_t lastValues[4];
} ZQCallContext;

/* --- Life cycle: installs the host table (copied whole); 0, or the severity of the refusal
 * (error 9756) for a table version below 20. ZQITermination does nothing. */
ZQ_EXPORT uint32_t ZQIInitialization(const ZQHostTable *table, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQITermination(void *unused);

/* Pass-throughs to the host's XDR routines, without a frame; 0 when the host has none. */
ZQ_EXPORT bool_t ZQI_svr_xdr_opaque(XDR *stream, void *data, u_int length);
ZQ_EXPORT bool_t ZQI_svr_xdr_string(XDR *stream, char **text, u_int maximum);
ZQ_EXPORT bool_t ZQI_svr_xdr_ZqvGuardOpaqueOff(XDR *stream, void *object);
ZQ_EXPORT bool_t ZQI_svr_xdr_ZqvGuardOpaqueOn(XDR *stream, void *object);
ZQ_EXPORT bool_t ZQI_svr_xdr_bytes(XDR *stream, char **bytes, u_int *length, u_int maximum);

/* --- The call frame's pieces
 * The calling thread's RPC context, made on its first call with the two hooks below (plain
 * heap memory, no print or log hook) and released when the thread ends. */
ZQ_EXPORT void EnsureThreadXdrContext(void);
ZQ_EXPORT void *XdrContextMalloc(size_t size, void *hookArgument, rpc_ctx *context);
ZQ_EXPORT void XdrContextFree(void *block, void *hookArgument, rpc_ctx *context);
/* Fills the host's call-context record from the caller's context (texts by pointer) and hands
 * the interface-version record to the host; 0, or 233 for a null record or context. */
ZQ_EXPORT int FillCallContextRecord(ZQCallContextRecord *record, const ZQCallContext *context);

/* Asks the host for the server's charset (server-information item 55) and keeps its number
 * for the process; a failed query leaves it unknown, to be asked again. */
ZQ_EXPORT void QueryServerCharset(void);
/* Writes the server charset's name (at most 12 characters and a NUL) into charsetName, an
 * empty text while it is unknown; returns 0. The context and status list are not used. */
ZQ_EXPORT uint32_t ZQIGetServerCharSet(ZQCallContext *context, char *charsetName,
                                       ZQStatusList *status);

/* Moves the texts of a host-form list into a text list; 0, or 300 (the host list released). */
ZQ_EXPORT int CountedStringListToTextList(ZQTextList *texts, ZQCountedStringList *list);

/* --- Name lists between the interface form (ZQNameList, 255-byte slots) and the host form
 * (ZQCountedStringList), converted in place in the header {count; pointer} they share: list is
 * either. 0, 103 (a host name longer than 254 bytes) or 154 (no memory); on an error the list
 * is left empty. */
ZQ_EXPORT int NameListFromHost(void *list);
ZQ_EXPORT int NameListToHost(void *list);
/* The same on the name lists inside their holders: the list of a schema reference (0 for a
 * null holder), of each reference of a list, of each export item's elements. A list of holders
 * stops at the first list that fails: those before it are converted, those after it not. */
ZQ_EXPORT int WorkflowSchemaRefFromHost(ZQWorkflowSchemaRef *holder);
ZQ_EXPORT int WorkflowSchemaRefToHost(ZQWorkflowSchemaRef *holder);
ZQ_EXPORT int WorkflowSchemaRefListFromHost(ZQWorkflowSchemaRefList *list);
ZQ_EXPORT int WorkflowSchemaRefListToHost(ZQWorkflowSchemaRefList *list);
ZQ_EXPORT int ExportItemListToHost(ZQExportItemList *list);
ZQ_EXPORT int ExportItemListFromHost(ZQExportItemList *list);

/* --- Entries
 * Each returns the severity of the status list's first entry (0 on success), or 4 without a
 * status list. List inputs may be null (sent empty) unless said otherwise; the caller's texts
 * are sent by pointer, its lists as copies. Outputs become the caller's, released with the
 * Free routines of their types. ZQIGetEntry adds to the status list; the others reset it. */
ZQ_EXPORT uint32_t ZQIGetEntry(ZQCallContext *context, const char *schema,
                               const ZQEntryIdList *entry, const ZQNumericIdList *fields,
                               ZQFieldValueList *values, ZQStatusList *status);
/* An empty or null values list changes nothing and returns 0 without calling the host. */
ZQ_EXPORT uint32_t ZQISetEntry(ZQCallContext *context, const char *schema,
                               const ZQEntryIdList *entry, const ZQFieldValueList *values,
                               uint32_t timestamp, uint32_t option, ZQStatusList *status);
/* newEntryId (optional) is a 16-byte buffer: at most 15 characters and a NUL, empty on failure. */
ZQ_EXPORT uint32_t ZQICreateEntry(ZQCallContext *context, const char *schema,
                                  const ZQFieldValueList *values, char *newEntryId,
                                  ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIDeleteEntry(ZQCallContext *context, const char *schema,
                                  const ZQEntryIdList *entry, uint32_t option,
                                  ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIMergeEntry(ZQCallContext *context, const char *schema,
                                 const ZQFieldValueList *values, uint32_t mergeOption,
                                 char *newEntryId, ZQStatusList *status);
/* entries is required (105 without it); matches optional. */
ZQ_EXPORT uint32_t ZQIGetListEntry(ZQCallContext *context, const char *schema,
                                   const ZQQualifierStruct *query,
                                   const ZQEntryListFieldList *listFields, const ZQSortList *sort,
                                   uint32_t firstEntry, uint32_t maxEntries, ZQFlagByte flag,
                                   ZQEntryList *entries, uint32_t *matches, ZQStatusList *status);
/* entries (233 without it) and found (292 without it) are required; values optional. */
ZQ_EXPORT uint32_t ZQIGetMultipleEntries(ZQCallContext *context, const char *schema,
                                         const ZQEntryIdListList *entries,
                                         const ZQNumericIdList *fields, ZQFlagByteList *found,
                                         ZQFieldValueListList *values, ZQStatusList *status);
/* sqlText must not be empty (261); rows is required (105). */
ZQ_EXPORT uint32_t ZQIGetListSQL(ZQCallContext *context, const char *sqlText, uint32_t maxRows,
                                 ZQValueListList *rows, uint32_t *matches, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIServiceEntry(ZQCallContext *context, const char *schema,
                                   const ZQEntryIdList *entry, const ZQFieldValueList *inputValues,
                                   const ZQNumericIdList *fields, ZQFieldValueList *outputValues,
                                   ZQStatusList *status);
/* The 8 bytes in front of the data of a large value or an export, both numbers big-endian
 * (network order): compressed flag (0: plain data follows; else a compression container) and the
 * data's length once uncompressed. */
typedef struct ZQDataReplyHeader {
  uint32_t compressed;
  uint32_t uncompressedLength;
} ZQDataReplyHeader;

/* Reads one large byte value into a new buffer: location is required and must be of type
 * ZQ_LOC_BUFFER (8700 otherwise); it receives the buffer (the caller's, released with free) and
 * its size, unpacked when the host sent it compressed. */
ZQ_EXPORT uint32_t ZQIGetEntryBLOB(ZQCallContext *context, const char *schema,
                                   const ZQEntryIdList *entry, uint32_t fieldId,
                                   ZQAttachLocation *location, ZQStatusList *status);
/* Entries with their field values; entries and matches are optional. */
ZQ_EXPORT uint32_t ZQIGetListEntryWithFields(ZQCallContext *context, const char *schema,
                                             const ZQQualifierStruct *query,
                                             const ZQEntryListFieldList *fields,
                                             const ZQSortList *sort, uint32_t firstEntry,
                                             uint32_t maxEntries, ZQFlagByte flag,
                                             ZQEntryWithFieldsList *entries, uint32_t *matches,
                                             ZQStatusList *status);
/* Entries drawn from several schemas: rows of aliased field values; the where and having
 * qualifiers may be null, rows and matches are optional. */
ZQ_EXPORT uint32_t ZQIGetListEntryWithMultiSchemaFields(
    ZQCallContext *context, const ZQMultiSchemaQueryFromList2 *from,
    const ZQMultiSchemaFieldFuncList *fields, const ZQMultiSchemaQualifierStruct2 *where,
    const ZQMultiSchemaSortList *sort, uint32_t firstEntry, uint32_t maxEntries, ZQFlagByte flag,
    const ZQMultiSchemaFieldIdList *groupBy, const ZQMultiSchemaQualifierStruct3 *having,
    ZQMultiSchemaFieldFuncValueListList *rows, uint32_t *matches, ZQStatusList *status);
/* 1 when both ids are given and equal part by part, else 0. */
ZQ_EXPORT int32_t EntryIdListsEqual(const ZQEntryIdList *a, const ZQEntryIdList *b);

/* --- Export and import of definitions
 * Each resets the status list and returns the severity of its first entry (0 on success), or 4
 * without a status list. The items are sent as a copy; the name (null sends "") and the value
 * are the host's to interpret. */
/* text is required (155): it receives the export text, NUL-terminated and unpacked when the host
 * sent it packed, for the caller to release with free; it stays null on any failure. lock is
 * optional (type 0 and an empty key without it). */
ZQ_EXPORT uint32_t ZQIExport(ZQCallContext *context, const ZQExportItemList *items,
                             const char *name, uint32_t value, const ZQLockInfo *lock,
                             char **text, ZQStatusList *status);
/* Writes the export text to the caller's open file (295 without one; lock is required, 233),
 * neither flushed nor closed; an empty export writes nothing, a failed write reports 301. */
ZQ_EXPORT uint32_t ZQIExportToFile(ZQCallContext *context, const ZQExportItemList *items,
                                   const char *name, uint32_t value, const ZQLockInfo *lock,
                                   FILE *file, ZQStatusList *status);
/* Sends a text (required, not empty: 156) in the server's charset: a text that declares another
 * charset in its XML declaration or in a "char-set:" line in front of everything but comment
 * ("#") and empty lines is converted and its declaration rewritten (156 when it does not
 * convert). Items are optional. Asks for the cache-change permission. */
ZQ_EXPORT uint32_t ZQIImport(ZQCallContext *context, const ZQExportItemList *items,
                             const char *text, uint32_t value, ZQStatusList *status);
/* Imports the whole of the caller's open file, which is left open: 295 without a file or for a
 * size outside 1 to 2^31 - 1 bytes or a failed read. */
ZQ_EXPORT uint32_t ZQIImportFromFile(ZQCallContext *context, const ZQExportItemList *items,
                                     FILE *file, uint32_t value, ZQStatusList *status);
/* One line of an import text: at most maximum characters up to a NUL, LF or CR, copied into
 * line and terminated (line holds maximum + 1 bytes). The cursor is left on the text's NUL
 * (result null, the line still holding what was read) or steps over the character that ended
 * the line (result line). Null, doing nothing, for a null cursor, text or line. */
#define ZQ_IMPORT_LINE_SIZE 326
ZQ_EXPORT char *ReadImportLine(char **cursor, int32_t maximum, char *line);

/* --- Server services
 * Each returns the severity of the status list's first entry, or 4 without a status list.
 * Outputs are optional and become the caller's. */
ZQ_EXPORT uint32_t ZQIGetServerInfo(ZQCallContext *context, const ZQServerInfoRequestList *items,
                                    ZQServerInfoList *info, ZQStatusList *status);
/* command is required (117). The wait flag sent is 1 when returnCode or output is given; output
 * receives a NUL-terminated heap text, released with free. */
ZQ_EXPORT uint32_t ZQIExecuteProcess(ZQCallContext *context, const char *command,
                                     uint32_t *returnCode, char **output, ZQStatusList *status);
/* value is passed to the host unchanged; candidates (optional) receives the schemas. */
ZQ_EXPORT uint32_t ZQIGetListExtSchemaCandidates(ZQCallContext *context, uint32_t value,
                                                 ZQCompoundSchemaList *candidates,
                                                 ZQStatusList *status);
/* schema (optional) is sent whole as it is (its pointers stay the caller's); each output is
 * optional. */
ZQ_EXPORT uint32_t ZQIGetMultipleExtFieldCandidates(ZQCallContext *context,
                                                    const ZQCompoundSchema *schema,
                                                    ZQFieldMappingList *mappings,
                                                    ZQFieldLimitList *limits,
                                                    ZQIntList *dataTypes, ZQStatusList *status);
/* An absent or empty propertyIds is sent as an empty list; the echo words are not copied back. */
ZQ_EXPORT uint32_t ZQIGetServerProps(ZQCallContext *context, const ZQIntList *propertyIds,
                                     ZQPropertyList *properties, ZQStatusList *status);
/* Adds to the status list. The line is formatted into strlen(format) + 999 bytes at most (cut at
 * a whole character); a null format sends no line; statusToLog (optional) is sent as it is.
 * 300 without memory for the line. */
ZQ_EXPORT uint32_t ZQIWriteTraceLog(ZQCallContext *context, uint32_t firstValue,
                                    int32_t secondValue, ZQFlagByte firstFlag,
                                    const ZQStatusList *statusToLog, ZQFlagByte secondFlag,
                                    ZQStatusList *status, const char *format, ...)
    __attribute__((format(printf, 8, 9)));
/* Adds to the status list; sends no call context. secondText is required (233); value
 * (optional) is sent by value. */
ZQ_EXPORT uint32_t ZQICheckStringForKeyword(const char *text, const ZQValue *value,
                                            char *const *secondText, ZQStatusList *status);

/* --- Transactions
 * These add to the status list (required). transactionId is required (105) and receives a heap
 * text when the host returns an id. */
ZQ_EXPORT uint32_t ZQIBulkTranBegin(ZQCallContext *context, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIBulkTranRollback(ZQCallContext *context, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIBulkTranCommit(ZQCallContext *context, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIBeginClientManagedTransaction(ZQCallContext *context, char **transactionId,
                                                    ZQStatusList *status);
/* After a successful end the text of the context's first property 60037 is emptied in place. */
ZQ_EXPORT uint32_t ZQIEndClientManagedTransaction(ZQCallContext *context, uint32_t action,
                                                  ZQStatusList *status);
/* query is required (105) and receives the parsed qualifier's node; the tree below it becomes
 * the caller's. The echo words are not copied back. */
ZQ_EXPORT uint32_t ZQIZQLoadQualifierStruct(ZQCallContext *context, const char *firstName,
                                            const char *secondName, const char *qualifierText,
                                            ZQQualifierStruct *query, ZQStatusList *status);

/* --- Workflow-internal calls
 * They act in the host's current workflow context: no call context is sent, the status list
 * (required) is added to, and each returns the severity of its first entry. Lists are sent as
 * copies (a failed copy returns its number, 300, before the host is called), texts by pointer;
 * outputs are optional. */
/* newEntryId is a 16-byte buffer: at most 15 characters and a NUL. */
ZQ_EXPORT uint32_t ZQIWfCreateEntry(const char *schema, const ZQFieldValueList *values,
                                    char *newEntryId, uint32_t option, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIWfSetCurrEntry(const ZQFieldValueList *values, uint32_t option,
                                     ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIWfSetEntry(const char *schema, const ZQEntryIdList *entry,
                                 const ZQFieldValueList *values, uint32_t option,
                                 ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIWfGetEntry(const char *schema, const ZQEntryIdList *entry,
                                 const ZQNumericIdList *fields, ZQFieldValueList *values,
                                 ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIWfDeleteEntry(const char *schema, const ZQEntryIdList *entry,
                                    uint32_t option, ZQStatusList *status);
/* query's top node is sent by value (the tree below it stays the caller's); without entries the
 * host's list is released. */
ZQ_EXPORT uint32_t ZQIWfGetListEntryWithFields(const char *schema, const ZQQualifierStruct *query,
                                               const ZQEntryListFieldList *fields,
                                               const ZQSortList *sort, uint32_t firstEntry,
                                               uint32_t maxEntries, ZQFlagByte flag,
                                               ZQEntryWithFieldsList *entries, uint32_t *matches,
                                               ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIWfSetFilterPhasing(uint32_t phase, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIWfFilterAPI(const char *name, const ZQValueList *inputs,
                                  ZQValueList *outputs, ZQStatusList *status);

/* --- Deferred and timed calls
 * Each resets the status list (4 without one); the texts are sent by pointer. */
ZQ_EXPORT uint32_t ZQIQueueInternalCall(ZQCallContext *context, uint32_t firstValue,
                                        uint32_t secondValue, uint32_t thirdValue,
                                        ZQStatusList *status);
/* callId (optional) receives the host's id of the timed call. */
ZQ_EXPORT uint32_t ZQIAddTimedCall(ZQCallContext *context, const char *firstText,
                                   const char *secondText, const char *thirdText, uint32_t time,
                                   uint32_t *callId, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIRemovedTimedCall(ZQCallContext *context, uint32_t callId,
                                       ZQStatusList *status);

/* --- Users, groups, roles
 * Each resets the status list (4 without one). */
/* Names go into 255-byte fields: at most 254 bytes (103 otherwise, nothing sent); a null name is
 * sent empty. Each output list (optional unless said otherwise) has its count cleared first and
 * becomes the caller's. */
ZQ_EXPORT uint32_t ZQIGetListGroup(ZQCallContext *context, const char *userName,
                                   const char *secondText, ZQGroupInfoList *groups,
                                   ZQStatusList *status);
/* users is required (105); listType is 0, 1 or 2 (235 otherwise). */
ZQ_EXPORT uint32_t ZQIGetListUser(ZQCallContext *context, uint32_t listType,
                                  ZQTimestamp changedSince, ZQUserInfoList *users,
                                  ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIGetListRole(ZQCallContext *context, const char *schemaName,
                                  const char *userName, const char *thirdText,
                                  ZQRoleInfoList *roles, ZQStatusList *status);
/* Each flag given is set to 0 first, then to the host's answer. */
ZQ_EXPORT uint32_t ZQIVerifyUser(ZQCallContext *context, ZQFlagByte *firstFlag,
                                 ZQFlagByte *secondFlag, ZQFlagByte *thirdFlag,
                                 ZQStatusList *status);

/* --- Application states
 * Each resets the status list (4 without one); names as for the account calls (103 when longer
 * than 254 bytes). */
ZQ_EXPORT uint32_t ZQIGetListApplicationState(ZQCallContext *context, ZQNameList *states,
                                              ZQStatusList *status);
/* stateName is a buffer of at least 255 bytes (required, 105): it receives at most 254 bytes of
 * the state's name, cut at a whole character, zero-filled and terminated at byte 254. */
ZQ_EXPORT uint32_t ZQIGetApplicationState(ZQCallContext *context, const char *applicationName,
                                          char *stateName, ZQStatusList *status);
/* Asks the cache-change permission. A failed change merges the host's messages, copies the echo
 * words and adds its failure. */
ZQ_EXPORT uint32_t ZQISetApplicationState(ZQCallContext *context, const char *applicationName,
                                          const char *stateName, ZQStatusList *status);
/* messages (optional) is left as it is until the call succeeds. */
ZQ_EXPORT uint32_t ZQIGetApplicationMessages(ZQCallContext *context, const char *applicationName,
                                             ZQNameList *messages, ZQStatusList *status);

/* --- Schemas
 * Reads hand over only the outputs given (a null pointer asks for nothing); texts handed over
 * and the lists' arrays are the caller's to release. A change with nothing to change adds
 * warning 54 and does not reach the host. Names longer than 254 characters give 103. The
 * workflow calls send no call context and copy no echo. */
ZQ_EXPORT uint32_t ZQIGetSchema(ZQCallContext *context, const char *name,
                                ZQCompoundSchema *compound, ZQSchemaRelationList *relations,
                                ZQPermissionList *permissions, ZQNumericIdList *ids,
                                ZQEntryListFieldList *listFields, ZQSortList *sort,
                                ZQIndexDefList *indexes, ZQScheduleInfo *schedule,
                                ZQSchemaLinkInfo *link, char *trailingName, char **helpText,
                                ZQTimestamp *timestamp, char *owner, char *lastChangedBy,
                                char **changeDiary, ZQPropertyList *properties,
                                ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIWfGetSchema(const char *name, ZQCompoundSchema *compound,
                                  ZQSchemaRelationList *relations, ZQPermissionList *permissions,
                                  ZQNumericIdList *ids, ZQEntryListFieldList *listFields,
                                  ZQSortList *sort, ZQIndexDefList *indexes,
                                  ZQScheduleInfo *schedule, ZQSchemaLinkInfo *link,
                                  char *trailingName, char **helpText, ZQTimestamp *timestamp,
                                  char *owner, char *lastChangedBy, char **changeDiary,
                                  ZQPropertyList *properties, ZQStatusList *status);
/* The relation list and the further pointer keep their places and are not read. */
ZQ_EXPORT uint32_t ZQISetSchema(ZQCallContext *context, const char *name, const char *newName,
                                const ZQCompoundSchema *compound,
                                const ZQSchemaRelationList *relations,
                                const ZQPermissionList *permissions, const ZQNumericIdList *ids,
                                const ZQEntryListFieldList *listFields, const ZQSortList *sort,
                                const ZQIndexDefList *indexes, const ZQScheduleInfo *schedule,
                                const ZQSchemaLinkInfo *link, const char *trailingName,
                                const char *helpText, const char *owner,
                                const char *changeDiary, const ZQPropertyList *properties,
                                const void *further, ZQStatusList *status);
/* The compound schema is required (233 without it). */
ZQ_EXPORT uint32_t ZQICreateSchema(ZQCallContext *context, const char *name,
                                   const ZQCompoundSchema *compound,
                                   const ZQSchemaRelationList *relations,
                                   const ZQPermissionList *permissions,
                                   const ZQNumericIdList *ids,
                                   const ZQEntryListFieldList *listFields,
                                   const ZQSortList *sort, const ZQIndexDefList *indexes,
                                   const ZQScheduleInfo *schedule, const ZQSchemaLinkInfo *link,
                                   const char *trailingName, const char *helpText,
                                   const char *owner, const char *changeDiary,
                                   const ZQPropertyList *properties, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIDeleteSchema(ZQCallContext *context, const char *name, uint32_t option,
                                   ZQStatusList *status);
/* names is required (105 without it); a null name selects with the empty text. */
ZQ_EXPORT uint32_t ZQIGetListSchema(ZQCallContext *context, ZQTimestamp changedSince,
                                    uint32_t selector, const char *name,
                                    const ZQNumericIdList *ids, const ZQPropertyList *properties,
                                    ZQNameList *names, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIWfGetListSchema(ZQTimestamp changedSince, uint32_t selector,
                                      const char *name, const ZQNumericIdList *ids,
                                      const ZQPropertyList *properties, ZQNameList *names,
                                      ZQStatusList *status);
/* Parallel lists: element i of each describes the same schema. */
ZQ_EXPORT uint32_t ZQIGetMultipleSchemas(
    ZQCallContext *context, ZQTimestamp changedSince, const ZQIntList *ints,
    const ZQNameList *names, const ZQNumericIdList *ids, ZQFlagByteList *found,
    ZQNameList *foundNames, ZQCompoundSchemaList *compounds, ZQSchemaRelationListList *relations,
    ZQPermissionListList *permissions, ZQNumericIdListList *idLists,
    ZQEntryListFieldListList *listFields, ZQSortListList *sorts, ZQIndexDefListList *indexes,
    ZQSchemaScheduleSpecList *schedules, ZQSchemaLinkInfoList *links, ZQNameList *trailingNames,
    ZQTextList *helpTexts, ZQTimestampList *timestamps, ZQAccountNameList *owners,
    ZQAccountNameList *lastChangedBy, ZQTextList *changeDiaries, ZQPropertyListList *properties,
    ZQStatusList *status);

/* --- Active links
 * As the schema operations: outputs given are handed over, a change with nothing to change adds
 * warning 54. Order 0 to 1000 (169), a schema reference of kind 1 (8923), an empty group list
 * warns with 71 and the call goes on (a create warns of none too), execute mask 0 to 0x1FFFFF
 * (187), enable 0 or 1 (251); a change without enable sends 1. The action lists and the query
 * node are the caller's, read during the call. */
ZQ_EXPORT uint32_t ZQIGetActiveLink(ZQCallContext *context, const char *name, uint32_t *order,
                                    ZQWorkflowSchemaRef *schemas, ZQNumericIdList *groups,
                                    uint32_t *executeMask, ZQNumericId *firstFieldId,
                                    ZQNumericId *secondFieldId, uint32_t *enable,
                                    ZQQualifierStruct *query, ZQActiveLinkActionList *actions,
                                    ZQActiveLinkActionList *elseActions, char **helpText,
                                    ZQTimestamp *changed, char *owner, char *lastChangedBy,
                                    char **changeDiary, ZQPropertyList *properties,
                                    uint32_t *trailingNumber, char *trailingName,
                                    ZQStatusList *status);
ZQ_EXPORT uint32_t ZQISetActiveLink(
    ZQCallContext *context, const char *name, const char *newName, const uint32_t *order,
    const ZQWorkflowSchemaRef *schemas, const ZQNumericIdList *groups,
    const uint32_t *executeMask, const ZQNumericId *firstFieldId,
    const ZQNumericId *secondFieldId, const uint32_t *enable, const ZQQualifierStruct *query,
    const ZQActiveLinkActionList *actions, const ZQActiveLinkActionList *elseActions,
    const char *helpText, const char *owner, const char *changeDiary,
    const ZQPropertyList *properties, const uint32_t *trailingNumber, const char *trailingName,
    ZQStatusList *status);
ZQ_EXPORT uint32_t ZQICreateActiveLink(
    ZQCallContext *context, const char *name, uint32_t order, const ZQWorkflowSchemaRef *schemas,
    const ZQNumericIdList *groups, uint32_t executeMask, const ZQNumericId *firstFieldId,
    const ZQNumericId *secondFieldId, uint32_t enable, const ZQQualifierStruct *query,
    const ZQActiveLinkActionList *actions, const ZQActiveLinkActionList *elseActions,
    const char *helpText, const char *owner, const char *changeDiary,
    const ZQPropertyList *properties, uint32_t trailingNumber, const char *trailingName,
    ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIDeleteActiveLink(ZQCallContext *context, const char *name,
                                       uint32_t option, ZQStatusList *status);
/* names is required (105 without it). */
ZQ_EXPORT uint32_t ZQIGetListActiveLink(ZQCallContext *context, const char *schema,
                                        ZQTimestamp changedSince,
                                        const ZQPropertyList *properties, ZQNameList *names,
                                        ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIGetMultipleActiveLinks(
    ZQCallContext *context, ZQTimestamp changedSince, const ZQNameList *names,
    ZQFlagByteList *found, ZQNameList *foundNames, ZQIntList *orders,
    ZQWorkflowSchemaRefList *schemas, ZQNumericIdListList *groups, ZQIntList *executeMasks,
    ZQNumericIdList *firstFieldIds, ZQNumericIdList *secondFieldIds, ZQIntList *enables,
    ZQQualifierList *queries, ZQActiveLinkActionListList *actions,
    ZQActiveLinkActionListList *elseActions, ZQTextList *helpTexts, ZQTimestampList *changed,
    ZQAccountNameList *owners, ZQAccountNameList *lastChangedBy, ZQTextList *changeDiaries,
    ZQPropertyListList *properties, ZQIntList *trailingNumbers, ZQNameList *trailingNames,
    ZQStatusList *status);

/* --- Escalations
 * As the schema operations. A schema reference of kind 1 (8923), enable 0 or 1 (251); a change
 * without a time criterion sends {1, 300}, without enable 1; a create needs a time criterion
 * (233). The action lists and the query node are the caller's, read during the call. */
ZQ_EXPORT uint32_t ZQIGetEscalation(ZQCallContext *context, const char *name,
                                    ZQEscalationTime *time, ZQWorkflowSchemaRef *schemas,
                                    uint32_t *enable, ZQQualifierStruct *query,
                                    ZQFilterActionList *actions, ZQFilterActionList *elseActions,
                                    char **helpText, ZQTimestamp *changed, char *owner,
                                    char *lastChangedBy, char **changeDiary,
                                    ZQPropertyList *properties, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQISetEscalation(ZQCallContext *context, const char *name,
                                    const char *newName, const ZQEscalationTime *time,
                                    const ZQWorkflowSchemaRef *schemas, const uint32_t *enable,
                                    const ZQQualifierStruct *query,
                                    const ZQFilterActionList *actions,
                                    const ZQFilterActionList *elseActions, const char *helpText,
                                    const char *owner, const char *changeDiary,
                                    const ZQPropertyList *properties, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQICreateEscalation(ZQCallContext *context, const char *name,
                                       const ZQEscalationTime *time,
                                       const ZQWorkflowSchemaRef *schemas, uint32_t enable,
                                       const ZQQualifierStruct *query,
                                       const ZQFilterActionList *actions,
                                       const ZQFilterActionList *elseActions,
                                       const char *helpText, const char *owner,
                                       const char *changeDiary, const ZQPropertyList *properties,
                                       ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIDeleteEscalation(ZQCallContext *context, const char *name,
                                       uint32_t option, ZQStatusList *status);
/* names is required (105 without it). */
ZQ_EXPORT uint32_t ZQIGetListEscalation(ZQCallContext *context, const char *schema,
                                        ZQTimestamp changedSince,
                                        const ZQPropertyList *properties, ZQNameList *names,
                                        ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIGetMultipleEscalations(
    ZQCallContext *context, ZQTimestamp changedSince, const ZQNameList *names,
    ZQFlagByteList *found, ZQNameList *foundNames, ZQEscalationTimeList *times,
    ZQWorkflowSchemaRefList *schemas, ZQIntList *enables, ZQQualifierList *queries,
    ZQFilterActionListList *actions, ZQFilterActionListList *elseActions, ZQTextList *helpTexts,
    ZQTimestampList *changed, ZQAccountNameList *owners, ZQAccountNameList *lastChangedBy,
    ZQTextList *changeDiaries, ZQPropertyListList *properties, ZQStatusList *status);

/* --- Character menus
 * As the schema operations. Refresh code 1 to 3 (207, before the menu is copied); a menu is
 * copied deep (206 for an unknown kind, 131 for an unknown item type). */
ZQ_EXPORT uint32_t ZQIGetCharMenu(ZQCallContext *context, const char *name,
                                  uint32_t *refreshCode, ZQCharMenu *menu, char **helpText,
                                  ZQTimestamp *changed, char *owner, char *lastChangedBy,
                                  char **changeDiary, ZQPropertyList *properties,
                                  ZQStatusList *status);
ZQ_EXPORT uint32_t ZQISetCharMenu(ZQCallContext *context, const char *name, const char *newName,
                                  const uint32_t *refreshCode, const ZQCharMenu *menu,
                                  const char *helpText, const char *owner,
                                  const char *changeDiary, const ZQPropertyList *properties,
                                  ZQStatusList *status);
ZQ_EXPORT uint32_t ZQICreateCharMenu(ZQCallContext *context, const char *name,
                                     uint32_t refreshCode, const ZQCharMenu *menu,
                                     const char *helpText, const char *owner,
                                     const char *changeDiary, const ZQPropertyList *properties,
                                     ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIDeleteCharMenu(ZQCallContext *context, const char *name, uint32_t option,
                                     ZQStatusList *status);
/* names is required (105 without it, before anything is copied). */
ZQ_EXPORT uint32_t ZQIGetListCharMenu(ZQCallContext *context, ZQTimestamp changedSince,
                                      const ZQNameList *firstNames,
                                      const ZQNameList *secondNames,
                                      const ZQPropertyList *properties, ZQNameList *names,
                                      ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIGetMultipleCharMenus(
    ZQCallContext *context, ZQTimestamp changedSince, const ZQNameList *names,
    ZQFlagByteList *found, ZQNameList *foundNames, ZQIntList *refreshCodes, ZQCharMenuList *menus,
    ZQTextList *helpTexts, ZQTimestampList *changed, ZQAccountNameList *owners,
    ZQAccountNameList *lastChangedBy, ZQTextList *changeDiaries, ZQPropertyListList *properties,
    ZQStatusList *status);

/* --- Filters
 * As the schema operations: outputs given are handed over, a change with nothing to change adds
 * warning 54. Order 0 to 1000 (169), a schema reference of kind 1 (8923), execute mask 0 to 127
 * (115), enable 0 or 1 (251); a change without enable sends 1. Action lists are copied; the
 * query node is the caller's. */
ZQ_EXPORT uint32_t ZQIGetFilter(ZQCallContext *context, const char *name, uint32_t *order,
                                ZQWorkflowSchemaRef *schemas, uint32_t *executeMask,
                                uint32_t *enable, ZQQualifierStruct *query,
                                ZQFilterActionList *actions, ZQFilterActionList *elseActions,
                                char **helpText, ZQTimestamp *changed, char *owner,
                                char *lastChangedBy, char **changeDiary,
                                ZQPropertyList *properties, uint32_t *trailingNumber,
                                char *trailingName, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQISetFilter(ZQCallContext *context, const char *name, const char *newName,
                                const uint32_t *order, const ZQWorkflowSchemaRef *schemas,
                                const uint32_t *executeMask, const uint32_t *enable,
                                const ZQQualifierStruct *query, const ZQFilterActionList *actions,
                                const ZQFilterActionList *elseActions, const char *helpText,
                                const char *owner, const char *changeDiary,
                                const ZQPropertyList *properties, const uint32_t *trailingNumber,
                                const char *trailingName, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQICreateFilter(ZQCallContext *context, const char *name, uint32_t order,
                                   const ZQWorkflowSchemaRef *schemas, uint32_t executeMask,
                                   uint32_t enable, const ZQQualifierStruct *query,
                                   const ZQFilterActionList *actions,
                                   const ZQFilterActionList *elseActions, const char *helpText,
                                   const char *owner, const char *changeDiary,
                                   const ZQPropertyList *properties, uint32_t trailingNumber,
                                   const char *trailingName, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIDeleteFilter(ZQCallContext *context, const char *name, uint32_t option,
                                   ZQStatusList *status);
/* names is required (105 without it). */
ZQ_EXPORT uint32_t ZQIGetListFilter(ZQCallContext *context, const char *schema,
                                    ZQTimestamp changedSince, const ZQPropertyList *properties,
                                    ZQNameList *names, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIGetMultipleFilters(
    ZQCallContext *context, ZQTimestamp changedSince, const ZQNameList *names,
    ZQFlagByteList *found, ZQNameList *foundNames, ZQIntList *orders,
    ZQWorkflowSchemaRefList *schemas, ZQIntList *executeMasks, ZQIntList *enables,
    ZQQualifierList *queries, ZQFilterActionListList *actions,
    ZQFilterActionListList *elseActions, ZQTextList *helpTexts, ZQTimestampList *changed,
    ZQAccountNameList *owners, ZQAccountNameList *lastChangedBy, ZQTextList *changeDiaries,
    ZQPropertyListList *properties, ZQIntList *trailingNumbers, ZQNameList *trailingNames,
    ZQStatusList *status);
/* --- Fields
 * A field is its schema's name and its id. Reads hand over only the outputs given; texts and
 * list arrays handed over are the caller's to release. A field the host names with the empty
 * text gets its id as decimal text. A change with nothing to change (the flags and the property
 * list aside) adds warning 54 and does not reach the host. Names and owners longer than 254
 * characters give 103. The workflow calls send no call context and copy no echo. */
ZQ_EXPORT uint32_t ZQIGetField(ZQCallContext *context, const char *schema, uint32_t fieldId,
                               char *fieldName, ZQFieldMapping *mapping, uint32_t *dataType,
                               uint32_t *option, uint32_t *createMode, uint32_t *fourth,
                               ZQValue *defaultValue, ZQPermissionList *permissions,
                               ZQFieldLimit *limit, ZQDisplayInstanceList *display,
                               char **helpText, ZQTimestamp *timestamp, char *owner,
                               char *lastChangedBy, char **changeDiary,
                               ZQPropertyList *properties, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIWfGetField(const char *schema, uint32_t fieldId, char *fieldName,
                                 ZQFieldMapping *mapping, uint32_t *dataType, uint32_t *option,
                                 uint32_t *createMode, uint32_t *fourth, ZQValue *defaultValue,
                                 ZQPermissionList *permissions, ZQFieldLimit *limit,
                                 ZQDisplayInstanceList *display, char **helpText,
                                 ZQTimestamp *timestamp, char *owner, char *lastChangedBy,
                                 char **changeDiary, ZQStatusList *status);
/* Only bit 0 of flags is read. */
ZQ_EXPORT uint32_t ZQISetField(ZQCallContext *context, const char *schema, uint32_t fieldId,
                               const char *newName, const ZQFieldMapping *mapping,
                               const uint32_t *option, const uint32_t *createMode,
                               const uint32_t *fourth, const ZQValue *defaultValue,
                               const ZQPermissionList *permissions, const ZQFieldLimit *limit,
                               const ZQDisplayInstanceList *display, const char *helpText,
                               const char *owner, const char *changeDiary, uint32_t flags,
                               const ZQPropertyList *properties, ZQStatusList *status);
/* fieldId: in, the id asked for; out, the id the host gave. */
ZQ_EXPORT uint32_t ZQICreateField(ZQCallContext *context, const char *schema, uint32_t *fieldId,
                                  uint8_t reserveId, const char *fieldName,
                                  const ZQFieldMapping *mapping, uint32_t dataType,
                                  uint32_t option, uint32_t createMode, uint32_t fourth,
                                  const ZQValue *defaultValue,
                                  const ZQPermissionList *permissions, const ZQFieldLimit *limit,
                                  const ZQDisplayInstanceList *display, const char *helpText,
                                  const char *owner, const char *changeDiary,
                                  const ZQPropertyList *properties, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIDeleteField(ZQCallContext *context, const char *schema, uint32_t fieldId,
                                  uint32_t option, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIDeleteMultipleFields(ZQCallContext *context, const char *schema,
                                           const ZQNumericIdList *fieldIds, uint32_t option,
                                           ZQStatusList *status);
/* The output list is required (105 without it). */
ZQ_EXPORT uint32_t ZQIGetListField(ZQCallContext *context, const char *schema, uint32_t selector,
                                   ZQTimestamp changedSince, const ZQPropertyList *properties,
                                   ZQNumericIdList *fieldIds, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIWfGetListField(const char *schema, uint32_t selector,
                                     ZQTimestamp changedSince, ZQNumericIdList *fieldIds,
                                     ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIGetListFieldName(ZQCallContext *context, const char *schema,
                                       ZQNameList *names, ZQStatusList *status);
/* Parallel lists: element i of each describes field i of fieldIds. found is required (292). */
ZQ_EXPORT uint32_t ZQIGetMultipleFields(
    ZQCallContext *context, const char *schema, const ZQNumericIdList *fieldIds,
    ZQFlagByteList *found, ZQNumericIdList *ids, ZQNameList *names, ZQFieldMappingList *mappings,
    ZQIntList *dataTypes, ZQIntList *options, ZQIntList *createModes, ZQIntList *fourths,
    ZQValueList *defaultValues, ZQPermissionListList *permissions, ZQFieldLimitList *limits,
    ZQDisplayInstanceListList *displays, ZQTextList *helpTexts, ZQTimestampList *timestamps,
    ZQAccountNameList *owners, ZQAccountNameList *lastChangedBy, ZQTextList *changeDiaries,
    ZQPropertyListList *properties, ZQStatusList *status);

/* --- Overlays
 * The host's object references point into the caller's descriptions for the call. newId is
 * required (105 without it). The name argument is not read, and the new overlay's name is not
 * handed over. After success only the first word of the call context is copied back. */
typedef struct ZQObjectReference {
  ZQName name;
  uint32_t type;
  ZQName secondName;
  ZQNumericId id;
  uint32_t firstExtra;
  uint32_t secondExtra;
} ZQObjectReference;
ZQ_EXPORT uint32_t ZQICreateOverlay(ZQCallContext *context, const ZQObjectReference *object,
                                    const char *text, void *name, uint32_t *newId,
                                    ZQStatusList *status);
ZQ_EXPORT uint32_t ZQICreateOverlayFromObject(ZQCallContext *context,
                                              const ZQObjectReference *first,
                                              const ZQObjectReference *second, const char *text,
                                              void *name, uint32_t *newId, ZQStatusList *status);

/* --- Several fields in one call
 * Parallel lists: element i of each belongs to the field whose id is element i of ids. Lists
 * given with a count of 0 count as absent where the interface allows it. Pointer lists hold one
 * element pointer per field, null when that field gives no such attribute. The caller's lists are
 * never changed or released, except ids after a successful create, which then holds the ids the
 * host gave (the array it held before stays the caller's). The set adds to the caller's status
 * list and hands over one status list per field through fieldStatus (required, 487). */
ZQ_EXPORT uint32_t ZQICreateMultipleFields(
    ZQCallContext *context, const char *schema, ZQNumericIdList *ids,
    const ZQFlagByteList *reserveIds, const ZQTextList *names,
    const ZQFieldMappingList *mappings, const ZQIntList *dataTypes, const ZQIntList *options,
    const ZQIntList *createModes, const ZQIntList *fourths, const ZQPointerList *defaults,
    const ZQPointerList *permissions, const ZQPointerList *limits,
    const ZQPointerList *displays, const ZQTextList *helpTexts, const ZQTextList *owners,
    const ZQTextList *diaries, const ZQPropertyListList *properties, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQISetMultipleFields(
    ZQCallContext *context, const char *schema, const ZQNumericIdList *ids,
    const ZQTextList *names, const ZQPointerList *mappings, const ZQPointerList *options,
    const ZQPointerList *createModes, const ZQPointerList *fourths, const ZQPointerList *defaults,
    const ZQPointerList *permissions, const ZQPointerList *limits,
    const ZQPointerList *displays, const ZQTextList *helpTexts, const ZQTextList *owners,
    const ZQTextList *diaries, const ZQIntList *further, const ZQPropertyListList *properties,
    ZQStatusListList *fieldStatus, ZQStatusList *status);
/* Release what the calls built into their records, and only that: the caller's texts, the
 * caller's mappings (create) and further values (set) stay untouched. */
ZQ_EXPORT void FreeCreateMultipleFieldsRequest(ZQCreateMultipleFieldsArgs *request);
ZQ_EXPORT void FreeSetMultipleFieldsRequest(ZQSetMultipleFieldsArgs *request);

/* --- Containers
 * No checks beyond warning 54; the flag is sent on every change and create and owns no change
 * bit. Input lists are copied. The results' first permission list is never handed over. */
ZQ_EXPORT uint32_t ZQIGetContainer(ZQCallContext *context, const char *name,
                                   const ZQContainerTypeList *referenceTypes,
                                   ZQPermissionList *permissions, ZQNumericIdList *ids,
                                   ZQContainerOwnerObjList *ownerObjects, char **label,
                                   char **description, uint32_t *containerType,
                                   ZQReferenceList *references, char **helpText, char *owner,
                                   ZQTimestamp *changed, char *lastChangedBy, char **changeDiary,
                                   ZQPropertyList *properties, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQISetContainer(ZQCallContext *context, const char *name, const char *newName,
                                   const ZQPermissionList *permissions, const ZQNumericIdList *ids,
                                   const ZQContainerOwnerObjList *ownerObjects, const char *label,
                                   const char *description, const uint32_t *containerType,
                                   const ZQReferenceList *references, ZQFlagByte flag,
                                   const char *helpText, const char *owner,
                                   const char *changeDiary, const ZQPropertyList *properties,
                                   ZQStatusList *status);
ZQ_EXPORT uint32_t ZQICreateContainer(ZQCallContext *context, const char *name,
                                      const ZQPermissionList *permissions,
                                      const ZQNumericIdList *ids,
                                      const ZQContainerOwnerObjList *ownerObjects,
                                      const char *label, const char *description,
                                      uint32_t containerType, const ZQReferenceList *references,
                                      ZQFlagByte flag, const char *helpText, const char *owner,
                                      const char *changeDiary, const ZQPropertyList *properties,
                                      ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIDeleteContainer(ZQCallContext *context, const char *name, uint32_t option,
                                      ZQStatusList *status);
/* containers is required (105 without it). */
ZQ_EXPORT uint32_t ZQIGetListContainer(ZQCallContext *context, ZQTimestamp changedSince,
                                       const ZQContainerTypeList2 *containerTypes,
                                       uint32_t selection,
                                       const ZQContainerOwnerObjList *ownerObjects,
                                       const ZQPropertyList *properties,
                                       ZQContainerInfoList *containers, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIGetMultipleContainers(
    ZQCallContext *context, ZQTimestamp changedSince, const ZQNameList *names,
    const ZQContainerTypeList2 *containerTypes, uint32_t selection,
    const ZQContainerOwnerObjList *ownerObjectsWanted, const ZQContainerTypeList *referenceTypes,
    ZQFlagByteList *found, ZQNameList *foundNames, ZQPermissionListList *permissions,
    ZQNumericIdListList *ids, ZQContainerOwnerObjListList *ownerObjects, ZQTextList *labels,
    ZQTextList *descriptions, ZQIntList *containerTypesOut, ZQReferenceListList *references,
    ZQTextList *helpTexts, ZQAccountNameList *owners, ZQTimestampList *changed,
    ZQAccountNameList *lastChangedBy, ZQTextList *changeDiaries, ZQPropertyListList *properties,
    ZQStatusList *status);

/* --- Views
 * A view is named by its schema and id. A change counts the view name whenever it is given; the
 * locale goes as a text of at most 16 bytes (103 above). The create needs viewId (178 without
 * it) and writes the new view's id through it on success; the multiple read needs a schema name
 * (233 without it). */
ZQ_EXPORT uint32_t ZQIGetVUI(ZQCallContext *context, const char *schema, uint32_t viewId,
                             char *viewName, char *locale, uint32_t *typeNumber,
                             ZQPropertyList *viewProperties, char **helpText,
                             ZQTimestamp *changed, char *owner, char *lastChangedBy,
                             char **changeDiary, ZQPropertyList *objectProperties,
                             ZQStatusList *status);
ZQ_EXPORT uint32_t ZQISetVUI(ZQCallContext *context, const char *schema, uint32_t viewId,
                             const char *viewName, const char *locale, const uint32_t *typeNumber,
                             const ZQPropertyList *viewProperties, const char *helpText,
                             const char *owner, const char *changeDiary,
                             const ZQPropertyList *objectProperties, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQICreateVUI(ZQCallContext *context, const char *schema, uint32_t *viewId,
                                const char *viewName, const char *locale, uint32_t typeNumber,
                                const ZQPropertyList *viewProperties, const char *helpText,
                                const char *owner, const char *changeDiary,
                                const ZQPropertyList *objectProperties, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIDeleteVUI(ZQCallContext *context, const char *schema, uint32_t viewId,
                                ZQStatusList *status);
/* viewIds is required (105 without it); the property list is sent as the caller's header. */
ZQ_EXPORT uint32_t ZQIGetListVUI(ZQCallContext *context, const char *schema,
                                 ZQTimestamp changedSince, const ZQPropertyList *properties,
                                 ZQNumericIdList *viewIds, ZQStatusList *status);
ZQ_EXPORT uint32_t ZQIGetMultipleVUIs(
    ZQCallContext *context, const char *schema, const ZQNumericIdList *viewIds,
    ZQTimestamp changedSince, ZQFlagByteList *found, ZQNumericIdList *foundIds,
    ZQNameList *viewNames, ZQLocaleList *locales, ZQIntList *typeNumbers,
    ZQPropertyListList *viewProperties, ZQTextList *helpTexts, ZQTimestampList *changed,
    ZQAccountNameList *owners, ZQAccountNameList *lastChangedBy, ZQTextList *changeDiaries,
    ZQPropertyListList *objectProperties, ZQStatusList *status);

ZQ_END_DECLS

#endif
