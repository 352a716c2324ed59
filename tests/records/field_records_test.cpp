// Field, field-list and revision-object records against sizes and bytes worked out by hand from
// the record tables.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "records/records.h"
#include "record_support.h"

namespace {

using namespace zq::test::rec;

// Control records: 88 (G1), 100 (G2), 140 (G3), 184 (G4), 100 (G5) bytes; an empty list, a null
// text, a kind-0 union, a number: 4 each; a legacy slot 32, a name slot 256; a zeroed
// ZQFieldDisplayV1 20, a display-instance list 8, a revision object with its revision 64.
TEST(FieldRecords, EveryVersionZeroed) {
  // A row is the control record plus the members at their zeroed sizes. ZQGetFieldReturn_G5d, for
  // instance, is 100 for control, 4 for the name, 4 for the mapping, 16 for four numbers, 4 for
  // the value, 8 for two permission lists, 4 for the limit, 8 for the display list, then 4 each
  // for help, time, three texts, properties and status: 176. A member added to a record or widened
  // moves its row, so the sum has to be worked out again from the table, not copied from a failing
  // run.
  zq::test::rec::ExpectZeroedSizes({
      {"ZQGetFieldArgs_G1", 100},
      {"ZQGetFieldArgs_G2", 112},
      {"ZQGetFieldArgs_G3a", 152},
      {"ZQGetFieldArgs_G3b", 152},
      {"ZQGetFieldArgs_G4", 196},
      {"ZQGetFieldArgs_G5", 112},
      {"ZQGetFieldReturn_G1", 176},
      {"ZQGetFieldReturn_G2a", 208},
      {"ZQGetFieldReturn_G2b", 208},
      {"ZQGetFieldReturn_G2c", 248},
      {"ZQGetFieldReturn_G3a", 288},
      {"ZQGetFieldReturn_G3b", 288},
      {"ZQGetFieldReturn_G3c", 512},
      {"ZQGetFieldReturn_G3d", 512},
      {"ZQGetFieldReturn_G4", 556},
      {"ZQGetFieldReturn_G5a", 924},
      {"ZQGetFieldReturn_G5b", 924},
      {"ZQGetFieldReturn_G5c", 172},
      {"ZQGetFieldReturn_G5d", 176},
      {"ZQSetFieldArgs_G1", 148},
      {"ZQSetFieldArgs_G2a", 148},
      {"ZQSetFieldArgs_G2b", 148},
      {"ZQSetFieldArgs_G2c", 156},
      {"ZQSetFieldArgs_G3a", 196},
      {"ZQSetFieldArgs_G3b", 196},
      {"ZQSetFieldArgs_G3c", 200},
      {"ZQSetFieldArgs_G3d", 200},
      {"ZQSetFieldArgs_G4", 244},
      {"ZQSetFieldArgs_G5a", 164},
      {"ZQSetFieldArgs_G5b", 164},
      {"ZQSetFieldArgs_G5c", 168},  // every change bit clear: still every field
      {"ZQCreateFieldArgs_G1", 152},
      {"ZQCreateFieldArgs_G2a", 152},
      {"ZQCreateFieldArgs_G2b", 152},
      {"ZQCreateFieldArgs_G2c", 164},
      {"ZQCreateFieldArgs_G3a", 204},
      {"ZQCreateFieldArgs_G3b", 204},
      {"ZQCreateFieldArgs_G3c", 204},
      {"ZQCreateFieldArgs_G3d", 204},
      {"ZQCreateFieldArgs_G4", 248},
      {"ZQCreateFieldArgs_G5a", 168},
      {"ZQCreateFieldArgs_G5b", 168},
      {"ZQCreateFieldArgs_G5c", 172},
      {"ZQCreateFieldReturn_G1", 96},
      {"ZQCreateFieldReturn_G2", 108},
      {"ZQCreateFieldReturn_G3", 148},
      {"ZQCreateFieldReturn_G4", 192},
      {"ZQCreateFieldReturn_G5", 108},
      {"ZQDeleteFieldArgs_G1", 100},
      {"ZQDeleteFieldArgs_G2a", 112},
      {"ZQDeleteFieldArgs_G2b", 112},
      {"ZQDeleteFieldArgs_G3a", 152},
      {"ZQDeleteFieldArgs_G3b", 152},
      {"ZQDeleteFieldArgs_G4", 196},
      {"ZQDeleteFieldArgs_G5", 112},
      {"ZQGetMultipleFieldsArgs_G3a", 152},
      {"ZQGetMultipleFieldsArgs_G3b", 156},
      {"ZQGetMultipleFieldsArgs_G4", 200},
      {"ZQGetMultipleFieldsArgs_G5", 116},
      {"ZQGetMultipleFieldsReturn_G3a", 208},  // all lists and the status list empty
      {"ZQGetMultipleFieldsReturn_G3b", 208},
      {"ZQGetMultipleFieldsReturn_G3c", 208},
      {"ZQGetMultipleFieldsReturn_G4", 252},
      {"ZQGetMultipleFieldsReturn_G5a", 172},
      {"ZQGetMultipleFieldsReturn_G5b", 172},
      {"ZQGetMultipleFieldsReturn_G5c", 176},
      {"ZQGetMultipleFieldsReturn_G5d", 180},
      {"ZQGetListFieldArgs_G1", 96},
      {"ZQGetListFieldArgs_G2a", 108},
      {"ZQGetListFieldArgs_G2b", 112},
      {"ZQGetListFieldArgs_G3a", 152},
      {"ZQGetListFieldArgs_G3b", 152},
      {"ZQGetListFieldArgs_G4", 196},
      {"ZQGetListFieldArgs_G5a", 112},
      {"ZQGetListFieldArgs_G5b", 120},
      {"ZQIdListReturn_G1", 96},
      {"ZQIdListReturn_G2", 108},
      {"ZQIdListReturn_G3", 148},
      {"ZQIdListReturn_G4", 192},
      {"ZQIdListReturn_G5", 108},
      {"ZQIdListReturn2_G2", 108},
      {"ZQIdListReturn2_G3", 148},
      {"ZQIdListReturn2_G4", 192},
      {"ZQIdListReturn2_G5", 108},
      {"ZQGetListFieldNameArgs_G2", 104},
      {"ZQGetListFieldNameArgs_G3a", 144},
      {"ZQGetListFieldNameArgs_G3b", 144},
      {"ZQGetListFieldNameArgs_G4", 188},
      {"ZQGetListFieldNameArgs_G5a", 104},
      {"ZQGetListFieldNameArgs_G5b", 108},
      {"ZQGetListFieldNameReturn_G2", 108},
      {"ZQGetListFieldNameReturn_G3a", 148},
      {"ZQGetListFieldNameReturn_G3b", 148},
      {"ZQGetListFieldNameReturn_G4", 192},
      {"ZQGetListFieldNameReturn_G5a", 108},
      {"ZQGetListFieldNameReturn_G5b", 108},
      {"ZQRevisionObjectArgs_G5a", 120},
      {"ZQRevisionObjectArgs_G5b", 120},
      {"ZQRevisionObjectArgs_G5c", 128},
      {"ZQRevisionObjectArgs_G5d", 128},
      {"ZQRevisionObjectArgs_G5e", 104},
      {"ZQRevisionObjectArgs_G5f", 108},
      {"ZQRevisionObjectArgs_G5g", 112},
      {"ZQRevisionObjectArgs_G5h", 108},
      {"ZQRevisionObjectArgs_G5i", 112},
      {"ZQRevisionObjectArgs_G5j", 116},
      {"ZQRevisionObjectArgs_G5k", 120},
      {"ZQRevisionObjectArgs_G5l", 108},
      {"ZQRevisionObjectArgs_G5m", 112},
      {"ZQRevisionObjectArgs_G5n", 116},
      {"ZQRevisionObjectArgs_G5o", 108},
      {"ZQRevisionObjectArgs_G5p", 108},
      {"ZQRevisionObjectArgs_G5q", 108},
      {"ZQRevisionObjectArgs_G5r", 108},
      {"ZQRevisionObjectArgs_G5s", 116},
      {"ZQRevisionObjectArgs_G5t", 116},
      {"ZQRevisionObjectArgs_G5u", 112},
      {"ZQRevisionObjectArgs_G5v", 112},
      {"ZQRevisionObjectReturn_G5a", 168},
      {"ZQRevisionObjectReturn_G5b", 108},
      {"ZQRevisionObjectReturn_G5c", 108},
  });
}

// Gives id, mask, option and create mode different values, so that two members swapped on the wire
// change the bytes. It is a template because the versions are separate structs that merely share
// these member names. The new name is left to the caller, since its place is what the test below
// is about.
template <class T>
void FillSet(T *r) {
  r->formName = const_cast<char *>("F");
  r->fieldId = 9;
  r->mask = 1;
  r->option = 2;
  r->createMode = 3;
}

// Follows the new name through the versions: after the mask in G1, gone from the wire in G2a, back
// between the id and the mask in G2c. The third argument of ExpectAfter is the offset at which the
// expected bytes start, here the size of the control record. They may stop before the record does:
// the G1 bytes end at 88 + 32 = 120, while even a zeroed G1 takes 148.
TEST(FieldRecords, NewFieldNameMovesAndReturns) {
  char newName[] = "N";
  auto g1 = Zero<ZQSetFieldArgs_G1>();
  FillSet(&g1);
  g1.newName = newName;
  ExpectAfter(xdr_ZQSetFieldArgs_G1, &g1, 88, Cat({Text("F"), Word(9), Word(1), Text("N"), Word(2), Word(3)}));
  auto g2a = Zero<ZQSetFieldArgs_G2a>();
  FillSet(&g2a);
  // The mask 1 is followed at once by the option 2. A new name that was merely empty would put a
  // zero word between them.
  ExpectAfter(xdr_ZQSetFieldArgs_G2a, &g2a, 100, Cat({Text("F"), Word(9), Word(1), Word(2), Word(3), Word(0)}));  // then the value
  auto g2c = Zero<ZQSetFieldArgs_G2c>();
  FillSet(&g2c);
  g2c.newName = newName;
  ExpectAfter(xdr_ZQSetFieldArgs_G2c, &g2c, 100, Cat({Text("F"), Word(9), Text("N"), Word(1), Word(2), Word(3)}));
  // the mapping after the change mask from G3c on
  auto g3c = Zero<ZQSetFieldArgs_G3c>();
  // A mapping of kind 2 sends its kind and two more words, here 2, 1, 77, where kind 0 sends one
  // word. The option is 2 as well, so it is the 1 and 77 in between that show where the mapping
  // ends and the numbers go on.
  FillSet(&g3c);
  g3c.newName = newName;
  g3c.mapping.kind = 2;
  g3c.mapping.u.join = {1, 77};
  ExpectAfter(xdr_ZQSetFieldArgs_G3c, &g3c, 140, Cat({Text("F"), Word(9), Text("N"), Word(1), Word(2), Word(1), Word(77), Word(2),
                 Word(3)}));
}

// The generation-1 options are XDR booleans (any non-zero decodes as 1), the first generation-2
// option a flag byte (one byte in memory, four on the wire), later ones u32.
TEST(FieldRecords, OptionsWiden) {
  // These pin the width in host memory at compile time; sizeof on a member needs no object. The
  // wire cannot show this width, because a flag byte and a u32 both travel as four bytes, which
  // the rest of the test checks.
  static_assert(sizeof(ZQCreateFieldArgs_G1::idFlag) == sizeof(bool_t));
  static_assert(sizeof(ZQDeleteFieldArgs_G1::option) == sizeof(bool_t));
  static_assert(sizeof(ZQCreateFieldArgs_G2a::idFlag) == 1);
  static_assert(sizeof(ZQDeleteFieldArgs_G2a::option) == 1);
  static_assert(sizeof(ZQDeleteFieldArgs_G2b::option) == 4);

  const Bytes key = Cat({Text("F"), Word(9)});
  auto d1 = Zero<ZQDeleteFieldArgs_G1>();
  // The 7 is stored as 1, so this input does not survive a round trip: the encoding below must end
  // in 1, the normalised value, and not in the word that was read.
  ASSERT_TRUE(Decode(xdr_ZQDeleteFieldArgs_G1, Cat({Zeros(88), key, Word(7)}), &d1));
  EXPECT_EQ(d1.option, 1);
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQDeleteFieldArgs_G1, &d1, &wire));
  EXPECT_EQ(wire, Cat({Zeros(88), key, Word(1)}));
  Release(xdr_ZQDeleteFieldArgs_G1, &d1);

  auto c1 = Zero<ZQCreateFieldArgs_G1>();
  // The tail is what a zeroed G1 creation sends after its flag: 152 in all, less 88 for control,
  // less 12 for an empty form name, the id and the flag, which leaves 52. That 12 is not the
  // length of key, which happens to be 12 too because its name has a character; the whole input is
  // therefore 156 bytes.
  Bytes create = Cat({Zeros(88), key, Word(7), Zeros(152 - 88 - 12)});
  ASSERT_TRUE(Decode(xdr_ZQCreateFieldArgs_G1, create, &c1));
  EXPECT_EQ(c1.idFlag, 1);
  Release(xdr_ZQCreateFieldArgs_G1, &c1);

  auto d2a = Zero<ZQDeleteFieldArgs_G2a>();
  d2a.formName = const_cast<char *>("F");
  d2a.fieldId = 9;
  // 200 does not fit a signed byte. The expected Word(200) shows that the flag byte is widened
  // without its sign; sign extension would send 0xFFFFFFC8. The 255 of the creation below checks
  // the same at the upper end.
  d2a.option = 200;
  ExpectAfter(xdr_ZQDeleteFieldArgs_G2a, &d2a, 100, Cat({key, Word(200)}));
  auto c2a = Zero<ZQCreateFieldArgs_G2a>();
  c2a.formName = d2a.formName;
  c2a.fieldId = 9;
  c2a.idFlag = 255;
  c2a.dataType = 4;
  ExpectAfter(xdr_ZQCreateFieldArgs_G2a, &c2a, 100, Cat({key, Word(255), Word(4)}));
  auto d2b = Zero<ZQDeleteFieldArgs_G2b>();
  d2b.formName = d2a.formName;
  d2b.fieldId = 9;
  // Four different bytes: a codec that still treated the option as a single byte would lose three
  // of them.
  d2b.option = 0x01020304;
  ExpectAfter(xdr_ZQDeleteFieldArgs_G2b, &d2b, 100, Cat({key, Word(0x01020304)}));
}

