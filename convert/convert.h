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

/* Qualifier trees, node by node. Values and value lists of the operands move; operand tags other
 * than 1-5, 50-53 and 99 give 310. The legacy tree has no node 5: it goes down as the comparison
 * 1 = 1 (its field id is lost). */
ZQ_EXPORT int QualifierToCurrent(ZQQualifierStructV1 *source, ZQQualifierStruct *destination);
ZQ_EXPORT int QualifierToLegacy(ZQQualifierStruct *source, ZQQualifierStructV1 *destination);
ZQ_EXPORT int AndOrPairToCurrent(ZQAndOrPairV1 *source, ZQAndOrPair *destination);
ZQ_EXPORT int AndOrPairToLegacy(ZQAndOrPair *source, ZQAndOrPairV1 *destination);
ZQ_EXPORT int RelOperationToCurrent(ZQRelOperationV1 *source, ZQRelOperation *destination);
ZQ_EXPORT int RelOperationToLegacy(ZQRelOperation *source, ZQRelOperationV1 *destination);
ZQ_EXPORT int ArithOperationToCurrent(ZQArithOperationV1 *source, ZQArithOperation *destination);
ZQ_EXPORT int ArithOperationToLegacy(ZQArithOperation *source, ZQArithOperationV1 *destination);
ZQ_EXPORT int FieldValueOrArithToCurrent(ZQFieldValueOrArithV1 *source,
                                         ZQFieldValueOrArith *destination);
ZQ_EXPORT int FieldValueOrArithToLegacy(ZQFieldValueOrArith *source,
                                        ZQFieldValueOrArithV1 *destination);
ZQ_EXPORT int QueryOperandToCurrent(ZQQueryOperandV1 *source, ZQQueryOperand *destination);
ZQ_EXPORT int QueryOperandToLegacy(ZQQueryOperand *source, ZQQueryOperandV1 *destination);

/* Assignments. Values, texts and same-layout records move; a call record (kind 8) goes down as
 * an empty assignment and stays with the source. */
ZQ_EXPORT int AssignmentToCurrent(ZQAssignmentV2 *source, ZQAssignment *destination);
ZQ_EXPORT int AssignmentToLegacy(ZQAssignment *source, ZQAssignmentV2 *destination);
ZQ_EXPORT int AssignmentListToCurrent(ZQAssignmentListV2 *source, ZQAssignmentList *destination);
ZQ_EXPORT int AssignmentListToLegacy(ZQAssignmentList *source, ZQAssignmentListV2 *destination);
ZQ_EXPORT int AssignFieldToCurrent(ZQAssignFieldV2 *source, ZQAssignField *destination);
ZQ_EXPORT int AssignFieldToLegacy(ZQAssignField *source, ZQAssignFieldV2 *destination);
ZQ_EXPORT int AssignArithToCurrent(ZQAssignArithV2 *source, ZQAssignArith *destination);
ZQ_EXPORT int AssignArithToLegacy(ZQAssignArith *source, ZQAssignArithV2 *destination);
ZQ_EXPORT int AssignCodeListToCurrent(ZQAssignCodeListV2 *source, ZQAssignCodeList *destination);
ZQ_EXPORT int AssignCodeListToLegacy(ZQAssignCodeList *source, ZQAssignCodeListV2 *destination);

/* Compound schemas and field mappings. A named compound (kind 5) and a mapping to one (kind 4)
 * go down as kind 1 without payload. */
ZQ_EXPORT int CompoundSchemaToCurrent(ZQCompoundSchemaV1 *source, ZQCompoundSchemaV2 *destination);
ZQ_EXPORT int CompoundSchemaToLegacy(ZQCompoundSchemaV2 *source, ZQCompoundSchemaV1 *destination);
ZQ_EXPORT int JoinSchemaToCurrent(ZQJoinSchemaV1 *source, ZQJoinSchema *destination);
ZQ_EXPORT int JoinSchemaToLegacy(ZQJoinSchema *source, ZQJoinSchemaV1 *destination);
ZQ_EXPORT int TextCompoundSchemaToCurrent(ZQTextCompoundSchemaV1 *source,
                                          ZQTextCompoundSchemaV2 *destination);
ZQ_EXPORT int TextCompoundSchemaToLegacy(ZQTextCompoundSchemaV2 *source,
                                         ZQTextCompoundSchemaV1 *destination);
