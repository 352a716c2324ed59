// Entry-id results, named-content, multiple-field deletion and object-file records against sizes
// and bytes worked out by hand from the record tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "records/records.h"
#include "record_support.h"

namespace {

using namespace zq::test::rec;

// Control records 88, 100, 140, 184, 100 bytes; an empty list, a null text, a number: 4 each; a
// legacy slot 32, a name slot 256.
TEST(ContentRecords, EveryVersionZeroed) {
  ExpectZeroedSizes({
      {"ZQEntryIdListReturn_G3", 148},
      {"ZQEntryIdListReturn_G4", 192},
      {"ZQEntryIdListReturn_G5", 108},
      {"ZQGetNamedContentReturn_G1", 104},
      {"ZQGetNamedContentReturn_G2", 188},
      {"ZQGetNamedContentReturn_G3", 228},
      {"ZQGetNamedContentReturn_G4", 272},
      {"ZQGetNamedContentReturn_G5", 636},
      {"ZQSetNamedContentArgs_G1", 108},
      {"ZQSetNamedContentArgs_G2", 132},
      {"ZQSetNamedContentArgs_G3", 172},
      {"ZQSetNamedContentArgs_G4", 216},
      {"ZQSetNamedContentArgs_G5", 132},
      {"ZQCreateNamedContentArgs_G1", 100},
      {"ZQCreateNamedContentArgs_G2", 124},
      {"ZQCreateNamedContentArgs_G3", 164},
      {"ZQCreateNamedContentArgs_G4", 208},
      {"ZQCreateNamedContentArgs_G5", 124},
      {"ZQDeleteMultipleFieldsArgs_G2a", 112},
      {"ZQDeleteMultipleFieldsArgs_G2b", 112},
      {"ZQDeleteMultipleFieldsArgs_G3a", 152},
      {"ZQDeleteMultipleFieldsArgs_G3b", 152},
      {"ZQDeleteMultipleFieldsArgs_G4", 196},
      {"ZQDeleteMultipleFieldsArgs_G5", 112},
      {"ZQGetObjectFileArgs_G2", 120},
      {"ZQGetObjectFileArgs_G3a", 160},
      {"ZQGetObjectFileArgs_G3b", 160},
      {"ZQGetObjectFileArgs_G4", 204},
      {"ZQGetObjectFileArgs_G5", 120},
      {"ZQGetObjectFileReturn_G2", 112},
      {"ZQGetObjectFileReturn_G3", 152},
      {"ZQGetObjectFileReturn_G4", 196},
      {"ZQGetObjectFileReturn_G5", 112},
      {"ZQSetObjectFileArgs_G2", 120},
      {"ZQSetObjectFileArgs_G3a", 160},
      {"ZQSetObjectFileArgs_G3b", 160},
      {"ZQSetObjectFileArgs_G4", 204},
      {"ZQSetObjectFileArgs_G5", 120},
      {"ZQDeleteObjectFileArgs_G2", 116},
      {"ZQDeleteObjectFileArgs_G3a", 156},
      {"ZQDeleteObjectFileArgs_G3b", 156},
      {"ZQDeleteObjectFileArgs_G4", 200},
      {"ZQDeleteObjectFileArgs_G5", 116},
      {"ZQGetListObjectFileArgs_G2", 116},
      {"ZQGetListObjectFileArgs_G3a", 156},
      {"ZQGetListObjectFileArgs_G3b", 156},
      {"ZQGetListObjectFileArgs_G4", 200},
      {"ZQGetListObjectFileArgs_G5", 116},
  });
}

TEST(ContentRecords, FirstAndNewestVersionsWhole) {
  ZQStatusEntryV1 older = {2, 302, const_cast<char *>("m")};
  ZQStatusEntry newer = {2, 302, const_cast<char *>("m"), nullptr};
  const Bytes olderStatus = Cat({Word(1), Word(2), Word(302), Text("m")});
  const Bytes newerStatus = Cat({olderStatus, Word(0)});
  char s[] = "s", c[] = "content";
  uint32_t ids[1] = {7};

  ZQEntryId part = "000000000000001";
  auto e = Zero<ZQEntryIdListReturn>();
  e.entryId = {1, &part};
  e.status = {1, &newer};
  EXPECT_EQ(Coded(xdr_ZQEntryIdListReturn, &e),
            Cat({Zeros(100), Word(1), Bytes{'0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0',
                                            '0', '0', '0', '1', 0},
                 newerStatus}));

  auto g1 = Zero<ZQGetNamedContentReturn_G1>();
  g1.shortText = {1, s};
  g1.content = {7, c};
  g1.timestamp = 1000;
  g1.status = {1, &older};
  EXPECT_EQ(Coded(xdr_ZQGetNamedContentReturn_G1, &g1),
            Cat({Zeros(88), Text("s"), Text("content"), Word(1000), olderStatus}));
  auto g5 = Zero<ZQGetNamedContentReturn>();
  g5.ids = {1, ids};
  g5.shortText = {1, s};
  g5.content = {7, c};
  g5.timestamp = 1000;
  strcpy(g5.owner, "o");
  g5.status = {1, &newer};
  EXPECT_EQ(Coded(xdr_ZQGetNamedContentReturn, &g5),
            Cat({Zeros(100), Word(1), Word(7), Text("s"), Text("content"), Word(1000),
                 Slot("o", 255), Slot("", 255), Word(0), newerStatus}));

  auto s1 = Zero<ZQSetNamedContentArgs_G1>();
  s1.name = const_cast<char *>("n");
  s1.mask = 3;
  s1.shortText = s;
  s1.content = c;
  EXPECT_EQ(Coded(xdr_ZQSetNamedContentArgs_G1, &s1),
            Cat({Zeros(88), Text("n"), Word(3), Word(0), Text("s"), Text("content")}));
  auto s5 = Zero<ZQSetNamedContentArgs>();
  s5.name = const_cast<char *>("n");
  s5.mask = 3;
  s5.newName = const_cast<char *>("m");
  s5.ids = {1, ids};
  s5.owner = const_cast<char *>("o");
  EXPECT_EQ(Coded(xdr_ZQSetNamedContentArgs, &s5),
            Cat({Zeros(100), Text("n"), Word(3), Text("m"), Word(1), Word(7), Word(0), Word(0),
                 Text("o"), Word(0)}));
  auto c2 = Zero<ZQCreateNamedContentArgs_G2>();
  c2.name = const_cast<char *>("n");
  c2.ids = {1, ids};
  c2.content = c;
  c2.changeDiary = s;
  EXPECT_EQ(Coded(xdr_ZQCreateNamedContentArgs_G2, &c2),
            Cat({Zeros(100), Text("n"), Word(1), Word(7), Word(0), Text("content"), Word(0),
                 Text("s")}));

  // the object-file key: type, name, first id, second id (none in the listing)
  auto o2 = Zero<ZQSetObjectFileArgs_G2>();
  o2.objectType = 3;
  o2.objectName = const_cast<char *>("obj");
  o2.firstId = 1;
  o2.secondId = 2;
  o2.content = {7, c};
  EXPECT_EQ(Coded(xdr_ZQSetObjectFileArgs_G2, &o2),
            Cat({Zeros(100), Word(3), Text("obj"), Word(1), Word(2), Text("content")}));
  auto o5 = Zero<ZQSetObjectFileArgs>();
  o5.objectType = 3;
  o5.objectName = const_cast<char *>("obj");
  const Bytes empty = Cat({Zeros(100), Word(3), Text("obj"), Word(0), Word(0), Word(0)});
  EXPECT_EQ(Coded(xdr_ZQSetObjectFileArgs, &o5), empty);
  auto back = RoundTrip(xdr_ZQSetObjectFileArgs, &o5);
  EXPECT_EQ(back.content.length, 0u);
  EXPECT_EQ(back.content.bytes, nullptr);
  Release(xdr_ZQSetObjectFileArgs, &back);
  auto g = Zero<ZQGetObjectFileArgs>();
  g.objectType = 3;
  g.objectName = const_cast<char *>("obj");
  g.firstId = 1;
  g.secondId = 2;
  g.number = 9;
  EXPECT_EQ(Coded(xdr_ZQGetObjectFileArgs, &g),
            Cat({Zeros(100), Word(3), Text("obj"), Word(1), Word(2), Word(9)}));
  auto l = Zero<ZQGetListObjectFileArgs_G2>();
  l.objectType = 3;
  l.objectName = const_cast<char *>("obj");
  l.firstId = 1;
  l.timestamp = 1000;
  EXPECT_EQ(Coded(xdr_ZQGetListObjectFileArgs_G2, &l),
            Cat({Zeros(100), Word(3), Text("obj"), Word(1), Word(1000)}));
  auto r = Zero<ZQGetObjectFileReturn_G2>();
  r.timestamp = 1000;
  r.content = {7, c};
  r.status = {1, &older};
  EXPECT_EQ(Coded(xdr_ZQGetObjectFileReturn_G2, &r),
            Cat({Zeros(100), Word(1000), Text("content"), olderStatus}));
}

// The short text of a read result is counted bytes of at most 256; the content has no maximum.
TEST(ContentRecords, ShortTextOfTheReadResult) {
  const auto image = [](const std::string &shortText, const std::string &content) {
    return Cat({Zeros(100), Word(0), Text(shortText), Text(content), Word(0), Zeros(2 * 256),
                Word(0), Word(0)});
  };
  const zq::gen::CodecInfo *c = FindCodec("ZQGetNamedContentReturn_G5");
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(DecodesWhole(*c, image(std::string(256, 's'), std::string(5000, 'c'))));
  EXPECT_FALSE(DecodesWhole(*c, image(std::string(257, 's'), "")));
  std::string longShort(257, 's');
  auto r = Zero<ZQGetNamedContentReturn>();
  r.shortText = {257, longShort.data()};
  Bytes wire;
  EXPECT_FALSE(Encode(xdr_ZQGetNamedContentReturn, &r, &wire));
  r.shortText.length = 256;
  EXPECT_TRUE(Encode(xdr_ZQGetNamedContentReturn, &r, &wire));
}

// Names and owners of the named content stay at 31 through G4; the short text is at most 256
// everywhere; object names 31 up to G3a.
TEST(ContentRecords, TextMaxima) {
  ExpectMaxima({
      ZQ_MAXIMUM(ZQSetNamedContentArgs_G1, name, 31),
      ZQ_MAXIMUM(ZQSetNamedContentArgs_G1, shortText, 256),
      ZQ_MAXIMUM(ZQSetNamedContentArgs_G2, owner, 31),
      ZQ_MAXIMUM(ZQSetNamedContentArgs_G4, name, 31),
      ZQ_MAXIMUM(ZQSetNamedContentArgs_G4, newName, 31),
      ZQ_MAXIMUM(ZQSetNamedContentArgs_G4, owner, 31),
      ZQ_MAXIMUM(ZQSetNamedContentArgs_G5, name, 255),
      ZQ_MAXIMUM(ZQSetNamedContentArgs_G5, newName, 255),
      ZQ_MAXIMUM(ZQSetNamedContentArgs_G5, owner, 255),
      ZQ_MAXIMUM(ZQSetNamedContentArgs_G5, shortText, 256),
      ZQ_MAXIMUM(ZQCreateNamedContentArgs_G4, name, 31),
      ZQ_MAXIMUM(ZQCreateNamedContentArgs_G4, owner, 31),
      ZQ_MAXIMUM(ZQCreateNamedContentArgs_G5, name, 255),
      ZQ_MAXIMUM(ZQCreateNamedContentArgs_G5, owner, 255),
      ZQ_MAXIMUM(ZQDeleteMultipleFieldsArgs_G2a, formName, 31),
      ZQ_MAXIMUM(ZQDeleteMultipleFieldsArgs_G3a, formName, 31),
      ZQ_MAXIMUM(ZQDeleteMultipleFieldsArgs_G3b, formName, 255),
      ZQ_MAXIMUM(ZQGetObjectFileArgs_G3a, objectName, 31),
      ZQ_MAXIMUM(ZQGetObjectFileArgs_G3b, objectName, 255),
      ZQ_MAXIMUM(ZQSetObjectFileArgs_G2, objectName, 31),
      ZQ_MAXIMUM(ZQSetObjectFileArgs_G5, objectName, 255),
      ZQ_MAXIMUM(ZQDeleteObjectFileArgs_G3a, objectName, 31),
      ZQ_MAXIMUM(ZQDeleteObjectFileArgs_G4, objectName, 255),
      ZQ_MAXIMUM(ZQGetListObjectFileArgs_G2, objectName, 31),
      ZQ_MAXIMUM(ZQGetListObjectFileArgs_G5, objectName, 255),
  });
}

// G2a sends its option as a flag byte, G2b as a word: the same bytes for options up to 255.
TEST(MultipleFieldDeletion, OptionWidthAndReadArgumentsBytes) {
  const Bytes wire = Cat({Zeros(100), Word(1), Bytes{0x53, 0, 0, 0}, Word(0), Word(7)});
  auto a = Zero<ZQDeleteMultipleFieldsArgs_G2a>();
  a.formName = const_cast<char *>("S");
  a.option = 7;
  auto b = Zero<ZQDeleteMultipleFieldsArgs_G2b>();
  b.formName = const_cast<char *>("S");
  b.option = 7;
  EXPECT_EQ(Coded(xdr_ZQDeleteMultipleFieldsArgs_G2a, &a), wire);
  EXPECT_EQ(Coded(xdr_ZQDeleteMultipleFieldsArgs_G2b, &b), wire);
  EXPECT_EQ(wire.size(), 116u);
  for (uint32_t option : {0u, 1u, 255u}) {
    SCOPED_TRACE(option);
    const Bytes w = Cat({Zeros(100), Word(0), Word(0), Word(option)});
    auto da = Zero<ZQDeleteMultipleFieldsArgs_G2a>();
    auto db = Zero<ZQDeleteMultipleFieldsArgs_G2b>();
    ASSERT_TRUE(Decode(xdr_ZQDeleteMultipleFieldsArgs_G2a, w, &da));
    ASSERT_TRUE(Decode(xdr_ZQDeleteMultipleFieldsArgs_G2b, w, &db));
    EXPECT_EQ(da.option, option);
    EXPECT_EQ(db.option, option);
    Release(xdr_ZQDeleteMultipleFieldsArgs_G2a, &da);
    Release(xdr_ZQDeleteMultipleFieldsArgs_G2b, &db);
  }
  // G3a codes the bytes of the first generation-3 multiple-field read arguments
  const Bytes g3a = Cat({Zeros(140), Text("form"), Word(2), Word(1), Word(7), Word(0x80000001)});
  EXPECT_TRUE(Recodes("ZQDeleteMultipleFieldsArgs_G3a", g3a));
  EXPECT_TRUE(Recodes("ZQGetMultipleFieldsArgs_G3a", g3a));
}

}  // namespace
