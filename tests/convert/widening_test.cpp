// Converters between adjacent generations of one name layout: the copying converters (shared
// memory, what the other generation cannot hold released from the source), filter actions 5 and
// 6 rewritten, the notify record's deep copy, index definitions and field mappings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "convert_support.h"

namespace {

using namespace zq::test::conv;

ZQFieldAssignmentList Assignments(const char *text) {
  ZQFieldAssignmentList list = {
      1, static_cast<ZQFieldAssignment *>(calloc(1, sizeof(ZQFieldAssignment)))};
  list.items[0].fieldId = 4;
  list.items[0].assignment.kind = 3;
  list.items[0].assignment.u.text = Text(text);
  return list;
}

TEST(WideActions, PropertiesGainALeadingNumber) {
  ZQActiveLinkActionV4 v4 = {};
  v4.kind = 5;
  v4.u.fieldProps.fieldId = 12;
  v4.u.fieldProps.text = Text("props");
  v4.u.fieldProps.firstNumber = 1;
  v4.u.fieldProps.secondNumber = 2;
  ZQActiveLinkActionV5 v5;
  std::memset(&v5, 0x5a, sizeof v5);
  ASSERT_EQ(ActiveLinkActionV4ToV5(&v4, &v5), 0);
  EXPECT_EQ(v5.u.fieldProps.number, 0u);
  EXPECT_EQ(v5.u.fieldProps.fieldId, 12u);
  EXPECT_EQ(v5.u.fieldProps.text, v4.u.fieldProps.text);  // shared, not duplicated
  v5.u.fieldProps.number = 9;
  Held<ZQActiveLinkActionV4> back(xdr_ZQActiveLinkActionV4);
  ASSERT_EQ(ActiveLinkActionV5ToV4(&v5, back.get()), 0);
  // The result owns the text now; the sources are discarded without release.
  EXPECT_EQ(back->u.fieldProps.fieldId, 12u);
  EXPECT_STREQ(back->u.fieldProps.text, "props");
  EXPECT_EQ(back->u.fieldProps.firstNumber, 1u);
  EXPECT_EQ(back->u.fieldProps.secondNumber, 2u);
}

TEST(WideActions, ServerItemReferenceDownReleasesTheSourcesLists) {
  ZQActiveLinkActionV5 v5 = {};
  v5.kind = 13;
  Put(v5.u.mapped.name, "mapped");
  v5.u.mapped.id = 3;
  v5.u.mapped.firstAssignments = Assignments("first");
  v5.u.mapped.secondAssignments = Assignments("second");
  Put(v5.u.mapped.secondName, "dropped");
  ZQActiveLinkActionV4 v4;
  std::memset(&v4, 0x5a, sizeof v4);
  ASSERT_EQ(ActiveLinkActionV5ToV4(&v5, &v4), 0);
  EXPECT_STREQ(v4.u.mapped.name, "mapped");
  EXPECT_EQ(v4.u.mapped.id, 3u);
  // Released from the source: null arrays with zero counts (the leak check sees the texts go).
  for (const ZQFieldAssignmentList *list :
       {&v5.u.mapped.firstAssignments, &v5.u.mapped.secondAssignments}) {
    EXPECT_EQ(list->count, 0u);
    EXPECT_EQ(list->items, nullptr);
  }
  // Nothing past the generation-4 record was written.
  ZQActiveLinkActionV4 expected = {};
  expected.kind = 13;
  std::memcpy(&expected.u.mapped, &v5.u.mapped, sizeof(ZQServerItemRefV2));
  EXPECT_EQ(std::memcmp(&v4, &expected, sizeof v4), 0);
}

TEST(WideActions, SetListsAndKindsAlone) {
  ZQActiveLinkActionV4 v4 = {};
  v4.kind = 2;
  v4.u.setFields = Assignments("set");
  ZQActiveLinkActionV5 v5 = {};
  ASSERT_EQ(ActiveLinkActionV4ToV5(&v4, &v5), 0);
  EXPECT_EQ(v5.u.setFields.assignments.items, v4.u.setFields.items);
  EXPECT_EQ(v5.u.setFields.server[0], '\0');
  Held<ZQActiveLinkActionV4> back(xdr_ZQActiveLinkActionV4);
  ASSERT_EQ(ActiveLinkActionV5ToV4(&v5, back.get()), 0);
  EXPECT_STREQ(back->u.setFields.items[0].assignment.u.text, "set");

  for (uint32_t kind : {0u, 11u, 12u, 18u, 99u}) {
    ZQActiveLinkActionV4 alone = {};
    alone.kind = kind;
    alone.u.flag = 1;
    ZQActiveLinkActionV5 out;
    std::memset(&out, 0x5a, sizeof out);
    EXPECT_EQ(ActiveLinkActionV4ToV5(&alone, &out), 0);
    ZQActiveLinkActionV5 expected = {};
    expected.kind = kind;
    EXPECT_EQ(std::memcmp(&out, &expected, sizeof out), 0);
  }
  EXPECT_EQ(ActiveLinkActionV4ToV5(nullptr, &v5), 233);
  EXPECT_EQ(ActiveLinkActionListV5ToV4(nullptr, nullptr), 233);
}

TEST(WideFilters, ServerItemReferenceIdStartsAtZero) {
  ZQFilterActionV7 v7 = {};
  v7.kind = 9;
  Put(v7.u.mapped.name, "item");
  v7.u.mapped.number = 2;
  v7.u.mapped.id = 77;
  ZQFilterActionV8 v8;
  std::memset(&v8, 0x5a, sizeof v8);
  ASSERT_EQ(FilterActionV7ToV8(&v7, &v8), 0);
  EXPECT_STREQ(v8.u.mapped.name, "item");
  EXPECT_EQ(v8.u.mapped.number, 2u);
  EXPECT_EQ(v8.u.mapped.id, 0u);
  EXPECT_TRUE(AllZero(v8.u.mapped.firstAssignments));
  ZQFilterActionV7 back;
  std::memset(&back, 0x5a, sizeof back);
  ASSERT_EQ(FilterActionV8ToV7(&v8, &back), 0);
  EXPECT_EQ(back.u.mapped.id, 0u);
}

TEST(WideFilters, NotifyExtensionIsReleasedGoingToGenerationSix) {
  ZQFilterActionV7 v7 = {};
  v7.kind = 1;
  v7.u.notify.name = Text("notify");
  v7.u.notify.thirdNumber = 3;
  v7.u.notify.extension = static_cast<ZQNotifyExtension *>(calloc(1, sizeof(ZQNotifyExtension)));
  v7.u.notify.extension->firstText = Text("extension");
  Held<ZQFilterActionV6> v6(xdr_ZQFilterActionV6);
  ASSERT_EQ(FilterActionV7ToV6(&v7, v6.get()), 0);
  EXPECT_STREQ(v6->u.notify.name, "notify");
  EXPECT_EQ(v7.u.notify.extension, nullptr);
  // And up again: the new members start at 0.
  ZQFilterActionV7 up;
  std::memset(&up, 0x5a, sizeof up);
  ASSERT_EQ(FilterActionV6ToV7(v6.get(), &up), 0);
  EXPECT_EQ(up.u.notify.thirdNumber, 0u);
  EXPECT_EQ(up.u.notify.extension, nullptr);
}

TEST(WideFilters, KindsBeyondTheTables) {
  struct Case {
    const char *what;
    int (*convert)(void *, void *);
    size_t destinationSize;
    uint32_t kind;
    int result;
  };
#define CONVERT(F, S, D) \
  [](void *s, void *d) { return F(static_cast<S *>(s), static_cast<D *>(d)); }, sizeof(D)
  const Case cases[] = {
      {"6 to 7", CONVERT(FilterActionV6ToV7, ZQFilterActionV6, ZQFilterActionV7), 11, 0},
      {"6 to 7", CONVERT(FilterActionV6ToV7, ZQFilterActionV6, ZQFilterActionV7), 12, 310},
      {"7 to 8", CONVERT(FilterActionV7ToV8, ZQFilterActionV7, ZQFilterActionV8), 12, 310},
      {"8 to 7", CONVERT(FilterActionV8ToV7, ZQFilterActionV8, ZQFilterActionV7), 12, 310},
      {"7 to 6", CONVERT(FilterActionV7ToV6, ZQFilterActionV7, ZQFilterActionV6), 40, 310},
      {"5 to 6", CONVERT(FilterActionV5ToV6, ZQFilterActionV5, ZQFilterActionV6), 9, 310},
      {"6 to 5", CONVERT(FilterActionV6ToV5, ZQFilterActionV6, ZQFilterActionV5), 10, 0},
      {"6 to 5", CONVERT(FilterActionV6ToV5, ZQFilterActionV6, ZQFilterActionV5), 11, 0},
      {"6 to 5", CONVERT(FilterActionV6ToV5, ZQFilterActionV6, ZQFilterActionV5), 12, 310},
  };
#undef CONVERT
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.what) + " kind " + std::to_string(c.kind));
    // The payload bytes are a flag or text the generation-5 record has no place for.
    alignas(8) unsigned char source[1024] = {};
    std::memcpy(source, &c.kind, sizeof c.kind);
    alignas(8) unsigned char destination[1024];
    std::memset(destination, 0x5a, sizeof destination);
    EXPECT_EQ(c.convert(source, destination), c.result);
    uint32_t kind;
    std::memcpy(&kind, destination, sizeof kind);
    EXPECT_EQ(kind, c.result == 0 ? c.kind : 0u);
    for (size_t i = sizeof kind; i < c.destinationSize; ++i) ASSERT_EQ(destination[i], 0) << i;
  }
}

