// Character-menu, filter, overlay, escalation and menu-expansion records against sizes and bytes
// worked out by hand from the record tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "records/records.h"
#include "record_support.h"

namespace {

using namespace zq::test::rec;

// Control records: 88 (G1), 100 (G2), 140 (G3), 184 (G4), 100 (G5) bytes; an empty list, a null
// text, a kind-0 union, a number: 4 each; a legacy slot 32, a name slot 256; a zeroed menu node
// 36 (its label and type), a generation-1 form reference 8 (kind and an empty name list), an
// object reference 16 and its extended form 24.
TEST(MenuFilterRecords, EveryVersionZeroed) {
  // Each total is the control record plus the coded size of the zeroed fields.
  // ZQGetCharMenuArgs_G5 is 100 for the control record, 4 for the null name and 4 for the mask,
  // which makes 108. ZQGetMultipleFiltersReturn_G3a is 140 plus sixteen empty lists of 4 bytes,
  // the status list among them, which makes 204. ZQGetCharMenuReturn_G1 is 88 plus a zeroed node
  // of 36 and an empty status list, which makes 128.
  zq::test::rec::ExpectZeroedSizes({
      {"ZQGetCharMenuArgs_G1", 104},
      {"ZQGetCharMenuArgs_G2", 108},
      {"ZQGetCharMenuArgs_G3a", 148},
      {"ZQGetCharMenuArgs_G3b", 148},
      {"ZQGetCharMenuArgs_G4", 192},
      {"ZQGetCharMenuArgs_G5", 108},
      {"ZQGetCharMenuReturn_G1", 128},
      {"ZQGetCharMenuReturn_G2", 188},
      {"ZQGetCharMenuReturn_G3a", 228},
      {"ZQGetCharMenuReturn_G3b", 232},
      {"ZQGetCharMenuReturn_G3c", 232},
      {"ZQGetCharMenuReturn_G3d", 232},
      {"ZQGetCharMenuReturn_G4", 276},
      {"ZQGetCharMenuReturn_G5a", 640},
      {"ZQGetCharMenuReturn_G5b", 136},
      {"ZQGetMultipleCharMenusReturn_G3a", 184},
      {"ZQGetMultipleCharMenusReturn_G3b", 184},
      {"ZQGetMultipleCharMenusReturn_G4", 228},
      {"ZQGetMultipleCharMenusReturn_G5a", 144},
      {"ZQGetMultipleCharMenusReturn_G5b", 144},
      {"ZQSetCharMenuArgs_G1", 136},
      {"ZQSetCharMenuArgs_G2", 132},
      {"ZQSetCharMenuArgs_G3a", 172},
      {"ZQSetCharMenuArgs_G3b", 176},
      {"ZQSetCharMenuArgs_G3c", 176},
      {"ZQSetCharMenuArgs_G3d", 176},
      {"ZQSetCharMenuArgs_G4", 220},
      {"ZQSetCharMenuArgs_G5a", 136},
      {"ZQSetCharMenuArgs_G5b", 144},
      {"ZQCreateCharMenuArgs_G2", 124},
      {"ZQCreateCharMenuArgs_G3a", 164},
      {"ZQCreateCharMenuArgs_G3b", 168},
      {"ZQCreateCharMenuArgs_G3c", 168},
      {"ZQCreateCharMenuArgs_G3d", 168},
      {"ZQCreateCharMenuArgs_G4", 212},
      {"ZQCreateCharMenuArgs_G5a", 128},
      {"ZQCreateCharMenuArgs_G5b", 136},
      {"ZQGetListCharMenuArgs_G3", 156},
      {"ZQGetListCharMenuArgs_G4", 200},
      {"ZQGetListCharMenuArgs_G5a", 116},
      {"ZQGetListCharMenuArgs_G5b", 116},
      {"ZQGetListCharMenuArgs_G5c", 120},
      {"ZQCharMenuIdListArgs_G1", 100},
      {"ZQCharMenuIdArgs_G1", 96},
      {"ZQExpandCharMenuArgs_G2", 216},
      {"ZQExpandCharMenuArgs_G3a", 256},
      {"ZQExpandCharMenuArgs_G3b", 496},
      {"ZQExpandCharMenuArgs_G3c", 820},
      {"ZQExpandCharMenuArgs_G4", 864},
      {"ZQExpandCharMenuArgs_G5a", 780},
      {"ZQExpandCharMenuArgs_G5b", 276},
      {"ZQExpandCharMenuArgs_G5c", 284},
      {"ZQExpandCharMenuReturn_G1", 96},
      {"ZQExpandCharMenuReturn_G2", 108},
      {"ZQExpandCharMenuReturn_G3a", 148},
      {"ZQExpandCharMenuReturn_G3b", 148},
      {"ZQExpandCharMenuReturn_G3c", 148},
      {"ZQExpandCharMenuReturn_G4", 192},
      {"ZQExpandCharMenuReturn_G5a", 108},
      {"ZQExpandCharMenuReturn_G5b", 108},
      {"ZQExpandCharMenuReturn_G5c", 112},
      {"ZQGetFilterReturn_G1", 124},
      {"ZQGetFilterReturn_G2a", 228},
      {"ZQGetFilterReturn_G2b", 232},
      {"ZQGetFilterReturn_G2c", 236},
      {"ZQGetFilterReturn_G3a", 276},
      {"ZQGetFilterReturn_G3b", 252},
      {"ZQGetFilterReturn_G3c", 252},
      {"ZQGetFilterReturn_G3d", 252},
      {"ZQGetFilterReturn_G3e", 252},
      {"ZQGetFilterReturn_G4", 296},
      {"ZQGetFilterReturn_G5a", 660},
      {"ZQGetFilterReturn_G5b", 920},
      {"ZQGetFilterReturn_G5c", 920},
      {"ZQGetMultipleFiltersReturn_G3a", 204},  // all lists and the status list empty
      {"ZQGetMultipleFiltersReturn_G3b", 204},
      {"ZQGetMultipleFiltersReturn_G3c", 204},
      {"ZQGetMultipleFiltersReturn_G4", 248},
      {"ZQGetMultipleFiltersReturn_G5a", 164},
      {"ZQGetMultipleFiltersReturn_G5b", 172},
      {"ZQGetMultipleFiltersReturn_G5c", 172},
      {"ZQGetMultipleFiltersReturn_G5d", 172},
      {"ZQSetFilterArgs_G1", 128},
      {"ZQSetFilterArgs_G2a", 144},
      {"ZQSetFilterArgs_G2b", 148},
      {"ZQSetFilterArgs_G2c", 152},
      {"ZQSetFilterArgs_G3a", 192},
      {"ZQSetFilterArgs_G3b", 196},
      {"ZQSetFilterArgs_G3c", 196},
      {"ZQSetFilterArgs_G3d", 196},
      {"ZQSetFilterArgs_G3e", 196},
      {"ZQSetFilterArgs_G4", 240},
      {"ZQSetFilterArgs_G5a", 156},
      {"ZQSetFilterArgs_G5b", 164},
      {"ZQSetFilterArgs_G5c", 164},
      {"ZQSetFilterArgs_G5d", 172},
      {"ZQCreateFilterArgs_G1", 120},
      {"ZQCreateFilterArgs_G2a", 136},
      {"ZQCreateFilterArgs_G2b", 140},
      {"ZQCreateFilterArgs_G2c", 144},
      {"ZQCreateFilterArgs_G3a", 184},
      {"ZQCreateFilterArgs_G3b", 188},
      {"ZQCreateFilterArgs_G3c", 188},
      {"ZQCreateFilterArgs_G3d", 188},
      {"ZQCreateFilterArgs_G3e", 188},
      {"ZQCreateFilterArgs_G4", 232},
      {"ZQCreateFilterArgs_G5a", 148},
      {"ZQCreateFilterArgs_G5b", 156},
      {"ZQCreateFilterArgs_G5c", 156},
      {"ZQCreateFilterArgs_G5d", 164},
      {"ZQCreateOverlayArgs_G5a", 120},
      {"ZQCreateOverlayArgs_G5b", 128},
      {"ZQCreateOverlayFromObjectArgs_G5a", 136},
      {"ZQCreateOverlayFromObjectArgs_G5b", 136},
      {"ZQCreateOverlayReturn_G5", 112},
      {"ZQCreateOverlayFromObjectReturn_G5", 112},
      {"ZQGetEscalationReturn_G2a", 228},
      {"ZQGetEscalationReturn_G2b", 232},
      {"ZQGetEscalationReturn_G3a", 272},
      {"ZQGetEscalationReturn_G3b", 248},
      {"ZQGetEscalationReturn_G3c", 248},
      {"ZQGetEscalationReturn_G3d", 248},
      {"ZQGetEscalationReturn_G3e", 248},
      {"ZQGetEscalationReturn_G4", 292},
      {"ZQGetEscalationReturn_G5a", 656},
      {"ZQGetEscalationReturn_G5b", 656},
  });
}

// The newest filter results put the extra number and name after the status list.
TEST(FilterRecords, FieldsAfterTheStatusList) {
  // The first 660 bytes of this image are a complete G5a record: 100 control, nine words from the
  // order to the timestamp, two 256-byte name slots and three closing words. The same prefix has
  // to fail for G5b and G5c, because they still expect the number and the extra name, 4 + 256
  // bytes, which bring the total to 920.
  auto r = Zero<ZQGetFilterReturn_G5c>();
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQGetFilterReturn_G5c, &r, &wire));
  ASSERT_EQ(wire.size(), 920u);
  const Bytes upToStatus(wire.begin(), wire.begin() + 660);
  EXPECT_TRUE(DecodesWhole(*FindCodec("ZQGetFilterReturn_G5a"), upToStatus));
  EXPECT_FALSE(DecodesWhole(*FindCodec("ZQGetFilterReturn_G5b"), upToStatus));
  EXPECT_FALSE(DecodesWhole(*FindCodec("ZQGetFilterReturn_G5c"), upToStatus));

  // Four different bytes make a swapped byte order visible. The names go into fixed arrays coded
  // as whole slots, so setting them does not move the fields behind them and the offsets below
  // hold for the filled record too.
  r.extraNumber = 0x0A0B0C0D;
  strcpy(r.extraName, "xn");
  strcpy(r.owner, "ow");
  ASSERT_TRUE(Encode(xdr_ZQGetFilterReturn_G5c, &r, &wire));
  // the owner stays a whole slot, and so does the extra name
  EXPECT_EQ(Bytes(wire.begin() + 136, wire.begin() + 392), Slot("ow", 255));
  // The status list is the last word before offset 660, so a number or name coded ahead of it
  // would shift this tail and fail the comparison.
  EXPECT_EQ(Bytes(wire.begin() + 660, wire.end()), Cat({Word(0x0A0B0C0D), Slot("xn", 255)}));
}