ZQ_EXPORT int FieldMappingToCurrent(ZQFieldMappingV1 *source, ZQFieldMappingV2 *destination);
ZQ_EXPORT int FieldMappingToLegacy(ZQFieldMappingV2 *source, ZQFieldMappingV1 *destination);
ZQ_EXPORT int FieldMappingListToCurrent(ZQFieldMappingListV1 *source,
                                        ZQFieldMappingListV2 *destination);
ZQ_EXPORT int FieldMappingListToLegacy(ZQFieldMappingListV2 *source,
                                       ZQFieldMappingListV1 *destination);

/* Active-link actions between generations 3 and 4, with the records that change between them.
 * Kinds without a payload that changes (0, 11, 12, 18 and above) carry their kind alone. */
ZQ_EXPORT int ActiveLinkActionListToCurrent(ZQActiveLinkActionListV3 *source,
                                            ZQActiveLinkActionListV4 *destination);
ZQ_EXPORT int ActiveLinkActionListToLegacy(ZQActiveLinkActionListV4 *source,
                                           ZQActiveLinkActionListV3 *destination);
ZQ_EXPORT int ActiveLinkActionToCurrent(ZQActiveLinkActionV3 *source,
                                        ZQActiveLinkActionV4 *destination);
ZQ_EXPORT int ActiveLinkActionToLegacy(ZQActiveLinkActionV4 *source,
                                       ZQActiveLinkActionV3 *destination);
ZQ_EXPORT int NamedTextGroupToCurrent(ZQNamedTextGroupV1 *source, ZQNamedTextGroup *destination);
ZQ_EXPORT int NamedTextGroupToLegacy(ZQNamedTextGroup *source, ZQNamedTextGroupV1 *destination);
ZQ_EXPORT int NamedTextListToCurrent(ZQNamedTextListV1 *source, ZQNamedTextList *destination);
ZQ_EXPORT int NamedTextListToLegacy(ZQNamedTextList *source, ZQNamedTextListV1 *destination);
ZQ_EXPORT int NamedTextToCurrent(ZQNamedTextV1 *source, ZQNamedText *destination);
ZQ_EXPORT int NamedTextToLegacy(ZQNamedText *source, ZQNamedTextV1 *destination);
ZQ_EXPORT int FieldAssignmentListToCurrent(ZQFieldAssignmentListV2 *source,
                                           ZQFieldAssignmentList *destination);
ZQ_EXPORT int FieldAssignmentListToLegacy(ZQFieldAssignmentList *source,
                                          ZQFieldAssignmentListV2 *destination);
ZQ_EXPORT int FieldAssignmentToCurrent(ZQFieldAssignmentV2 *source, ZQFieldAssignment *destination);
ZQ_EXPORT int FieldAssignmentToLegacy(ZQFieldAssignment *source, ZQFieldAssignmentV2 *destination);
ZQ_EXPORT int IdTextPropertiesToCurrent(ZQIdTextPropertiesV1 *source,
                                        ZQIdTextPropertiesV2 *destination);
ZQ_EXPORT int IdTextPropertiesToLegacy(ZQIdTextPropertiesV2 *source,
                                       ZQIdTextPropertiesV1 *destination);
ZQ_EXPORT int FieldRefAssignmentListToCurrent(ZQFieldRefAssignmentListV2 *source,
                                              ZQFieldRefAssignmentList *destination);
ZQ_EXPORT int FieldRefAssignmentListToLegacy(ZQFieldRefAssignmentList *source,
                                             ZQFieldRefAssignmentListV2 *destination);
ZQ_EXPORT int FieldRefAssignmentToCurrent(ZQFieldRefAssignmentV2 *source,
                                          ZQFieldRefAssignment *destination);
ZQ_EXPORT int FieldRefAssignmentToLegacy(ZQFieldRefAssignment *source,
                                         ZQFieldRefAssignmentV2 *destination);
ZQ_EXPORT int TwoSchemaAssignmentsToCurrent(ZQTwoSchemaAssignmentsV1 *source,
                                            ZQTwoSchemaAssignments *destination);
ZQ_EXPORT int TwoSchemaAssignmentsToLegacy(ZQTwoSchemaAssignments *source,
                                           ZQTwoSchemaAssignmentsV1 *destination);
