// Container records against sizes and bytes worked out by hand from the record tables: the single
// owner object and legacy references of the first G3 versions, owner lists and newer references
// after, fixed slots and in-place names, the set arguments against the create ones.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "records/records.h"
#include "record_support.h"

namespace {

using namespace zq::test::rec;
namespace record = zq::test::record;

// Control records 140 (G3), 184 (G4), 100 (G5) bytes; an empty list, a null text, a number, a
// flag: 4 each; a legacy slot 32, a name slot 256, an in-place name 4; a single owner object 36.
TEST(ContainerRecords, EveryVersionZeroed) {
  ExpectZeroedSizes({
      {"ZQGetContainerArgs_G3a", 152},
      {"ZQGetContainerArgs_G3b", 152},
      {"ZQGetContainerArgs_G4", 196},
      {"ZQGetContainerArgs_G5", 112},
      {"ZQGetContainerReturn_G3a", 280},
      {"ZQGetContainerReturn_G3b", 284},
      {"ZQGetContainerReturn_G3c", 252},
      {"ZQGetContainerReturn_G4", 296},
      {"ZQGetContainerReturn_G5a", 660},
      {"ZQGetContainerReturn_G5b", 160},
      {"ZQGetMultipleContainersArgs_G3", 168},
      {"ZQGetMultipleContainersArgs_G4", 212},
      {"ZQGetMultipleContainersArgs_G5a", 128},
      {"ZQGetMultipleContainersArgs_G5b", 128},
      {"ZQGetMultipleContainersReturn_G3", 204},
      {"ZQGetMultipleContainersReturn_G4", 248},
      {"ZQGetMultipleContainersReturn_G5a", 164},
      {"ZQGetMultipleContainersReturn_G5b", 168},
      {"ZQSetContainerArgs_G3a", 228},
      {"ZQSetContainerArgs_G3b", 232},
      {"ZQSetContainerArgs_G3c", 200},
      {"ZQSetContainerArgs_G4", 244},
      {"ZQSetContainerArgs_G5a", 160},
      {"ZQSetContainerArgs_G5b", 168},
      {"ZQCreateContainerArgs_G3a", 224},
      {"ZQCreateContainerArgs_G3b", 228},
      {"ZQCreateContainerArgs_G3c", 196},
      {"ZQCreateContainerArgs_G4", 240},
      {"ZQCreateContainerArgs_G5a", 156},
      {"ZQCreateContainerArgs_G5b", 164},
      {"ZQGetListContainerArgs_G3a", 188},
      {"ZQGetListContainerArgs_G3b", 156},
      {"ZQGetListContainerArgs_G3c", 160},
      {"ZQGetListContainerArgs_G4", 204},
      {"ZQGetListContainerArgs_G5a", 120},
      {"ZQGetListContainerArgs_G5b", 124},
      {"ZQGetListContainerReturn_G3a", 148},
      {"ZQGetListContainerReturn_G3b", 148},
      {"ZQGetListContainerReturn_G4", 192},
      {"ZQGetListContainerReturn_G5", 108},
  });
}

char gL[] = "l", gR[] = "r";
ZQNumericId gSeven[1] = {7};

// A reference of kind 1 to ids [7] with the integer -1; its bytes after the label "r" and an
// empty description: type 3, kind 1, the id list, the value.
template <class Reference>
Reference External() {
  Reference r = Zero<Reference>();
  r.label = gR;
  r.referenceType = 3;
  r.target.kind = 1;
  r.target.u.external.ids = {1, gSeven};
  r.target.u.external.value.kind = 2;
  r.target.u.external.value.u.integer = -1;
  return r;
}
Bytes ExternalBytes() {
  return Cat({Text("r"), Word(0), Word(3), Word(1), Word(1), Word(7), Word(2), Word(0xFFFFFFFF)});
}

TEST(ContainerRecords, NewestResultWhole) {
  ZQPermissionItem first[1] = {{3, 1}}, second[1] = {{4, 2}};
  ZQContainerOwnerObj owners[1] = {{2, "o"}};
  ZQReferenceStruct references[1] = {External<ZQReferenceStruct>()};
  auto fill = [&](ZQGetContainerReturn &r) {
    r.firstPermissions = {1, first};
    r.permissions = {1, second};
    r.ids = {1, gSeven};
    r.ownerObjects = {1, owners};
    r.label = {1, gL};
    r.containerType = 6;
    r.references = {1, references};
    r.timestamp = 1000;
    strcpy(r.owner, "own");
    strcpy(r.lastChangedBy, "lcb");
  };
  const Bytes head = Cat({Zeros(100), Word(1), Word(3), Word(1), Word(1), Word(4), Word(2),
                          Word(1), Word(7), Word(1), Word(2), Slot("o", 255), Text("l"), Word(0),
                          Word(6), Word(1), ExternalBytes(), Word(0), Word(1000)});
  EXPECT_EQ(record::Coded(xdr_ZQGetContainerReturn, fill),
            Cat({head, Text("own"), Text("lcb"), Zeros(3 * 4)}));

  // owner and last changed by are in-place names of up to 254 characters
  const std::string n254(254, 'n'), n255(255, 'n');
  const Bytes tail = Zeros(3 * 4);
  EXPECT_TRUE(record::DecodesWhole(xdr_ZQGetContainerReturn,
                                   Cat({head, Text(n254), Text(n254), tail})));
  EXPECT_FALSE(record::DecodesWhole(xdr_ZQGetContainerReturn,
                                    Cat({head, Text("own"), Text(n255), tail})));
  auto r = Zero<ZQGetContainerReturn>();
  fill(r);
  memset(r.owner, 'n', sizeof r.owner);
  Bytes wire;
  EXPECT_FALSE(Encode(xdr_ZQGetContainerReturn, &r, &wire));
}

// The first version: a single owner object held in the record, legacy references (a kind-0 name
// in a 31-byte slot, a kind-1 reference inline after its kind) and legacy name slots.
TEST(ContainerRecords, FirstResultWhole) {
  ZQPermissionItem permissions[1] = {{4, 2}};
  ZQReferenceStructV1 references[2] = {External<ZQReferenceStructV1>(),
                                       Zero<ZQReferenceStructV1>()};
  strcpy(references[1].target.u.objectName, "n");
  ZQStatusEntry entry = {2, 302, const_cast<char *>("m"), nullptr};
  const Bytes wire = record::Coded(xdr_ZQGetContainerReturn_G3a, [&](auto &r) {
    r.permissions = {1, permissions};
    r.ownerObject = {2, "o"};
    r.label = {1, gL};
    r.containerType = 6;
    r.references = {2, references};
    r.timestamp = 1000;
    strcpy(r.owner, "own");
    r.status = {1, &entry};
  });
  EXPECT_EQ(wire, Cat({Zeros(140), Word(1), Word(4), Word(2), Word(0), Word(2), Slot("o", 31),
                       Text("l"), Word(0), Word(6), Word(2), ExternalBytes(), Word(0), Word(0),
                       Word(0), Word(0), Slot("n", 31), Word(0), Word(1000), Slot("own", 31),
                       Slot("", 31), Word(0), Word(1), Word(2), Word(302), Text("m"), Word(0)}));
}

// A reference kind without an arm stops the record at the reference: what follows keeps its
// memory, and free mode releases what was decoded before.
TEST(ContainerRecords, ReferenceKindTwoStopsTheRecord) {
  const Bytes wire =
      Cat({Zeros(100), Word(0), Word(1), Word(4), Word(2), Word(1), Word(7), Word(1), Word(2),
           Slot("o", 255), Text("label"), Text("description"), Word(6), Word(1), Text("r"),
           Word(0), Word(3), Word(2), Text("help")});
  auto r = Zero<ZQGetContainerReturn>();
  r.timestamp = 77;
  EXPECT_FALSE(Decode(xdr_ZQGetContainerReturn, wire, &r));
  EXPECT_EQ(r.containerType, 6u);
  EXPECT_EQ(r.helpText.bytes, nullptr);
  EXPECT_EQ(r.timestamp, 77);
  Release(xdr_ZQGetContainerReturn, &r);
  EXPECT_EQ(r.permissions.items, nullptr);
  EXPECT_EQ(r.references.items, nullptr);
  EXPECT_EQ(r.label.bytes, nullptr);
}

// Each set version is the create version of its label with the new name after the word that
// follows the name: the change mask there, a number the interface leaves 0 in the create.
template <class S, class C>
void ExpectSetIsCreateWithNewName(bool_t (*setCodec)(XDR *, S *),
                                  bool_t (*createCodec)(XDR *, C *), size_t control,
                                  const char *label) {
  SCOPED_TRACE(label);
  auto s = Zero<S>();
  auto c = Zero<C>();
  auto fill = [](auto &r) {
    r.name = const_cast<char *>("c");
    r.label = const_cast<char *>("label");
    r.description = const_cast<char *>("about");
    r.containerType = 6;
    r.flag = 1;
    r.helpText = const_cast<char *>("help");
    r.owner = const_cast<char *>("own");
    r.changeDiary = const_cast<char *>("diary");
  };
  fill(s);
  fill(c);
  s.mask = c.number = 0x1FFF;
  s.newName = const_cast<char *>("renamed");
  Bytes set, create;
  ASSERT_TRUE(Encode(setCodec, &s, &set));
  ASSERT_TRUE(Encode(createCodec, &c, &create));
  const size_t end = control + Text("c").size() + 4;
  EXPECT_EQ(set, Cat({Bytes(create.begin(), create.begin() + end), Text("renamed"),
                      Bytes(create.begin() + end, create.end())}));
}

TEST(ContainerRecords, SetIsCreateWithNewName) {
  ExpectSetIsCreateWithNewName(xdr_ZQSetContainerArgs_G3a, xdr_ZQCreateContainerArgs_G3a, 140,
                               "G3a");
  ExpectSetIsCreateWithNewName(xdr_ZQSetContainerArgs_G3b, xdr_ZQCreateContainerArgs_G3b, 140,
                               "G3b");
  ExpectSetIsCreateWithNewName(xdr_ZQSetContainerArgs_G3c, xdr_ZQCreateContainerArgs_G3c, 140,
                               "G3c");
  ExpectSetIsCreateWithNewName(xdr_ZQSetContainerArgs_G4, xdr_ZQCreateContainerArgs_G4, 184,
                               "G4");
  ExpectSetIsCreateWithNewName(xdr_ZQSetContainerArgs_G5a, xdr_ZQCreateContainerArgs_G5a, 100,
                               "G5a");
  ExpectSetIsCreateWithNewName(xdr_ZQSetContainerArgs_G5b, xdr_ZQCreateContainerArgs_G5b, 100,
                               "G5b");
}

TEST(ContainerRecords, ArgumentsWhole) {
  // the flag alone with the label: every list empty, the two trailing texts empty
  ZQContainerOwnerObj owners[1] = {{2, "o"}};
  EXPECT_EQ(record::Coded(xdr_ZQSetContainerArgs,
                          [&](ZQSetContainerArgs &s) {
                            s.name = const_cast<char *>("c");
                            s.mask = 64;
                            s.ownerObjects = {1, owners};
                            s.label = gL;
                            s.flag = 1;
                          }),
            Cat({Zeros(100), Text("c"), Word(64), Word(0), Word(0), Word(0), Word(1), Word(2),
                 Slot("o", 255), Text("l"), Word(0), Word(0), Word(0), Word(1), Zeros(6 * 4)}));
  // the older generation's single owner object after the id list
  EXPECT_EQ(record::Coded(xdr_ZQCreateContainerArgs_G3a,
                          [&](ZQCreateContainerArgs_G3a &c) {
                            c.name = const_cast<char *>("c");
                            c.ownerObject = {2, "o"};
                            c.containerType = 6;
                          }),
            Cat({Zeros(140), Text("c"), Word(0), Word(0), Word(0), Word(2), Slot("o", 31),
                 Word(0), Word(0), Word(6), Word(0), Word(0), Word(0), Word(0), Word(0)}));

  int32_t types[2] = {1, -1};
  const Bytes key = Cat({Text("c"), Word(0x7FF), Word(2), Word(1), Word(0xFFFFFFFF)});
  auto get = [&](auto &a) {
    a.name = const_cast<char *>("c");
    a.mask = 0x7FF;
    a.referenceTypes = {2, types};
  };
  EXPECT_EQ(record::Coded(xdr_ZQGetContainerArgs_G3a, get), Cat({Zeros(140), key}));
  EXPECT_EQ(record::Coded(xdr_ZQGetContainerArgs, get), Cat({Zeros(100), key}));

  // the listing: one owner object up to G3a, a list after; properties from G3c, a number in G5b
  int32_t filter[1] = {-2};
  EXPECT_EQ(record::Coded(xdr_ZQGetListContainerArgs_G3a,
                          [&](ZQGetListContainerArgs_G3a &l) {
                            l.timestamp = 1000;
                            l.containerTypes = {1, filter};
                            l.selection = 5;
                            l.ownerObject = {2, "o"};
                          }),
            Cat({Zeros(140), Word(1000), Word(1), Word(0xFFFFFFFE), Word(5), Word(2),
                 Slot("o", 31)}));
  EXPECT_EQ(record::Coded(xdr_ZQGetListContainerArgs,
                          [&](ZQGetListContainerArgs &l) {
                            l.timestamp = 1000;
                            l.containerTypes = {1, filter};
                            l.selection = 5;
                            l.ownerObjects = {1, owners};
                            l.addedNumber = 9;
                          }),
            Cat({Zeros(100), Word(1000), Word(1), Word(0xFFFFFFFE), Word(5), Word(1), Word(2),
                 Slot("o", 255), Word(0), Word(9)}));

  // the newest multiple read sends its names in place, the one before as whole slots
  ZQName names[1] = {"c"};
  auto m = Zero<ZQGetMultipleContainersArgs>();
  m.names = {1, names};
  m.mask = 0x4000;
  m.selection = 5;
  m.referenceTypes = {2, types};
  const Bytes rest = Cat({Word(0x4000), Word(0), Word(0), Word(5), Word(0), Word(2), Word(1),
                          Word(0xFFFFFFFF)});
  static_assert(std::is_same_v<ZQGetMultipleContainersArgs_G5a, ZQGetMultipleContainersArgs>);
  EXPECT_EQ(Coded(xdr_ZQGetMultipleContainersArgs, &m), Cat({Zeros(100), Word(1), Text("c"), rest}));
  EXPECT_EQ(Coded(xdr_ZQGetMultipleContainersArgs_G5a, &m),
            Cat({Zeros(100), Word(1), Slot("c", 255), rest}));
}

TEST(ContainerRecords, MultipleResultsWhole) {
  ZQFlagByte flags[1] = {1};
  ZQName names[1] = {"c"};
  ZQPermissionItem items[1] = {{4, 2}};
  ZQPermissionList permissions[1] = {{1, items}}, none[1] = {{0, nullptr}};
  ZQContainerOwnerObj owners[1] = {{2, "o"}};
  ZQContainerOwnerObjList ownerLists[1] = {{1, owners}};
  ZQCountedString labels[1] = {{1, gL}};
  uint32_t types[1] = {6};
  ZQReferenceStruct references[1] = {External<ZQReferenceStruct>()};
  ZQReferenceList referenceLists[1] = {{1, references}};
  ZQAccountName accounts[1] = {"own"};
  auto fill = [&](auto &r) {
    r.flags = {1, flags};
    r.names = {1, names};
    r.permissions = {1, permissions};
    r.ownerObjects = {1, ownerLists};
    r.labels = {1, labels};
    r.containerTypes = {1, types};
    r.references = {1, referenceLists};
  };
  const Bytes lists = Cat({Word(1), Word(1), Word(4), Word(2), Word(0), Word(1), Word(1), Word(2),
                           Slot("o", 255), Word(1), Text("l"), Word(0), Word(1), Word(6), Word(1),
                           Word(1), ExternalBytes(), Word(0), Word(0)});
  EXPECT_EQ(record::Coded(xdr_ZQGetMultipleContainersReturn,
                          [&](ZQGetMultipleContainersReturn &r) {
                            fill(r);
                            r.firstPermissions = {1, none};
                            r.owners = {1, accounts};
                          }),
            Cat({Zeros(100), Word(1), Word(1), Word(1), Text("c"), Word(1), Word(0), lists,
                 Word(1), Text("own"), Zeros(4 * 4)}));
  ZQLegacyName legacy[1] = {"own"};
  EXPECT_EQ(record::Coded(xdr_ZQGetMultipleContainersReturn_G3,
                          [&](ZQGetMultipleContainersReturn_G3 &r) {
                            fill(r);
                            r.owners = {1, legacy};
                          }),
            Cat({Zeros(140), Word(1), Word(1), Word(1), Slot("c", 255), lists, Word(1),
                 Slot("own", 31), Zeros(4 * 4)}));

  // the listing result: legacy summaries (one owner, its name before its type), then owner lists
  ZQContainerInfoV1 older[1] = {{"c", 3, "o", 5}};
  EXPECT_EQ(record::Coded(xdr_ZQGetListContainerReturn_G3a,
                          [&](ZQGetListContainerReturn_G3a &r) { r.containers = {1, older}; }),
            Cat({Zeros(140), Word(1), Slot("c", 31), Word(3), Slot("o", 31), Word(5), Word(0)}));
  ZQContainerInfo infos[2] = {{"c", 3, {1, owners}}, {"d", 4, {1, owners}}};
  EXPECT_EQ(record::Coded(xdr_ZQGetListContainerReturn,
                          [&](ZQGetListContainerReturn &r) { r.containers = {2, infos}; }),
            Cat({Zeros(100), Word(2), Slot("c", 255), Word(3), Word(1), Word(2), Slot("o", 255),
                 Slot("d", 255), Word(4), Word(1), Word(2), Slot("o", 255), Word(0)}));
}

// Names 31 in the first G3 versions, 255 after; the change and create owners 31 through G4.
TEST(ContainerRecords, TextMaxima) {
  ExpectMaxima({
      ZQ_MAXIMUM(ZQGetContainerArgs_G3a, name, 31),
      ZQ_MAXIMUM(ZQGetContainerArgs_G3b, name, 255),
      ZQ_MAXIMUM(ZQGetContainerArgs_G5, name, 255),
      ZQ_MAXIMUM(ZQSetContainerArgs_G3a, name, 31),
      ZQ_MAXIMUM(ZQSetContainerArgs_G3a, newName, 31),
      ZQ_MAXIMUM(ZQSetContainerArgs_G3b, owner, 31),
      ZQ_MAXIMUM(ZQSetContainerArgs_G3c, name, 255),
      ZQ_MAXIMUM(ZQSetContainerArgs_G3c, newName, 255),
      ZQ_MAXIMUM(ZQSetContainerArgs_G3c, owner, 31),
      ZQ_MAXIMUM(ZQSetContainerArgs_G4, owner, 31),
      ZQ_MAXIMUM(ZQSetContainerArgs_G5a, owner, 255),
      ZQ_MAXIMUM(ZQSetContainerArgs_G5b, owner, 255),
      ZQ_MAXIMUM(ZQSetContainerArgs_G5b, newName, 255),
      ZQ_MAXIMUM(ZQCreateContainerArgs_G3b, name, 31),
      ZQ_MAXIMUM(ZQCreateContainerArgs_G3b, owner, 31),
      ZQ_MAXIMUM(ZQCreateContainerArgs_G3c, name, 255),
      ZQ_MAXIMUM(ZQCreateContainerArgs_G4, owner, 31),
      ZQ_MAXIMUM(ZQCreateContainerArgs_G5a, owner, 255),
      ZQ_MAXIMUM(ZQCreateContainerArgs_G5b, name, 255),
  });
}

}  // namespace