// From G2b on a delete codes the bytes of the read arguments of its generation and maximum.
TEST(FieldRecords, DeleteArgumentsCodeTheReadArgumentsBytes) {
  // Encodes a deletion and a read filled alike and compares the two images with each other, not
  // with hand-worked bytes. The option of the one stands where the mask of the other does, and
  // both get 0x80000001, whose highest and lowest bits would expose a narrowed member. The records
  // come in by value, so every call starts from fresh zeroed ones.
  auto same = [](auto del, auto get, auto delCodec, auto getCodec) {
    del.formName = get.formName = const_cast<char *>("form");
    del.fieldId = get.fieldId = 536870913;
    del.option = get.mask = 0x80000001u;
    Bytes a, b;
    EXPECT_TRUE(Encode(delCodec, &del, &a));
    EXPECT_TRUE(Encode(getCodec, &get, &b));
    EXPECT_EQ(a, b);
  };
  // The deletion has two generation-2 versions and the read arguments one, so G2b is paired with
  // G2. G2a is left out because its option is a single byte in memory and cannot hold the value
  // used here.
  same(Zero<ZQDeleteFieldArgs_G2b>(), Zero<ZQGetFieldArgs_G2>(), xdr_ZQDeleteFieldArgs_G2b,
       xdr_ZQGetFieldArgs_G2);
  same(Zero<ZQDeleteFieldArgs_G3a>(), Zero<ZQGetFieldArgs_G3a>(), xdr_ZQDeleteFieldArgs_G3a,
       xdr_ZQGetFieldArgs_G3a);
  same(Zero<ZQDeleteFieldArgs_G3b>(), Zero<ZQGetFieldArgs_G3b>(), xdr_ZQDeleteFieldArgs_G3b,
       xdr_ZQGetFieldArgs_G3b);
  same(Zero<ZQDeleteFieldArgs_G4>(), Zero<ZQGetFieldArgs_G4>(), xdr_ZQDeleteFieldArgs_G4,
       xdr_ZQGetFieldArgs_G4);
  same(Zero<ZQDeleteFieldArgs_G5>(), Zero<ZQGetFieldArgs_G5>(), xdr_ZQDeleteFieldArgs_G5,
       xdr_ZQGetFieldArgs_G5);
}