// A change of the order alone: mask 2, enable 1, a kind-0 form reference, two empty added texts.
TEST(FilterRecords, SetArgumentsChangingOnlyTheOrder) {
  // The zeroed record takes 172 bytes. A null text is one length word, while "F" is a length word
  // and four padded bytes, so naming the filter adds 4 and gives the 176 checked at the end.
  auto r = Zero<ZQSetFilterArgs>();
  r.name = const_cast<char *>("F");
  r.mask = 2;
  r.order = 5;
  r.enable = 1;
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQSetFilterArgs, &r, &wire));
  // The length and the padded byte of "F" are spelled out here, so this image does not depend on
  // the Text helper for the name. The closing eleven words are the qualifier, both action lists,
  // help text, owner, two empty fields, the extra number, the extra name and the two added texts.
  EXPECT_EQ(wire, Cat({Zeros(100), Word(1), Bytes{0x46, 0, 0, 0}, Word(2), Word(0), Word(5),
                       Word(0), Word(0), Word(1), Zeros(11 * 4)}));
  EXPECT_EQ(wire.size(), 176u);
}

// G2a to G3a name one form where the others carry a form reference: a legacy slot in the
// results, a name argument of at most 31 in the set and create arguments.
TEST(FilterRecords, OneFormNameInTheMiddleGenerations) {
  // In this version the order starts right after the 140-byte control record. The checked window
  // is 4 bytes of order, a 32-byte form name slot and 4 bytes of execute mask, 40 in total, so it
  // also pins that the mask follows the name directly.
  auto g = Zero<ZQGetFilterReturn_G3a>();
  g.order = 3;
  strcpy(g.formName, "Orders");
  g.executeMask = 4;
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQGetFilterReturn_G3a, &g, &wire));
  EXPECT_EQ(Bytes(wire.begin() + 140, wire.begin() + 140 + 40),
            Cat({Word(3), Slot("Orders", 31), Word(4)}));
  // The two strings sit on either side of the limit, 31 characters passing and 32 failing. They
  // are named variables because the records keep the pointers from data() until the encode has
  // run.
  std::string n31(31, 'f'), n32(32, 'f');
  auto c = Zero<ZQCreateFilterArgs_G2a>();
  c.name = const_cast<char *>("F");
  c.formName = n31.data();
  EXPECT_TRUE(Encode(xdr_ZQCreateFilterArgs_G2a, &c, &wire));
  c.formName = n32.data();
  EXPECT_FALSE(Encode(xdr_ZQCreateFilterArgs_G2a, &c, &wire));
  // The filter name stays null here, which codes as an empty text, so the overlong form name is
  // what makes this encode fail.
  auto s = Zero<ZQSetFilterArgs_G3a>();
  s.formName = n32.data();
  EXPECT_FALSE(Encode(xdr_ZQSetFilterArgs_G3a, &s, &wire));
}

// Each set version is the create version of its label with the change mask and the new name
// after the filter name.
template <class S, class C>
void SetIsCreateWithMask(bool_t (*setCodec)(XDR *, S *), bool_t (*createCodec)(XDR *, C *),
                         size_t control, const char *label) {
  // The lambda is generic because the set and create records are different types. It touches
  // fields that both of them have and that come after the filter name, so one filling serves
  // either side of the comparison.
  ExpectSetIsCreateWithMask(setCodec, createCodec, control, label, "flt", [](auto &r) {
    r.order = 500;
    r.executeMask = 0x7F;
    r.helpText = const_cast<char *>("help");
  });
}

