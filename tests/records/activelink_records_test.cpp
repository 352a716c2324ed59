// Active-link records against sizes and bytes worked out by hand from the record tables: every
// version zeroed, the first and newest versions whole, the name and owner maxima by version.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "records/records.h"
#include "record_support.h"

namespace {

using namespace zq::test::rec;

// Control records 88, 100, 140, 184, 100 bytes; an empty list, a null text, a kind-0 union or
// qualifier, a number: 4 each; a legacy slot 32, a name slot 256; the first field reference 48.
TEST(ActiveLinkRecords, EveryVersionZeroed) {
  ExpectZeroedSizes({
      {"ZQGetActiveLinkReturn_G1", 200},
      {"ZQGetActiveLinkReturn_G2a", 240},
      {"ZQGetActiveLinkReturn_G2b", 244},
      {"ZQGetActiveLinkReturn_G2c", 248},
      {"ZQGetActiveLinkReturn_G3a", 288},
      {"ZQGetActiveLinkReturn_G3b", 264},
      {"ZQGetActiveLinkReturn_G3c", 264},
      {"ZQGetActiveLinkReturn_G3d", 264},
      {"ZQGetActiveLinkReturn_G4", 308},
      {"ZQGetActiveLinkReturn_G5a", 672},
      {"ZQGetActiveLinkReturn_G5b", 672},
      {"ZQGetActiveLinkReturn_G5c", 932},
      {"ZQGetActiveLinkReturn_G5d", 180},
      {"ZQGetMultipleActiveLinksReturn_G3a", 216},
      {"ZQGetMultipleActiveLinksReturn_G3b", 216},
      {"ZQGetMultipleActiveLinksReturn_G4", 260},
      {"ZQGetMultipleActiveLinksReturn_G5a", 176},
      {"ZQGetMultipleActiveLinksReturn_G5b", 176},
      {"ZQGetMultipleActiveLinksReturn_G5c", 184},
      {"ZQGetMultipleActiveLinksReturn_G5d", 188},
      {"ZQSetActiveLinkArgs_G1", 176},
      {"ZQSetActiveLinkArgs_G2a", 156},
      {"ZQSetActiveLinkArgs_G2b", 160},
      {"ZQSetActiveLinkArgs_G2c", 164},
      {"ZQSetActiveLinkArgs_G3a", 204},
      {"ZQSetActiveLinkArgs_G3b", 208},
      {"ZQSetActiveLinkArgs_G3c", 208},
      {"ZQSetActiveLinkArgs_G3d", 208},
      {"ZQSetActiveLinkArgs_G4", 252},
      {"ZQSetActiveLinkArgs_G5a", 168},
      {"ZQSetActiveLinkArgs_G5b", 168},
      {"ZQSetActiveLinkArgs_G5c", 176},
      {"ZQSetActiveLinkArgs_G5d", 184},
      {"ZQCreateActiveLinkArgs_G1", 168},
      {"ZQCreateActiveLinkArgs_G2a", 148},
      {"ZQCreateActiveLinkArgs_G2b", 152},
      {"ZQCreateActiveLinkArgs_G2c", 156},
      {"ZQCreateActiveLinkArgs_G3a", 196},
      {"ZQCreateActiveLinkArgs_G3b", 200},
      {"ZQCreateActiveLinkArgs_G3c", 200},
      {"ZQCreateActiveLinkArgs_G3d", 200},
      {"ZQCreateActiveLinkArgs_G4", 244},
      {"ZQCreateActiveLinkArgs_G5a", 160},
      {"ZQCreateActiveLinkArgs_G5b", 160},
      {"ZQCreateActiveLinkArgs_G5c", 168},
      {"ZQCreateActiveLinkArgs_G5d", 176},
  });
}

// The trailing number and name follow the status list: without them the newest result fails,
// though everything up to the status list was read.
TEST(ActiveLinkRecords, TrailingFieldsAfterTheStatusList) {
  auto r = Zero<ZQGetActiveLinkReturn>();
  r.extraNumber = 7;
  strcpy(r.extraName, "N");
  const Bytes wire = Coded(xdr_ZQGetActiveLinkReturn_G5d, &r);
  EXPECT_EQ(wire, Cat({Zeros(100), Zeros(18 * 4), Word(7), Word(1), Bytes{0x4E, 0, 0, 0}}));
  EXPECT_EQ(wire.size(), 184u);
  EXPECT_FALSE(DecodesWhole(*FindCodec("ZQGetActiveLinkReturn_G5d"),
                            Bytes(wire.begin(), wire.begin() + 172)));
  auto c = Zero<ZQGetActiveLinkReturn_G5c>();
  c.extraNumber = 7;
  strcpy(c.extraName, "N");
  const Bytes fixed = Coded(xdr_ZQGetActiveLinkReturn_G5c, &c);
  EXPECT_EQ(fixed.size(), 932u);
  EXPECT_EQ(Bytes(fixed.begin() + 672, fixed.end()), Cat({Word(7), Slot("N", 255)}));

  // a trailing name of 255 characters has no room for its NUL in the slot
  const Bytes tooLong = Cat({Zeros(100), Zeros(18 * 4), Word(7), Text(std::string(255, 'n'))});
  EXPECT_FALSE(DecodesWhole(*FindCodec("ZQGetActiveLinkReturn_G5d"), tooLong));
  EXPECT_TRUE(DecodesWhole(*FindCodec("ZQGetActiveLinkReturn_G5d"),
                           Cat({Zeros(100), Zeros(18 * 4), Word(7), Text(std::string(254, 'n'))})));
}

// The first version and the newest of the single result and of the set arguments, every field
// set, against the whole wire image.
TEST(ActiveLinkRecords, FirstAndNewestVersionsWhole) {
  char t[] = "t", h[] = "h", l[] = "L", m[] = "M", frm[] = "frm", o[] = "o";
  uint32_t groups[1] = {3}, first[1] = {4};
  const ZQActiveLinkFieldRefV1 ref = {1, "r", -1, 2, 3};
  const Bytes refWire = Cat({Word(1), Slot("r", 31), Word(0xFFFFFFFF), Word(2), Word(3)});
  const Bytes counted = Cat({Word(2), {'h', 0, 0, 0}});
  ZQStatusEntryV1 older = {2, 302, const_cast<char *>("m")};
  ZQStatusEntry newer = {2, 302, const_cast<char *>("m"), nullptr};
  const Bytes olderStatus = Cat({Word(1), Word(2), Word(302), Text("m")});
  const Bytes newerStatus = Cat({olderStatus, Word(0)});

  ZQActiveLinkActionV1 firstActions[1] = {};
  firstActions[0].kind = 3;
  firstActions[0].u.text = t;
  auto g1 = Zero<ZQGetActiveLinkReturn_G1>();
  strcpy(g1.formName, "frm");
  g1.groupIds = {1, groups};
  g1.executeMask = 2;
  g1.firstFieldId = 8;
  g1.fieldRef = ref;
  g1.actions = {1, firstActions};
  g1.helpText = {2, h};
  g1.timestamp = 1000;
  g1.status = {1, &older};
  EXPECT_EQ(Coded(xdr_ZQGetActiveLinkReturn_G1, &g1),
            Cat({Zeros(88), Slot("frm", 31), Word(1), Word(3), Word(2), Word(8), refWire, Word(0),
                 Word(1), Word(3), Text("t"), counted, Word(1000), olderStatus}));

  ZQActiveLinkAction actions[1] = {};
  actions[0].kind = 3;
  actions[0].u.text = t;
  auto g5 = Zero<ZQGetActiveLinkReturn>();
  g5.order = 7;
  g5.firstIds = {1, first};
  g5.executeMask = 2;
  g5.firstFieldId = 8;
  g5.secondFieldId = 9;
  g5.enable = 1;
  g5.qualifier.operation = 5;
  g5.qualifier.u.id = 99;
  g5.elseActions = {1, actions};
  g5.helpText = {2, h};
  g5.timestamp = 1000;
  strcpy(g5.owner, "ow");
  g5.status = {1, &newer};
  g5.extraNumber = 6;
  strcpy(g5.extraName, "xn");
  const Bytes g5Wire =
      Cat({Zeros(100), Word(7), Word(0), Word(1), Word(4), Word(0), Word(2), Word(8), Word(9),
           Word(1), Word(5), Word(99), Word(0), Word(1), Word(3), Text("t"), counted, Word(1000),
           Text("ow"), Text(""), Word(0), Word(0), newerStatus, Word(6), Text("xn")});
  EXPECT_EQ(Coded(xdr_ZQGetActiveLinkReturn, &g5), g5Wire);
  // ids in the first list and none in the group list come back that way
  auto back = Zero<ZQGetActiveLinkReturn>();
  ASSERT_TRUE(Decode(xdr_ZQGetActiveLinkReturn, g5Wire, &back));
  ASSERT_EQ(back.firstIds.count, 1u);
  EXPECT_EQ(back.firstIds.items[0], 4u);
  EXPECT_EQ(back.groupIds.count, 0u);
  EXPECT_STREQ(back.extraName, "xn");
  Release(xdr_ZQGetActiveLinkReturn, &back);

  auto s1 = Zero<ZQSetActiveLinkArgs_G1>();
  s1.name = l;
  s1.mask = 1;
  s1.newName = m;
  s1.formName = frm;
  s1.groupIds = {1, groups};
  s1.executeMask = 2;
  s1.firstFieldId = 8;
  s1.fieldRef = ref;
  s1.actions = {1, firstActions};
  s1.helpText = h;
  EXPECT_EQ(Coded(xdr_ZQSetActiveLinkArgs_G1, &s1),
            Cat({Zeros(88), Text("L"), Word(1), Text("M"), Text("frm"), Word(1), Word(3), Word(2),
                 Word(8), refWire, Word(0), Word(1), Word(3), Text("t"), Text("h")}));

  // null help, diary, trailing name and trailing texts go as five empty strings
  auto s5 = Zero<ZQSetActiveLinkArgs>();
  s5.name = l;
  s5.mask = 0x8000;
  s5.order = 7;
  s5.groupIds = {1, groups};
  s5.enable = 1;
  s5.owner = o;
  s5.extraNumber = 6;
  EXPECT_EQ(Coded(xdr_ZQSetActiveLinkArgs, &s5),
            Cat({Zeros(100), Text("L"), Word(0x8000), Word(0), Word(7), Word(0), Word(1), Word(3),
                 Word(0), Word(0), Word(0), Word(1), Word(0), Word(0), Word(0), Word(0), Text("o"),
                 Word(0), Word(0), Word(6), Word(0), Word(0), Word(0)}));
}

// Each set version is the create version of its label with the change mask and the new name
// after the link name.
uint32_t setGroups[2] = {3, 12};

template <class S, class C>
void SetIsCreateWithMask(bool_t (*setCodec)(XDR *, S *), bool_t (*createCodec)(XDR *, C *),
                         size_t control, const char *label) {
  ExpectSetIsCreateWithMask(setCodec, createCodec, control, label, "lnk", [](auto &r) {
    r.groupIds = {2, setGroups};
    r.executeMask = 0x7F;
    r.firstFieldId = 536870913;
    r.helpText = const_cast<char *>("help");
  });
}

TEST(ActiveLinkRecords, SetArgumentsAreCreateArgumentsWithMaskAndNewName) {
  SetIsCreateWithMask(xdr_ZQSetActiveLinkArgs_G1, xdr_ZQCreateActiveLinkArgs_G1, 88, "G1");
  SetIsCreateWithMask(xdr_ZQSetActiveLinkArgs_G2a, xdr_ZQCreateActiveLinkArgs_G2a, 100, "G2a");
  SetIsCreateWithMask(xdr_ZQSetActiveLinkArgs_G2b, xdr_ZQCreateActiveLinkArgs_G2b, 100, "G2b");
  SetIsCreateWithMask(xdr_ZQSetActiveLinkArgs_G2c, xdr_ZQCreateActiveLinkArgs_G2c, 100, "G2c");
  SetIsCreateWithMask(xdr_ZQSetActiveLinkArgs_G3a, xdr_ZQCreateActiveLinkArgs_G3a, 140, "G3a");
  SetIsCreateWithMask(xdr_ZQSetActiveLinkArgs_G3b, xdr_ZQCreateActiveLinkArgs_G3b, 140, "G3b");
  SetIsCreateWithMask(xdr_ZQSetActiveLinkArgs_G3c, xdr_ZQCreateActiveLinkArgs_G3c, 140, "G3c");
  SetIsCreateWithMask(xdr_ZQSetActiveLinkArgs_G3d, xdr_ZQCreateActiveLinkArgs_G3d, 140, "G3d");
  SetIsCreateWithMask(xdr_ZQSetActiveLinkArgs_G4, xdr_ZQCreateActiveLinkArgs_G4, 184, "G4");
  SetIsCreateWithMask(xdr_ZQSetActiveLinkArgs_G5a, xdr_ZQCreateActiveLinkArgs_G5a, 100, "G5a");
  SetIsCreateWithMask(xdr_ZQSetActiveLinkArgs_G5b, xdr_ZQCreateActiveLinkArgs_G5b, 100, "G5b");
  SetIsCreateWithMask(xdr_ZQSetActiveLinkArgs_G5c, xdr_ZQCreateActiveLinkArgs_G5c, 100, "G5c");
  SetIsCreateWithMask(xdr_ZQSetActiveLinkArgs_G5d, xdr_ZQCreateActiveLinkArgs_G5d, 100, "G5d");
}

// Names 31 up to G3b and 255 from G3c, owners 31 through G4 and 255 from G5a.
TEST(ActiveLinkRecords, NameAndOwnerMaxima) {
  ExpectMaxima({
      ZQ_MAXIMUM(ZQSetActiveLinkArgs_G1, name, 31),
      ZQ_MAXIMUM(ZQSetActiveLinkArgs_G1, newName, 31),
      ZQ_MAXIMUM(ZQCreateActiveLinkArgs_G1, name, 31),
      ZQ_MAXIMUM(ZQSetActiveLinkArgs_G2a, owner, 31),
      ZQ_MAXIMUM(ZQCreateActiveLinkArgs_G2c, name, 31),
      ZQ_MAXIMUM(ZQSetActiveLinkArgs_G3b, name, 31),
      ZQ_MAXIMUM(ZQCreateActiveLinkArgs_G3b, name, 31),
      ZQ_MAXIMUM(ZQSetActiveLinkArgs_G3c, name, 255),
      ZQ_MAXIMUM(ZQSetActiveLinkArgs_G3c, newName, 255),
      ZQ_MAXIMUM(ZQSetActiveLinkArgs_G3c, owner, 31),
      ZQ_MAXIMUM(ZQCreateActiveLinkArgs_G3c, name, 255),
      ZQ_MAXIMUM(ZQSetActiveLinkArgs_G4, owner, 31),
      ZQ_MAXIMUM(ZQCreateActiveLinkArgs_G4, owner, 31),
      ZQ_MAXIMUM(ZQSetActiveLinkArgs_G5a, owner, 255),
      ZQ_MAXIMUM(ZQCreateActiveLinkArgs_G5a, owner, 255),
      ZQ_MAXIMUM(ZQSetActiveLinkArgs_G5c, extraName, 255),
      ZQ_MAXIMUM(ZQSetActiveLinkArgs_G5d, name, 255),
      ZQ_MAXIMUM(ZQCreateActiveLinkArgs_G5d, name, 255),
      ZQ_MAXIMUM(ZQCreateActiveLinkArgs_G5d, owner, 255),
  });
}

// The newest results code the owner in place (at most 254 bytes of its slot); the ones before
// send the whole slot whatever its text.
TEST(ActiveLinkRecords, OwnerSlotsWholeOrInPlace) {
  auto d = Zero<ZQGetActiveLinkReturn>();
  memset(d.owner, 'o', 254);
  auto back = RoundTrip(xdr_ZQGetActiveLinkReturn, &d);
  EXPECT_EQ(std::string(back.owner), std::string(254, 'o'));
  Release(xdr_ZQGetActiveLinkReturn, &back);
  memset(d.owner, 'o', sizeof d.owner);
  Bytes wire;
  EXPECT_FALSE(Encode(xdr_ZQGetActiveLinkReturn, &d, &wire));
  auto c = Zero<ZQGetActiveLinkReturn_G5c>();
  memset(c.owner, 'o', 254);
  ASSERT_TRUE(Encode(xdr_ZQGetActiveLinkReturn_G5c, &c, &wire));
  EXPECT_EQ(Bytes(wire.begin() + 148, wire.begin() + 404), Slot(std::string(254, 'o'), 255));

  // the multiple result of G5d codes names, owners, last changed by and trailing names in place
  ZQFlagByte flags[1] = {1};
  ZQName names[1] = {"a1"}, extra[1] = {"xn"};
  ZQAccountName owners[1] = {"own"};
  auto m = Zero<ZQGetMultipleActiveLinksReturn>();
  m.flags = {1, flags};
  m.names = {1, names};
  m.owners = {1, owners};
  m.extraNames = {1, extra};
  EXPECT_EQ(Coded(xdr_ZQGetMultipleActiveLinksReturn, &m),
            Cat({Zeros(100), Word(1), Word(1), Word(1), Text("a1"), Zeros(13 * 4), Word(1),
                 Text("own"), Zeros(4 * 4), Word(0), Word(1), Text("xn")}));
}

}  // namespace