TEST(FieldRecords, GenerationTwoResultsStartWithTheDataType) {
  // The three versions share the 100-byte control record, so the offset stays the same and the
  // data type moves behind it: at byte 100 in G2a and G2b, at 100 + 32 + 4 = 136 in G2c, after the
  // 31-byte name slot padded to 32 and the kind word of an empty mapping.
  auto a = Zero<ZQGetFieldReturn_G2a>();
  a.dataType = 4;
  a.option = 1;
  a.createMode = 2;
  ExpectAfter(xdr_ZQGetFieldReturn_G2a, &a, 100, Cat({Word(4), Word(1), Word(2)}));
  auto b = Zero<ZQGetFieldReturn_G2b>();
  b.dataType = 4;
  ExpectAfter(xdr_ZQGetFieldReturn_G2b, &b, 100, Word(4));
  // G2c puts the name and the mapping before it
  auto c = Zero<ZQGetFieldReturn_G2c>();
  strcpy(c.fieldName, "fld");
  c.dataType = 4;
  ExpectAfter(xdr_ZQGetFieldReturn_G2c, &c, 100, Cat({Slot("fld", 31), Word(0), Word(4)}));
}

// In the set arguments of G3c to G4 the form name takes 255 while the owner keeps 31; from G5a
// on the owner takes 255 too.
template <class T>
void OwnerMaxima(bool_t (*codec)(XDR *, T *), size_t ownerMax) {
  // Probes one text at a time. The form name is tried at 255 and 256 while the owner is still
  // null, which encodes as an empty text and cannot fail for its length.
  std::string form(255, 'f'), form256(256, 'f');
  Bytes wire;
  auto r = Zero<T>();
  r.formName = form.data();
  EXPECT_TRUE(Encode(codec, &r, &wire));
  r.formName = form256.data();
  EXPECT_FALSE(Encode(codec, &r, &wire));
  // The form name must go back to null first: left at 256 characters it would make every encoding
  // below fail, whatever the owner.
  r.formName = nullptr;
  // The lengths lie on both sides of the two possible limits. With a maximum of 31 the results are
  // true, false, false, false; with 255 they are true, true, true, false. The owner string lives
  // for one pass, and r.owner is set anew before the next encoding reads it.
  for (size_t n : {size_t{31}, size_t{32}, size_t{255}, size_t{256}}) {
    std::string owner(n, 'o');
    r.owner = owner.data();
    EXPECT_EQ(Encode(codec, &r, &wire), n <= ownerMax) << n;
  }
}

TEST(FieldRecords, OwnerMaximaOfTheSetArguments) {
  OwnerMaxima(xdr_ZQSetFieldArgs_G3c, 31);
  OwnerMaxima(xdr_ZQSetFieldArgs_G3d, 31);
  OwnerMaxima(xdr_ZQSetFieldArgs_G4, 31);
  OwnerMaxima(xdr_ZQSetFieldArgs_G5a, 255);
  OwnerMaxima(xdr_ZQSetFieldArgs_G5b, 255);
  OwnerMaxima(xdr_ZQSetFieldArgs_G5c, 255);
}

// G5c and G5d hold two permission lists one after the other: an empty first one and a full second
// one stay where they are through a round trip.
TEST(FieldRecords, TwoPermissionListsStayInPlace) {
  ZQPermissionItem items[2] = {{3, 1}, {12, 2}};
  // The empty first list is the leading zero, then come the count 2 and the pairs (3, 1) and (12,
  // 2). Were the lists coded in the other order, the zero would stand at the end.
  const Bytes lists = Cat({Word(0), Word(2), Word(3), Word(1), Word(12), Word(2)});
  // The offset 128 is the control record's 100 and 28 for what precedes the lists: an empty name
  // 4, a kind-0 mapping 4, four numbers 16, a kind-0 value 4. A member added before the lists has
  // to be added here too.
  auto single = [&](auto r, auto codec) {
    r.permissions = {2, items};
    // name, mapping, four numbers, the value, then the two lists
    ExpectAfter(codec, &r, 100 + 28, lists);
    // Decoding has to put the items back in the second list and leave the first empty. Matching
    // bytes alone would not show this if encoder and decoder mixed up the members in the same way.
    auto back = RoundTrip(codec, &r);
    EXPECT_EQ(back.firstPermissions.count, 0u);
    ASSERT_EQ(back.permissions.count, 2u);
    EXPECT_EQ(back.permissions.items[1].groupId, 12u);
    EXPECT_EQ(back.permissions.items[1].level, 2u);
    // Just the decoded copy is released. The record r points at the items array on the stack,
    // which free mode must not be given.
    Release(codec, &back);
  };
  single(Zero<ZQGetFieldReturn_G5c>(), xdr_ZQGetFieldReturn_G5c);
  single(Zero<ZQGetFieldReturn_G5d>(), xdr_ZQGetFieldReturn_G5d);

  ZQPermissionList one[1] = {{2, items}};
  // Here the lists are nested: an outer entry per field, each a list of its own. The expected
  // words read 0 for no first lists, 1 for one field, 2 for its items, then the pairs. The offset
  // 136 is 100 for control and 9 empty lists of 4 bytes.
  auto multiple = [&](auto r, auto codec) {
    r.permissions = {1, one};
    // nine empty lists before them
    ExpectAfter(codec, &r, 136,
                Cat({Word(0), Word(1), Word(2), Word(3), Word(1), Word(12), Word(2)}));
    auto back = RoundTrip(codec, &r);
    EXPECT_EQ(back.firstPermissions.count, 0u);
    ASSERT_EQ(back.permissions.count, 1u);
    ASSERT_EQ(back.permissions.items[0].count, 2u);
    EXPECT_EQ(back.permissions.items[0].items[0].groupId, 3u);
    Release(codec, &back);
    EXPECT_EQ(back.permissions.items, nullptr);
  };
  multiple(Zero<ZQGetMultipleFieldsReturn_G5c>(), xdr_ZQGetMultipleFieldsReturn_G5c);
  multiple(Zero<ZQGetMultipleFieldsReturn_G5d>(), xdr_ZQGetMultipleFieldsReturn_G5d);
}

