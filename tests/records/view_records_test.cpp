// View records and the list arguments by form, against sizes and bytes worked out by hand from
// the record tables; the versions that code the bytes of field records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "records/records.h"
#include "record_support.h"

namespace {

using namespace zq::test::rec;

// Control records 88, 100, 140, 184, 100 bytes; an empty list, a null text, a number: 4 each; a
// legacy slot 32, a name slot 256, a first-generation locale 16, a locale 68.
TEST(ViewRecords, EveryVersionZeroed) {
  // A zeroed record has the smallest size of its version, and the sum follows from the field
  // table. ZQGetVUIArgs_G2 is 100 + 3 * 4 = 112. ZQGetVUIReturn_G5b is 100 + 256 + 68 + 4 + 12 +
  // 512 + 12 = 964. The same number for two versions, such as 152 for G3a and G3b, means that the
  // difference lies elsewhere, as in the text maxima below.
  ExpectZeroedSizes({
      {"ZQGetVUIArgs_G2", 112},
      {"ZQGetVUIArgs_G3a", 152},
      {"ZQGetVUIArgs_G3b", 152},
      {"ZQGetVUIArgs_G4", 196},
      {"ZQGetVUIArgs_G5", 112},
      {"ZQGetVUIReturn_G2", 216},
      {"ZQGetVUIReturn_G3a", 256},
      {"ZQGetVUIReturn_G3b", 500},
      {"ZQGetVUIReturn_G4", 544},
      {"ZQGetVUIReturn_G5a", 960},
      {"ZQGetVUIReturn_G5b", 964},
      {"ZQGetMultipleVUIsArgs_G3", 156},
      {"ZQGetMultipleVUIsArgs_G4", 200},
      {"ZQGetMultipleVUIsArgs_G5", 116},
      {"ZQGetMultipleVUIsReturn_G3", 188},
      {"ZQGetMultipleVUIsReturn_G4", 232},
      {"ZQGetMultipleVUIsReturn_G5a", 148},
      {"ZQGetMultipleVUIsReturn_G5b", 148},
      {"ZQGetMultipleVUIsReturn_G5c", 152},
      {"ZQSetVUIArgs_G2", 132},
      {"ZQSetVUIArgs_G3a", 172},
      {"ZQSetVUIArgs_G3b", 180},
      {"ZQSetVUIArgs_G4", 224},
      {"ZQSetVUIArgs_G5a", 140},
      {"ZQSetVUIArgs_G5b", 144},
      {"ZQCreateVUIArgs_G2", 128},
      {"ZQCreateVUIArgs_G3a", 168},
      {"ZQCreateVUIArgs_G3b", 176},
      {"ZQCreateVUIArgs_G4", 220},
      {"ZQCreateVUIArgs_G5a", 136},
      {"ZQCreateVUIArgs_G5b", 140},
      {"ZQCreateVUIReturn_G2", 108},
      {"ZQCreateVUIReturn_G3", 148},
      {"ZQCreateVUIReturn_G4", 192},
      {"ZQCreateVUIReturn_G5", 108},
      {"ZQDeleteVUIArgs_G2", 108},
      {"ZQDeleteVUIArgs_G3a", 148},
      {"ZQDeleteVUIArgs_G3b", 148},
      {"ZQDeleteVUIArgs_G4", 192},
      {"ZQDeleteVUIArgs_G5", 108},
      {"ZQGetListVUIArgs_G1", 96},
      {"ZQGetListVUIArgs_G2", 108},
      {"ZQGetListVUIArgs_G3a", 148},
      {"ZQGetListVUIArgs_G3b", 148},
      {"ZQGetListVUIArgs_G4", 192},
      {"ZQGetListVUIArgs_G5a", 108},
      {"ZQGetListVUIArgs_G5b", 116},
      {"ZQGetListBySchemaArgs_G3", 152},
      {"ZQGetListBySchemaArgs_G4", 196},
      {"ZQGetListBySchemaArgs_G5a", 112},
      {"ZQGetListBySchemaArgs_G5b", 116},
  });
}

TEST(ViewRecords, NewestRecordsWhole) {
  // a change of the type number alone: mask 64, every text empty
  auto s = Zero<ZQSetVUIArgs>();
  // The text members are pointers to non-const char, hence the casts on literals. Such a record
  // must not be passed to Release, which is for decoded ones that own their memory.
  s.formName = const_cast<char *>("S");
  s.viewId = 5;
  s.viewType = 9;
  // The mask does not shorten the record: the fields it leaves out are still sent, as empty texts
  // and zero words. The total is 148 bytes, the 144 of the zeroed record and 4 for the padded "S".
  s.mask = 64;
  EXPECT_EQ(Coded(xdr_ZQSetVUIArgs, &s),
            Cat({Zeros(100), Word(1), Bytes{0x53, 0, 0, 0}, Word(5), Word(0), Word(0), Word(9),
                 Word(0x40), Zeros(5 * 4)}));
  auto c = Zero<ZQCreateVUIArgs>();
  c.formName = const_cast<char *>("S");
  c.viewId = 5;
  c.name = const_cast<char *>("v");
  c.locale = const_cast<char *>("de_DE");
  c.viewType = 9;
  c.owner = const_cast<char *>("o");
  // The three texts besides the form name add their padded lengths to the zeroed 140 bytes: 4 for
  // "v", 8 for "de_DE", 4 for "o", and with 4 for "S" the record takes 160.
  EXPECT_EQ(Coded(xdr_ZQCreateVUIArgs, &c),
            Cat({Zeros(100), Text("S"), Word(5), Text("v"), Text("de_DE"), Word(9), Word(0),
                 Word(0), Word(0), Text("o"), Word(0)}));

  // the view name and the locale travel as whole slots whatever their text
  auto r = Zero<ZQGetVUIReturn>();
  strcpy(r.name, "V");
  strcpy(r.locale, "en_US");
  r.viewType = 3;
  const Bytes wire = Coded(xdr_ZQGetVUIReturn, &r);
  EXPECT_EQ(wire, Cat({Zeros(100), Slot("V", 255), Slot("en_US", 65), Word(3), Zeros(3 * 4),
                       Zeros(2 * 256), Zeros(3 * 4)}));
  // The same 964 as the zeroed record in the table above, because setting a slot or a number
  // changes no length.
  EXPECT_EQ(wire.size(), 964u);
  // Fills 64 of the 65 bytes of the locale, the longest text that leaves the final zero in place.
  // The wire bytes were compared before this, so the change does not disturb them.
  memset(r.locale, 'l', 64);
  auto back = RoundTrip(xdr_ZQGetVUIReturn, &r);
  EXPECT_EQ(std::string(back.locale), std::string(64, 'l'));
  // The decoded copy has its own memory and is released; r points at nothing allocated.
  Release(xdr_ZQGetVUIReturn, &back);

  // the list arguments: the number after the time for views, after the properties by form
  auto l = Zero<ZQGetListVUIArgs>();
  l.formName = const_cast<char *>("S");
  // With the other words zero, the 7 shows by its place alone where the number is coded: third of
  // the four fields here, last of the four in the arguments by form.
  l.addedNumber = 7;
  EXPECT_EQ(Coded(xdr_ZQGetListVUIArgs, &l),
            Cat({Zeros(100), Word(1), Bytes{0x53, 0, 0, 0}, Word(0), Word(7), Word(0)}));
  auto b = Zero<ZQGetListBySchemaArgs>();
  b.formName = const_cast<char *>("S");
  b.addedNumber = 7;
  EXPECT_EQ(Coded(xdr_ZQGetListBySchemaArgs, &b),
            Cat({Zeros(100), Word(1), Bytes{0x53, 0, 0, 0}, Word(0), Word(0), Word(7)}));
}

// The first version of each family with its fields set.
TEST(ViewRecords, FirstVersionsWhole) {
  ZQStatusEntryV1 older = {2, 302, const_cast<char *>("m")};
  const Bytes olderStatus = Cat({Word(1), Word(2), Word(302), Text("m")});
  // The help text of the result is a counted block whose length includes the terminator: 2 bytes,
  // 'h' and zero, then 2 of padding. The set arguments below send the same h as a string, with
  // length 1.
  const Bytes counted = Cat({Word(2), {'h', 0, 0, 0}});
  char h[] = "h";

  auto g = Zero<ZQGetVUIReturn_G2>();
  strcpy(g.name, "v");
  g.helpText = {2, h};
  g.timestamp = 1000;
  strcpy(g.owner, "o");
  g.status = {1, &older};
  // Distinct values in the set fields and zeros between them pin each field to its place. The
  // second name slot after the time is left empty and still takes its 32 bytes.
  EXPECT_EQ(Coded(xdr_ZQGetVUIReturn_G2, &g),
            Cat({Zeros(100), Slot("v", 31), Word(0), counted, Word(1000), Slot("o", 31),
                 Slot("", 31), Word(0), olderStatus}));
  auto g3 = Zero<ZQGetVUIReturn_G3b>();
  strcpy(g3.locale, "fr");
  g3.viewType = 2;
  // The locale of this generation is a slot of 16 bytes, which needs no padding, while the newer
  // one of 65 is padded to 68. The 64 zeros are two legacy slots of 32.
  EXPECT_EQ(Coded(xdr_ZQGetVUIReturn_G3b, &g3),
            Cat({Zeros(140), Slot("", 255), Slot("fr", 16), Word(2), Zeros(3 * 4), Zeros(64),
                 Zeros(2 * 4)}));

  auto s = Zero<ZQSetVUIArgs_G2>();
  s.formName = const_cast<char *>("f");
  s.viewId = 4;
  s.name = const_cast<char *>("v");
  s.mask = 1;
  s.helpText = h;
  // The help text stands between two zero words, so a mask or a time coded in the wrong order
  // would move it. The three texts add 4 bytes each to the zeroed 132, which makes 144.
  EXPECT_EQ(Coded(xdr_ZQSetVUIArgs_G2, &s), Cat({Zeros(100), Text("f"), Word(4), Text("v"),
                                                  Word(1), Word(0), Text("h"), Word(0), Word(0)}));

  // One element in four of the lists, with the others empty, gives each list its count and shows
  // where it stands. A flag is a single byte in memory and takes a whole word on the wire.
  ZQFlagByte flags[1] = {1};
  ZQName names[1] = {"v"};
  ZQLocaleV1 locales[1] = {"fr"};
  ZQLegacyName owners[1] = {"o"};
  auto m = Zero<ZQGetMultipleVUIsReturn_G3>();
  m.flags = {1, flags};
  m.names = {1, names};
  m.locales = {1, locales};
  m.owners = {1, owners};
  EXPECT_EQ(Coded(xdr_ZQGetMultipleVUIsReturn_G3, &m),
            Cat({Zeros(140), Word(1), Word(1), Word(0), Word(1), Slot("v", 255), Word(1),
                 Slot("fr", 16), Zeros(4 * 4), Word(1), Slot("o", 31), Zeros(3 * 4)}));
  // The newest result changes the coding of the elements as well as their types: name and owner
  // become counted texts, so "v" takes 8 bytes instead of 256, while the locale remains a slot,
  // now of 68 bytes. One more word follows the owners than in G3, four instead of three.
  ZQAccountName newOwners[1] = {"o"};
  ZQLocale newLocales[1] = {"fr"};
  auto m5 = Zero<ZQGetMultipleVUIsReturn>();
  m5.flags = {1, flags};
  m5.names = {1, names};
  m5.locales = {1, newLocales};
  m5.owners = {1, newOwners};
  EXPECT_EQ(Coded(xdr_ZQGetMultipleVUIsReturn, &m5),
            Cat({Zeros(100), Word(1), Word(1), Word(0), Word(1), Text("v"), Word(1),
                 Slot("fr", 65), Zeros(4 * 4), Word(1), Text("o"), Zeros(4 * 4)}));

  auto l = Zero<ZQGetListVUIArgs_G1>();
  l.formName = const_cast<char *>("f");
  l.timestamp = 1000;
  // The first generation has the short control record, 88 bytes, and just two fields: 88 + 8 + 4 =
  // 100.
  EXPECT_EQ(Coded(xdr_ZQGetListVUIArgs_G1, &l), Cat({Zeros(88), Text("f"), Word(1000)}));
  auto d = Zero<ZQDeleteVUIArgs_G2>();
  d.formName = const_cast<char *>("f");
  d.viewId = 4;
  EXPECT_EQ(Coded(xdr_ZQDeleteVUIArgs_G2, &d), Cat({Zeros(100), Text("f"), Word(4)}));
}

// The view read and multiple-read arguments code the bytes of the field ones of their
// generation; the view id stands where the field id does.
TEST(ViewRecords, ArgumentsCodeTheFieldArgumentsBytes) {
  // The last word has its top bit set, so a codec that narrowed or altered large values would not
  // give back the same bytes.
  const Bytes key = Cat({Text("form"), Word(536870913), Word(0x80000001)});
  // The ids are a counted list, 2 and then 1 and 7, between the form name and the two closing
  // words. Different ids keep a swap from going unnoticed.
  const Bytes ids = Cat({Text("form"), Word(2), Word(1), Word(7), Word(0x80000001), Word(1000)});
  struct Pair {
    const char *view, *field;
    Bytes wire;
  };
  // The suffixes need not agree: the G3 view arguments pair with the G3b field ones. Each pair
  // therefore names both sides in full.
  const Pair pairs[] = {
      {"ZQGetVUIArgs_G2", "ZQGetFieldArgs_G2", Cat({Zeros(100), key})},
      {"ZQGetVUIArgs_G3a", "ZQGetFieldArgs_G3a", Cat({Zeros(140), key})},
      {"ZQGetVUIArgs_G3b", "ZQGetFieldArgs_G3b", Cat({Zeros(140), key})},
      {"ZQGetVUIArgs_G4", "ZQGetFieldArgs_G4", Cat({Zeros(184), key})},
      {"ZQGetVUIArgs_G5", "ZQGetFieldArgs_G5", Cat({Zeros(100), key})},
      {"ZQGetMultipleVUIsArgs_G3", "ZQGetMultipleFieldsArgs_G3b", Cat({Zeros(140), ids})},
      {"ZQGetMultipleVUIsArgs_G4", "ZQGetMultipleFieldsArgs_G4", Cat({Zeros(184), ids})},
      {"ZQGetMultipleVUIsArgs_G5", "ZQGetMultipleFieldsArgs_G5", Cat({Zeros(100), ids})},
  };
  // Both codecs get the same wire, so a change made to one side alone fails for that side. The
  // trace names the pair, since the bytes do not tell which one it was.
  for (const Pair &p : pairs) {
    SCOPED_TRACE(p.view);
    EXPECT_TRUE(Recodes(p.view, p.wire));
    EXPECT_TRUE(Recodes(p.field, p.wire));
  }
  // the field twins share the field records' memory
  static_assert(std::is_same_v<ZQCreateVUIReturn_G3, ZQCreateFieldReturn_G3>);
  // Checked at compile time: should one of these view records become a type of its own, the build
  // stops here and the bytes of that version need a test of their own.
  static_assert(std::is_same_v<ZQGetListVUIArgs_G1, ZQGetListFieldArgs_G1>);
  static_assert(std::is_same_v<ZQGetListVUIArgs_G2, ZQGetListFieldArgs_G2a>);
}

// Form and view names 31 up to G3a, 255 from G3b; owners 31 through G4, 255 from G5a; the locale
// 16 in every version that has one.
TEST(ViewRecords, TextMaxima) {
  // The limits of names and owners rise at different generations, so both are listed at the edges:
  // the G3b set arguments take a name of 255 and the G4 ones still an owner of 31.
  ExpectMaxima({
      ZQ_MAXIMUM(ZQGetVUIArgs_G2, formName, 31),
      ZQ_MAXIMUM(ZQGetVUIArgs_G3a, formName, 31),
      ZQ_MAXIMUM(ZQGetVUIArgs_G3b, formName, 255),
      ZQ_MAXIMUM(ZQGetVUIArgs_G5, formName, 255),
      ZQ_MAXIMUM(ZQSetVUIArgs_G2, formName, 31),
      ZQ_MAXIMUM(ZQSetVUIArgs_G2, name, 31),
      ZQ_MAXIMUM(ZQSetVUIArgs_G3a, name, 31),
      ZQ_MAXIMUM(ZQSetVUIArgs_G3a, owner, 31),
      ZQ_MAXIMUM(ZQSetVUIArgs_G3b, name, 255),
      ZQ_MAXIMUM(ZQSetVUIArgs_G3b, locale, 16),
      ZQ_MAXIMUM(ZQSetVUIArgs_G4, owner, 31),
      ZQ_MAXIMUM(ZQSetVUIArgs_G5a, owner, 255),
      ZQ_MAXIMUM(ZQSetVUIArgs_G5b, locale, 16),
      ZQ_MAXIMUM(ZQSetVUIArgs_G5b, name, 255),
      ZQ_MAXIMUM(ZQCreateVUIArgs_G2, name, 31),
      ZQ_MAXIMUM(ZQCreateVUIArgs_G3b, formName, 255),
      ZQ_MAXIMUM(ZQCreateVUIArgs_G3b, locale, 16),
      ZQ_MAXIMUM(ZQCreateVUIArgs_G4, owner, 31),
      ZQ_MAXIMUM(ZQCreateVUIArgs_G5b, locale, 16),
      ZQ_MAXIMUM(ZQCreateVUIArgs_G5b, owner, 255),
      ZQ_MAXIMUM(ZQDeleteVUIArgs_G3a, formName, 31),
      ZQ_MAXIMUM(ZQDeleteVUIArgs_G3b, formName, 255),
      ZQ_MAXIMUM(ZQGetMultipleVUIsArgs_G3, formName, 255),
      ZQ_MAXIMUM(ZQGetListVUIArgs_G3a, formName, 31),
      ZQ_MAXIMUM(ZQGetListVUIArgs_G3b, formName, 255),
      ZQ_MAXIMUM(ZQGetListBySchemaArgs_G3, formName, 255),
      ZQ_MAXIMUM(ZQGetListBySchemaArgs_G5b, formName, 255),
  });
}

// The newest multiple result codes names and owners in place, at most 254 bytes of a slot.
TEST(ViewRecords, InPlaceSlotsOfTheMultipleResult) {
  ZQName names[1] = {};
  auto m = Zero<ZQGetMultipleVUIsReturn>();
  m.names = {1, names};
  // The array starts zeroed, so the last byte of the slot is still the terminator after 254
  // characters.
  memset(names[0], 'v', 254);
  auto back = RoundTrip(xdr_ZQGetMultipleVUIsReturn, &m);
  ASSERT_EQ(back.names.count, 1u);
  EXPECT_EQ(std::string(back.names.items[0]), std::string(254, 'v'));
  Release(xdr_ZQGetMultipleVUIsReturn, &back);
  // Overwrites the terminator. A text coded in place has to end inside its slot, so encoding fails
  // instead of sending 255 characters or reading on into the next bytes.
  memset(names[0], 'v', 255);
  Bytes wire;
  EXPECT_FALSE(Encode(xdr_ZQGetMultipleVUIsReturn, &m, &wire));
}

}  // namespace