// The two record types are deduced from the codecs, so a codec cannot be paired with the wrong
// record. The control size cannot be deduced and has to be given by hand for the generation of the
// label.
TEST(FilterRecords, SetArgumentsAreCreateArgumentsWithMaskAndNewName) {
  // The zeroed sizes show the same relation: 128 for the G1 set arguments against 120 for the
  // create arguments, and 172 against 164 for G5d. The 8 bytes between them are the mask word and
  // the length word of a null new name.
  SetIsCreateWithMask(xdr_ZQSetFilterArgs_G1, xdr_ZQCreateFilterArgs_G1, 88, "G1");
  SetIsCreateWithMask(xdr_ZQSetFilterArgs_G2a, xdr_ZQCreateFilterArgs_G2a, 100, "G2a");
  SetIsCreateWithMask(xdr_ZQSetFilterArgs_G2b, xdr_ZQCreateFilterArgs_G2b, 100, "G2b");
  SetIsCreateWithMask(xdr_ZQSetFilterArgs_G2c, xdr_ZQCreateFilterArgs_G2c, 100, "G2c");
  SetIsCreateWithMask(xdr_ZQSetFilterArgs_G3a, xdr_ZQCreateFilterArgs_G3a, 140, "G3a");
  SetIsCreateWithMask(xdr_ZQSetFilterArgs_G3b, xdr_ZQCreateFilterArgs_G3b, 140, "G3b");
  SetIsCreateWithMask(xdr_ZQSetFilterArgs_G3c, xdr_ZQCreateFilterArgs_G3c, 140, "G3c");
  SetIsCreateWithMask(xdr_ZQSetFilterArgs_G3d, xdr_ZQCreateFilterArgs_G3d, 140, "G3d");
  SetIsCreateWithMask(xdr_ZQSetFilterArgs_G3e, xdr_ZQCreateFilterArgs_G3e, 140, "G3e");
  SetIsCreateWithMask(xdr_ZQSetFilterArgs_G4, xdr_ZQCreateFilterArgs_G4, 184, "G4");
  SetIsCreateWithMask(xdr_ZQSetFilterArgs_G5a, xdr_ZQCreateFilterArgs_G5a, 100, "G5a");
  SetIsCreateWithMask(xdr_ZQSetFilterArgs_G5b, xdr_ZQCreateFilterArgs_G5b, 100, "G5b");
  SetIsCreateWithMask(xdr_ZQSetFilterArgs_G5c, xdr_ZQCreateFilterArgs_G5c, 100, "G5c");
  SetIsCreateWithMask(xdr_ZQSetFilterArgs_G5d, xdr_ZQCreateFilterArgs_G5d, 100, "G5d");
}

// G5c and G5d decode into the same memory; G5d codes the filter names, owners, last changed by
// and extra names in place, G5c as whole slots.
TEST(FilterRecords, MultipleResultsCodeFourNameListsInPlace) {
  // The lists hold a count and a pointer into these local arrays, so the arrays have to live until
  // both encodes are done. Every list left out of the filling below stays zeroed and codes as a
  // count of 0.
  ZQFlagByte flags[1] = {1};
  ZQName names[1] = {"f1"}, extra[1] = {"xn"};
  ZQAccountName owners[1] = {"own"}, changers[1] = {"lcb"};
  uint32_t orders[1] = {3}, numbers[1] = {9};
  auto r = Zero<ZQGetMultipleFiltersReturn>();
  r.flags = {1, flags};
  r.names = {1, names};
  r.orders = {1, orders};
  r.owners = {1, owners};
  r.lastChangedBy = {1, changers};
  r.extraNumbers = {1, numbers};
  r.extraNames = {1, extra};
  // The way a name is coded is a parameter, so one layout serves both versions and the four name
  // lists are the one place where they may differ. Besides the names the image takes 184 bytes.
  // Four texts of 8 bytes make it 216 for G5d, and four slots of 256 make it 1208 for G5c.
  auto image = [](auto name) {
    // flags, names, orders, eight empty lists (forms to timestamps), owners, last changed by,
    // two empty lists and the status list, extra numbers, extra names
    return Cat({Zeros(100), Word(1), Word(1), Word(1), name("f1", 255), Word(1), Word(3),
                Zeros(8 * 4), Word(1), name("own", 255), Word(1), name("lcb", 255),
                Zeros(3 * 4), Word(1), Word(9), Word(1), name("xn", 255)});
  };
  Bytes d, c;
  ASSERT_TRUE(Encode(xdr_ZQGetMultipleFiltersReturn_G5d, &r, &d));
  // The assignment has no cast on purpose of the check: it compiles only while the G5c record is
  // the same type as the newest one or a base of it. If the two layouts were split into unrelated
  // types, this line would stop building.
  ZQGetMultipleFiltersReturn_G5c *asFixed = &r;
  ASSERT_TRUE(Encode(xdr_ZQGetMultipleFiltersReturn_G5c, asFixed, &c));
  // Text takes no maximum, so the lambda drops the second argument; the slot form on the next line
  // needs it to know how far to fill.
  EXPECT_EQ(d, image([](const char *s, size_t) { return Text(s); }));
  EXPECT_EQ(c, image([](const char *s, size_t n) { return Slot(s, n); }));
}

// Field for field an escalation result is the filter result with the same action lists, the
// escalation time in place of the order and no execute mask.
template <class E, class F>
void EscalationIsFilterWithTime(bool_t (*escCodec)(XDR *, E *), bool_t (*fltCodec)(XDR *, F *),
                                size_t control, size_t forms, const char *label) {
  // This helper runs for several version pairs, and the trace adds the label to a failure so that
  // the pair can be told from the message.
  SCOPED_TRACE(label);
  auto e = Zero<E>();
  auto f = Zero<F>();
  char help[] = "help", diary[] = "diary", text[] = "run";
  // A time of kind 1 takes two words, the kind and the interval. It replaces the order word and
  // the execute mask word of the filter, so with this filling both images have the same length.
  e.time.kind = 1;
  e.time.u.interval = 3600;
  // The order and the execute mask have no counterpart in the escalation record. They get values
  // other than zero so that a wrong cut in the expected image shows up as a difference instead of
  // passing as zero bytes.
  f.order = 7;
  f.executeMask = 0x41;
  e.enable = f.enable = 1;
  // The counts include the closing NUL: 5 for "help" and 6 for "diary". Both records point to the
  // same buffers, which is fine while they are only encoded.
  e.helpText = f.helpText = {5, help};
  e.timestamp = f.timestamp = 1234;
  strcpy(e.owner, "own");
  strcpy(f.owner, "own");
  strcpy(e.lastChangedBy, "lcb");
  strcpy(f.lastChangedBy, "lcb");
  e.changeDiary = f.changeDiary = {6, diary};
  // These two pointers exist for their types. The element type of the action list depends on the
  // version, and the decltype with remove_pointer below gets it without the helper having to name
  // it as a further template argument.
  decltype(e.actions.items) eActions = nullptr;
  decltype(f.actions.items) fActions = nullptr;
  std::remove_pointer_t<decltype(eActions)> ea[1];
  std::remove_pointer_t<decltype(fActions)> fa[1];
  // The arrays are declared without an initializer, so they are cleared here before the kind and
  // the text arm are set.
  memset(ea, 0, sizeof ea);
  memset(fa, 0, sizeof fa);
  ea[0].kind = fa[0].kind = 3;
  ea[0].u.text = fa[0].u.text = text;
  e.actions = {1, ea};
  f.actions = {1, fa};
  Bytes esc, flt;
  ASSERT_TRUE(Encode(escCodec, &e, &esc));
  ASSERT_TRUE(Encode(fltCodec, &f, &flt));
  // The forms field of the filter starts after the control record and the order word. With a
  // control size of 100 and forms of 32 bytes, the order is at 100, the form name from 104 to 136
  // and the execute mask at 136.
  const size_t formsAt = control + 4;
  // The expected image is cut from the filter image: the control record, then the time in place of
  // the order, then the forms bytes, then everything from behind the 4-byte execute mask on. In
  // the example above the last piece starts at 140.
  const Bytes expected =
      Cat({Bytes(flt.begin(), flt.begin() + control), Word(1), Word(3600),
           Bytes(flt.begin() + formsAt, flt.begin() + formsAt + forms),
           Bytes(flt.begin() + formsAt + forms + 4, flt.end())});
  EXPECT_EQ(esc, expected);
}