TEST(FieldRecords, ListArgumentsInTableOrder) {
  ZQNumericId ids[1] = {7};
  auto m = Zero<ZQGetMultipleFieldsArgs_G3a>();
  m.formName = const_cast<char *>("F");
  m.fieldIds = {1, ids};
  m.mask = 5;
  Bytes wire;
  // The id list sends its count before its items, so one id takes two words, 1 and 7. The record
  // is 140 + 8 + 8 + 4 = 160 bytes, and the G3b variant below adds four for its timestamp.
  ASSERT_TRUE(Encode(xdr_ZQGetMultipleFieldsArgs_G3a, &m, &wire));
  // no timestamp: the record ends with the mask
  EXPECT_EQ(wire, Cat({Zeros(140), Text("F"), Word(1), Word(7), Word(5)}));
  auto t = Zero<ZQGetMultipleFieldsArgs_G3b>();
  t.formName = m.formName;
  t.fieldIds = m.fieldIds;
  t.mask = 5;
  t.timestamp = -2;
  ASSERT_TRUE(Encode(xdr_ZQGetMultipleFieldsArgs_G3b, &t, &wire));
  // The time is signed in memory: -2 travels as its two's complement word, 0xFFFFFFFE.
  EXPECT_EQ(wire, Cat({Zeros(140), Text("F"), Word(1), Word(7), Word(5), Word(0xFFFFFFFE)}));

  auto a = Zero<ZQGetListFieldArgs_G2a>();
  a.formName = m.formName;
  a.timestamp = 1000;
  ASSERT_TRUE(Encode(xdr_ZQGetListFieldArgs_G2a, &a, &wire));
  EXPECT_EQ(wire, Cat({Zeros(100), Text("F"), Word(1000)}));
  EXPECT_EQ(wire.size(), 112u);
  // the caller's number goes before the time
  auto numbered = [&](auto r, auto codec, const Bytes &expected) {
    r.formName = m.formName;
    r.number = 7;
    r.timestamp = 1000;
    Bytes out;
    // A failing ASSERT inside a lambda returns from the lambda alone, so the test still goes on to
    // the next version.
    ASSERT_TRUE(Encode(codec, &r, &out));
    EXPECT_EQ(out, expected);
  };
  numbered(Zero<ZQGetListFieldArgs_G2b>(), xdr_ZQGetListFieldArgs_G2b,
           Cat({Zeros(100), Text("F"), Word(7), Word(1000)}));  // 116 bytes
  // The two closing zero words are members that G5b has and G2b does not, left empty here; they
  // bring the image to 124 bytes against 116.
  numbered(Zero<ZQGetListFieldArgs_G5b>(), xdr_ZQGetListFieldArgs_G5b,
           Cat({Zeros(100), Text("F"), Word(7), Word(1000), Word(0), Word(0)}));
}

// G5a and G5b share their memory; G5a sends each name as its whole slot, G5b as a string written
// into the slot.
TEST(FieldRecords, FieldNamesWholeOrInPlace) {
  ZQName names[2] = {"ab", "Status"};
  auto r = Zero<ZQGetListFieldNameReturn>();
  r.names = {2, names};
  Bytes fixed, inPlace;
  // The assignment compiles because the two version names stand for compatible records, so one
  // filled record can go through both codecs and the difference in the bytes is theirs alone.
  ZQGetListFieldNameReturn_G5a *asFixed = &r;
  ASSERT_TRUE(Encode(xdr_ZQGetListFieldNameReturn_G5a, asFixed, &fixed));
  ASSERT_TRUE(Encode(xdr_ZQGetListFieldNameReturn_G5b, &r, &inPlace));
  // As whole slots the two names take 256 bytes each and the image 100 + 4 + 512 + 4 = 620. As
  // strings they take 8 and 12 bytes and the image 128.
  EXPECT_EQ(fixed, Cat({Zeros(100), Word(2), Slot("ab", 255), Slot("Status", 255), Word(0)}));
  EXPECT_EQ(inPlace, Cat({Zeros(100), Word(2), Text("ab"), Text("Status"), Word(0)}));
  // Going through pointers lets the loop tell by address which image it holds and pick the codec
  // that wrote it; the two forms cannot be read by each other's codec.
  for (const Bytes *wire : {&fixed, &inPlace}) {
    auto back = Zero<ZQGetListFieldNameReturn>();
    ASSERT_TRUE(Decode(wire == &fixed ? xdr_ZQGetListFieldNameReturn_G5a
                                      : xdr_ZQGetListFieldNameReturn_G5b,
                       *wire, &back));
    ASSERT_EQ(back.names.count, 2u);
    // Compares the whole slot and not just the text, so the bytes behind the NUL must be zero as
    // well, as they are in the initialised names array.
    EXPECT_EQ(memcmp(back.names.items[1], names[1], sizeof(ZQName)), 0);
    // The G5b codec frees both copies, including the one decoded as G5a. In free mode the wire
    // form plays no part: what matters is the record in memory, and that is shared.
    Release(xdr_ZQGetListFieldNameReturn_G5b, &back);
  }
  // 255 characters do not fit an in-place slot
  const Bytes tooLong = Cat({Zeros(100), Word(1), Text(std::string(255, 'n')), Word(0)});
  // The NUL needs a byte of the slot too, so 254 characters are the most that go in. The same
  // image with one character less is accepted right after, which shows that the length is what
  // fails here.
  EXPECT_FALSE(DecodesWhole(*FindCodec("ZQGetListFieldNameReturn_G5b"), tooLong));
  EXPECT_TRUE(DecodesWhole(*FindCodec("ZQGetListFieldNameReturn_G5b"),
                           Cat({Zeros(100), Word(1), Text(std::string(254, 'n')), Word(0)})));
}