ZQ_EXPORT int ServerItemRefToCurrent(ZQServerItemRefV1 *source, ZQServerItemRefV2 *destination);
ZQ_EXPORT int ServerItemRefToLegacy(ZQServerItemRefV2 *source, ZQServerItemRefV1 *destination);

/* Between adjacent generations of one name layout. The copying converters copy payloads
 * bitwise: the destination takes over what the source points to and the source is discarded
 * without release; what the destination's generation cannot hold is released from the source
 * where it would be lost (the assignment lists of a server item reference, a notify extension). */
ZQ_EXPORT int ActiveLinkActionV4ToV5(ZQActiveLinkActionV4 *source,
                                     ZQActiveLinkActionV5 *destination);
ZQ_EXPORT int ActiveLinkActionV5ToV4(ZQActiveLinkActionV5 *source,
                                     ZQActiveLinkActionV4 *destination);
ZQ_EXPORT int ActiveLinkActionListV4ToV5(ZQActiveLinkActionListV4 *source,
                                         ZQActiveLinkActionListV5 *destination);
ZQ_EXPORT int ActiveLinkActionListV5ToV4(ZQActiveLinkActionListV5 *source,
                                         ZQActiveLinkActionListV4 *destination);
ZQ_EXPORT int ActiveLinkActionListListV5ToV4(ZQActiveLinkActionListListV5 *source,
                                             ZQActiveLinkActionListListV4 *destination);
ZQ_EXPORT int FilterActionV5ToV6(ZQFilterActionV5 *source, ZQFilterActionV6 *destination);
ZQ_EXPORT int FilterActionV6ToV5(ZQFilterActionV6 *source, ZQFilterActionV5 *destination);
ZQ_EXPORT int TextIdsRecordToV2(ZQTextIdsRecordV1 *source, ZQTextIdsRecordV2 *destination);
ZQ_EXPORT int TextIdsRecordToV1(ZQTextIdsRecordV2 *source, ZQTextIdsRecordV1 *destination);
ZQ_EXPORT int FilterActionListV5ToV6(ZQFilterActionListV5 *source,
                                     ZQFilterActionListV6 *destination);
ZQ_EXPORT int FilterActionListV6ToV5(ZQFilterActionListV6 *source,
                                     ZQFilterActionListV5 *destination);
ZQ_EXPORT int FilterActionV6ToV7(ZQFilterActionV6 *source, ZQFilterActionV7 *destination);
ZQ_EXPORT int FilterActionV7ToV6(ZQFilterActionV7 *source, ZQFilterActionV6 *destination);
ZQ_EXPORT int FilterActionV7ToV8(ZQFilterActionV7 *source, ZQFilterActionV8 *destination);
ZQ_EXPORT int FilterActionV8ToV7(ZQFilterActionV8 *source, ZQFilterActionV7 *destination);
ZQ_EXPORT int FilterActionListV6ToV7(ZQFilterActionListV6 *source,
                                     ZQFilterActionListV7 *destination);
ZQ_EXPORT int FilterActionListV7ToV6(ZQFilterActionListV7 *source,
                                     ZQFilterActionListV6 *destination);
ZQ_EXPORT int FilterActionListV7ToV8(ZQFilterActionListV7 *source,
                                     ZQFilterActionListV8 *destination);
ZQ_EXPORT int FilterActionListV8ToV7(ZQFilterActionListV8 *source,
                                     ZQFilterActionListV7 *destination);
ZQ_EXPORT int IndexDefListToCurrent(ZQIndexDefListV1 *source, ZQIndexDefList *destination);
ZQ_EXPORT int IndexDefListToLegacy(ZQIndexDefList *source, ZQIndexDefListV1 *destination);
ZQ_EXPORT int IndexDefListListToCurrent(ZQIndexDefListListV1 *source,
                                        ZQIndexDefListList *destination);
ZQ_EXPORT int IndexDefListListToLegacy(ZQIndexDefListList *source,
                                       ZQIndexDefListListV1 *destination);
ZQ_EXPORT int FieldMappingToV2(ZQFieldMapping *source, ZQFieldMappingV2 *destination);
ZQ_EXPORT int FieldMappingV2ToCurrent(ZQFieldMappingV2 *source, ZQFieldMapping *destination);
ZQ_EXPORT int FieldMappingListToV2(ZQFieldMappingList *source, ZQFieldMappingListV2 *destination);
ZQ_EXPORT int FieldMappingListV2ToCurrent(ZQFieldMappingListV2 *source,
                                          ZQFieldMappingList *destination);