TEST(WideFilters, CopyingListsCheckEveryKindFirst) {
  ZQFilterActionV7 items[2] = {};
  items[0].kind = 1;
  items[0].u.notify.extension =
      static_cast<ZQNotifyExtension *>(calloc(1, sizeof(ZQNotifyExtension)));
  items[1].kind = 12;
  ZQFilterActionListV7 source = {2, items};
  ZQFilterActionListV6 down = {9, nullptr};
  EXPECT_EQ(FilterActionListV7ToV6(&source, &down), 310);
  EXPECT_TRUE(AllZero(down));
  // The refused list is whole: its first action still has its extension.
  ASSERT_NE(items[0].u.notify.extension, nullptr);
  mem::Release(xdr_ZQFilterActionV7, &items[0]);

  // The same list without the stray kind converts; the result owns what the source held.
  items[0].kind = 3;
  items[0].u.text = Text("filter text");
  items[1].kind = 10;
  items[1].u.flag = 1;
  Held<ZQFilterActionListV6> ok(xdr_ZQFilterActionListV6);
  ASSERT_EQ(FilterActionListV7ToV6(&source, ok.get()), 0);
  ASSERT_EQ(ok->count, 2u);
  EXPECT_EQ(ok->items[0].u.text, items[0].u.text);
  EXPECT_EQ(ok->items[1].u.flag, 1);
}