// The set and create arguments carry the caller's ZQFieldLimit coded as the generation before:
// character, enumeration and table names go as whole 255-byte slots.
TEST(FieldRecords, SetArgumentsCodeTheirLimitAsTheGenerationBefore) {
  // Pins the memory side: both arguments hold the current ZQFieldLimit, though the bytes below
  // follow an older layout. The newest read result sends the same character name as a plain
  // string, as the whole image of ZQGetFieldReturn_G5d further down shows, so one type has two
  // wire forms, chosen by the record that contains it.
  static_assert(std::is_same_v<decltype(ZQSetFieldArgs::limit), ZQFieldLimit>);
  static_assert(std::is_same_v<decltype(ZQCreateFieldArgs::limit), ZQFieldLimit>);
  ZQName enumNames[2] = {"low", "high"};
  struct Case {
    const char *what;
    ZQFieldLimit limit;
    Bytes wire;
  } cases[3];
  cases[0].what = "character";
  // The cases array starts uninitialised, and the limit holds a union. Clearing all of it makes
  // every member that is not set below travel as zero, so the expected bytes are fully determined.
  memset(&cases[0].limit, 0, sizeof(ZQFieldLimit));
  cases[0].limit.dataType = 4;
  {
    ZQCharLimit &c = cases[0].limit.u.character;
    c = {1, 2, 3, "pattern", const_cast<char *>("x*"), 4, 5, 6};
  }
  // 4 for the type, 12 for three numbers, 256 for the name slot, 8 for the text "x*" and 12 for
  // three more numbers: 292 bytes. The name goes whole, while the text next to it is an ordinary
  // counted string.
  cases[0].wire = Cat({Word(4), Word(1), Word(2), Word(3), Slot("pattern", 255), Text("x*"),
                       Word(4), Word(5), Word(6)});
  cases[1].what = "enumeration";
  memset(&cases[1].limit, 0, sizeof(ZQFieldLimit));
  cases[1].limit.dataType = 6;
  cases[1].limit.u.enumeration.style = 1;
  cases[1].limit.u.enumeration.u.names = {2, enumNames};
  // Style 1 selects the list of names. The image is type, style and count, then two slots of 256
  // bytes: 524 in all.
  cases[1].wire = Cat({Word(6), Word(1), Word(2), Slot("low", 255), Slot("high", 255)});
  cases[2].what = "table";
  memset(&cases[2].limit, 0, sizeof(ZQFieldLimit));
  cases[2].limit.dataType = 33;
  {
    ZQTableLimit &t = cases[2].limit.u.table;
    t.numberA = 8;
    t.numberB = 9;
    strcpy(t.schema, "Orders");
    strcpy(t.server, "srv");
    strcpy(t.secondSchema, "Lines");
  }
  // A word that stays zero lies between numberA and numberB. The 65-byte server slots are padded
  // to 68, and the second one, never filled, still goes whole, so the image is 16 + 256 + 68 + 256
  // + 68 = 664 bytes.
  cases[2].wire = Cat({Word(33), Word(8), Word(0), Word(9), Slot("Orders", 255), Slot("srv", 65),
                       Slot("Lines", 255), Slot("", 65)});
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto r = Zero<ZQSetFieldArgs>();
    r.formName = const_cast<char *>("F");
    r.mask = 32;
    // This copies the pointers, not what they point at: r shares its texts and names with the case
    // and the arrays above, and so is never released. The decoded copy below owns its memory.
    r.limit = c.limit;
    Bytes wire;
    ASSERT_TRUE(Encode(xdr_ZQSetFieldArgs, &r, &wire));
    // control, form name, id, new name, mask, mapping, three numbers, the value, the permissions
    const size_t at = 100 + 8 + 4 + 4 + 4 + 4 + 12 + 4 + 4;
    // The limit starts at byte 144. Behind it come 8 bytes of empty display list and four empty
    // members of 4, so the character case is 144 + 292 + 24 = 460 bytes. The size is asserted
    // before the slice below, because on a shorter image those iterators would run past the end.
    ASSERT_EQ(wire.size(), at + c.wire.size() + 8 + 4 * 4);
    EXPECT_EQ(Bytes(wire.begin() + at, wire.begin() + at + c.wire.size()), c.wire);
    auto back = Zero<ZQSetFieldArgs>();
    ASSERT_TRUE(Decode(xdr_ZQSetFieldArgs, wire, &back));
    Bytes again;
    // The decoded record has other addresses than r, so the two cannot be compared in memory.
    // Encoding it again and comparing the bytes covers every member; the switch below then checks
    // a few by name, in case both directions err alike.
    ASSERT_TRUE(Encode(xdr_ZQSetFieldArgs, &back, &again));
    EXPECT_EQ(again, wire);
    switch (c.limit.dataType) {
      case 4:
        EXPECT_STREQ(back.limit.u.character.name, "pattern");
        EXPECT_STREQ(back.limit.u.character.text, "x*");
        EXPECT_EQ(back.limit.u.character.numberF, 6u);
        break;
      case 6:
        ASSERT_EQ(back.limit.u.enumeration.u.names.count, 2u);
        EXPECT_STREQ(back.limit.u.enumeration.u.names.items[1], "high");
        break;
      default:
        EXPECT_STREQ(back.limit.u.table.secondSchema, "Lines");
        EXPECT_STREQ(back.limit.u.table.server, "srv");
    }
    // the interface's release of its copy takes what the decoder allocated
    FreeFieldLimit(&back.limit, 0);
    // With the type back at 0 the limit is a bare type word without members, so the Release of the
    // whole record below finds nothing in it to free a second time.
    EXPECT_EQ(back.limit.dataType, 0u);
    Release(xdr_ZQSetFieldArgs, &back);
  }
}