/* Character menus between their first and second generation. Item texts are duplicated; menus
 * of kinds 5 and 6 have no first-generation form (310). */
ZQ_EXPORT int CharMenuToCurrent(ZQCharMenuV1 *source, ZQCharMenuV2 *destination);
ZQ_EXPORT int CharMenuToLegacy(ZQCharMenuV2 *source, ZQCharMenuV1 *destination);
ZQ_EXPORT int CharMenuItemListToCurrent(ZQCharMenuItemListV1 *source,
                                        ZQCharMenuItemListV2 *destination);
ZQ_EXPORT int CharMenuItemListToLegacy(ZQCharMenuItemListV2 *source,
                                       ZQCharMenuItemListV1 *destination);
ZQ_EXPORT int CharMenuItemToCurrent(ZQCharMenuItemV1 *source, ZQCharMenuItemV2 *destination);
ZQ_EXPORT int CharMenuItemToLegacy(ZQCharMenuItemV2 *source, ZQCharMenuItemV1 *destination);
ZQ_EXPORT int CharMenuItemValueToCurrent(ZQCharMenuItemValueV1 *source,
                                         ZQCharMenuItemValueV2 *destination);
ZQ_EXPORT int CharMenuItemValueToLegacy(ZQCharMenuItemValueV2 *source,
                                        ZQCharMenuItemValueV1 *destination);
ZQ_EXPORT int CharMenuQueryToCurrent(ZQCharMenuQueryV1 *source, ZQCharMenuQueryV2 *destination);
ZQ_EXPORT int CharMenuQueryToLegacy(ZQCharMenuQueryV2 *source, ZQCharMenuQueryV1 *destination);

/* Character menus between their second and third generation, copied: the source keeps its texts,
 * trees and child menus, but a menu of kind 5 hands over its two field-value lists. Kinds above
 * 6 and item types above 2 keep only their tag. The trailing schema and server of a third
 * generation query stay empty going up and are dropped going down. */
ZQ_EXPORT int CharMenuV2ToV3(ZQCharMenuV2 *source, ZQCharMenuV3 *destination);
ZQ_EXPORT int CharMenuV3ToV2(ZQCharMenuV3 *source, ZQCharMenuV2 *destination);
ZQ_EXPORT int CharMenuQueryV2ToV3(ZQCharMenuQueryV2 *source, ZQCharMenuQueryV3 *destination);
ZQ_EXPORT int CharMenuQueryV3ToV2(ZQCharMenuQueryV3 *source, ZQCharMenuQueryV2 *destination);
ZQ_EXPORT int CharMenuItemV2ToV3(ZQCharMenuItemV2 *source, ZQCharMenuItemV3 *destination);
ZQ_EXPORT int CharMenuItemV3ToV2(ZQCharMenuItemV3 *source, ZQCharMenuItemV2 *destination);
ZQ_EXPORT int CharMenuItemListV2ToV3(ZQCharMenuItemListV2 *source,
                                     ZQCharMenuItemListV3 *destination);
ZQ_EXPORT int CharMenuItemListV3ToV2(ZQCharMenuItemListV3 *source,
                                     ZQCharMenuItemListV2 *destination);

/* Field limits between generations 4 and 5. An enumeration of generation 5 that is not a plain
 * name list cannot go down (8949). */
ZQ_EXPORT int FieldLimitToCurrent(ZQFieldLimitV4 *source, ZQFieldLimitV5 *destination);
ZQ_EXPORT int FieldLimitToLegacy(ZQFieldLimitV5 *source, ZQFieldLimitV4 *destination);
ZQ_EXPORT int FieldLimitListToCurrent(ZQFieldLimitListV4 *source, ZQFieldLimitListV5 *destination);
ZQ_EXPORT int FieldLimitListToLegacy(ZQFieldLimitListV5 *source, ZQFieldLimitListV4 *destination);
ZQ_EXPORT int FieldLimitType4ToCurrent(ZQCharLimitV3 *source, ZQCharLimitV4 *destination);
ZQ_EXPORT int FieldLimitType4ToLegacy(ZQCharLimitV4 *source, ZQCharLimitV3 *destination);
ZQ_EXPORT int FieldLimitType33ToCurrent(ZQTableLimitV2 *source, ZQTableLimitV3 *destination);
ZQ_EXPORT int FieldLimitType33ToLegacy(ZQTableLimitV3 *source, ZQTableLimitV2 *destination);