// The labels of a pair need not agree, since the versions are matched by their action lists:
// escalation G2a goes with filter G2b, and G2b with G2c. The forms argument is the coded size of
// the forms field, 32 for a legacy name slot and 4 for a form reference left at kind 0.
TEST(EscalationRecords, FirstVersionsAreFilterResultsWithTheTime) {
  EscalationIsFilterWithTime(xdr_ZQGetEscalationReturn_G2a, xdr_ZQGetFilterReturn_G2b, 100, 32,
                             "G2a");
  EscalationIsFilterWithTime(xdr_ZQGetEscalationReturn_G2b, xdr_ZQGetFilterReturn_G2c, 100, 32,
                             "G2b");
  EscalationIsFilterWithTime(xdr_ZQGetEscalationReturn_G3a, xdr_ZQGetFilterReturn_G3a, 140, 32,
                             "G3a");
  EscalationIsFilterWithTime(xdr_ZQGetEscalationReturn_G3b, xdr_ZQGetFilterReturn_G3b, 140, 4,
                             "G3b");
}

TEST(EscalationRecords, ActionListsByVersion) {
  // one list up to G2a, then two; an escalation time of kind 3 fails the record
  auto a = Zero<ZQGetEscalationReturn_G2a>();
  // Kind 2 codes four words behind the kind, so the window from 100 to 120 holds five words. The
  // -2 checks that a negative part goes out in two's complement, as 0xFFFFFFFE.
  a.time.kind = 2;
  a.time.u.time = {1, -2, 3, 4};
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQGetEscalationReturn_G2a, &a, &wire));
  EXPECT_EQ(Bytes(wire.begin() + 100, wire.begin() + 120),
            Cat({Word(2), Word(1), Word(0xFFFFFFFE), Word(3), Word(4)}));
  // The rest of the record is still the one that encoded above, so the kind alone causes the
  // failure. The buffer keeps what was written before it, the 100 control bytes and the kind word.
  a.time.kind = 3;
  EXPECT_FALSE(Encode(xdr_ZQGetEscalationReturn_G2a, &a, &wire));
  EXPECT_EQ(wire.size(), 104u) << "stops after the kind";
  auto b = Zero<ZQGetEscalationReturn>();
  // With its NUL the owner takes 255 bytes of a 256-byte slot, so a long name is carried through
  // encode and decode without loss. The temporary string lives until strcpy has returned.
  strcpy(b.owner, std::string(254, 'o').c_str());
  ASSERT_TRUE(Encode(xdr_ZQGetEscalationReturn, &b, &wire));
  auto back = Zero<ZQGetEscalationReturn>();
  ASSERT_TRUE(Decode(xdr_ZQGetEscalationReturn, wire, &back));
  EXPECT_EQ(std::string(back.owner), std::string(254, 'o'));
  Release(xdr_ZQGetEscalationReturn, &back);
}

// A list with one name shows the difference between the two codings. The zeroed records take 116,
// 116 and 120 bytes; the name adds 256 as a slot and 8 as a text, which gives 372, 124 and 128.
TEST(CharMenuRecords, ListArgumentsCodeTheirNamesWholeOrInPlace) {
  ZQName first[1] = {"m"};
  auto r = Zero<ZQGetListCharMenuArgs_G5b>();
  r.firstNames = {1, first};
  Bytes a, b, c;
  // Both pointers come from the same record without a cast, so G5a and G5b have to stay one type
  // or base and derived. G5c is filled as a record of its own, and its image is the G5b image with
  // one more zero word at the end.
  ZQGetListCharMenuArgs_G5a *g5a = &r;
  ZQGetListCharMenuArgs_G5b *g5b = &r;
  ASSERT_TRUE(Encode(xdr_ZQGetListCharMenuArgs_G5a, g5a, &a));
  ASSERT_TRUE(Encode(xdr_ZQGetListCharMenuArgs_G5b, g5b, &b));
  auto g5c = Zero<ZQGetListCharMenuArgs_G5c>();
  g5c.firstNames = {1, first};
  ASSERT_TRUE(Encode(xdr_ZQGetListCharMenuArgs_G5c, &g5c, &c));
  EXPECT_EQ(a, Cat({Zeros(100), Word(0), Word(1), Slot("m", 255), Word(0), Word(0)}));
  EXPECT_EQ(b, Cat({Zeros(100), Word(0), Word(1), Text("m"), Word(0), Word(0)}));
  EXPECT_EQ(c, Cat({b, Word(0)}));
  EXPECT_EQ(a.size(), 372u);
  EXPECT_EQ(b.size(), 124u);
  EXPECT_EQ(c.size(), 128u);
}

// Each limit is tried with the longest name that fits and with one character more. The other text
// is kept short or null at that moment, so a failure can be laid to the name under test.
TEST(CharMenuRecords, CreateArgumentsMaxima) {
  auto r = Zero<ZQCreateCharMenuArgs_G3c>();
  r.name = const_cast<char *>("m");
  r.refreshCode = 1;
  r.owner = const_cast<char *>("o");
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQCreateCharMenuArgs_G3c, &r, &wire));
  EXPECT_EQ(wire, Cat({Zeros(140), Text("m"), Word(1), Word(0), Word(0), Text("o"), Word(0),
                       Word(0)}));
  EXPECT_EQ(wire.size(), 176u);
  std::string o31(31, 'o'), o32(32, 'o'), n255(255, 'm'), n256(256, 'm');
  // A 31-character owner takes a length word and 32 padded bytes, 36 in total, where "o" took 8,
  // so the record grows from 176 to 204.
  r.owner = o31.data();
  ASSERT_TRUE(Encode(xdr_ZQCreateCharMenuArgs_G3c, &r, &wire));
  EXPECT_EQ(wire.size(), 204u);
  r.owner = o32.data();
  EXPECT_FALSE(Encode(xdr_ZQCreateCharMenuArgs_G3c, &r, &wire));
  // The owner still points to the overlong string from the step before. Without this reset the
  // 255-character name would fail because of the owner.
  r.owner = nullptr;
  r.name = n255.data();
  EXPECT_TRUE(Encode(xdr_ZQCreateCharMenuArgs_G3c, &r, &wire));
  r.name = n256.data();
  EXPECT_FALSE(Encode(xdr_ZQCreateCharMenuArgs_G3c, &r, &wire));
  // G5a lets the owner take 255
  auto g5a = Zero<ZQCreateCharMenuArgs_G5a>();
  g5a.owner = n255.data();
  EXPECT_TRUE(Encode(xdr_ZQCreateCharMenuArgs_G5a, &g5a, &wire));
}

// The newest set and create arguments end with two texts the interface leaves null.
TEST(CharMenuRecords, NewestArgumentsEndWithTwoEmptyTexts) {
  // The zeroed set arguments take 144 bytes and the name adds 4, so the image has 148. The mask is
  // followed by the empty new name, then by the refresh code and the menu kind.
  auto s = Zero<ZQSetCharMenuArgs>();
  s.name = const_cast<char *>("m");
  s.mask = 2;
  s.refreshCode = 3;
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQSetCharMenuArgs, &s, &wire));
  EXPECT_EQ(wire, Cat({Zeros(100), Text("m"), Word(2), Word(0), Word(3), Word(0), Zeros(4 * 4),
                       Word(0), Word(0)}));
  auto c = Zero<ZQCreateCharMenuArgs>();
  // The create record borrows the same name pointer. Its image lacks the mask and the new name of
  // the set arguments, and the two closing texts are again one zero word each.
  c.name = s.name;
  c.refreshCode = 3;
  ASSERT_TRUE(Encode(xdr_ZQCreateCharMenuArgs, &c, &wire));
  EXPECT_EQ(wire, Cat({Zeros(100), Text("m"), Word(3), Word(0), Zeros(4 * 4), Word(0), Word(0)}));
  // A null text does not come back as null. It goes out as length 0, and decoding makes an empty
  // string of it, so code that reads a decoded record must test for an empty text and not for a
  // null pointer.
  auto back = Zero<ZQCreateCharMenuArgs>();
  ASSERT_TRUE(Decode(xdr_ZQCreateCharMenuArgs, wire, &back));
  ASSERT_NE(back.firstText, nullptr);
  EXPECT_STREQ(back.secondText, "");
  Release(xdr_ZQCreateCharMenuArgs, &back);
  // Release also resets the pointers it frees, so the record does not keep an address of freed
  // memory.
  EXPECT_EQ(back.firstText, nullptr);
}