// The first and the newest version of each field family, every field set, against the whole
// wire image worked out from the tables.
TEST(FieldRecords, FirstAndNewestVersionsWhole) {
  char text[] = "x", help[] = "h", one[] = "F", name[] = "N", owner[] = "o";
  ZQPermissionItem perm[1] = {{3, 1}};
  // Two lists, an empty one and one with an item. The multiple read uses the first for
  // firstPermissions and the second, as permLists + 1, for permissions, so that mixing them up
  // changes the bytes.
  ZQPermissionList permLists[2] = {{0, nullptr}, {1, perm}};
  ZQPropertyValue prop[1] = {};
  prop[0].propertyId = 20;
  prop[0].value.kind = 2;
  prop[0].value.u.integer = 7;
  // A counted help text includes its NUL: length 2, the bytes 'h' and 0, then two of padding. The
  // creation below takes its help text as a string instead, so the same "h" goes there with length
  // 1.
  const Bytes counted = Cat({Word(2), {'h', 0, 0, 0}});

  auto g1 = Zero<ZQGetFieldReturn_G1>();
  strcpy(g1.fieldName, "Name");
  g1.dataType = 4;
  g1.option = 1;
  g1.createMode = 2;
  g1.defaultValue.kind = 2;
  g1.defaultValue.u.integer = -5;
  g1.firstPermissions = {1, perm};
  g1.limit.dataType = 4;
  g1.limit.u.character = {1, text};
  g1.display = {1, 2, -3, 4, 5};
  g1.helpText = {2, help};
  g1.timestamp = 1000;
  // In order: name slot, data type, option, create mode, the value (kind 2 and -5 as 0xFFFFFFFB),
  // one permission, the limit, five display numbers, help, time and the empty status list. That
  // makes 204 bytes, which agrees with the zeroed 176: 4 more for the integer, 8 for the
  // permission, 12 for the limit and 4 for the help text.
  EXPECT_EQ(Coded(xdr_ZQGetFieldReturn_G1, &g1),
            Cat({Zeros(88), Slot("Name", 31), Word(4), Word(1), Word(2), Word(2),
                 Word(0xFFFFFFFB), Word(1), Word(3), Word(1), Word(4), Word(1), Text("x"), Word(1),
                 Word(2), Word(0xFFFFFFFD), Word(4), Word(5), counted, Word(1000), Word(0)}));

  auto g5 = Zero<ZQGetFieldReturn_G5d>();
  strcpy(g5.fieldName, "Name");
  g5.mapping.kind = 2;
  g5.mapping.u.join = {1, 77};
  g5.dataType = 4;
  g5.option = 1;
  g5.createMode = 2;
  g5.fourth = 9;
  g5.defaultValue.kind = 4;
  g5.defaultValue.u.text = text;
  g5.permissions = {1, perm};
  g5.limit.dataType = 4;
  g5.limit.u.character = {1, 2, 3, "p", text, 4, 5, 6};
  g5.helpText = {2, help};
  g5.timestamp = 1000;
  strcpy(g5.owner, "o");
  g5.properties = {1, prop};
  // Name and owner are arrays in the record but go out as strings. The zero after the default
  // value "x" is the empty first permission list; the 1, 3, 1 behind it is the second one. The
  // image is 264 bytes, 88 more than the zeroed record.
  EXPECT_EQ(Coded(xdr_ZQGetFieldReturn_G5d, &g5),
            Cat({Zeros(100), Text("Name"), Word(2), Word(1), Word(77), Word(4), Word(1), Word(2),
                 Word(9), Word(4), Text("x"), Word(0), Word(1), Word(3), Word(1), Word(4), Word(1),
                 Word(2), Word(3), Text("p"), Text("x"), Word(4), Word(5), Word(6), Word(0), Word(0),
                 counted, Word(1000), Text("o"), Text(""), Word(0), Word(1), Word(20), Word(2),
                 Word(7), Word(0)}));

  // Fills the members that both versions have under the same names. It takes the record by
  // reference because the caller adds the mapping, owner and properties of the newest version and
  // then encodes that same record.
  auto create = [&](auto &c) {
    c.formName = one;
    c.fieldId = 9;
    c.idFlag = 1;
    c.fieldName = name;
    c.dataType = 2;
    c.option = 1;
    c.createMode = 1;
    c.limit.dataType = 2;
    c.limit.u.integer = {1, 10};
    c.helpText = help;
  };
  auto c1 = Zero<ZQCreateFieldArgs_G1>();
  create(c1);
  // Zeros(20) is the display record of this version, which is sent in full even when nothing in it
  // is set.
  EXPECT_EQ(Coded(xdr_ZQCreateFieldArgs_G1, &c1),
            Cat({Zeros(88), Text("F"), Word(9), Word(1), Text("N"), Word(2), Word(1), Word(1),
                 Word(0), Word(0), Word(2), Word(1), Word(10), Zeros(20), Text("h")}));

  auto c5 = Zero<ZQCreateFieldArgs_G5c>();
  create(c5);
  c5.mapping.kind = 1;
  c5.owner = owner;
  c5.properties = {1, prop};
  // The mapping of kind 1 is a single word between the new field's name and its data type 2, with
  // no join behind it. In place of the 20 display bytes of the first version stands an empty
  // display list of 8.
  EXPECT_EQ(Coded(xdr_ZQCreateFieldArgs_G5c, &c5),
            Cat({Zeros(100), Text("F"), Word(9), Word(1), Text("N"), Word(1), Word(2), Word(1),
                 Word(1), Word(0), Word(0), Word(0), Word(2), Word(1), Word(10), Word(0), Word(0),
                 Text("h"), Text("o"), Word(0), Word(1), Word(20), Word(2), Word(7)}));

  // one field in every list of the multiple read
  ZQFlagByte flag[1] = {1};
  ZQNumericId id[1] = {9};
  ZQName names[1] = {"a"}, owners[1] = {"o"};
  ZQLegacyName legacyNames[1] = {"a"}, legacyOwners[1] = {"o"};
  ZQFieldMapping mapping[1] = {};
  mapping[0].kind = 1;
  uint32_t two[1] = {2}, single[1] = {1}, three[1] = {3};
  ZQValue value[1] = {};
  ZQFieldLimit limit[1] = {};
  limit[0].dataType = 2;
  limit[0].u.integer = {0, 5};
  ZQDisplayInstanceList display[1] = {};
  ZQCountedString helpTexts[1] = {{0, nullptr}};
  ZQTimestamp time[1] = {7};
  ZQPropertyList props[1] = {{0, nullptr}};
  // Sets the lists whose element type is the same in both versions. Names, mappings, limits and
  // owners have older element types in G3a, so the two records get their own arrays for them
  // below.
  auto common = [&](auto &m) {
    m.flags = {1, flag};
    m.fieldIds = {1, id};
    m.dataTypes = {1, two};
    m.options = {1, single};
    m.createModes = {1, single};
    m.defaultValues = {1, value};
    m.firstPermissions = {1, permLists};
    m.displays = {1, display};
    m.helpTexts = {1, helpTexts};
    m.timestamps = {1, time};
  };
  auto m3 = Zero<ZQGetMultipleFieldsReturn_G3a>();
  common(m3);
  m3.names = {1, legacyNames};
  ZQFieldMappingV1 mappingV1[1] = {};
  mappingV1[0].kind = 1;
  m3.mappings = {1, mappingV1};
  ZQFieldLimitV4 limitV4[1] = {};
  limitV4[0].dataType = 2;
  limitV4[0].u.integer = {0, 5};
  m3.limits = {1, limitV4};
  m3.owners = {1, legacyOwners};
  // Every list sends its own count, so most fields show up as a pair: 1 and 1 for the flags, 1 and
  // 9 for the ids. The flag is a byte in memory and a word here. The limit is 1 and then 2, 0, 5,
  // the display 1 and then two zero words; the three closing zeros are lists left empty.
  EXPECT_EQ(Coded(xdr_ZQGetMultipleFieldsReturn_G3a, &m3),
            Cat({Zeros(140), Word(1), Word(1), Word(1), Word(9), Word(1), Slot("a", 31), Word(1),
                 Word(1), Word(1), Word(2), Word(1), Word(1), Word(1), Word(1), Word(1), Word(0),
                 Word(1), Word(0), Word(1), Word(2), Word(0), Word(5), Word(1), Word(0), Word(0),
                 Word(1), Word(0), Word(1), Word(7), Word(1), Slot("o", 31), Word(0), Word(0),
                 Word(0)}));

  auto m5 = Zero<ZQGetMultipleFieldsReturn_G5d>();
  common(m5);
  m5.names = {1, names};
  m5.mappings = {1, mapping};
  m5.fourths = {1, three};
  m5.permissions = {1, permLists + 1};
  m5.limits = {1, limit};
  m5.owners = {1, owners};
  m5.properties = {1, props};
  // Against G3a, the names and owners are now strings, and the fourths (1, 3) follow the create
  // modes. The permissions read 1, 1, 3, 1: one field, one item, group 3, level 1. An empty
  // property list for the one field comes before the empty status list.
  EXPECT_EQ(Coded(xdr_ZQGetMultipleFieldsReturn_G5d, &m5),
            Cat({Zeros(100), Word(1), Word(1), Word(1), Word(9), Word(1), Text("a"), Word(1),
                 Word(1), Word(1), Word(2), Word(1), Word(1), Word(1), Word(1), Word(1), Word(3),
                 Word(1), Word(0), Word(1), Word(0), Word(1), Word(1), Word(3), Word(1), Word(1),
                 Word(2), Word(0), Word(5), Word(1), Word(0), Word(0), Word(1), Word(0), Word(1),
                 Word(7), Word(1), Text("o"), Word(0), Word(0), Word(1), Word(0), Word(0)}));
}

