// Active-link actions between generations 3 and 4: the kinds table, nested records, ownership,
// bytes of a result worked out by hand, and every allocation failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "convert_support.h"

namespace {

using namespace zq::test::conv;

TEST(ActionGolden, ServerItemReferenceGoesUp) {
  Held<ZQActiveLinkActionV3> source(xdr_ZQActiveLinkActionV3);
  source->kind = 13;
  Put(source->u.mapped.server, "srv");
  Put(source->u.mapped.name, "nm");
  source->u.mapped.number = 3;
  Held<ZQActiveLinkActionV4> up(xdr_ZQActiveLinkActionV4);
  ASSERT_EQ(ActiveLinkActionToCurrent(source.get(), up.get()), 0);
  // kind 13, server (65 bytes), name (255), number 3, id 0
  EXPECT_EQ(up.Encoded(), Cat({Hex("0000000d"), XdrSlot("srv", 65), XdrSlot("nm", 255),
                               Hex("00000003 00000000")}));
}

TEST(ActionKinds, KindsWithoutAChangingPayloadCarryTheKindAlone) {
  for (uint32_t kind : {0u, 11u, 12u, 18u, 20u, 0xffffffffu}) {
    SCOPED_TRACE(kind);
    ZQActiveLinkActionV3 legacy = {};
    legacy.kind = kind;
    ZQActiveLinkActionV4 current;
    // The pattern makes stale bytes visible: memcmp covers the whole structure, so the converter
    // has to clear the destination as well as store the kind. The way down is checked the same
    // way.
    std::memset(&current, 0x5a, sizeof current);
    EXPECT_EQ(ActiveLinkActionToCurrent(&legacy, &current), 0);
    ZQActiveLinkActionV4 expected = {};
    expected.kind = kind;
    EXPECT_EQ(std::memcmp(&current, &expected, sizeof current), 0);
    // Generation 4's kind 12 holds a flag, which goes down without it.
    ZQActiveLinkActionV4 from = {};
    from.kind = kind;
    // Set for each kind, so that a flag carried along would differ from the expected record, which
    // holds the kind alone.
    from.u.flag = 1;
    ZQActiveLinkActionV3 down;
    std::memset(&down, 0x5a, sizeof down);
    EXPECT_EQ(ActiveLinkActionToLegacy(&from, &down), 0);
    ZQActiveLinkActionV3 expectedDown = {};
    expectedDown.kind = kind;
    EXPECT_EQ(std::memcmp(&down, &expectedDown, sizeof down), 0);
  }
}

TEST(ActionOwnership, MovedCopiedAndDuplicatedPayloads) {
  // Kind 4: the message record moves.
  Held<ZQActiveLinkActionV3> message(xdr_ZQActiveLinkActionV3);
  message->kind = 4;
  message->u.message.messageNumber = 7;
  message->u.message.text = Text("message");
  // Remembered before the conversion, because the move clears the pointer in the source.
  char *text = message->u.message.text;
  Held<ZQActiveLinkActionV4> up(xdr_ZQActiveLinkActionV4);
  ASSERT_EQ(ActiveLinkActionToCurrent(message.get(), up.get()), 0);
  EXPECT_EQ(up->u.message.text, text);
  // The source gives up the pointer, so the text has one owner and is not freed twice.
  EXPECT_EQ(message->u.message.text, nullptr);

  // Kind 14: the flag is copied; going up the source's is cleared, going down it stays.
  ZQActiveLinkActionV3 flag = {};
  // A flag owns no memory, so plain records do here instead of Held ones.
  flag.kind = 14;
  flag.u.flag = 1;
  ZQActiveLinkActionV4 flagUp = {};
  ASSERT_EQ(ActiveLinkActionToCurrent(&flag, &flagUp), 0);
  EXPECT_EQ(flagUp.u.flag, 1);
  EXPECT_EQ(flag.u.flag, 0);
  ZQActiveLinkActionV3 flagDown = {};
  ASSERT_EQ(ActiveLinkActionToLegacy(&flagUp, &flagDown), 0);
  EXPECT_EQ(flagDown.u.flag, 1);
  EXPECT_EQ(flagUp.u.flag, 1);

  // Kind 1: the text is duplicated, the source keeps its own.
  Held<ZQActiveLinkActionV3> group(xdr_ZQActiveLinkActionV3);
  group->kind = 1;
  Put(group->u.textParams.name, "group");
  group->u.textParams.text = Text("shared words");
  group->u.textParams.params.count = 1;
  group->u.textParams.params.items = static_cast<ZQNamedTextV1 *>(calloc(1, sizeof(ZQNamedTextV1)));
  Put(group->u.textParams.params.items[0].name, "param");
  group->u.textParams.params.items[0].text = Text("value");
  Held<ZQActiveLinkActionV4> groupUp(xdr_ZQActiveLinkActionV4);
  ASSERT_EQ(ActiveLinkActionToCurrent(group.get(), groupUp.get()), 0);
  // Equal words at different addresses: both records own a text and can be released independently.
  // The same goes for the parameter texts below.
  EXPECT_STREQ(groupUp->u.textParams.text, group->u.textParams.text);
  EXPECT_NE(groupUp->u.textParams.text, group->u.textParams.text);
  EXPECT_STREQ(groupUp->u.textParams.params.items[0].text, "value");
  EXPECT_NE(groupUp->u.textParams.params.items[0].text, group->u.textParams.params.items[0].text);

  // Kind 5 down: the text cut to 30 bytes in a new buffer, the property list moved.
  Held<ZQActiveLinkActionV4> props(xdr_ZQActiveLinkActionV4);
  props->kind = 5;
  props->u.fieldProps.fieldId = 8;
  // 40 bytes exceed the 30 that survive the way down, so a buffer moved as it is would show up as
  // too long. The text therefore needs a new buffer, while the list can change hands as it stands.
  props->u.fieldProps.text = Text(Repeat('p', 40));
  props->u.fieldProps.properties.count = 1;
  props->u.fieldProps.properties.items =
      static_cast<ZQPropertyValue *>(calloc(1, sizeof(ZQPropertyValue)));
  ZQPropertyValue *properties = props->u.fieldProps.properties.items;
  Held<ZQActiveLinkActionV3> propsDown(xdr_ZQActiveLinkActionV3);
  ASSERT_EQ(ActiveLinkActionToLegacy(props.get(), propsDown.get()), 0);
  EXPECT_EQ(std::string(propsDown->u.fieldProps.text), Repeat('p', 30));
  EXPECT_NE(propsDown->u.fieldProps.text, props->u.fieldProps.text);
  EXPECT_EQ(propsDown->u.fieldProps.properties.items, properties);
  // Count and pointer are both cleared in the source; a count left at 1 over a null pointer would
  // break a later walk through the list.
  EXPECT_TRUE(AllZero(props->u.fieldProps.properties));
  EXPECT_EQ(propsDown->u.fieldProps.fieldId, 8u);
}

TEST(ActionRecords, TwoSchemaAssignmentsKeepGenerationFourMembersApart) {
  Held<ZQTwoSchemaAssignments> current(xdr_ZQTwoSchemaAssignments);
  // The 40 bytes are cut to 30 going down; the short second name passes unchanged.
  Put(current->firstSchema, Repeat('a', 40));
  Put(current->secondSchema, "b");
  current->firstFlag = 1;
  // firstText and secondNumber do not make the trip down. The text stays in the source, which
  // keeps owning it, and the way back up yields null and 0: going down and up again loses both.
  current->firstText = Text("stays");
  current->secondNumber = 5;
  Held<ZQTwoSchemaAssignmentsV1> down(xdr_ZQTwoSchemaAssignmentsV1);
  ASSERT_EQ(TwoSchemaAssignmentsToLegacy(current.get(), down.get()), 0);
  EXPECT_EQ(std::string(down->firstSchema), Repeat('a', 30));
  EXPECT_STREQ(down->secondSchema, "b");
  EXPECT_EQ(down->firstFlag, 1);
  EXPECT_STREQ(current->firstText, "stays");
  Held<ZQTwoSchemaAssignments> up(xdr_ZQTwoSchemaAssignments);
  ASSERT_EQ(TwoSchemaAssignmentsToCurrent(down.get(), up.get()), 0);
  EXPECT_EQ(up->firstText, nullptr);
  EXPECT_EQ(up->secondNumber, 0);
}

// A generation-3 list with every converted kind, nested assignments and texts.
ZQActiveLinkActionListV3 RichActions() {
  // calloc leaves members not named here null or 0, so the converters also meet empty lists and
  // missing texts. The caller owns the list and what hangs from it.
  ZQActiveLinkActionListV3 list = {
      5, static_cast<ZQActiveLinkActionV3 *>(calloc(5, sizeof(ZQActiveLinkActionV3)))};
  ZQActiveLinkActionV3 *a = list.items;
  a[0].kind = 1;
  a[0].u.textParams.text = Text("t");
  a[0].u.textParams.params = {1, static_cast<ZQNamedTextV1 *>(calloc(1, sizeof(ZQNamedTextV1)))};
  a[0].u.textParams.params.items[0].text = Text("p");
  a[1].kind = 2;
  a[1].u.setFields = {1,
                      static_cast<ZQFieldAssignmentV2 *>(calloc(1, sizeof(ZQFieldAssignmentV2)))};
  a[1].u.setFields.items[0].assignment.kind = 3;
  a[1].u.setFields.items[0].assignment.u.text = Text("assigned");
  a[2].kind = 5;
  a[2].u.fieldProps.text = Text("props");
  a[3].kind = 7;
  a[3].u.pushFields = {
      1, static_cast<ZQFieldRefAssignmentV2 *>(calloc(1, sizeof(ZQFieldRefAssignmentV2)))};
  a[3].u.pushFields.items[0].target.target.kind = 1;
  // Operation 3 goes with the negated pointer, so the converter has to follow it into a second
  // qualifier, whose own operation is 0.
  a[3].u.pushFields.items[0].target.qualifier.operation = 3;
  a[3].u.pushFields.items[0].target.qualifier.u.negated =
      static_cast<ZQQualifierStructV1 *>(calloc(1, sizeof(ZQQualifierStructV1)));
  a[4].kind = 10;
  a[4].u.formQuery.firstAssignments = {
      1, static_cast<ZQFieldAssignmentV2 *>(calloc(1, sizeof(ZQFieldAssignmentV2)))};
  return list;
}

TEST(ActionAllocation, EveryFailureLeavesAZeroDestination) {
  // The source comes from a function rather than one shared record, because the conversions can
  // move payloads out of it and a used source would not repeat the same allocations.
  int points = EveryFailureUpAndDown<ZQActiveLinkActionListV3, ZQActiveLinkActionListV4>(
      xdr_ZQActiveLinkActionListV3, xdr_ZQActiveLinkActionListV4, ActiveLinkActionListToCurrent,
      ActiveLinkActionListToLegacy,
      [](ZQActiveLinkActionListV3 *source) { *source = RichActions(); });
  // More than 10 points shows that the failures reach the nested lists and texts and not just the
  // outer array, for which one allocation would do.
  EXPECT_GT(points, 10);
}

}  // namespace