// The same kind is refused by one menu generation and accepted by a later one. In G2 the failure
// leaves 108 bytes: the control record, the refresh code and the kind.
TEST(CharMenuRecords, MenuGenerationsOfTheResults) {
  // kind 5 has no arm in the first menu generation
  auto g2 = Zero<ZQGetCharMenuReturn_G2>();
  g2.menu.kind = 5;
  Bytes wire;
  EXPECT_FALSE(Encode(xdr_ZQGetCharMenuReturn_G2, &g2, &wire));
  EXPECT_EQ(wire.size(), 108u) << "stops after the kind";
  auto g3c = Zero<ZQGetCharMenuReturn_G3c>();
  g3c.menu.kind = 5;
  strcpy(g3c.menu.u.fields.name, "fm");
  ASSERT_TRUE(Encode(xdr_ZQGetCharMenuReturn_G3c, &g3c, &wire));
  // The window starts at the refresh code, behind the 140 control bytes, and covers the kind and
  // the whole fields arm: one 256-byte name slot and three zero words.
  EXPECT_EQ(Bytes(wire.begin() + 140, wire.begin() + 140 + 4 + 4 + 256 + 12),
            Cat({Word(0), Word(5), Slot("fm", 255), Zeros(12)}));

  // generation 1: the control record, one node tree held in place, a one-text status list
  char text[] = "t";
  ZQCharMenuNode children[1] = {};
  // The node type picks the arm of its value: 1 holds a text and 2 holds a list of child nodes.
  // The top node lies in the record itself and its child is reached through a pointer, yet the
  // wire holds them in line, the parent's label, type and count ahead of the child.
  strcpy(children[0].label, "leaf");
  children[0].value.type = 1;
  children[0].value.u.text = text;
  ZQStatusEntryV1 entries[1] = {{2, 302, text}};
  auto g1 = Zero<ZQGetCharMenuReturn_G1>();
  strcpy(g1.menu.label, "top");
  g1.menu.value.type = 2;
  g1.menu.value.u.children = {1, children};
  g1.status = {1, entries};
  ASSERT_TRUE(Encode(xdr_ZQGetCharMenuReturn_G1, &g1, &wire));
  EXPECT_EQ(wire, Cat({Zeros(88), Slot("top", 31), Word(2), Word(1), Slot("leaf", 31), Word(1),
                       Text("t"), Word(1), Word(2), Word(302), Text("t")}));
  auto back = Zero<ZQGetCharMenuReturn_G1>();
  ASSERT_TRUE(Decode(xdr_ZQGetCharMenuReturn_G1, wire, &back));
  // The count is asserted before the first child is read, because an assertion ends the test here
  // while an expectation would go on and read through an empty list.
  ASSERT_EQ(back.menu.value.u.children.count, 1u);
  EXPECT_STREQ(back.menu.value.u.children.items[0].value.u.text, "t");
  // Only the decoded copy is released. The record that was encoded points to arrays on the stack,
  // which must not be handed to a function that frees them.
  Release(xdr_ZQGetCharMenuReturn_G1, &back);
}

// The first generation's menu keys: a name of at most 31, an id, an id list.
TEST(CharMenuRecords, FirstGenerationKeys) {
  // Two ids show that the list codes its count once and then the bare words: 2, 4, 5.
  uint32_t ids[2] = {4, 5};
  auto a = Zero<ZQCharMenuIdListArgs_G1>();
  a.name = const_cast<char *>("m");
  a.id = 3;
  a.ids = {2, ids};
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQCharMenuIdListArgs_G1, &a, &wire));
  EXPECT_EQ(wire, Cat({Zeros(88), Text("m"), Word(3), Word(2), Word(4), Word(5)}));
  // The arguments for reading a menu start with the same three key fields and add the mask behind
  // the id list, so the expected image is the one above with one more word.
  auto g = Zero<ZQGetCharMenuArgs_G1>();
  g.name = a.name;
  g.id = 3;
  g.ids = a.ids;
  g.mask = 1;
  ASSERT_TRUE(Encode(xdr_ZQGetCharMenuArgs_G1, &g, &wire));
  EXPECT_EQ(wire, Cat({Zeros(88), Text("m"), Word(3), Word(2), Word(4), Word(5), Word(1)}));
  auto k = Zero<ZQCharMenuIdArgs_G1>();
  // 32 characters are one more than the key allows. The id and the control record stay zero, so
  // the name is what fails.
  std::string n32(32, 'm');
  k.name = n32.data();
  EXPECT_FALSE(Encode(xdr_ZQCharMenuIdArgs_G1, &k, &wire));
}

TEST(CharMenuRecords, ExpansionResultsByGeneration) {
  // the newest codes its number between the items and the status list
  auto r = Zero<ZQExpandCharMenuReturn>();
  // The items and the status list stay empty, so the number shows its place by itself: 0, 6, 0.
  // Coded after the status list it would give 0, 0, 6.
  r.number = 6;
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQExpandCharMenuReturn, &r, &wire));
  EXPECT_EQ(wire, Cat({Zeros(100), Word(0), Word(6), Word(0)}));
  // generation 1: a node list; generation 2 the first item list and the one-text status list
  ZQCharMenuNode nodes[1] = {};
  strcpy(nodes[0].label, "n");
  auto g1 = Zero<ZQExpandCharMenuReturn_G1>();
  g1.items = {1, nodes};
  ASSERT_TRUE(Encode(xdr_ZQExpandCharMenuReturn_G1, &g1, &wire));
  EXPECT_EQ(wire, Cat({Zeros(88), Word(1), Slot("n", 31), Word(0), Word(0)}));
  // The generation 2 image has the same form as the one above apart from the control record of 100
  // bytes: a count, a 32-byte label slot, a zero item type and an empty status list.
  ZQCharMenuItemV1 items[1] = {};
  strcpy(items[0].label, "i");
  auto g2 = Zero<ZQExpandCharMenuReturn_G2>();
  g2.items = {1, items};
  ASSERT_TRUE(Encode(xdr_ZQExpandCharMenuReturn_G2, &g2, &wire));
  EXPECT_EQ(wire, Cat({Zeros(100), Word(1), Slot("i", 31), Word(0), Word(0)}));
}

