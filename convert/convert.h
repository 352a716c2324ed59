/* Generation converters between the legacy and the current record layouts.
 *
 * Each takes (source, destination), zeroes the destination first and returns 0 or a status:
 * 233 a null argument, 154 no memory, 310 an unknown tag or kind, 8949 the legacy layout cannot
 * hold the value; a failed conversion leaves a zero destination. Members that keep their layout
 * are moved: the destination takes them over and the source's are zeroed. What a converter
 * builds is released with the destination type's codec in free mode (rpc_xdr_free). */
#ifndef ZQ_CONVERT_CONVERT_H
#define ZQ_CONVERT_CONVERT_H

#include "common/zqexport.h"
#include "model/zqapi.h"

ZQ_BEGIN_DECLS

/* Names: up copies a legacy name whole (233 for a null pointer); down cuts a name to the whole
 * characters of its first 30 bytes (always 0, nothing written for a null pointer). */
ZQ_EXPORT int CopyNameToCurrent(const char *name, char *slot);
ZQ_EXPORT int CopyNameToLegacy(const char *name, char *slot);

/* Name lists. The down lists keep, in order, only the names the cut leaves unchanged; their array
 * has room for every source name. A counted string without a text is left out. */
ZQ_EXPORT int NameListToCurrent(const ZQLegacyNameList *source, ZQNameList *destination);
ZQ_EXPORT int NameListToLegacy(const ZQNameList *source, ZQLegacyNameList *destination);
ZQ_EXPORT int LegacyNameListToCountedStrings(const ZQLegacyNameList *source,
                                             ZQCountedStringList *destination);
ZQ_EXPORT int NameListToCountedStrings(const ZQNameList *source, ZQCountedStringList *destination);
ZQ_EXPORT int CountedStringsToLegacyNameList(const ZQCountedStringList *source,
                                             ZQLegacyNameList *destination);

/* Workflow schema references: kind 1 carries its list (the current holder in the host's counted
 * form), kind 0 none; other kinds give 310. */
ZQ_EXPORT int WorkflowSchemaRefToCurrent(const ZQWorkflowSchemaRefV2 *source,
                                         ZQWorkflowSchemaRef *destination);
ZQ_EXPORT int WorkflowSchemaRefToLegacy(const ZQWorkflowSchemaRef *source,
                                        ZQWorkflowSchemaRefV2 *destination);

ZQ_END_DECLS

#endif
