// Call-context records and the generic call records, against sizes and bytes worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "model/xdrregistry.h"
#include "record_support.h"
#include "records/records.h"
#include "rpcrt/zqxdr.h"
#include "support/xdr_memory.h"

namespace {

using zq::test::mem::Bytes;
using zq::test::mem::Decode;
using zq::test::mem::Encode;
using zq::test::mem::Release;
using zq::test::mem::Word;
using zq::test::rec::Cat;
using zq::test::rec::DecodesWhole;
using zq::test::rec::FindCodec;

// Encodes an all-zero record and hands back the number of bytes written, so one call checks both
// content and size. The byte comparison uses the output's own length, which means it only proves
// that every byte is zero; the caller still has to compare the returned size. The EXPECT checks
// don't stop the function, so it returns a size even after a failed encode.
template <class T>
size_t ZeroedSize(bool_t (*codec)(XDR *, T *)) {
  T record;
  memset(&record, 0, sizeof record);
  Bytes out;
  EXPECT_TRUE(Encode(codec, &record, &out));
  EXPECT_EQ(out, Bytes(out.size(), 0));
  return out.size();
}

TEST(CallContextRecords, ZeroedRecordsTakeTheirGenerationsSize) {
  // V1: 4 + 4 + 32 + 32 + 16; V2 adds three words; V3 a byte list (type, count), nine words and
  // a time; V4 and the current one are worked out field by field from the record tables.
  EXPECT_EQ(ZeroedSize(xdr_ZQCallContextRecordV1), 88u);
  EXPECT_EQ(ZeroedSize(xdr_ZQCallContextRecordV2), 100u);
  EXPECT_EQ(ZeroedSize(xdr_ZQCallContextRecordV3), 140u);
  EXPECT_EQ(ZeroedSize(xdr_ZQCallContextRecordV4), 184u);
  // 25 words of 4 bytes: two numbers, two texts, byte list type and count, a third text, six more
  // texts, four numbers, a property list, a second time, five numbers and a flag. The next test
  // spells out the same order.
  EXPECT_EQ(ZeroedSize(xdr_ZQCallContextRecord), 100u);
  // Six null texts, each sent as just a zero length word: 6 * 4 = 24.
  EXPECT_EQ(ZeroedSize(xdr_ZQCallContextStrings), 24u);
}

TEST(CallContextRecords, NullTextsTravelEmptyAndComeBackAllocated) {
  ZQCallContextRecord r;
  memset(&r, 0, sizeof r);
  r.firstNumber = 7;
  r.time = 1000;
  // The text is a string literal, so this record must only be encoded and never passed to Release.
  // The decoded copy below is the one that owns its memory.
  r.strings.textB = const_cast<char *>("en");
  r.flag = 1;
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQCallContextRecord, &r, &wire));
  Bytes expected;
  auto add = [&](const Bytes &b) { expected.insert(expected.end(), b.begin(), b.end()); };
  add(Word(7));
  add(Word(1000));
  add(Word(0));  // first text
  add(Word(0));  // second text
  add(Word(0));  // byte list type
  add(Word(0));  // byte list count
  add(Word(0));  // third text
  add(Word(0));  // text A
  // "en" goes out as length 2, then its two bytes and two zero bytes to reach a 4-byte boundary.
  // That makes this record 104 bytes, 4 more than a zeroed one.
  add(Word(2));
  add({'e', 'n', 0, 0});
  for (int i = 0; i < 4; ++i) add(Word(0));  // text C to F
  for (int i = 0; i < 4; ++i) add(Word(0));  // numbers
  add(Word(0));                              // property list
  add(Word(0));                              // second time
  for (int i = 0; i < 5; ++i) add(Word(0));  // numbers
  add(Word(1));                              // flag
  EXPECT_EQ(wire, expected);

  ZQCallContextRecord echo;
  // Decoding allocates a text only where its pointer is null, so the target has to be cleared
  // first; leftover stack values would be taken for buffers to write into.
  memset(&echo, 0, sizeof echo);
  ASSERT_TRUE(Decode(xdr_ZQCallContextRecord, wire, &echo));
  for (char *t : {echo.firstName, echo.secondName, echo.thirdName, echo.strings.textA,
                  echo.strings.textC, echo.strings.textF}) {
    // ASSERT rather than EXPECT, because the comparison after it needs a real string.
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, "");
  }
  EXPECT_STREQ(echo.strings.textB, "en");
  Release(xdr_ZQCallContextRecord, &echo);
  EXPECT_EQ(echo.firstName, nullptr);
  EXPECT_EQ(echo.strings.textB, nullptr);
}