// The first and the newest version of the smaller families, against whole images.
TEST(FieldRecords, FirstAndNewestOfTheSmallerFamilies) {
  char f[] = "F", r[] = "r", t[] = "t", v[] = "v";
  ZQNumericId ids[2] = {7, 8};
  ZQPropertyValue prop[1] = {};
  prop[0].propertyId = 20;
  prop[0].value.kind = 2;
  prop[0].value.u.integer = 7;
  const Bytes key = Cat({Text("F"), Word(9)});
  // Holds bytes, not records, because the versions have no type in common. The encoding is done
  // while the table is built, and the loop at the end just compares.
  struct Case {
    const char *name;
    Bytes wire, expected;
  };
  // This helper and the ones after it take a zeroed record by value and return its image, so no
  // state passes from one row to the next. The arrays they point into belong to the test and
  // outlive the calls.
  auto getArgs = [&](auto a, auto codec) {
    a.formName = f;
    a.fieldId = 9;
    a.mask = 1;
    return Coded(codec, &a);
  };
  auto deleteArgs = [&](auto a, auto codec) {
    a.formName = f;
    a.fieldId = 9;
    a.option = 1;
    return Coded(codec, &a);
  };
  auto created = [&](auto a, auto codec) {
    a.fieldId = 9;
    return Coded(codec, &a);
  };
  auto idList = [&](auto a, auto codec) {
    a.ids = {2, ids};
    return Coded(codec, &a);
  };
  auto multiple = [&](auto a, auto codec) {
    a.formName = f;
    a.fieldIds = {1, ids};
    a.mask = 5;
    return Coded(codec, &a);
  };
  auto listField1 = Zero<ZQGetListFieldArgs_G1>();
  listField1.formName = f;
  listField1.timestamp = 1000;
  auto listName2 = Zero<ZQGetListFieldNameArgs_G2>();
  listName2.name = f;
  auto listName5 = Zero<ZQGetListFieldNameArgs_G5b>();
  listName5.name = f;
  listName5.properties = {1, prop};
  ZQLegacyName legacyNames[1] = {"ab"};
  auto nameReturn2 = Zero<ZQGetListFieldNameReturn_G2>();
  nameReturn2.names = {1, legacyNames};
  auto rev5a = Zero<ZQRevisionObjectArgs_G5a>();
  rev5a.name = r;
  rev5a.text = t;
  rev5a.number = -1;
  auto rev5v = Zero<ZQRevisionObjectArgs_G5v>();
  rev5v.name = r;
  rev5v.timestamp = 5;
  rev5v.number = 7;
  ZQRevisionItem items[1] = {};
  items[0].firstId = 3;
  strcpy(items[0].name, "i");
  items[0].number = -2;
  items[0].text = t;
  ZQRevision revisions[1] = {};
  revisions[0].firstId = 1;
  revisions[0].secondId = 2;
  strcpy(revisions[0].name, "v");
  revisions[0].time = 3;
  // One counted byte without a NUL. On the wire that cannot be told from a one-character string,
  // so the expected image uses Text("v") for the content as well as for the name.
  revisions[0].content = {1, v};
  revisions[0].items = {1, items};
  auto revReturn = Zero<ZQRevisionObjectReturn_G5c>();
  revReturn.revisions = {1, revisions};
  const Case cases[] = {
      {"ZQGetFieldArgs_G1", getArgs(Zero<ZQGetFieldArgs_G1>(), xdr_ZQGetFieldArgs_G1),
       Cat({Zeros(88), key, Word(1)})},
      {"ZQGetFieldArgs_G5", getArgs(Zero<ZQGetFieldArgs_G5>(), xdr_ZQGetFieldArgs_G5),
       Cat({Zeros(100), key, Word(1)})},
      {"ZQDeleteFieldArgs_G1", deleteArgs(Zero<ZQDeleteFieldArgs_G1>(), xdr_ZQDeleteFieldArgs_G1),
       Cat({Zeros(88), key, Word(1)})},
      {"ZQDeleteFieldArgs_G5", deleteArgs(Zero<ZQDeleteFieldArgs_G5>(), xdr_ZQDeleteFieldArgs_G5),
       Cat({Zeros(100), key, Word(1)})},
      {"ZQCreateFieldReturn_G1",
       created(Zero<ZQCreateFieldReturn_G1>(), xdr_ZQCreateFieldReturn_G1),
       Cat({Zeros(88), Word(9), Word(0)})},
      {"ZQCreateFieldReturn_G5",
       created(Zero<ZQCreateFieldReturn_G5>(), xdr_ZQCreateFieldReturn_G5),
       Cat({Zeros(100), Word(9), Word(0)})},
      {"ZQIdListReturn_G1", idList(Zero<ZQIdListReturn_G1>(), xdr_ZQIdListReturn_G1),
       Cat({Zeros(88), Word(2), Word(7), Word(8), Word(0)})},
      {"ZQIdListReturn2_G5", idList(Zero<ZQIdListReturn2_G5>(), xdr_ZQIdListReturn2_G5),
       Cat({Zeros(100), Word(2), Word(7), Word(8), Word(0)})},
      {"ZQGetMultipleFieldsArgs_G5",
       multiple(Zero<ZQGetMultipleFieldsArgs_G5>(), xdr_ZQGetMultipleFieldsArgs_G5),
       Cat({Zeros(100), Text("F"), Word(1), Word(7), Word(5), Word(0)})},
      {"ZQGetListFieldArgs_G1", Coded(xdr_ZQGetListFieldArgs_G1, &listField1),
       Cat({Zeros(88), Text("F"), Word(1000)})},
      {"ZQGetListFieldNameArgs_G2", Coded(xdr_ZQGetListFieldNameArgs_G2, &listName2),
       Cat({Zeros(100), Text("F")})},
      {"ZQGetListFieldNameArgs_G5b", Coded(xdr_ZQGetListFieldNameArgs_G5b, &listName5),
       Cat({Zeros(100), Text("F"), Word(1), Word(20), Word(2), Word(7)})},
      {"ZQGetListFieldNameReturn_G2", Coded(xdr_ZQGetListFieldNameReturn_G2, &nameReturn2),
       Cat({Zeros(100), Word(1), Slot("ab", 31), Word(0)})},
      {"ZQRevisionObjectArgs_G5a", Coded(xdr_ZQRevisionObjectArgs_G5a, &rev5a),
       Cat({Zeros(100), Text("r"), Text("t"), Word(0), Word(0), Word(0xFFFFFFFF)})},
      {"ZQRevisionObjectArgs_G5v", Coded(xdr_ZQRevisionObjectArgs_G5v, &rev5v),
       Cat({Zeros(100), Text("r"), Word(5), Word(7)})},
      // ids, in-place name, time, content, properties, then the item: ids, name, number, text
      {"ZQRevisionObjectReturn_G5c", Coded(xdr_ZQRevisionObjectReturn_G5c, &revReturn),
       Cat({Zeros(100), Word(1), Word(1), Word(2), Text("v"), Word(3), Text("v"), Word(0),
            Word(1), Word(3), Word(0), Text("i"), Word(0xFFFFFFFE), Text("t"), Word(0)})},
  };
  // EXPECT together with the name reports every version that differs, not just the first.
  for (const Case &c : cases) EXPECT_EQ(c.wire, c.expected) << c.name;
}

