// Call-context records and the generic call records, against sizes and bytes worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "records/records.h"
#include "rpcrt/zqxdr.h"

namespace {

using Bytes = std::vector<unsigned char>;

template <class T>
bool Encode(bool_t (*codec)(XDR *, T *), T *object, Bytes *out) {
  std::vector<char> buf(1 << 16);
  XDR x;
  zq_xdrmem_create(&x, buf.data(), static_cast<u_int>(buf.size()), XDR_ENCODE, nullptr);
  bool ok = codec(&x, object);
  out->assign(buf.begin(), buf.begin() + xdr_getpos(&x));
  return ok;
}

template <class T>
bool Decode(bool_t (*codec)(XDR *, T *), const Bytes &in, T *object) {
  std::vector<char> buf(in.begin(), in.end());
  XDR x;
  zq_xdrmem_create(&x, buf.data(), static_cast<u_int>(buf.size()), XDR_DECODE, nullptr);
  return codec(&x, object);
}

template <class T>
void Release(bool_t (*codec)(XDR *, T *), T *object) {
  XDR x;
  zq_xdrmem_create(&x, nullptr, 0, XDR_FREE, nullptr);
  codec(&x, object);
}

template <class T>
size_t ZeroedSize(bool_t (*codec)(XDR *, T *)) {
  T record;
  memset(&record, 0, sizeof record);
  Bytes out;
  EXPECT_TRUE(Encode(codec, &record, &out));
  EXPECT_EQ(out, Bytes(out.size(), 0));
  return out.size();
}

Bytes Word(uint32_t v) {
  return {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
          static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}

TEST(CallContextRecords, ZeroedRecordsTakeTheirGenerationsSize) {
  // V1: 4 + 4 + 32 + 32 + 16; V2 adds three words; V3 a byte list (type, count), nine words and
  // a time; V4 and the current one are worked out field by field in the Part.
  EXPECT_EQ(ZeroedSize(xdr_ZQCallContextRecordV1), 88u);
  EXPECT_EQ(ZeroedSize(xdr_ZQCallContextRecordV2), 100u);
  EXPECT_EQ(ZeroedSize(xdr_ZQCallContextRecordV3), 140u);
  EXPECT_EQ(ZeroedSize(xdr_ZQCallContextRecordV4), 184u);
  EXPECT_EQ(ZeroedSize(xdr_ZQCallContextRecord), 100u);
  EXPECT_EQ(ZeroedSize(xdr_ZQCallContextStrings), 24u);
}

TEST(CallContextRecords, NullTextsTravelEmptyAndComeBackAllocated) {
  ZQCallContextRecord r;
  memset(&r, 0, sizeof r);
  r.firstNumber = 7;
  r.time = 1000;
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
  memset(&echo, 0, sizeof echo);
  ASSERT_TRUE(Decode(xdr_ZQCallContextRecord, wire, &echo));
  for (char *t : {echo.firstName, echo.secondName, echo.thirdName, echo.strings.textA,
                  echo.strings.textC, echo.strings.textF}) {
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, "");
  }
  EXPECT_STREQ(echo.strings.textB, "en");
  Release(xdr_ZQCallContextRecord, &echo);
  EXPECT_EQ(echo.firstName, nullptr);
  EXPECT_EQ(echo.strings.textB, nullptr);
}

TEST(GenericRecords, FieldsFollowTheControlRecord) {
  ZQGetByNameArgs args;
  memset(&args, 0, sizeof args);
  args.name = const_cast<char *>("ab");
  args.mask = 0x41;
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQGetByNameArgs, &args, &wire));
  ASSERT_EQ(wire.size(), 100u + 8u + 4u);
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
    ZQGetByNameArgs_G3b b = a;
    EXPECT_EQ(Encode(xdr_ZQGetByNameArgs_G3b, &b, &wire), c.g3b) << c.what;
    // decoding holds the same limits
    if (c.g3b) {
      ZQGetByNameArgs_G3a d;
      memset(&d, 0, sizeof d);
      EXPECT_EQ(Decode(xdr_ZQGetByNameArgs_G3a, wire, &d), c.g3a) << c.what;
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
  ASSERT_FALSE(Decode(xdr_ZQNameListReturn_G3a, Bytes(wire.begin() + 100, wire.end()),
                      &r3));  // too short for a V3 control
  Release(xdr_ZQNameListReturn_G3a, &r3);

  // names in place in G5b; the same memory as G5a, whose slots travel whole
  ZQAccountName names[2] = {"owner", "x"};
  ZQNameListReturn r;
  memset(&r, 0, sizeof r);
  r.names = {2, names};
  ASSERT_TRUE(Encode(xdr_ZQNameListReturn, &r, &wire));
  EXPECT_EQ(wire.size(), 100u + 4u + (4u + 8u) + (4u + 4u) + 4u);
  Bytes fixed;
  ZQNameListReturn_G5a *asFixed = &r;
  ASSERT_TRUE(Encode(xdr_ZQNameListReturn_G5a, asFixed, &fixed));
  EXPECT_EQ(fixed.size(), 100u + 4u + 2 * 256u + 4u);
  ZQNameListReturn back;
  memset(&back, 0, sizeof back);
  ASSERT_TRUE(Decode(xdr_ZQNameListReturn, wire, &back));
  EXPECT_STREQ(back.names.items[0], "owner");
  Release(xdr_ZQNameListReturn, &back);
  EXPECT_EQ(back.names.items, nullptr);
  EXPECT_EQ(back.names.count, 0u);
}

}  // namespace