TEST(WideNotify, DeepCopyDownCutsTheSecondText) {
  Held<ZQTextIdsRecordV2> record(xdr_ZQTextIdsRecordV2);
  record->name = Text("name");
  record->text = Text(Repeat('x', 300));
  record->secondText = Text("second");
  record->id = 4;
  record->listMode = 2;
  record->fieldIds.count = 2;
  record->fieldIds.items = static_cast<ZQNumericId *>(calloc(2, sizeof(ZQNumericId)));
  record->fieldIds.items[0] = 10;
  record->fieldIds.items[1] = 11;
  Bytes before = record.Encoded();
  Held<ZQTextIdsRecordV1> copy(xdr_ZQTextIdsRecordV1);
  ASSERT_EQ(TextIdsRecordToV1(record.get(), copy.get()), 0);
  EXPECT_EQ(std::string(copy->text), Repeat('x', 255));
  EXPECT_STREQ(copy->name, "name");
  EXPECT_NE(copy->name, record->name);
  EXPECT_NE(copy->fieldIds.items, record->fieldIds.items);
  EXPECT_EQ(copy->fieldIds.items[1], 11u);
  EXPECT_EQ(record.Encoded(), before);  // the source is unchanged

  // Going up the record moves whole.
  Held<ZQTextIdsRecordV2> up(xdr_ZQTextIdsRecordV2);
  char *name = copy->name;
  ASSERT_EQ(TextIdsRecordToV2(copy.get(), up.get()), 0);
  EXPECT_EQ(up->name, name);
  EXPECT_TRUE(copy.IsZero());
}

TEST(WideIndexes, NamesStartEmptyAndIdsTravel) {
  ZQIndexDefV1 defs[2] = {};
  defs[0].fieldCount = 2;
  defs[0].fieldIds[0] = 5;
  defs[0].fieldIds[1] = 6;
  defs[0].flag = 1;
  defs[1].fieldCount = 16;
  for (int i = 0; i < 16; ++i) defs[1].fieldIds[i] = 100 + i;
  ZQIndexDefListV1 legacy = {2, defs};
  Held<ZQIndexDefList> up(xdr_ZQIndexDefList);
  ASSERT_EQ(IndexDefListToCurrent(&legacy, up.get()), 0);
  ASSERT_EQ(up->count, 2u);
  EXPECT_EQ(up->items[0].name[0], '\0');
  EXPECT_EQ(up->items[0].number, 0u);
  EXPECT_EQ(up->items[1].fieldIds[15], 115u);
  Put(up->items[0].name, "dropped");
  up->items[0].number = 9;
  Held<ZQIndexDefListV1> down(xdr_ZQIndexDefListV1);
  ASSERT_EQ(IndexDefListToLegacy(up.get(), down.get()), 0);
  Bytes expected;
  ASSERT_TRUE(mem::Encode(xdr_ZQIndexDefListV1, &legacy, &expected));
  EXPECT_EQ(down.Encoded(), expected);
}