// Revision records code a number declared int or u32 as the same four bytes.
TEST(RevisionRecords, SignednessDoesNotShowOnTheWire) {
  auto s = Zero<ZQRevisionObjectArgs_G5s>();
  s.name = const_cast<char *>("r");
  s.timestamp = 1;
  s.value = -1;
  s.number = 2;
  auto t = Zero<ZQRevisionObjectArgs_G5t>();
  t.name = s.name;
  t.timestamp = 1;
  t.value = -1;
  t.number = 2;
  // Guards the point of the test: if the two names were one type, equal bytes would say nothing
  // about int against u32.
  static_assert(!std::is_same_v<ZQRevisionObjectArgs_G5s, ZQRevisionObjectArgs_G5t>);
  Bytes a, b;
  ASSERT_TRUE(Encode(xdr_ZQRevisionObjectArgs_G5s, &s, &a));
  ASSERT_TRUE(Encode(xdr_ZQRevisionObjectArgs_G5t, &t, &b));
  EXPECT_EQ(a, Cat({Zeros(100), Text("r"), Word(1), Word(0xFFFFFFFF), Word(2)}));
  // 100 for control, 8 for the name "r", then three words of 4.
  EXPECT_EQ(a.size(), 120u);
  EXPECT_EQ(a, b);
  auto back = Zero<ZQRevisionObjectArgs_G5t>();
  // The last word is above the range of a signed int, and the value must come back from the u32
  // member with its top bit intact.
  Bytes large = Cat({Zeros(100), Text("r"), Word(1), Word(0xFFFFFFFF), Word(0xFFFFFFFE)});
  ASSERT_TRUE(Decode(xdr_ZQRevisionObjectArgs_G5t, large, &back));
  EXPECT_EQ(back.number, 0xFFFFFFFEu);
  Release(xdr_ZQRevisionObjectArgs_G5t, &back);
}

// Works on the table of codecs and not on a list of types, so a new version of these arguments is
// picked up by itself, provided that its name keeps the prefix. The prefix is 21 characters long,
// and the results, which store their names differently, do not match it.
TEST(RevisionRecords, NamesAboveTheirMaximumFailEveryRecord) {
  std::string n255(255, 'n'), n256(256, 'n');
  size_t args = 0;
  for (const zq::gen::CodecInfo &c : zq::gen::RecordsCodecs()) {
    if (strncmp(c.name, "ZQRevisionObjectArgs_", 21) != 0) continue;
    SCOPED_TRACE(c.name);
    ++args;
    // every argument record has its name right after the control record
    std::vector<char> record(c.size, 0);
    // The record is raw zeroed memory of the size the table gives. The offset is taken from G5e
    // but applied to every version, which holds only while the name directly follows the same
    // control record in all of them. A version with a member in between would have another member
    // overwritten with this pointer.
    char **name = reinterpret_cast<char **>(record.data() + offsetof(ZQRevisionObjectArgs_G5e, name));
    // Much larger than any of these records with a 256-character name, so that a refused encoding
    // is due to the length and not to lack of room.
    std::vector<char> buf(4096);
    for (std::string *n : {&n255, &n256}) {
      *name = n->data();
      XDR x;
      zq_xdrmem_create(&x, buf.data(), static_cast<u_int>(buf.size()), XDR_ENCODE, nullptr);
      // The loop runs over addresses, so this expects success for the 255-character string and
      // failure for the other.
      EXPECT_EQ(c.codec(&x, record.data()), n == &n255);
    }
  }
  // Keeps the loop from passing without having tested anything, and has to be raised when a
  // version is added: G5a to G5v are 22.
  EXPECT_EQ(args, 22u);
  // the results hold names in place: at most 254 characters
  const Bytes object = Cat({Word(0), Text(n255)});  // id, name
  // The first result holds the object itself; the other two hold a list, hence the count word 1 in
  // front of theirs. G5c also has two ids before the name where the object has one.
  EXPECT_FALSE(DecodesWhole(*FindCodec("ZQRevisionObjectReturn_G5a"), Cat({Zeros(100), object})));
  EXPECT_FALSE(
      DecodesWhole(*FindCodec("ZQRevisionObjectReturn_G5b"), Cat({Zeros(100), Word(1), object})));
  EXPECT_FALSE(DecodesWhole(*FindCodec("ZQRevisionObjectReturn_G5c"),
                            Cat({Zeros(100), Word(1), Word(0), Word(0), Text(n255)})));
  // a whole revision of the newest list: two ids, name, time, content, properties, items
  EXPECT_TRUE(DecodesWhole(*FindCodec("ZQRevisionObjectReturn_G5c"),
                           Cat({Zeros(100), Word(1), Word(0), Word(0), Text(std::string(254, 'n')),
                                Word(0), Word(0), Word(0), Word(0), Word(0)})));
}

// A decoded object with its revisions releases everything it allocated (the leak checker sees the
// rest) and nulls what it released; name slots are left alone.
TEST(RevisionRecords, DecodedObjectReleasesWhole) {
  // Many members point at this one text. Encoding only reads it, while decoding gives every member
  // memory of its own, so back is released and r is not.
  char text[] = "item text";
  char content[] = {'a', 'b', 'c'};
  ZQRevisionItem items[2] = {};
  items[0].firstId = 1;
  strcpy(items[0].name, "i0");
  items[0].text = text;
  items[1].text = text;
  ZQRevision revisions[1] = {};
  strcpy(revisions[0].name, "rev");
  revisions[0].content = {3, content};
  revisions[0].items = {2, items};
  ZQPropertyValue props[1] = {};
  props[0].propertyId = 5;
  // A text value, so that the property list holds an allocation inside an allocation; an integer
  // value would leave that path of the release untried.
  props[0].value.kind = 4;
  props[0].value.u.text = text;
  auto r = Zero<ZQRevisionObjectReturn_G5a>();
  r.object.id = 77;
  strcpy(r.object.name, "obj");
  strcpy(r.object.owner, "me");
  r.object.content = {3, content};
  r.object.properties = {1, props};
  // Copies the struct with its pointers, so the single revision and the one in the list share
  // their content and items here. After decoding they are separate, and both have to be released.
  r.object.revision = revisions[0];
  r.object.revisions = {1, revisions};
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQRevisionObjectReturn_G5a, &r, &wire));
  auto back = Zero<ZQRevisionObjectReturn_G5a>();
  ASSERT_TRUE(Decode(xdr_ZQRevisionObjectReturn_G5a, wire, &back));
  ASSERT_EQ(back.object.revisions.count, 1u);
  ASSERT_EQ(back.object.revisions.items[0].items.count, 2u);
  EXPECT_STREQ(back.object.revisions.items[0].items.items[0].text, "item text");
  EXPECT_STREQ(back.object.revision.name, "rev");
  Release(xdr_ZQRevisionObjectReturn_G5a, &back);
  // Name and owner are arrays inside the record, with nothing to free, and so they keep their
  // text. Pointers are nulled and the list count goes back to 0, so the released record shows no
  // stale items.
  EXPECT_STREQ(back.object.name, "obj");
  EXPECT_STREQ(back.object.owner, "me");
  EXPECT_EQ(back.object.content.bytes, nullptr);
  EXPECT_EQ(back.object.properties.items, nullptr);
  EXPECT_EQ(back.object.revision.items.items, nullptr);
  EXPECT_EQ(back.object.revisions.items, nullptr);
  EXPECT_EQ(back.object.revisions.count, 0u);
}

}  // namespace