// The query menu held in the record: its first generation with 31-byte schema name inside the
// third generation's control record; the newest with names in place and two numbers after it.
TEST(CharMenuRecords, ExpansionArgumentsByGeneration) {
  // The server slot holds 65 characters and a NUL, 66 bytes padded to 68. With the 140 control
  // bytes, the 32-byte schema slot and four words this gives 256, the same as the zeroed size,
  // because no field here varies in length.
  auto g3a = Zero<ZQExpandCharMenuArgs_G3a>();
  strcpy(g3a.query.schema, "s");
  strcpy(g3a.query.server, "v");
  g3a.query.fieldId = 5;
  g3a.query.numberA = 6;
  g3a.query.flag = 1;
  EXPECT_EQ(Coded(xdr_ZQExpandCharMenuArgs_G3a, &g3a),
            Cat({Zeros(140), Slot("s", 31), Slot("v", 65), Word(0), Word(5), Word(6), Word(1)}));
  auto r = Zero<ZQExpandCharMenuArgs>();
  strcpy(r.query.schema, "s");
  strcpy(r.query.server, "v");
  // The five ids get different values, so a swapped or repeated element would show in the image.
  for (uint32_t i = 0; i < 5; ++i) r.query.fieldIds[i] = i + 1;
  r.query.numberA = 6;
  r.query.flag = 1;
  // The second server is left empty and still takes its full 68-byte slot, while both schema names
  // are coded in place. The two names add 4 bytes each to the zeroed 284, which makes 292.
  strcpy(r.query.secondSchema, "t");
  r.firstNumber = 7;
  r.secondNumber = 8;
  const Bytes wire = Coded(xdr_ZQExpandCharMenuArgs, &r);
  EXPECT_EQ(wire, Cat({Zeros(100), Text("s"), Slot("v", 65), Word(0), Word(1), Word(2), Word(3),
                       Word(4), Word(5), Word(6), Word(1), Text("t"), Slot("", 65), Word(7),
                       Word(8)}));
  // The decoded copy owns its texts and lists, so it has to be released once the checks are done.
  auto back = RoundTrip(xdr_ZQExpandCharMenuArgs, &r);
  EXPECT_STREQ(back.query.secondSchema, "t");
  EXPECT_EQ(back.secondNumber, 8u);
  Release(xdr_ZQExpandCharMenuArgs, &back);
}

// The extended object reference is the plain one with two more words at its end. The same four
// leading values therefore give 128 bytes for G5a and 136 for the newest arguments.
TEST(OverlayRecords, ObjectReferencesAndResults) {
  auto a = Zero<ZQCreateOverlayArgs_G5a>();
  a.object = {const_cast<char *>("a"), 3, const_cast<char *>("b"), 9};
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQCreateOverlayArgs_G5a, &a, &wire));
  EXPECT_EQ(wire, Cat({Zeros(100), Text("a"), Word(3), Text("b"), Word(9), Word(0)}));
  EXPECT_EQ(wire.size(), 128u);
  auto b = Zero<ZQCreateOverlayArgs>();
  b.object = {const_cast<char *>("a"), 3, const_cast<char *>("b"), 9, 1, 2};
  ASSERT_TRUE(Encode(xdr_ZQCreateOverlayArgs, &b, &wire));
  EXPECT_EQ(wire, Cat({Zeros(100), Text("a"), Word(3), Text("b"), Word(9), Word(1), Word(2),
                       Word(0)}));
  EXPECT_EQ(wire.size(), 136u);

  auto r = Zero<ZQCreateOverlayReturn>();
  r.name = const_cast<char *>("ov");
  r.id = 12;
  ASSERT_TRUE(Encode(xdr_ZQCreateOverlayReturn, &r, &wire));
  EXPECT_EQ(wire, Cat({Zeros(100), Text("ov"), Word(12), Word(0)}));
  EXPECT_EQ(wire.size(), 116u);

  // names of 256 characters fail both ways
  std::string n255(255, 'n'), n256(256, 'n');
  // The limit is tried from both sides on the same record: after the failure the 255-character
  // name has to encode, which shows that nothing else in the record is refused.
  b.object.secondName = n256.data();
  EXPECT_FALSE(Encode(xdr_ZQCreateOverlayArgs, &b, &wire));
  b.object.secondName = n255.data();
  EXPECT_TRUE(Encode(xdr_ZQCreateOverlayArgs, &b, &wire));
  auto f = Zero<ZQCreateOverlayFromObjectArgs>();
  f.second.name = n256.data();
  EXPECT_FALSE(Encode(xdr_ZQCreateOverlayFromObjectArgs, &f, &wire));
  r.name = n256.data();
  EXPECT_FALSE(Encode(xdr_ZQCreateOverlayReturn, &r, &wire));
  // The encoder refuses such a name, so an image for the decoder has to be put together by hand.
  // Its length word says 256 and matches the bytes that follow, which leaves the limit as the
  // reason to fail; the same image with 255 characters decodes further down.
  const Bytes tooLong = Cat({Zeros(100), Text(n256), Word(12), Word(0)});
  EXPECT_FALSE(DecodesWhole(*FindCodec("ZQCreateOverlayReturn_G5"), tooLong));
  EXPECT_FALSE(DecodesWhole(*FindCodec("ZQCreateOverlayFromObjectReturn_G5"), tooLong));
  EXPECT_TRUE(DecodesWhole(*FindCodec("ZQCreateOverlayReturn_G5"),
                           Cat({Zeros(100), Text(n255), Word(12), Word(0)})));
}

// The first and the newest version of the filter, escalation and menu families, every field set,
// against the whole wire image worked out from the tables.
TEST(FilterRecords, FirstAndNewestVersionsWhole) {
  char t[] = "t", h[] = "h", f[] = "F", o[] = "o", xn[] = "xn";
  ZQLegacyName legacyForms[1] = {"frm"};
  // The count of 4 takes in the NUL of "frm", as the hand-made form reference below expects. The
  // list is reached by pointer from the filter result and the create arguments, so it has to
  // outlive both encodes.
  ZQCountedString formNames[1] = {{4, const_cast<char *>("frm")}};
  ZQCountedStringList forms = {1, formNames};
  const Bytes counted = Cat({Word(2), {'h', 0, 0, 0}});
  // kind 1, the pointer's boolean, one counted name of 4 bytes with its NUL
  const Bytes formRef = Cat({Word(1), Word(1), Word(1), Word(4), {'f', 'r', 'm', 0}});

  ZQFilterActionV1 firstActions[1] = {};
  firstActions[0].kind = 3;
  firstActions[0].u.text = t;
  auto g1 = Zero<ZQGetFilterReturn_G1>();
  g1.order = 7;
  // The first generation keeps its forms as a kind and a list of legacy names held in the record.
  // On the wire that is the kind, the count and a 32-byte slot, without the pointer boolean of the
  // newer form reference.
  g1.forms = {1, {1, legacyForms}};
  g1.executeMask = 3;
  g1.actions = {1, firstActions};
  g1.helpText = {2, h};
  g1.timestamp = 1000;
  EXPECT_EQ(Coded(xdr_ZQGetFilterReturn_G1, &g1),
            Cat({Zeros(88), Word(7), Word(1), Word(1), Slot("frm", 31), Word(3), Word(0), Word(1),
                 Word(3), Text("t"), counted, Word(1000), Word(0)}));

  ZQFilterAction actions[1] = {}, elseActions[1] = {};
  // The two lists use different arms, a text in the first and a pair of numbers in the second, so
  // an exchange of the action lists would change the image.
  actions[0].kind = 11;
  actions[0].u.text = t;
  elseActions[0].kind = 8;
  elseActions[0].u.numbers = {1, 2};
  auto g5 = Zero<ZQGetFilterReturn_G5c>();
  g5.order = 7;
  g5.forms.kind = 1;
  g5.forms.u.names = reinterpret_cast<ZQNameList *>(&forms);  // the host's form under the header
  g5.executeMask = 3;
  g5.enable = 1;
  // The qualifier codes its operation and then the arm that belongs to it, here a single id, so it
  // takes two words where a zeroed one takes one.
  g5.qualifier.operation = 5;
  g5.qualifier.u.id = 99;
  g5.actions = {1, actions};
  g5.elseActions = {1, elseActions};
  g5.helpText = {2, h};
  g5.timestamp = 1000;
  strcpy(g5.owner, "ow");
  g5.extraNumber = 9;
  strcpy(g5.extraName, "xn");
  // The length can be checked against the zeroed 920 bytes: the form reference adds 16, the
  // qualifier 4, each action 12 and the help text 4, which makes 968. The names in slots add
  // nothing.
  EXPECT_EQ(Coded(xdr_ZQGetFilterReturn_G5c, &g5),
            Cat({Zeros(100), Word(7), formRef, Word(3), Word(1), Word(5), Word(99), Word(1),
                 Word(11), Text("t"), Word(1), Word(8), Word(1), Word(2), counted, Word(1000),
                 Slot("ow", 255), Slot("", 255), Word(0), Word(0), Word(0), Word(9),
                 Slot("xn", 255)}));

  auto c1 = Zero<ZQCreateFilterArgs_G1>();
  c1.name = f;
  c1.order = 7;
  c1.forms = g1.forms;
  c1.executeMask = 3;
  c1.actions = g1.actions;
  // The create arguments take the help as a plain text, whose length word is 1 for "h". The
  // results above carry it as a counted string of 2, with the NUL counted.
  c1.helpText = h;
  EXPECT_EQ(Coded(xdr_ZQCreateFilterArgs_G1, &c1),
            Cat({Zeros(88), Text("F"), Word(7), Word(1), Word(1), Slot("frm", 31), Word(3),
                 Word(0), Word(1), Word(3), Text("t"), Text("h")}));

  // The form reference, qualifier and first action list are copied from the result record,
  // pointers included, so both records share one set of arrays. The else list is left empty and
  // codes as the zero word between the action and the help text.
  auto c5 = Zero<ZQCreateFilterArgs_G5d>();
  c5.name = f;
  c5.order = 7;
  c5.forms = g5.forms;
  c5.executeMask = 3;
  c5.enable = 1;
  c5.qualifier = g5.qualifier;
  c5.actions = g5.actions;
  c5.helpText = h;
  c5.owner = o;
  c5.extraNumber = 9;
  c5.extraName = xn;
  EXPECT_EQ(Coded(xdr_ZQCreateFilterArgs_G5d, &c5),
            Cat({Zeros(100), Text("F"), Word(7), formRef, Word(3), Word(1), Word(5), Word(99),
                 Word(1), Word(11), Text("t"), Word(0), Text("h"), Text("o"), Word(0), Word(0),
                 Word(9), Text("xn"), Word(0), Word(0)}));

  // the escalation result of the interface: the time first, then the filter's fields
  auto e = Zero<ZQGetEscalationReturn>();
  // There is no order and no execute mask here: the time is followed by the form reference of kind
  // 0, then the enable word, the qualifier and the action lists.
  e.time.kind = 1;
  e.time.u.interval = 3600;
  e.enable = 1;
  e.actions = {1, actions};
  e.helpText = {2, h};
  e.timestamp = 1000;
  strcpy(e.owner, "ow");
  EXPECT_EQ(Coded(xdr_ZQGetEscalationReturn, &e),
            Cat({Zeros(100), Word(1), Word(3600), Word(0), Word(1), Word(0), Word(1), Word(11),
                 Text("t"), Word(0), counted, Word(1000), Slot("ow", 255), Slot("", 255), Word(0),
                 Word(0), Word(0)}));
}