TEST(WideMappings, KindFiveHasNoGenerationTwoPayload) {
  ZQFieldMapping current = {};
  current.kind = 5;
  Put(current.u.ref.name, "ref");
  ZQFieldMappingV2 v2;
  std::memset(&v2, 0x5a, sizeof v2);
  EXPECT_EQ(FieldMappingToV2(&current, &v2), 0);
  ZQFieldMappingV2 expected = {};
  expected.kind = 5;
  EXPECT_EQ(std::memcmp(&v2, &expected, sizeof v2), 0);
  // A refused mapping keeps its kind, without payload.
  ZQFieldMappingV2 five = {};
  five.kind = 5;
  ZQFieldMapping up;
  std::memset(&up, 0x5a, sizeof up);
  EXPECT_EQ(FieldMappingV2ToCurrent(&five, &up), 310);
  ZQFieldMapping expectedUp = {};
  expectedUp.kind = 5;
  EXPECT_EQ(std::memcmp(&up, &expectedUp, sizeof up), 0);
  current.kind = 6;
  EXPECT_EQ(FieldMappingToV2(&current, &v2), 310);
  EXPECT_EQ(v2.kind, 6u);
}

TEST(WideAllocation, EveryFailure) {
  // Rewriting lists: 154, zero destination.
  int points = EveryFailureUpAndDown<ZQFilterActionListV5, ZQFilterActionListV6>(
      xdr_ZQFilterActionListV5, xdr_ZQFilterActionListV6, FilterActionListV5ToV6,
      FilterActionListV6ToV5, [](ZQFilterActionListV5 *source) {
        source->count = 3;
        source->items = static_cast<ZQFilterActionV5 *>(calloc(3, sizeof(ZQFilterActionV5)));
        source->items[0].kind = 1;
        source->items[0].u.notify.name = Text("n");
        source->items[0].u.notify.text = Text("t");
        source->items[1].kind = 4;
        source->items[1].u.setFields = {
            1, static_cast<ZQFieldAssignmentV2 *>(calloc(1, sizeof(ZQFieldAssignmentV2)))};
        source->items[2].kind = 3;
        source->items[2].u.text = Text("x");
      });
  EXPECT_GT(points, 5);

  // The list of action lists: a failure frees the inner arrays made so far.
  points = ForEachAllocationFailure([] {
    ZQActiveLinkActionV5 actions[2] = {};
    actions[0].kind = 3;
    actions[1].kind = 17;
    ZQActiveLinkActionListV5 lists[3] = {{2, actions}, {1, actions}, {0, nullptr}};
    ZQActiveLinkActionListListV5 source = {3, lists};
    Held<ZQActiveLinkActionListListV4> down(xdr_ZQActiveLinkActionListListV4);
    int rc = ActiveLinkActionListListV5ToV4(&source, down.get());
    if (InjectedFailure()) {
      EXPECT_EQ(rc, 154);
      EXPECT_TRUE(down.IsZero());
      return;
    }
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(down->count, 3u);
    EXPECT_EQ(down->items[1].items[0].kind, 3u);
  });
  EXPECT_EQ(points, 3);

  // Index lists of lists keep what was converted before the failure, with the source's count.
  points = ForEachAllocationFailure([] {
    ZQIndexDefV1 def = {};
    def.fieldCount = 1;
    ZQIndexDefListV1 lists[2] = {{1, &def}, {1, &def}};
    ZQIndexDefListListV1 source = {2, lists};
    Held<ZQIndexDefListList> up(xdr_ZQIndexDefListList);
    int rc = IndexDefListListToCurrent(&source, up.get());
    if (InjectedFailure()) {
      EXPECT_EQ(rc, 154);
      if (up->items != nullptr) {
        EXPECT_EQ(up->count, 2u);
      }
      return;
    }
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(up->items[1].items[0].fieldCount, 1u);
  });
  EXPECT_EQ(points, 3);
}

}  // namespace

namespace {

// Kinds the Parts carry into generations whose codecs do not code them: free mode of those codecs
// passes over them and succeeds.
TEST(CarriedKinds, FreeModePassesOverKindsWithoutAnArm) {
  auto released = [](auto codec, auto *object) {
    XDR x;
    zq_xdrmem_create(&x, nullptr, 0, XDR_FREE, nullptr);
    return codec(&x, object) == TRUE;
  };
  ZQActiveLinkActionV4 action = {};
  action.kind = 20;
  EXPECT_TRUE(released(xdr_ZQActiveLinkActionV4, &action));
  ZQFilterActionV5 filter = {};
  filter.kind = 10;
  EXPECT_TRUE(released(xdr_ZQFilterActionV5, &filter));
  ZQFieldRefTarget target = {};  // a moved target is left at kind 0
  EXPECT_TRUE(released(xdr_ZQFieldRefTarget, &target));
  ZQValue value = {};
  value.kind = 60;
  EXPECT_TRUE(released(xdr_ZQValue, &value));
}

}  // namespace