// Every version of the generic families: a zeroed record is its generation's control record (88,
// 100, 140, 184 or 100 bytes) and a zero unit per field after it.
struct Version {
  // Must match the registered codec name. The part before the last underscore is the family and
  // the digit after "_G" is the generation; both are cut out of this string by the code below.
  const char *name;
  size_t zeroed;
  u_int nameMax;  // 0: no name argument right after the control record
  int status;     // 0: no status list; 1: the one-text entries of generations 1 and 2; 3: the newer
};
// Example: ZQDeleteByNameArgs_G5b is 100 for the control record plus 4 each for the name length,
// the option and two empty texts, giving 116. A new version of a listed family needs a row here,
// or the count check in the test fails.
const Version kVersions[] = {
    {"ZQStatusReturn_G1", 92, 0, 1},
    {"ZQStatusReturn_G2", 104, 0, 1},
    {"ZQStatusReturn_G3", 144, 0, 3},
    {"ZQStatusReturn_G4", 188, 0, 3},
    {"ZQStatusReturn_G5", 104, 0, 3},
    {"ZQNameArgs_G1", 92, 31, 0},
    {"ZQNameArgs_G2", 104, 31, 0},
    {"ZQNameArgs_G3a", 144, 31, 0},
    {"ZQNameArgs_G3b", 144, 255, 0},
    {"ZQNameArgs_G4", 188, 255, 0},
    {"ZQNameArgs_G5", 104, 255, 0},
    {"ZQGetByNameArgs_G1", 96, 31, 0},
    {"ZQGetByNameArgs_G2", 108, 31, 0},
    {"ZQGetByNameArgs_G3a", 148, 31, 0},
    {"ZQGetByNameArgs_G3b", 148, 255, 0},
    {"ZQGetByNameArgs_G4", 192, 255, 0},
    {"ZQGetByNameArgs_G5", 108, 255, 0},
    {"ZQGetMultipleByNamesArgs_G3", 152, 0, 0},
    {"ZQGetMultipleByNamesArgs_G4", 196, 0, 0},
    {"ZQGetMultipleByNamesArgs_G5a", 112, 0, 0},
    {"ZQGetMultipleByNamesArgs_G5b", 112, 0, 0},
    {"ZQDeleteByNameArgs_G3", 148, 255, 0},
    {"ZQDeleteByNameArgs_G4", 192, 255, 0},
    {"ZQDeleteByNameArgs_G5a", 108, 255, 0},
    {"ZQDeleteByNameArgs_G5b", 116, 255, 0},
    {"ZQTimestampArgs_G1", 92, 0, 0},
    {"ZQTimestampArgs_G2", 104, 0, 0},
    {"ZQTimestampArgs_G3", 144, 0, 0},
    {"ZQTimestampArgs_G4", 188, 0, 0},
    {"ZQTimestampArgs_G5", 104, 0, 0},
    {"ZQNameListReturn_G1", 96, 0, 1},
    {"ZQNameListReturn_G2", 108, 0, 1},
    {"ZQNameListReturn_G3a", 148, 0, 3},
    {"ZQNameListReturn_G3b", 148, 0, 3},
    {"ZQNameListReturn_G4", 192, 0, 3},
    {"ZQNameListReturn_G5a", 108, 0, 3},
    {"ZQNameListReturn_G5b", 108, 0, 3},
    {"ZQByteStringListReturn_G3", 148, 0, 3},
    {"ZQByteStringListReturn_G4", 192, 0, 3},
    {"ZQByteStringListReturn_G5", 108, 0, 3},
};

// Steps over the underscore and the 'G' to the generation digit: "ZQNameArgs_G3a" gives '3', hence
// 140. A trailing letter is ignored, since a and b variants share a control record. The name must
// contain an underscore, as strrchr would otherwise return null.
size_t ControlSize(const char *name) {
  const char *label = strrchr(name, '_') + 2;
  switch (label[0]) {
    case '1':
      return 88;
    case '2':
      return 100;
    case '3':
      return 140;
    case '4':
      return 184;
    // Generation 5 lands here. Its control record has the same size as generation 2, though not
    // the same layout.
    default:
      return 100;
  }
}

