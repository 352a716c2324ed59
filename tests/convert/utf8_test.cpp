// Cuts in a multibyte process charset. The charset is process-wide state: CTest runs every case
// of this file in a process of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charset/charset.h"
#include "convert_support.h"

namespace {

using namespace zq::test::conv;

const std::string kE = "\xc3\xa9";  // U+00E9, two bytes

class Utf8 : public ::testing::Test {
 protected:
  void SetUp() override { SetCurrentCharset(65); }
};

TEST_F(Utf8, NameCutKeepsWholeCharacters) {
  struct Case {
    std::string name;
    std::string cut;
  };
  for (const Case &c : std::vector<Case>{
           {Repeat('a', 29) + kE, Repeat('a', 29)},       // bytes 30 and 31 are one character
           {Repeat('a', 28) + kE, Repeat('a', 28) + kE},  // ends at byte 30
           {Repeat('a', 28) + kE + "b", Repeat('a', 28) + kE},
       }) {
    ZQName name;
    Put(name, c.name);
    ZQLegacyName slot = {};
    EXPECT_EQ(CopyNameToLegacy(name, slot), 0);
    EXPECT_EQ(std::string(slot), c.cut);
  }
}

TEST_F(Utf8, DownListsDropNamesTheCutWouldChange) {
  Slots<ZQName> slots({Repeat('a', 29) + kE, Repeat('a', 28) + kE, kE});
  ZQNameList names = {slots.count(), slots.items()};
  Held<ZQLegacyNameList> down(xdr_ZQLegacyNameList);
  ASSERT_EQ(NameListToLegacy(&names, down.get()), 0);
  ASSERT_EQ(down->count, 2u);
  EXPECT_EQ(std::string(down->items[0]), Repeat('a', 28) + kE);
  EXPECT_EQ(std::string(down->items[1]), kE);

  Held<ZQCountedStringList> counted(xdr_ZQCountedStringList);
  ASSERT_EQ(NameListToCountedStrings(&names, counted.get()), 0);
  Held<ZQLegacyNameList> fromCounted(xdr_ZQLegacyNameList);
  ASSERT_EQ(CountedStringsToLegacyNameList(counted.get(), fromCounted.get()), 0);
  EXPECT_EQ(fromCounted.Encoded(), down.Encoded());
}

// The record converters that end their 31-byte copy at byte 31 keep a character that ends there
// out, as the name cut does.
TEST_F(Utf8, ThirtyOneByteCutsKeepWholeCharacters) {
  const std::string name = Repeat('a', 29) + kE;
  Held<ZQAssignField> field(xdr_ZQAssignField);
  Put(field->schema, name);
  field->target.kind = 1;
  Held<ZQAssignFieldV2> fieldDown(xdr_ZQAssignFieldV2);
  ASSERT_EQ(AssignFieldToLegacy(field.get(), fieldDown.get()), 0);
  EXPECT_EQ(std::string(fieldDown->schema), Repeat('a', 29));

  Held<ZQIdTextPropertiesV2> props(xdr_ZQIdTextPropertiesV2);
  props->text = Text(name);
  Held<ZQIdTextPropertiesV1> propsDown(xdr_ZQIdTextPropertiesV1);
  ASSERT_EQ(IdTextPropertiesToLegacy(props.get(), propsDown.get()), 0);
  EXPECT_EQ(std::string(propsDown->text), Repeat('a', 29));

  // A character that ends at byte 30 stays.
  Held<ZQIdTextPropertiesV2> longer(xdr_ZQIdTextPropertiesV2);
  longer->text = Text(Repeat('a', 28) + kE + "b");
  Held<ZQIdTextPropertiesV1> longerDown(xdr_ZQIdTextPropertiesV1);
  ASSERT_EQ(IdTextPropertiesToLegacy(longer.get(), longerDown.get()), 0);
  EXPECT_EQ(std::string(longerDown->text), Repeat('a', 28) + kE);
}

}  // namespace