/* Field limits between generations 5 and 6, copied: the source keeps everything. Data type 33
 * leaves the second schema and server empty going up and drops them going down. 154 no memory
 * of the converter's own, 300 or 233 from a deep copy; a failed limit keeps its data type and
 * plain members and owns nothing. */
ZQ_EXPORT int FieldLimitV5ToV6(ZQFieldLimitV5 *source, ZQFieldLimitV6 *destination);
ZQ_EXPORT int FieldLimitV6ToV5(ZQFieldLimitV6 *source, ZQFieldLimitV5 *destination);
ZQ_EXPORT int FieldLimitListV5ToV6(ZQFieldLimitListV5 *source, ZQFieldLimitListV6 *destination);
ZQ_EXPORT int FieldLimitListV6ToV5(ZQFieldLimitListV6 *source, ZQFieldLimitListV5 *destination);

/* ---- Password values, converted in place ------------------------------------------------
 * Character values (data type 4) get a new text; the old one is wiped and released. A value
 * whose conversion fails is emptied (text released, data type 0). Secrets are cut to whole
 * characters of their field: 30 bytes for the scrambled and hashed forms, 120 for the encrypted
 * password text. 154 no memory; the cipher's and the hash's numbers pass through. The outgoing
 * routines add a failure to the status list (severity 2, its number, empty detail) and return
 * what AddStatus returns. */

/* The scrambler seeds and the password-cipher key that every peer and every stored value shares.
 * The defaults are fixed for good: stored values can be read back only with what wrote them. */
typedef struct ZQPasswordMigrationSettings {
  uint32_t userPasswordSeed; /* user passwords (field 102), both directions */
  uint32_t serverInfoSeed;   /* server-information passwords */
  uint8_t cipherKey[3][8];   /* key data of EncryptCharPasswordEx, pieces in order */
} ZQPasswordMigrationSettings;

/* The one call that changes them: copies *settings (null restores the defaults). Meant for
 * start-up, before other threads convert passwords. Always 0. */
ZQ_EXPORT int SetPasswordMigrationSettings(const ZQPasswordMigrationSettings *settings);
/* Copies the settings in force into *out. 0, or 233 for a null argument. */
ZQ_EXPORT int GetPasswordMigrationSettings(ZQPasswordMigrationSettings *out);

/* Scrambled user passwords (field 102) become salted hashes; stops at the first failure. */
ZQ_EXPORT int MigrateUserPasswordField(ZQFieldValueList *list);
/* Scrambled server-information passwords (items 151-154, 161, 163-165) become encrypted texts;
 * 216 for a null or empty list, 165 for a count without items, else the first failure. */
ZQ_EXPORT int MigrateServerInfoPasswords(ZQServerInfoList *list);
ZQ_EXPORT int ReencryptPasswordValue(ZQValue *value, uint32_t seed);
/* The secret follows the first colon after leading spaces (the second with twoColons > 0); a text
 * without them, or with an empty secret, is left unchanged. */
ZQ_EXPORT int ReencryptPasswordAfterColon(ZQValue *value, int32_t twoColons, uint32_t seed);
ZQ_EXPORT int EncryptPasswordValue(ZQValue *value, ZQStatusList *status);
/* Versions up to 9 get the scrambled form, later ones the encrypted text. */
ZQ_EXPORT int EncryptPasswordForVersion(uint32_t version, ZQValue *value, ZQStatusList *status);
/* Entries "prefix:secret" separated by ';' keep their prefixes and get each secret encrypted; a
 * secret of 120 characters is taken as encrypted already, a longer one gives 9014. An entry
 * without its colon(s) is all secret. */
ZQ_EXPORT int EncryptPasswordList(ZQValue *value, int32_t twoColons, ZQStatusList *status);

/* ---- Deep copies: (destination, source); the source is only read, everything the copy makes
 * belongs to the destination. 0, 233 a null argument (also a null child, operation, operand or
 * qualifier inside a tree), 300 no memory, or a nested copy's number. After a failure the
 * destination holds nothing: a value keeps its data type with a null payload, anything else is
 * zero. A count with a null array copies as an empty list. */