TEST(GenericRecords, EveryVersionByControlFieldsAndStatusList) {
  // Builds the family from the characters before the last underscore, so "ZQNameArgs_G3a" becomes
  // "ZQNameArgs". It can't be called on a name without one.
  auto family = [](const char *name) { return std::string(name, strrchr(name, '_')); };
  std::set<std::string> families;
  for (const Version &v : kVersions) families.insert(family(v.name));
  size_t versions = 0;
  // Counts the registered codecs that belong to a family in the table. The strchr test has to come
  // first, because it keeps names without an underscore away from family().
  for (const zq::gen::CodecInfo &c : zq::gen::RecordsCodecs())
    versions += strchr(c.name, '_') != nullptr && families.count(family(c.name)) != 0;
  EXPECT_EQ(versions, std::size(kVersions)) << "a version is missing from the table";
  for (const Version &v : kVersions) {
    SCOPED_TRACE(v.name);
    const zq::gen::CodecInfo *found = FindCodec(v.name);
    ASSERT_NE(found, nullptr);
    const zq::gen::CodecInfo &c = *found;
    // The registry gives the record's size, so one zeroed byte buffer can stand in for any record
    // type. 4096 bytes leaves ample room for the largest zeroed record, 196.
    std::vector<char> record(c.size, 0), buf(4096);
    XDR x;
    zq_xdrmem_create(&x, buf.data(), static_cast<u_int>(buf.size()), XDR_ENCODE, nullptr);
    ASSERT_TRUE(c.codec(&x, record.data()));
    EXPECT_EQ(xdr_getpos(&x), v.zeroed);
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + xdr_getpos(&x)), Bytes(v.zeroed, 0));

    const Bytes control(ControlSize(v.name), 0);
    // The 4 bytes taken off are the name's length word. For ZQGetByNameArgs_G1 that leaves 96 - 88
    // - 4 = 4, the mask.
    const Bytes rest(v.zeroed - control.size() - 4, 0);  // the fields after the first
    if (v.nameMax != 0) {
      // Tries the longest allowed name and one byte more, for instance 31 accepted and 32 refused.
      for (u_int n : {v.nameMax, v.nameMax + 1}) {
        Bytes name(n, 'n');
        // Pads to a multiple of 4, so 31 becomes 32 and 255 becomes 256. The length word keeps the
        // unpadded n, so a refusal comes from the limit and not from malformed input.
        name.resize((n + 3) & ~3u, 0);
        EXPECT_EQ(DecodesWhole(c, Cat({control, Word(n), name, rest})), n <= v.nameMax) << n;
      }
    }
    if (v.status != 0) {
      // one entry {2, 302, "m"}, followed by an empty detail in the newer form
      const Bytes names(v.zeroed - control.size() - 4, 0);
      // 20 bytes: the entry count, the two numbers, the text length, and 'm' with three bytes of
      // padding.
      const Bytes older = Cat({Word(1), Word(2), Word(302), Word(1), Bytes{'m', 0, 0, 0}});
      const Bytes newer = Cat({older, Word(0)});
      // Each version must accept exactly one of the two forms. The older entry lacks the detail a
      // newer codec reads, while the newer one has a word left over for an older codec.
      EXPECT_EQ(DecodesWhole(c, Cat({control, names, older})), v.status == 1);
      EXPECT_EQ(DecodesWhole(c, Cat({control, names, newer})), v.status == 3);
    }
  }
}