TEST(CharMenuRecords, FirstAndNewestVersionsWhole) {
  char t[] = "t", m[] = "m", fileName[] = "f";
  const Bytes counted = Cat({Word(2), {'h', 0, 0, 0}});
  char h[] = "h";

  uint32_t ids[1] = {4};
  // The first generation has no change mask: the key of name, id and id list is followed directly
  // by the node, whose label takes a 32-byte slot.
  auto s1 = Zero<ZQSetCharMenuArgs_G1>();
  s1.name = m;
  s1.id = 3;
  s1.ids = {1, ids};
  strcpy(s1.menu.label, "top");
  s1.menu.value.type = 1;
  s1.menu.value.u.text = t;
  EXPECT_EQ(Coded(xdr_ZQSetCharMenuArgs_G1, &s1),
            Cat({Zeros(88), Text("m"), Word(3), Word(1), Word(4), Slot("top", 31), Word(1),
                 Text("t")}));

  ZQCharMenuItem items[1] = {};
  strcpy(items[0].label, "a");
  items[0].value.itemType = 1;
  items[0].value.u.text = t;
  auto g5 = Zero<ZQGetCharMenuReturn>();
  g5.refreshCode = 2;
  g5.menu.kind = 1;
  g5.menu.u.items = {1, items};
  g5.helpText = {2, h};
  g5.timestamp = 1000;
  // The owner is coded in place in the newest menu result, unlike the whole slot in the newest
  // filter result. The unset name behind it is an empty text of one zero word.
  strcpy(g5.owner, "ow");
  EXPECT_EQ(Coded(xdr_ZQGetCharMenuReturn, &g5),
            Cat({Zeros(100), Word(2), Word(1), Word(1), Text("a"), Word(1), Text("t"), counted,
                 Word(1000), Text("ow"), Text(""), Word(0), Word(0), Word(0)}));

  // one file menu in every list of the multiple read
  ZQFlagByte flag[1] = {1};
  ZQName names[1] = {"m"};
  ZQLegacyName legacyOwners[1] = {"o"};
  ZQAccountName owners[1] = {"o"};
  uint32_t codes[1] = {2};
  ZQCharMenuV2 menuV2[1] = {};
  menuV2[0].kind = 3;
  menuV2[0].u.file = {1, fileName};
  ZQCharMenu menu[1] = {};
  menu[0].kind = 3;
  menu[0].u.file = {1, fileName};
  // One empty help text is not an empty list: it codes as the count 1 and then a length of 0. The
  // property list below works the same way.
  ZQCountedString helps[1] = {{0, nullptr}};
  ZQTimestamp time[1] = {7};
  ZQPropertyList props[1] = {{0, nullptr}};
  // The lambda fills the fields that can take the same arrays in both versions. Menus and owners
  // are set outside it because their element types differ between G3a and G5b.
  auto common = [&](auto &r) {
    r.flags = {1, flag};
    r.names = {1, names};
    r.refreshCodes = {1, codes};
    r.helpTexts = {1, helps};
    r.timestamps = {1, time};
    r.properties = {1, props};
  };
  auto m3 = Zero<ZQGetMultipleCharMenusReturn_G3a>();
  common(m3);
  m3.menus = {1, menuV2};
  m3.owners = {1, legacyOwners};
  EXPECT_EQ(Coded(xdr_ZQGetMultipleCharMenusReturn_G3a, &m3),
            Cat({Zeros(140), Word(1), Word(1), Word(1), Slot("m", 255), Word(1), Word(2), Word(1),
                 Word(3), Word(1), Text("f"), Word(1), Word(0), Word(1), Word(7), Word(1),
                 Slot("o", 31), Word(0), Word(0), Word(1), Word(0), Word(0)}));
  auto m5 = Zero<ZQGetMultipleCharMenusReturn_G5b>();
  common(m5);
  m5.menus = {1, menu};
  m5.owners = {1, owners};
  // The order of the lists is the same as in G3a. What changes is the control record of 100 bytes
  // and the name and owner, which are coded in place instead of in slots of 256 and 32 bytes.
  EXPECT_EQ(Coded(xdr_ZQGetMultipleCharMenusReturn_G5b, &m5),
            Cat({Zeros(100), Word(1), Word(1), Word(1), Text("m"), Word(1), Word(2), Word(1),
                 Word(3), Word(1), Text("f"), Word(1), Word(0), Word(1), Word(7), Word(1),
                 Text("o"), Word(0), Word(0), Word(1), Word(0), Word(0)}));
}