/* The codecs under the other names of the limit records (model/zqapi.h gives the types). */
#define xdr_ZQFieldLimitType6 xdr_ZQEnumLimit
#define xdr_ZQFieldLimitType10 xdr_ZQDecimalLimit
#define xdr_ZQFieldLimitType12 xdr_ZQCurrencyLimit
#define xdr_ZQNamedNumber xdr_ZQEnumItem
#define xdr_ZQNamedNumberList xdr_ZQEnumItemList
#define xdr_ZQPairList xdr_ZQCurrencyCodeList

/* The records actions carry. Named texts (groups and lists) run out of memory with 154; a field
 * or value of kind 3 or more gives 310. */
ZQ_EXPORT int CopyIdTextProperties(ZQIdTextProperties *destination,
                                   const ZQIdTextProperties *source);
ZQ_EXPORT int CopyPropertyValue(ZQPropertyValue *destination, const ZQPropertyValue *source);
ZQ_EXPORT int CopyPropertyList(ZQPropertyList *destination, const ZQPropertyList *source);
ZQ_EXPORT int CopyDisplayInstance(ZQDisplayInstance *destination, const ZQDisplayInstance *source);
ZQ_EXPORT int CopyDisplayInstanceList(ZQDisplayInstanceList *destination,
                                      const ZQDisplayInstanceList *source);
ZQ_EXPORT int CopyNamedTextGroup(ZQNamedTextGroup *destination, const ZQNamedTextGroup *source);
ZQ_EXPORT int CopyNamedTextList(ZQNamedTextList *destination, const ZQNamedTextList *source);
ZQ_EXPORT int CopyServerText(ZQServerText *destination, const ZQServerText *source);
ZQ_EXPORT int CopyTextPair2(ZQCharMenuFile *destination, const ZQCharMenuFile *source);
ZQ_EXPORT int CopyFieldOrValue(ZQFieldOrValue *destination, const ZQFieldOrValue *source);
ZQ_EXPORT int CopyNamedOperand(ZQNamedOperand *destination, const ZQNamedOperand *source);
ZQ_EXPORT int CopyNamedOperandEntry(ZQNamedOperandEntry *destination,
                                    const ZQNamedOperandEntry *source);
ZQ_EXPORT int CopyNamedOperandEntryList(ZQNamedOperandEntryList *destination,
                                        const ZQNamedOperandEntryList *source);
ZQ_EXPORT int CopyOperandGroup(ZQOperandGroup *destination, const ZQOperandGroup *source);
ZQ_EXPORT int CopyOperandGroupList(ZQOperandGroupList *destination,
                                   const ZQOperandGroupList *source);
ZQ_EXPORT int CopyOperandGroupAction(ZQOperandGroupAction *destination,
                                     const ZQOperandGroupAction *source);

/* By data type: texts, byte lists, attachments (also 49 and 50), currency values and coordinate
 * lists are duplicated; an attachment location keeps bytes or a file name only where the source
 * has them (a size without a buffer stays), else it is empty. */
ZQ_EXPORT int CopyValue(ZQValue *destination, const ZQValue *source);
ZQ_EXPORT int CopyValueList(ZQValueList *destination, const ZQValueList *source);
ZQ_EXPORT int CopyQualifierStruct(ZQQualifierStruct *destination, const ZQQualifierStruct *source);
ZQ_EXPORT int CopyQualifierList(ZQQualifierList *destination, const ZQQualifierList *source);
ZQ_EXPORT int CopyRelOperation(ZQRelOperation *destination, const ZQRelOperation *source);
/* Operation 6 (unary minus) has no left operand. */
ZQ_EXPORT int CopyArithOperation(ZQArithOperation *destination, const ZQArithOperation *source);
ZQ_EXPORT int CopyFieldValueOrArith(ZQFieldValueOrArith *destination,
                                    const ZQFieldValueOrArith *source);
ZQ_EXPORT int CopyNameList(ZQNameList *destination, const ZQNameList *source);
ZQ_EXPORT int CopyLegacyNameList(ZQLegacyNameList *destination, const ZQLegacyNameList *source);
ZQ_EXPORT int CopyNamedNumberList(ZQNamedNumberList *destination,
                                  const ZQNamedNumberList *source);