TEST(GenericRecords, FieldsFollowTheControlRecord) {
  ZQGetByNameArgs args;
  memset(&args, 0, sizeof args);
  args.name = const_cast<char *>("ab");
  args.mask = 0x41;
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQGetByNameArgs, &args, &wire));
  ASSERT_EQ(wire.size(), 100u + 8u + 4u);
  // The name takes a length of 2 and four padded bytes, then the mask follows as a big-endian
  // word.
  EXPECT_EQ(Bytes(wire.begin() + 100, wire.end()),
            (Bytes{0, 0, 0, 2, 'a', 'b', 0, 0, 0, 0, 0, 0x41}));

  ZQStatusReturn_G5 status;
  memset(&status, 0, sizeof status);
  EXPECT_TRUE(Encode(xdr_ZQStatusReturn_G5, &status, &wire));
  EXPECT_EQ(wire.size(), 104u);
  ZQStatusReturn_G1 old;
  memset(&old, 0, sizeof old);
  EXPECT_TRUE(Encode(xdr_ZQStatusReturn_G1, &old, &wire));
  EXPECT_EQ(wire.size(), 92u);

  // the interface's delete leaves both trailing texts null: they travel as empty strings
  ZQDeleteByNameArgs del;
  memset(&del, 0, sizeof del);
  del.name = const_cast<char *>("F");
  del.option = 2;
  ASSERT_TRUE(Encode(xdr_ZQDeleteByNameArgs, &del, &wire));
  EXPECT_EQ(Bytes(wire.begin() + 100, wire.end()),
            (Bytes{0, 0, 0, 1, 'F', 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
  ZQDeleteByNameArgs_G5a older;
  memset(&older, 0, sizeof older);
  older.name = del.name;
  older.option = 2;
  ASSERT_TRUE(Encode(xdr_ZQDeleteByNameArgs_G5a, &older, &wire));
  // This variant ends at the option, so it is 8 bytes shorter than the current one, which adds two
  // empty texts.
  EXPECT_EQ(wire.size(), 100u + 8u + 4u);
}

TEST(GenericRecords, NameMaximaFollowTheVersion) {
  std::string n31(31, 'a'), n32(32, 'a'), n255(255, 'a'), n256(256, 'a');
  struct Case {
    const char *what;
    std::string *name;
    bool g3a, g3b;
  } cases[] = {{"31", &n31, true, true},
               {"32", &n32, false, true},
               {"255", &n255, false, true},
               {"256", &n256, false, false}};
  for (const Case &c : cases) {
    ZQGetByNameArgs_G3a a;
    memset(&a, 0, sizeof a);
    a.name = c.name->data();
    a.mask = 1;
    Bytes wire;
    EXPECT_EQ(Encode(xdr_ZQGetByNameArgs_G3a, &a, &wire), c.g3a) << c.what;
    if (!c.g3a) {
      EXPECT_EQ(wire.size(), 140u) << "stops at the name: neither it nor the mask is written";
    }
    // Same fields and the same name pointer; only the codec, and with it the limit, differs.
    // Neither record is released, because the name belongs to the strings above.
    ZQGetByNameArgs_G3b b = a;
    // Replaces the contents of wire, so the decode below gets a complete message. With 32
    // characters the G3b codec writes it and the G3a codec must refuse it. At 256 there is no
    // complete message, so that step is skipped.
    EXPECT_EQ(Encode(xdr_ZQGetByNameArgs_G3b, &b, &wire), c.g3b) << c.what;
    // decoding holds the same limits
    if (c.g3b) {
      ZQGetByNameArgs_G3a d;
      memset(&d, 0, sizeof d);
      EXPECT_EQ(Decode(xdr_ZQGetByNameArgs_G3a, wire, &d), c.g3a) << c.what;
      // Needed after a failed decode too, since fields read before the name may already have been
      // allocated.
      Release(xdr_ZQGetByNameArgs_G3a, &d);
    }
  }
}

TEST(GenericRecords, StatusListsOfTheGenerations) {
  // a generation-2 result carries one text per entry, a generation-3 one text and detail
  ZQStatusEntryV1 e1[1] = {{2, 302, const_cast<char *>("m")}};
  ZQNameListReturn_G2 r2;
  memset(&r2, 0, sizeof r2);
  r2.status = {1, e1};
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQNameListReturn_G2, &r2, &wire));
  EXPECT_EQ(wire.size(), 100u + 4u + 4u + 12u + 4u);
  ZQNameListReturn_G3a r3;
  memset(&r3, 0, sizeof r3);
  // Cutting off the 100-byte control record leaves 24 of the 124 bytes, far less than the 140 a V3
  // control needs.
  ASSERT_FALSE(Decode(xdr_ZQNameListReturn_G3a, Bytes(wire.begin() + 100, wire.end()),
                      &r3));  // too short for a V3 control
  Release(xdr_ZQNameListReturn_G3a, &r3);

  // names in place in G5b; the same memory as G5a, whose slots travel whole
  ZQAccountName names[2] = {"owner", "x"};
  ZQNameListReturn r;
  memset(&r, 0, sizeof r);
  r.names = {2, names};
  ASSERT_TRUE(Encode(xdr_ZQNameListReturn, &r, &wire));
  // "owner" takes a length word and 8 padded bytes, "x" a length word and 4. The last word is the
  // empty status list.
  EXPECT_EQ(wire.size(), 100u + 4u + (4u + 8u) + (4u + 4u) + 4u);
  Bytes fixed;
  // The assignment needs no cast, so both codecs can encode the very same record; only the wire
  // form differs.
  ZQNameListReturn_G5a *asFixed = &r;
  ASSERT_TRUE(Encode(xdr_ZQNameListReturn_G5a, asFixed, &fixed));
  // Each name fills its whole 256-byte slot with no length word, giving 620 bytes against 128
  // above.
  EXPECT_EQ(fixed.size(), 100u + 4u + 2 * 256u + 4u);
  ZQNameListReturn back;
  memset(&back, 0, sizeof back);
  ASSERT_TRUE(Decode(xdr_ZQNameListReturn, wire, &back));
  EXPECT_STREQ(back.names.items[0], "owner");
  Release(xdr_ZQNameListReturn, &back);
  // Release clears the count along with the pointer, so the record reads as an empty list instead
  // of two names at a null address.
  EXPECT_EQ(back.names.items, nullptr);
  EXPECT_EQ(back.names.count, 0u);
}

}  // namespace
