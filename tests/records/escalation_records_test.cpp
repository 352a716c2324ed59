// Escalation records of the multiple read, the change and the creation against sizes and bytes
// worked out by hand from the record tables; how the single read stops at a failing field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "records/records.h"
#include "record_support.h"

namespace {

using namespace zq::test::rec;

// Control records 100 (G2), 140 (G3), 184 (G4), 100 (G5) bytes; an empty list, a null text, a
// kind-0 time, form reference or qualifier, a number: 4 each.
TEST(EscalationArgsAndLists, EveryVersionZeroed) {
  ExpectZeroedSizes({
      {"ZQGetMultipleEscalationsReturn_G3a", 200},
      {"ZQGetMultipleEscalationsReturn_G3b", 200},
      {"ZQGetMultipleEscalationsReturn_G3c", 200},
      {"ZQGetMultipleEscalationsReturn_G4", 244},
      {"ZQGetMultipleEscalationsReturn_G5a", 160},
      {"ZQGetMultipleEscalationsReturn_G5b", 160},
      {"ZQGetMultipleEscalationsReturn_G5c", 160},
      {"ZQSetEscalationArgs_G2a", 144},
      {"ZQSetEscalationArgs_G2b", 148},
      {"ZQSetEscalationArgs_G3a", 188},
      {"ZQSetEscalationArgs_G3b", 192},
      {"ZQSetEscalationArgs_G3c", 192},
      {"ZQSetEscalationArgs_G3d", 192},
      {"ZQSetEscalationArgs_G3e", 192},
      {"ZQSetEscalationArgs_G4", 236},
      {"ZQSetEscalationArgs_G5a", 152},
      {"ZQSetEscalationArgs_G5b", 152},
      {"ZQSetEscalationArgs_G5c", 160},
      {"ZQCreateEscalationArgs_G2a", 136},
      {"ZQCreateEscalationArgs_G2b", 140},
      {"ZQCreateEscalationArgs_G3a", 180},
      {"ZQCreateEscalationArgs_G3b", 184},
      {"ZQCreateEscalationArgs_G3c", 184},
      {"ZQCreateEscalationArgs_G3d", 184},
      {"ZQCreateEscalationArgs_G3e", 184},
      {"ZQCreateEscalationArgs_G4", 228},
      {"ZQCreateEscalationArgs_G5a", 144},
      {"ZQCreateEscalationArgs_G5b", 144},
      {"ZQCreateEscalationArgs_G5c", 152},
  });
}

// A change of the enable flag with a 300-second interval: the newest version and the first, which
// has one action list and neither properties nor trailing texts. Null texts travel empty and
// come back as allocated empty texts.
TEST(EscalationArgsAndLists, ChangeOfTheEnableFlag) {
  auto fill = [](auto &s) {
    s.name = const_cast<char *>("E");
    s.mask = 8;
    s.time.kind = 1;
    s.time.u.interval = 300;
  };
  auto s = Zero<ZQSetEscalationArgs>();
  fill(s);
  const Bytes head = Cat({Zeros(100), Word(1), Bytes{0x45, 0, 0, 0}, Word(8), Word(0), Word(1),
                          Word(0x12C)});
  const Bytes wire = Coded(xdr_ZQSetEscalationArgs, &s);
  EXPECT_EQ(wire, Cat({head, Zeros(11 * 4)}));
  EXPECT_EQ(wire.size(), 168u);
  auto older = Zero<ZQSetEscalationArgs_G2a>();
  fill(older);
  EXPECT_EQ(Coded(xdr_ZQSetEscalationArgs_G2a, &older), Cat({head, Zeros(7 * 4)}));
  EXPECT_EQ(Coded(xdr_ZQSetEscalationArgs_G2a, &older).size(), 152u);

  auto back = Zero<ZQSetEscalationArgs>();
  ASSERT_TRUE(Decode(xdr_ZQSetEscalationArgs, wire, &back));
  for (const char *text : {back.helpText, back.owner, back.changeDiary, back.firstText,
                           back.secondText}) {
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
  }
  Release(xdr_ZQSetEscalationArgs, &back);
  EXPECT_EQ(back.secondText, nullptr);
}

template <class S, class C>
void ExpectSetIsCreate(bool_t (*setCodec)(XDR *, S *), bool_t (*createCodec)(XDR *, C *),
                       size_t control, const char *label) {
  ExpectSetIsCreateWithMask(setCodec, createCodec, control, label, "esc", [](auto &r) {
    r.time.kind = 2;
    r.time.u.time = {1, -2, 3, 4};
    r.enable = 1;
    r.helpText = const_cast<char *>("help");
    r.owner = const_cast<char *>("own");
    r.changeDiary = const_cast<char *>("diary");
  });
}

TEST(EscalationArgsAndLists, SetIsCreateWithMaskAndNewName) {
  ExpectSetIsCreate(xdr_ZQSetEscalationArgs_G2a, xdr_ZQCreateEscalationArgs_G2a, 100, "G2a");
  ExpectSetIsCreate(xdr_ZQSetEscalationArgs_G2b, xdr_ZQCreateEscalationArgs_G2b, 100, "G2b");
  ExpectSetIsCreate(xdr_ZQSetEscalationArgs_G3a, xdr_ZQCreateEscalationArgs_G3a, 140, "G3a");
  ExpectSetIsCreate(xdr_ZQSetEscalationArgs_G3b, xdr_ZQCreateEscalationArgs_G3b, 140, "G3b");
  ExpectSetIsCreate(xdr_ZQSetEscalationArgs_G3c, xdr_ZQCreateEscalationArgs_G3c, 140, "G3c");
  ExpectSetIsCreate(xdr_ZQSetEscalationArgs_G3d, xdr_ZQCreateEscalationArgs_G3d, 140, "G3d");
  ExpectSetIsCreate(xdr_ZQSetEscalationArgs_G3e, xdr_ZQCreateEscalationArgs_G3e, 140, "G3e");
  ExpectSetIsCreate(xdr_ZQSetEscalationArgs_G4, xdr_ZQCreateEscalationArgs_G4, 184, "G4");
  ExpectSetIsCreate(xdr_ZQSetEscalationArgs_G5a, xdr_ZQCreateEscalationArgs_G5a, 100, "G5a");
  ExpectSetIsCreate(xdr_ZQSetEscalationArgs_G5b, xdr_ZQCreateEscalationArgs_G5b, 100, "G5b");
  ExpectSetIsCreate(xdr_ZQSetEscalationArgs_G5c, xdr_ZQCreateEscalationArgs_G5c, 100, "G5c");
}

// Names and the form name 31 up to G3b, names 255 from G3c; owners 31 through G4.
TEST(EscalationArgsAndLists, TextMaxima) {
  ExpectMaxima({
      ZQ_MAXIMUM(ZQSetEscalationArgs_G2a, name, 31),
      ZQ_MAXIMUM(ZQSetEscalationArgs_G2a, newName, 31),
      ZQ_MAXIMUM(ZQSetEscalationArgs_G2a, formName, 31),
      ZQ_MAXIMUM(ZQSetEscalationArgs_G2a, owner, 31),
      ZQ_MAXIMUM(ZQSetEscalationArgs_G3b, name, 31),
      ZQ_MAXIMUM(ZQSetEscalationArgs_G3c, name, 255),
      ZQ_MAXIMUM(ZQSetEscalationArgs_G3c, newName, 255),
      ZQ_MAXIMUM(ZQSetEscalationArgs_G3c, owner, 31),
      ZQ_MAXIMUM(ZQSetEscalationArgs_G4, owner, 31),
      ZQ_MAXIMUM(ZQSetEscalationArgs_G5a, owner, 255),
      ZQ_MAXIMUM(ZQSetEscalationArgs_G5c, name, 255),
      ZQ_MAXIMUM(ZQCreateEscalationArgs_G2a, name, 31),
      ZQ_MAXIMUM(ZQCreateEscalationArgs_G2a, formName, 31),
      ZQ_MAXIMUM(ZQCreateEscalationArgs_G3b, owner, 31),
      ZQ_MAXIMUM(ZQCreateEscalationArgs_G3c, name, 255),
      ZQ_MAXIMUM(ZQCreateEscalationArgs_G4, owner, 31),
      ZQ_MAXIMUM(ZQCreateEscalationArgs_G5a, owner, 255),
      ZQ_MAXIMUM(ZQCreateEscalationArgs_G5c, owner, 255),
  });
}

// The newest multiple result names and owners in place; the one before as whole slots.
TEST(EscalationArgsAndLists, MultipleResultNamesInPlaceOrWhole) {
  static_assert(
      std::is_same_v<ZQGetMultipleEscalationsReturn_G5b, ZQGetMultipleEscalationsReturn_G5c>);
  ZQFlagByte flags[1] = {1};
  ZQName names[1] = {"e"};
  ZQEscalationTime times[1] = {};
  times[0].kind = 1;
  times[0].u.interval = 60;
  ZQWorkflowSchemaRef forms[1] = {};
  uint32_t enables[1] = {1};
  ZQQualifierStruct qualifiers[1] = {};
  ZQFilterActionList actions[1] = {{0, nullptr}};
  ZQTimestamp timestamps[1] = {1000};
  ZQAccountName owners[1] = {"own"}, changers[1] = {"lcb"};
  auto r = Zero<ZQGetMultipleEscalationsReturn>();
  r.flags = {1, flags};
  r.names = {1, names};
  r.times = {1, times};
  r.forms = {1, forms};
  r.enables = {1, enables};
  r.qualifiers = {1, qualifiers};
  r.actions = r.elseActions = {1, actions};
  r.timestamps = {1, timestamps};
  r.owners = {1, owners};
  r.lastChangedBy = {1, changers};
  auto image = [](auto name) {
    return Cat({Zeros(100), Word(1), Word(1), Word(1), name("e", 255), Word(1), Word(1), Word(60),
                Word(1), Word(0), Word(1), Word(1), Word(1), Word(0), Word(1), Word(0), Word(1),
                Word(0), Word(0), Word(1), Word(1000), Word(1), name("own", 255), Word(1),
                name("lcb", 255), Zeros(3 * 4)});
  };
  EXPECT_EQ(Coded(xdr_ZQGetMultipleEscalationsReturn_G5c, &r),
            image([](const char *s, size_t) { return Text(s); }));
  EXPECT_EQ(Coded(xdr_ZQGetMultipleEscalationsReturn_G5b, &r),
            image([](const char *s, size_t n) { return Slot(s, n); }));
  auto back = RoundTrip(xdr_ZQGetMultipleEscalationsReturn, &r);
  EXPECT_STREQ(back.lastChangedBy.items[0], "lcb");
  Release(xdr_ZQGetMultipleEscalationsReturn, &back);
}

// Decoding stops at the first failing field and leaves the later ones as they were; free mode
// then releases what was decoded.
TEST(EscalationArgsAndLists, SingleReadStopsAtTheFailingField) {
  auto r = Zero<ZQGetEscalationReturn>();
  r.enable = 0xABCD;
  EXPECT_FALSE(Decode(xdr_ZQGetEscalationReturn, Cat({Zeros(100), Word(3), Zeros(40)}), &r));
  EXPECT_EQ(r.enable, 0xABCDu);
  ASSERT_NE(r.control.firstName, nullptr);
  Release(xdr_ZQGetEscalationReturn, &r);
  EXPECT_EQ(r.control.firstName, nullptr);

  // an action of kind 13 has no arm: the else list, the help text and the time are not reached
  auto a = Zero<ZQGetEscalationReturn>();
  a.timestamp = 55;
  const Bytes wire = Cat({Zeros(100), Word(1), Word(60), Word(0), Word(1), Word(0), Word(2),
                          Word(3), Text("run"), Word(13), Word(1), Word(0), Text("help")});
  EXPECT_FALSE(Decode(xdr_ZQGetEscalationReturn, wire, &a));
  EXPECT_STREQ(a.actions.items[0].u.text, "run");
  EXPECT_EQ(a.elseActions.items, nullptr);
  EXPECT_EQ(a.helpText.bytes, nullptr);
  EXPECT_EQ(a.timestamp, 55);
  Release(xdr_ZQGetEscalationReturn, &a);
  EXPECT_EQ(a.actions.items, nullptr);
}

}  // namespace