ZQ_EXPORT int CopyPairList(ZQPairList *destination, const ZQPairList *source);
/* Kinds other than 1-3 keep only their kind. */
ZQ_EXPORT int CopyFieldLimitType6(ZQFieldLimitType6 *destination, const ZQFieldLimitType6 *source);
ZQ_EXPORT int CopyFieldLimitType10(ZQFieldLimitType10 *destination,
                                   const ZQFieldLimitType10 *source);
ZQ_EXPORT int CopyFieldLimitType12(ZQFieldLimitType12 *destination,
                                   const ZQFieldLimitType12 *source);
/* The payloads of assignment kinds 6 and 7. */
ZQ_EXPORT int CopyAssignText5(ZQExchangeRequest *destination, const ZQExchangeRequest *source);
ZQ_EXPORT int CopyAssignRecord7(ZQAssignSQL *destination, const ZQAssignSQL *source);
ZQ_EXPORT int CopyTextPair(ZQCharMenuFile *destination, const ZQCharMenuFile *source);
/* Assignments and the action records built on them. An assignment of a kind that points to a
 * record refuses a null pointer (233); kinds 0 and 9 and above copy their kind only. A field
 * assignment list gives 154 when its array cannot be allocated. */
ZQ_EXPORT int CopyAssignment(ZQAssignment *destination, const ZQAssignment *source);
ZQ_EXPORT int CopyAssignmentList(ZQAssignmentList *destination, const ZQAssignmentList *source);
ZQ_EXPORT int CopyAssignField(ZQAssignField *destination, const ZQAssignField *source);
ZQ_EXPORT int CopyAssignArith(ZQAssignArith *destination, const ZQAssignArith *source);
ZQ_EXPORT int CopyAssignCodeList(ZQAssignCodeList *destination, const ZQAssignCodeList *source);
ZQ_EXPORT int CopyAssignCall(ZQAssignCall *destination, const ZQAssignCall *source);
ZQ_EXPORT int CopyFieldAssignmentList(ZQFieldAssignmentList *destination,
                                      const ZQFieldAssignmentList *source);
ZQ_EXPORT int CopyFieldAssignmentSet(ZQFieldAssignmentSet *destination,
                                     const ZQFieldAssignmentSet *source);
ZQ_EXPORT int CopyFieldRefAssignment(ZQFieldRefAssignment *destination,
                                     const ZQFieldRefAssignment *source);
ZQ_EXPORT int CopyFieldRefAssignmentList(ZQFieldRefAssignmentList *destination,
                                         const ZQFieldRefAssignmentList *source);
ZQ_EXPORT int CopyFieldRefAssignmentSet(ZQFieldRefAssignmentSet *destination,
                                        const ZQFieldRefAssignmentSet *source);
ZQ_EXPORT int CopyTwoSchemaAssignments(ZQTwoSchemaAssignments *destination,
                                       const ZQTwoSchemaAssignments *source);
ZQ_EXPORT int CopyServerItemRef(ZQServerItemRef *destination, const ZQServerItemRef *source);
ZQ_EXPORT int CopyLongMessage(ZQLongMessage *destination, const ZQLongMessage *source);
ZQ_EXPORT int CopySortList(ZQSortList *destination, const ZQSortList *source);

/* ---- Small records between the legacy (ZQLegacyName) and current (ZQName) layouts, and user and
 * group generations. (source, destination) as the converters above. */

/* Up the item moves whole; down the text becomes a new one of at most 128 bytes of whole
 * characters, the entry id moves and the source keeps its text. */
ZQ_EXPORT int EntryListItemV2ToCurrent(ZQEntryListItemV2 *source, ZQEntryListItem *destination);
ZQ_EXPORT int EntryListItemToV2(ZQEntryListItem *source, ZQEntryListItemV2 *destination);
ZQ_EXPORT int EntryListV2ToCurrent(ZQEntryListV2 *source, ZQEntryList *destination);
ZQ_EXPORT int EntryListToV2(ZQEntryList *source, ZQEntryListV2 *destination);
ZQ_EXPORT int ContainerOwnerObjToCurrent(ZQContainerOwnerObjV1 *source,
                                         ZQContainerOwnerObj *destination);