// The first and the newest version of the smaller families, against whole images.
TEST(MenuFilterRecords, FirstAndNewestOfTheSmallerFamilies) {
  char m[] = "m", t[] = "t", fileName[] = "f", h[] = "h", o[] = "o", x[] = "x";
  // One row holds a record's name for the failure message, the bytes its codec produced and the
  // bytes worked out by hand. Both images are stored by value, so the comparison does not go back
  // to the records.
  struct Case {
    const char *name;
    Bytes wire, expected;
  };
  auto get5 = Zero<ZQGetCharMenuArgs_G5>();
  get5.name = m;
  get5.mask = 1;
  auto id1 = Zero<ZQCharMenuIdArgs_G1>();
  id1.name = m;
  id1.id = 3;
  auto create2 = Zero<ZQCreateCharMenuArgs_G2>();
  create2.name = m;
  create2.refreshCode = 1;
  create2.menu.kind = 3;
  create2.menu.u.file = {1, fileName};
  create2.helpText = h;
  create2.owner = o;
  // The first item type keeps its label as a 32-byte slot; the newest one, used for the expansion
  // result further down, codes it in place. The same label "a" therefore takes 32 bytes in one
  // expected image and 8 in the other.
  ZQCharMenuItemV1 itemsV1[1] = {};
  strcpy(itemsV1[0].label, "a");
  itemsV1[0].value.itemType = 1;
  itemsV1[0].value.u.text = t;
  auto set2 = Zero<ZQSetCharMenuArgs_G2>();
  set2.name = m;
  set2.mask = 4;
  set2.refreshCode = 1;
  set2.menu.kind = 1;
  set2.menu.u.items = {1, itemsV1};
  ZQName first[1] = {"m"};
  auto list3 = Zero<ZQGetListCharMenuArgs_G3>();
  list3.timestamp = 5;
  list3.firstNames = {1, first};
  ZQCharMenuItem items[1] = {};
  strcpy(items[0].label, "a");
  items[0].value.itemType = 1;
  items[0].value.u.text = t;
  auto expand5 = Zero<ZQExpandCharMenuReturn_G5c>();
  expand5.items = {1, items};
  expand5.number = 6;
  ZQFilterActionV3 actionsV3[1] = {};
  actionsV3[0].kind = 3;
  actionsV3[0].u.text = t;
  // The form name, owner and last changed by are legacy slots of 32 bytes in this version, and
  // there is one action list, so the help text follows the action directly.
  auto esc2 = Zero<ZQGetEscalationReturn_G2a>();
  esc2.time.kind = 1;
  esc2.time.u.interval = 60;
  strcpy(esc2.formName, "frm");
  esc2.enable = 1;
  esc2.actions = {1, actionsV3};
  esc2.helpText = {2, h};
  esc2.timestamp = 1000;
  strcpy(esc2.owner, "o");
  ZQFlagByte flag[1] = {1};
  ZQName names[1] = {"f"};
  uint32_t three[1] = {3}, one[1] = {1};
  ZQWorkflowSchemaRef forms[1] = {};
  ZQQualifierStruct qualifiers[1] = {};
  ZQFilterActionV6 actionsV6[1] = {};
  actionsV6[0].kind = 3;
  actionsV6[0].u.text = t;
  // The two elements are two separate lists, one with a single action and one empty. The actions
  // field takes the first and the else field points to the second, so they code as 1, 1, action
  // and as 1, 0.
  ZQFilterActionListV6 actionLists[2] = {{1, actionsV6}, {0, nullptr}};
  ZQCountedString helps[1] = {{0, nullptr}};
  ZQTimestamp time[1] = {7};
  ZQLegacyName owners[1] = {"o"};
  ZQPropertyList props[1] = {{0, nullptr}};
  auto filters3 = Zero<ZQGetMultipleFiltersReturn_G3a>();
  filters3.flags = {1, flag};
  filters3.names = {1, names};
  filters3.orders = {1, three};
  filters3.forms = {1, forms};
  filters3.executeMasks = {1, three};
  filters3.enables = {1, one};
  filters3.qualifiers = {1, qualifiers};
  filters3.actions = {1, actionLists};
  filters3.elseActions = {1, actionLists + 1};
  filters3.helpTexts = {1, helps};
  filters3.timestamps = {1, time};
  filters3.owners = {1, owners};
  filters3.properties = {1, props};
  auto fromObject = Zero<ZQCreateOverlayFromObjectArgs_G5a>();
  fromObject.first = {const_cast<char *>("a"), 3, const_cast<char *>("b"), 9};
  // The second reference has a null name, which codes as a zero length word. With the zero number
  // behind it that makes two zero words before the closing text.
  fromObject.second = {const_cast<char *>("c"), 4, nullptr, 0};
  fromObject.text = x;
  // The codecs run while this table is being built, so a record has to be completely filled above
  // this point; a change made later would not reach its stored image.
  const Case cases[] = {
      {"ZQGetCharMenuArgs_G5", Coded(xdr_ZQGetCharMenuArgs_G5, &get5),
       Cat({Zeros(100), Text("m"), Word(1)})},
      {"ZQCharMenuIdArgs_G1", Coded(xdr_ZQCharMenuIdArgs_G1, &id1),
       Cat({Zeros(88), Text("m"), Word(3)})},
      {"ZQCreateCharMenuArgs_G2", Coded(xdr_ZQCreateCharMenuArgs_G2, &create2),
       Cat({Zeros(100), Text("m"), Word(1), Word(3), Word(1), Text("f"), Text("h"), Text("o"),
            Word(0)})},
      {"ZQSetCharMenuArgs_G2", Coded(xdr_ZQSetCharMenuArgs_G2, &set2),
       Cat({Zeros(100), Text("m"), Word(4), Word(0), Word(1), Word(1), Word(1), Slot("a", 31),
            Word(1), Text("t"), Word(0), Word(0), Word(0)})},
      {"ZQGetListCharMenuArgs_G3", Coded(xdr_ZQGetListCharMenuArgs_G3, &list3),
       Cat({Zeros(140), Word(5), Word(1), Slot("m", 255), Word(0), Word(0)})},
      {"ZQExpandCharMenuReturn_G5c", Coded(xdr_ZQExpandCharMenuReturn_G5c, &expand5),
       Cat({Zeros(100), Word(1), Text("a"), Word(1), Text("t"), Word(6), Word(0)})},
      {"ZQGetEscalationReturn_G2a", Coded(xdr_ZQGetEscalationReturn_G2a, &esc2),
       Cat({Zeros(100), Word(1), Word(60), Slot("frm", 31), Word(1), Word(0), Word(1), Word(3),
            Text("t"), Word(2), Bytes{'h', 0, 0, 0}, Word(1000), Slot("o", 31), Slot("", 31),
            Word(0), Word(0)})},
      // flags, names, orders, forms, execute masks, enables, qualifiers, both action lists,
      // help texts, timestamps, owners, last changed by, diaries, properties, status
      {"ZQGetMultipleFiltersReturn_G3a", Coded(xdr_ZQGetMultipleFiltersReturn_G3a, &filters3),
       Cat({Zeros(140), Word(1), Word(1), Word(1), Slot("f", 255), Word(1), Word(3), Word(1),
            Word(0), Word(1), Word(3), Word(1), Word(1), Word(1), Word(0), Word(1), Word(1),
            Word(3), Text("t"), Word(1), Word(0), Word(1), Word(0), Word(1), Word(7), Word(1),
            Slot("o", 31), Word(0), Word(0), Word(1), Word(0), Word(0)})},
      {"ZQCreateOverlayFromObjectArgs_G5a",
       Coded(xdr_ZQCreateOverlayFromObjectArgs_G5a, &fromObject),
       Cat({Zeros(100), Text("a"), Word(3), Text("b"), Word(9), Text("c"), Word(4), Word(0),
            Word(0), Text("x")})},
  };
  // An expectation is used instead of an assertion, so one wrong family does not hide the results
  // of those after it, and the name tells which row failed.
  for (const Case &c : cases) EXPECT_EQ(c.wire, c.expected) << c.name;
}

}  // namespace
