// Active-link actions between generation 3 (legacy names and assignments) and generation 4, with
// the records that change between them; payloads of one layout move.
#include "convert/convert.h"
#include "convert/engine.h"

namespace zq::conv {
namespace {

// The tables describe members by byte offset, so one row template can serve both directions once S
// and D are swapped. The macro is undefined again after the last table.
#define AT(T, m) offsetof(T, m)

// ---- Named texts and their groups: names converted, texts duplicated.
template <class S, class D, Member NameRow>
constexpr Member kNamedTextRows[] = {NameRow, DupText(AT(S, text), AT(D, text))};
// The name row differs by direction and is therefore passed in ready made, while the text row is
// shared. Going up, the row also carries the size of the legacy name. No release routine is named
// here; the list conversion names one for its elements instead.
constexpr RecordTable kNamedTextUp = Record<ZQNamedTextV1, ZQNamedText>(
    kNamedTextRows<ZQNamedTextV1, ZQNamedText,
                   NameUpAt(AT(ZQNamedTextV1, name), AT(ZQNamedText, name), sizeof(ZQLegacyName))>);
// S is now the generation 4 type, so the source offset still comes first in the name row. Swapping
// the two offsets would compile, as both are plain numbers, but would read and write the wrong
// places.
constexpr RecordTable kNamedTextDown = Record<ZQNamedText, ZQNamedTextV1>(
    kNamedTextRows<ZQNamedText, ZQNamedTextV1,
                   NameDownAt(AT(ZQNamedText, name), AT(ZQNamedTextV1, name))>);

// List is the address of a list conversion defined near the end of the file. Those functions use
// the tables and the tables point back at them, which works because a declaration is enough to
// take the address.
template <class S, class D, Member NameRow, auto List>
constexpr Member kGroupRows[] = {
    NameRow,
    Nested(AT(S, params), AT(D, params), Erased<List>),
    DupText(AT(S, text), AT(D, text)),
};
// The release routine belongs to the destination type, here the generation 4 group, because that
// is the record whose duplicated text and converted list have to be given back. It must change
// together with the direction.
constexpr RecordTable kGroupUp = Record<ZQNamedTextGroupV1, ZQNamedTextGroup>(
    kGroupRows<ZQNamedTextGroupV1, ZQNamedTextGroup,
               NameUpAt(AT(ZQNamedTextGroupV1, name), AT(ZQNamedTextGroup, name),
                        sizeof(ZQLegacyName)),
               &NamedTextListToCurrent>,
    ReleaseBy<xdr_ZQNamedTextGroup>);
constexpr RecordTable kGroupDown = Record<ZQNamedTextGroup, ZQNamedTextGroupV1>(
    kGroupRows<ZQNamedTextGroup, ZQNamedTextGroupV1,
               NameDownAt(AT(ZQNamedTextGroup, name), AT(ZQNamedTextGroupV1, name)),
               &NamedTextListToLegacy>,
    ReleaseBy<xdr_ZQNamedTextGroupV1>);

// ---- Field assignments and field-reference assignments.
template <class S, class D, auto Assignment>
constexpr Member kFieldAssignmentRows[] = {
    Copy(AT(S, fieldId), AT(D, fieldId), sizeof(ZQNumericId)),
    Nested(AT(S, assignment), AT(D, assignment), Erased<Assignment>),
};
// The id is taken over as sizeof(ZQNumericId) raw bytes, which is right as long as both
// generations declare fieldId with that type. The assignment differs between them and goes through
// its own conversion.
constexpr RecordTable kFieldAssignmentUp = Record<ZQFieldAssignmentV2, ZQFieldAssignment>(
    kFieldAssignmentRows<ZQFieldAssignmentV2, ZQFieldAssignment, &AssignmentToCurrent>);
constexpr RecordTable kFieldAssignmentDown = Record<ZQFieldAssignment, ZQFieldAssignmentV2>(
    kFieldAssignmentRows<ZQFieldAssignment, ZQFieldAssignmentV2, &AssignmentToLegacy>);

// Both members are structures with their own conversions, so no bytes are copied directly. The
// value uses the same assignment conversion as the plain field assignments above, so a change
// there affects both kinds of record.
template <class S, class D, auto Field, auto Assignment>
constexpr Member kFieldRefRows[] = {
    Nested(AT(S, target), AT(D, target), Erased<Field>),
    Nested(AT(S, value), AT(D, value), Erased<Assignment>),
};
constexpr RecordTable kFieldRefUp = Record<ZQFieldRefAssignmentV2, ZQFieldRefAssignment>(
    kFieldRefRows<ZQFieldRefAssignmentV2, ZQFieldRefAssignment, &AssignFieldToCurrent,
                  &AssignmentToCurrent>,
    ReleaseBy<xdr_ZQFieldRefAssignment>);
// The converters and the release routine all switch to their legacy counterparts together; a mix
// of directions would hand a converter a record of the wrong generation.
constexpr RecordTable kFieldRefDown = Record<ZQFieldRefAssignment, ZQFieldRefAssignmentV2>(
    kFieldRefRows<ZQFieldRefAssignment, ZQFieldRefAssignmentV2, &AssignFieldToLegacy,
                  &AssignmentToLegacy>,
    ReleaseBy<xdr_ZQFieldRefAssignmentV2>);

// ---- Id, text and properties: the property list moves; the text is duplicated going up and cut
// into a new 31-byte buffer going down.
using Props1 = ZQIdTextPropertiesV1;
using Props2 = ZQIdTextPropertiesV2;
// Moving the properties takes over the list structure without duplicating its elements, so
// afterwards the source must not be expected to hold them. The text row comes from the caller
// because it is the one member treated differently in the two directions.
template <class S, class D, Member TextRow>
constexpr Member kPropsRows[] = {
    Copy(AT(S, fieldId), AT(D, fieldId), sizeof(ZQNumericId)),
    Copy(AT(S, firstNumber), AT(D, firstNumber), sizeof(uint32_t)),
    Copy(AT(S, secondNumber), AT(D, secondNumber), sizeof(uint32_t)),
    Move(AT(S, properties), AT(D, properties), sizeof(ZQPropertyList)),
    TextRow,
};
// The duplicated text gives the destination a block of its own, and the source keeps its text even
// though its property list has gone.
constexpr RecordTable kPropsUp =
    Record<Props1, Props2>(kPropsRows<Props1, Props2, DupText(AT(Props1, text), AT(Props2, text))>,
                           ReleaseBy<xdr_ZQIdTextPropertiesV2>);
// This direction can lose data: a text too long for the buffer is shortened, and converting the
// result up again does not bring the rest back.
constexpr RecordTable kPropsDown = Record<Props2, Props1>(
    kPropsRows<Props2, Props1, CutText31(AT(Props2, text), AT(Props1, text))>,
    ReleaseBy<xdr_ZQIdTextPropertiesV1>);

// ---- Two-schema assignments: generation 4's later members stay zero going up and with the
// source going down.
template <class S, class D, Member First, Member Second, auto Lists>
constexpr Member kTwoSchemaRows[] = {
    Copy(AT(S, server), AT(D, server), sizeof(ZQServerName)),
    Copy(AT(S, firstFlag), AT(D, firstFlag), sizeof(ZQFlagByte)),
    First,
    Second,
    Nested(AT(S, firstAssignments), AT(D, firstAssignments), Erased<Lists>),
    Nested(AT(S, secondAssignments), AT(D, secondAssignments), Erased<Lists>),
};
using Two1 = ZQTwoSchemaAssignmentsV1;
using Two = ZQTwoSchemaAssignments;
// The two schema names need a row each because a row holds fixed offsets. The two assignment lists
// have the same type, so a single Lists argument serves both.
constexpr RecordTable kTwoSchemaUp = Record<Two1, Two>(
    kTwoSchemaRows<Two1, Two,
                   NameUpAt(AT(Two1, firstSchema), AT(Two, firstSchema), sizeof(ZQLegacyName)),
                   NameUpAt(AT(Two1, secondSchema), AT(Two, secondSchema), sizeof(ZQLegacyName)),
                   &FieldAssignmentListToCurrent>,
    ReleaseBy<xdr_ZQTwoSchemaAssignments>);
constexpr RecordTable kTwoSchemaDown = Record<Two, Two1>(
    kTwoSchemaRows<Two, Two1, NameDownAt(AT(Two, firstSchema), AT(Two1, firstSchema)),
                   NameDownAt(AT(Two, secondSchema), AT(Two1, secondSchema)),
                   &FieldAssignmentListToLegacy>,
    ReleaseBy<xdr_ZQTwoSchemaAssignmentsV1>);

// ---- Server item references: generation 4's id stays 0 going up and is dropped going down.
template <class S, class D, Member NameRow>
constexpr Member kItemRefRows[] = {
    Copy(AT(S, server), AT(D, server), sizeof(ZQServerName)),
    Copy(AT(S, number), AT(D, number), sizeof(uint32_t)),
    NameRow,
};
// These rows hold two plain copies and a name conversion, with no duplicated text, nested list or
// moved block, and the table names no release routine.
constexpr RecordTable kItemRefUp = Record<ZQServerItemRefV1, ZQServerItemRefV2>(
    kItemRefRows<ZQServerItemRefV1, ZQServerItemRefV2,
                 NameUpAt(AT(ZQServerItemRefV1, name), AT(ZQServerItemRefV2, name),
                          sizeof(ZQLegacyName))>);
constexpr RecordTable kItemRefDown = Record<ZQServerItemRefV2, ZQServerItemRefV1>(
    kItemRefRows<ZQServerItemRefV2, ZQServerItemRefV1,
                 NameDownAt(AT(ZQServerItemRefV2, name), AT(ZQServerItemRefV1, name))>);

// ---- The action union. Kinds without a row carry their kind and no payload.
template <auto Group, auto Fields, auto Props, auto Refs, auto TwoSchema, auto ItemRef, bool Up>
struct ActionRows {
  // Members of a C union all start at the same address, so the payload rows use offset 0 on both
  // sides. Which member is meant follows from the arm that selects the row.
  static constexpr Member group[] = {Nested(0, 0, Erased<Group>)};
  static constexpr Member fields[] = {Nested(0, 0, Erased<Fields>)};
  // Just the pointer changes hands, not the characters behind it. Kinds 3, 15 and 16 share this
  // row, so their payload must remain a single pointer in both generations.
  static constexpr Member pointer[] = {Move(0, 0, sizeof(char *))};
  // Moved as one block, which requires the same layout in both generations. If one of them gained
  // a member, this payload would need a table of its own; the same holds for the other moved
  // structures below.
  static constexpr Member message[] = {Move(0, 0, sizeof(ZQLongMessage))};
  static constexpr Member props[] = {Nested(0, 0, Erased<Props>)};
  static constexpr Member exchange[] = {Move(0, 0, sizeof(ZQExchangeRequest))};
  static constexpr Member refs[] = {Nested(0, 0, Erased<Refs>)};
  static constexpr Member serverText[] = {Move(0, 0, sizeof(ZQServerText))};
  static constexpr Member invocation[] = {Move(0, 0, sizeof(ZQOperandGroupAction))};
  static constexpr Member twoSchema[] = {Nested(0, 0, Erased<TwoSchema>)};
  static constexpr Member itemRef[] = {Nested(0, 0, Erased<ItemRef>)};
  // Going up the source's flag is cleared; going down it stays.
  static constexpr Member flag[] = {Up ? Move(0, 0, sizeof(ZQFlagByte))
                                       : Copy(0, 0, sizeof(ZQFlagByte))};
  // A pair of numbers owns nothing, so it is copied in both directions and the source keeps its
  // values.
  static constexpr Member numbers[] = {Copy(0, 0, sizeof(ZQActionNumberPair))};
  // Each arm gives the first and last kind it covers, followed by the rows for the payload. Kind
  // 16 falls in the range 15 to 16 and so moves a pointer, just as kind 3 does. Kinds 11 and 12
  // match no arm. A new kind with a payload needs an arm here, otherwise its payload is left
  // behind without an error.
  static constexpr Arm arms[] = {
      Kinds(1, 1, group),       Kinds(2, 2, fields),     Kinds(3, 3, pointer),
      Kinds(4, 4, message),     Kinds(5, 5, props),      Kinds(6, 6, exchange),
      Kinds(7, 7, refs),        Kinds(8, 8, serverText), Kinds(9, 9, invocation),
      Kinds(10, 10, twoSchema), Kinds(13, 13, itemRef),  Kinds(14, 14, flag),
      Kinds(15, 16, pointer),   Kinds(17, 17, numbers),
  };
};
using ActionUp = ActionRows<&NamedTextGroupToCurrent, &FieldAssignmentListToCurrent,
                            &IdTextPropertiesToCurrent, &FieldRefAssignmentListToCurrent,
                            &TwoSchemaAssignmentsToCurrent, &ServerItemRefToCurrent, true>;
using ActionDown = ActionRows<&NamedTextGroupToLegacy, &FieldAssignmentListToLegacy,
                              &IdTextPropertiesToLegacy, &FieldRefAssignmentListToLegacy,
                              &TwoSchemaAssignmentsToLegacy, &ServerItemRefToLegacy, false>;
// kOk is the result for a kind that no arm covers, so an unlisted action converts successfully
// instead of failing the whole list.
constexpr UnionTable kActionUp =
    Union<ZQActiveLinkActionV3, ZQActiveLinkActionV4>(ActionUp::arms, kOk);
constexpr UnionTable kActionDown =
    Union<ZQActiveLinkActionV4, ZQActiveLinkActionV3>(ActionDown::arms, kOk);

#undef AT

}  // namespace
}  // namespace zq::conv