ZQ_EXPORT int ContainerOwnerObjToLegacy(ZQContainerOwnerObj *source,
                                        ZQContainerOwnerObjV1 *destination);
ZQ_EXPORT int ContainerOwnerObjListToCurrent(ZQContainerOwnerObjListV1 *source,
                                             ZQContainerOwnerObjList *destination);
ZQ_EXPORT int ContainerOwnerObjListToLegacy(ZQContainerOwnerObjList *source,
                                            ZQContainerOwnerObjListV1 *destination);
/* Kind 0 a name, kind 1 the external part (moved); other kinds 310. A reference moves its label
 * and description only once its union converted. */
ZQ_EXPORT int ReferenceUnionToCurrent(ZQReferenceUnionV1 *source, ZQReferenceUnion *destination);
ZQ_EXPORT int ReferenceUnionToLegacy(ZQReferenceUnion *source, ZQReferenceUnionV1 *destination);
ZQ_EXPORT int ReferenceStructToCurrent(ZQReferenceStructV1 *source,
                                       ZQReferenceStruct *destination);
ZQ_EXPORT int ReferenceStructToLegacy(ZQReferenceStruct *source, ZQReferenceStructV1 *destination);
ZQ_EXPORT int ReferenceListToCurrent(ZQReferenceListV1 *source, ZQReferenceList *destination);
ZQ_EXPORT int ReferenceListToLegacy(ZQReferenceList *source, ZQReferenceListV1 *destination);
/* Up the one legacy owner becomes an owner list of one; down only the first owner stays. */
ZQ_EXPORT int ContainerInfoToCurrent(ZQContainerInfoV1 *source, ZQContainerInfo *destination);
ZQ_EXPORT int ContainerInfoToLegacy(ZQContainerInfo *source, ZQContainerInfoV1 *destination);
ZQ_EXPORT int ContainerInfoListToCurrent(ZQContainerInfoListV1 *source,
                                         ZQContainerInfoList *destination);
ZQ_EXPORT int ContainerInfoListToLegacy(ZQContainerInfoList *source,
                                        ZQContainerInfoListV1 *destination);
/* The element names are neither made nor carried over. */
ZQ_EXPORT int ExportItemToCurrent(ZQExportItemV1 *source, ZQExportItem *destination);
ZQ_EXPORT int ExportItemToLegacy(ZQExportItem *source, ZQExportItemV1 *destination);
ZQ_EXPORT int ExportItemListToCurrent(ZQExportItemListV1 *source, ZQExportItemList *destination);
ZQ_EXPORT int ExportItemListToLegacy(ZQExportItemList *source, ZQExportItemListV1 *destination);
/* Generations 2 and 3 move the text; 3 and 4 duplicate it. */
ZQ_EXPORT int UserInfoV2ToV3(ZQUserInfoV2 *source, ZQUserInfoV3 *destination);
ZQ_EXPORT int UserInfoV3ToV2(ZQUserInfoV3 *source, ZQUserInfoV2 *destination);
ZQ_EXPORT int UserInfoListV2ToV3(ZQUserInfoListV2 *source, ZQUserInfoListV3 *destination);
ZQ_EXPORT int UserInfoListV3ToV2(ZQUserInfoListV3 *source, ZQUserInfoListV2 *destination);
ZQ_EXPORT int UserInfoListV3ToV4(ZQUserInfoListV3 *source, ZQUserInfoListV4 *destination);
ZQ_EXPORT int UserInfoListV4ToV3(ZQUserInfoListV4 *source, ZQUserInfoListV3 *destination);
/* The name lists are copied; up, the added number is 1 for group 7, else 0. */
ZQ_EXPORT int GroupInfoListV1ToV2(ZQGroupInfoListV1 *source, ZQGroupInfoListV2 *destination);
ZQ_EXPORT int GroupInfoListV2ToV1(ZQGroupInfoListV2 *source, ZQGroupInfoListV1 *destination);
/* Raw copies of a record's first 384 bytes (the first zeroes 704 bytes of the destination
 * first): the destination takes over whatever those bytes point to. 0, or 233. */
ZQ_EXPORT int CopyRecordPrefix384To704(const void *source, void *destination);
ZQ_EXPORT int CopyRecordPrefix384(const void *source, void *destination);

ZQ_END_DECLS

#endif
