// Compound schemas and field mappings between the layouts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "convert_support.h"

namespace {

using namespace zq::test::conv;

TEST(SchemaGolden, JoinGoesUp) {
  Held<ZQCompoundSchemaV1> source(xdr_ZQCompoundSchemaV1);
  source->kind = 2;
  Put(source->u.join.firstSchema, "a");
  Put(source->u.join.secondSchema, "b");
  source->u.join.option = 3;
  Held<ZQCompoundSchemaV2> up(xdr_ZQCompoundSchemaV2);
  ASSERT_EQ(CompoundSchemaToCurrent(source.get(), up.get()), 0);
  // kind 2, two 255-byte names, no condition, option 3
  EXPECT_EQ(up.Encoded(),
            Cat({Hex("00000002"), XdrSlot("a", 255), XdrSlot("b", 255), Hex("00000000 00000003")}));
}

TEST(SchemaGolden, JoinNamesAreCutApart) {
  Held<ZQJoinSchema> join(xdr_ZQJoinSchema);
  Put(join->firstSchema, Repeat('f', 40));
  Put(join->secondSchema, "second");
  Held<ZQJoinSchemaV1> down(xdr_ZQJoinSchemaV1);
  ASSERT_EQ(JoinSchemaToLegacy(join.get(), down.get()), 0);
  EXPECT_EQ(std::string(down->firstSchema), Repeat('f', 30));
  EXPECT_STREQ(down->secondSchema, "second");
}

struct KindCase {
  uint32_t kind;
  int up;
  int down;
  uint32_t downKind;
};

TEST(SchemaKinds, CompoundAndMappingTables) {
  for (const KindCase &c : std::vector<KindCase>{
           {0, 0, 0, 0}, {1, 0, 0, 1}, {4, 0, 0, 4}, {5, 310, 0, 1}, {6, 310, 310, 0}}) {
    SCOPED_TRACE(c.kind);
    ZQCompoundSchemaV1 legacy = {};
    legacy.kind = c.kind;
    ZQCompoundSchemaV2 current;
    std::memset(&current, 0x5a, sizeof current);
    EXPECT_EQ(CompoundSchemaToCurrent(&legacy, &current), c.up);
    if (c.up == 0) {
      EXPECT_EQ(current.kind, c.kind);
    } else {
      EXPECT_TRUE(AllZero(current));
    }
    ZQCompoundSchemaV2 from = {};
    from.kind = c.kind;
    Put(from.u.named.name, "named");
    ZQCompoundSchemaV1 down;
    std::memset(&down, 0x5a, sizeof down);
    EXPECT_EQ(CompoundSchemaToLegacy(&from, &down), c.down);
    ZQCompoundSchemaV1 expected = {};
    expected.kind = c.downKind;
    EXPECT_EQ(std::memcmp(&down, &expected, sizeof down), 0);
  }
  for (const KindCase &c :
       std::vector<KindCase>{{0, 0, 0, 0}, {1, 0, 0, 1}, {4, 310, 0, 1}, {5, 310, 310, 0}}) {
    SCOPED_TRACE(c.kind);
    ZQFieldMappingV1 legacy = {};
    legacy.kind = c.kind;
    ZQFieldMappingV2 current;
    std::memset(&current, 0x5a, sizeof current);
    EXPECT_EQ(FieldMappingToCurrent(&legacy, &current), c.up);
    if (c.up != 0) {
      EXPECT_TRUE(AllZero(current));
    }
    ZQFieldMappingV2 from = {};
    from.kind = c.kind;
    Put(from.u.named.name, "named");
    ZQFieldMappingV1 down;
    std::memset(&down, 0x5a, sizeof down);
    EXPECT_EQ(FieldMappingToLegacy(&from, &down), c.down);
    ZQFieldMappingV1 expected = {};
    expected.kind = c.downKind;
    EXPECT_EQ(std::memcmp(&down, &expected, sizeof down), 0);
  }
}

TEST(SchemaText, TrailingTextStaysWithTheSource) {
  Held<ZQTextCompoundSchemaV1> legacy(xdr_ZQTextCompoundSchemaV1);
  Put(legacy->text, "select");
  Put(legacy->name, "view");
  legacy->extraText = strdup("kept");
  Held<ZQTextCompoundSchemaV2> up(xdr_ZQTextCompoundSchemaV2);
  ASSERT_EQ(TextCompoundSchemaToCurrent(legacy.get(), up.get()), 0);
  EXPECT_STREQ(up->text, "select");
  EXPECT_STREQ(up->name, "view");
  EXPECT_STREQ(legacy->extraText, "kept");
  Held<ZQTextCompoundSchemaV1> down(xdr_ZQTextCompoundSchemaV1);
  ASSERT_EQ(TextCompoundSchemaToLegacy(up.get(), down.get()), 0);
  EXPECT_EQ(down->extraText, nullptr);
  // A text filling its whole array is read no further and ends terminated.
  std::memset(up->text, 't', sizeof up->text);
  ASSERT_EQ(TextCompoundSchemaToLegacy(up.get(), down.get()), 0);
  EXPECT_EQ(std::string(down->text), Repeat('t', 255));
}

TEST(SchemaAllocation, EveryFailureLeavesAZeroDestination) {
  int points = EveryFailureUpAndDown<ZQFieldMappingListV1, ZQFieldMappingListV2>(
      xdr_ZQFieldMappingListV1, xdr_ZQFieldMappingListV2, FieldMappingListToCurrent,
      FieldMappingListToLegacy, [](ZQFieldMappingListV1 *source) {
        source->count = 2;
        source->items = static_cast<ZQFieldMappingV1 *>(calloc(2, sizeof(ZQFieldMappingV1)));
        source->items[0].kind = 2;
        source->items[0].u.join = {1, 7};
        source->items[1].kind = 3;
        Put(source->items[1].u.text.name, "column");
      });
  EXPECT_GE(points, 2);
  // The join's condition allocates: a not-node with a child.
  points = ForEachAllocationFailure([] {
    Held<ZQCompoundSchemaV1> source(xdr_ZQCompoundSchemaV1);
    source->kind = 2;
    source->u.join.qualifier.operation = 3;
    source->u.join.qualifier.u.negated =
        static_cast<ZQQualifierStructV1 *>(calloc(1, sizeof(ZQQualifierStructV1)));
    Held<ZQCompoundSchemaV2> up(xdr_ZQCompoundSchemaV2);
    int rc = CompoundSchemaToCurrent(source.get(), up.get());
    if (InjectedFailure()) {
      EXPECT_EQ(rc, 154);
      EXPECT_TRUE(up.IsZero());
      return;
    }
    EXPECT_EQ(rc, 0);
  });
  EXPECT_EQ(points, 1);
}

}  // namespace