using namespace zq::conv;

extern "C" {

// The source is not const because moved payloads are taken out of it. After an action of kind 3
// has been converted, the pointer belongs to the destination, so the source should not be
// converted a second time.
int ActiveLinkActionToCurrent(ZQActiveLinkActionV3 *source, ZQActiveLinkActionV4 *destination) {
  return ConvertUnion<kActionUp>(source, destination);
}
int ActiveLinkActionToLegacy(ZQActiveLinkActionV4 *source, ZQActiveLinkActionV3 *destination) {
  return ConvertUnion<kActionDown>(source, destination);
}
// Runs the single-action conversion over the elements. The release routine is the one for a
// generation 4 action, matching the elements being built rather than those being read.
int ActiveLinkActionListToCurrent(ZQActiveLinkActionListV3 *source,
                                  ZQActiveLinkActionListV4 *destination) {
  return ConvertListWith<ActiveLinkActionToCurrent>(source, destination, ListMode::Standard,
                                                    ReleaseBy<xdr_ZQActiveLinkActionV4>);
}
int ActiveLinkActionListToLegacy(ZQActiveLinkActionListV4 *source,
                                 ZQActiveLinkActionListV3 *destination) {
  return ConvertListWith<ActiveLinkActionToLegacy>(source, destination, ListMode::Standard,
                                                   ReleaseBy<xdr_ZQActiveLinkActionV3>);
}
// Entry for action kind 1. The group table converts the name, calls NamedTextListToCurrent for
// params, which applies NamedTextToCurrent to the elements, and then duplicates the group's own
// text.
int NamedTextGroupToCurrent(ZQNamedTextGroupV1 *source, ZQNamedTextGroup *destination) {
  return ConvertRecord<kGroupUp>(source, destination);
}
int NamedTextGroupToLegacy(ZQNamedTextGroup *source, ZQNamedTextGroupV1 *destination) {
  return ConvertRecord<kGroupDown>(source, destination);
}
int NamedTextListToCurrent(ZQNamedTextListV1 *source, ZQNamedTextList *destination) {
  return ConvertListWith<NamedTextToCurrent>(source, destination, ListMode::Standard,
                                             ReleaseBy<xdr_ZQNamedText>);
}
int NamedTextListToLegacy(ZQNamedTextList *source, ZQNamedTextListV1 *destination) {
  return ConvertListWith<NamedTextToLegacy>(source, destination, ListMode::Standard,
                                            ReleaseBy<xdr_ZQNamedTextV1>);
}
int NamedTextToCurrent(ZQNamedTextV1 *source, ZQNamedText *destination) {
  return ConvertRecord<kNamedTextUp>(source, destination);
}
int NamedTextToLegacy(ZQNamedText *source, ZQNamedTextV1 *destination) {
  return ConvertRecord<kNamedTextDown>(source, destination);
}
// Reached from two places: action kind 2, where the list is the whole payload, and kind 10, where
// the two-schema table calls it once for each of its two lists.
int FieldAssignmentListToCurrent(ZQFieldAssignmentListV2 *source,
                                 ZQFieldAssignmentList *destination) {
  return ConvertListWith<FieldAssignmentToCurrent>(source, destination, ListMode::Standard,
                                                   ReleaseBy<xdr_ZQFieldAssignment>);
}
int FieldAssignmentListToLegacy(ZQFieldAssignmentList *source,
                                ZQFieldAssignmentListV2 *destination) {
  return ConvertListWith<FieldAssignmentToLegacy>(source, destination, ListMode::Standard,
                                                  ReleaseBy<xdr_ZQFieldAssignmentV2>);
}
int FieldAssignmentToCurrent(ZQFieldAssignmentV2 *source, ZQFieldAssignment *destination) {
  return ConvertRecord<kFieldAssignmentUp>(source, destination);
}
int FieldAssignmentToLegacy(ZQFieldAssignment *source, ZQFieldAssignmentV2 *destination) {
  return ConvertRecord<kFieldAssignmentDown>(source, destination);
}
// Takes the property list out of the source, so a caller that still needs it there has to keep its
// own copy beforehand.
int IdTextPropertiesToCurrent(ZQIdTextPropertiesV1 *source, ZQIdTextPropertiesV2 *destination) {
  return ConvertRecord<kPropsUp>(source, destination);
}
int IdTextPropertiesToLegacy(ZQIdTextPropertiesV2 *source, ZQIdTextPropertiesV1 *destination) {
  return ConvertRecord<kPropsDown>(source, destination);
}
int FieldRefAssignmentListToCurrent(ZQFieldRefAssignmentListV2 *source,
                                    ZQFieldRefAssignmentList *destination) {
  return ConvertListWith<FieldRefAssignmentToCurrent>(source, destination, ListMode::Standard,
                                                      ReleaseBy<xdr_ZQFieldRefAssignment>);
}
int FieldRefAssignmentListToLegacy(ZQFieldRefAssignmentList *source,
                                   ZQFieldRefAssignmentListV2 *destination) {
  return ConvertListWith<FieldRefAssignmentToLegacy>(source, destination, ListMode::Standard,
                                                     ReleaseBy<xdr_ZQFieldRefAssignmentV2>);
}
// Converts the target first and the value second, following the row order of its table.
int FieldRefAssignmentToCurrent(ZQFieldRefAssignmentV2 *source, ZQFieldRefAssignment *destination) {
  return ConvertRecord<kFieldRefUp>(source, destination);
}
int FieldRefAssignmentToLegacy(ZQFieldRefAssignment *source, ZQFieldRefAssignmentV2 *destination) {
  return ConvertRecord<kFieldRefDown>(source, destination);
}
int TwoSchemaAssignmentsToCurrent(ZQTwoSchemaAssignmentsV1 *source,
                                  ZQTwoSchemaAssignments *destination) {
  return ConvertRecord<kTwoSchemaUp>(source, destination);
}
// Both assignment lists go through FieldAssignmentListToLegacy, so a change to that conversion
// shows up here as well as in action kind 2.
int TwoSchemaAssignmentsToLegacy(ZQTwoSchemaAssignments *source,
                                 ZQTwoSchemaAssignmentsV1 *destination) {
  return ConvertRecord<kTwoSchemaDown>(source, destination);
}
int ServerItemRefToCurrent(ZQServerItemRefV1 *source, ZQServerItemRefV2 *destination) {
  return ConvertRecord<kItemRefUp>(source, destination);
}
// The id is not carried, so a reference taken down and up again comes back with id 0.
int ServerItemRefToLegacy(ZQServerItemRefV2 *source, ZQServerItemRefV1 *destination) {
  return ConvertRecord<kItemRefDown>(source, destination);
}

}  // extern "C"
