// User, group, role and application-state records in every version, against bytes worked out by
// hand from their field tables: the name slots sent whole, the texts and their maxima, the list
// elements of each generation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "records/record_samples.h"
#include "records/record_support.h"
#include "records/records.h"

namespace {

using zq::test::mem::Decode;
using zq::test::record::Coded;
using zq::test::record::Zeroed;
using zq::test::rec::ExpectMaxima;
using zq::test::rec::Slot;
using zq::test::wire::Control;
using zq::test::wire::Zeros;
using namespace zq::test::samples;  // NOLINT: the shared samples and checks
#define ROW ZQ_ROW

// Takes the element type of a list from its items pointer, so one fill can serve lists whose
// elements differ by generation: the users list of a G2a return and that of a G5 return each name
// their own element type here.
template <class L>
using ItemOf = std::remove_pointer_t<decltype(L::items)>;

// --- List elements: one of each, filled alike whatever the generation

// user {"u", 1, 2, 3, "t"}
template <class E>
E *User() {
  // Static, because the list holds the returned pointer and the element is read after this call
  // has ended. There is one object per element type, cleared and refilled on each call, so two
  // lists of the same type share it.
  static E e;
  memset(&e, 0, sizeof e);
  // The clearing above leaves zeros behind the copied text, and the expected slot needs them:
  // after "u" it holds zeros up to its full width.
  strcpy(e.name, "u");
  e.firstTime = 1, e.secondTime = 2, e.number = 3, e.text = S("t");
  return &e;
}
// What follows the name is the same in both forms, which differ by the width of the slot alone:
// one user takes 4 + 32 + 12 + 8 = 56 bytes in the first form and 4 + 256 + 12 + 8 = 280 in the
// second. Constants at namespace level are initialized in the order they are written, so this one
// has to stay above its two users.
const Bytes kUserTail = Cat({Word(1), Word(2), Word(3), Text("t")});
const Bytes kUsersV1 = Cat({Word(1), Slot("u", 31), kUserTail});
const Bytes kUsers = Cat({Word(1), Slot("u", 255), kUserTail});

// group {7, type 1, names ["g"], category 2, parent 3, last number 4}, as far as each has them
template <class E>
E *Group() {
  static E e;
  // The name element is static for the same reason as the group: the names list points at it, and
  // both are read after the return.
  static ItemOf<decltype(e.names)> name;
  memset(&e, 0, sizeof e);
  memset(&name, 0, sizeof name);
  strcpy(name, "g");
  e.groupId = 7, e.type = 1, e.names = {1, &name};
  // Not every group type has these three members. Since e depends on the template parameter, a
  // missing member makes the requires test false instead of stopping the build, and the assignment
  // is dropped.
  if constexpr (requires { e.category; }) e.category = 2;
  if constexpr (requires { e.parentId; }) e.parentId = 3;
  if constexpr (requires { e.lastNumber; }) e.lastNumber = 4;
  return &e;
}
const Bytes kGroupHead = Cat({Word(1), Word(7), Word(1)});  // one group: id, type
const Bytes kGroupsV1 = Cat({kGroupHead, Word(1), Slot("g", 31)});
// Appending a word works because the list holds a single group, so the end of the list is also the
// end of that group. With a second group the word would have to follow each of them, and the forms
// could no longer be built by extension.
const Bytes kGroupsV2 = Cat({kGroupsV1, Word(2)});
// Built again from the head, since the slot in the middle grows from 32 to 256 bytes and the
// category comes after it.
const Bytes kGroupsV3 = Cat({kGroupHead, Word(1), Slot("g", 255), Word(2)});
// The name is a counted text here: 4 bytes of length and 4 for "g" with its padding, in place of
// 256. The whole list comes to 32 bytes, and the form with the last number to 36.
const Bytes kGroupsV4 = Cat({kGroupHead, Word(1), Text("g"), Word(2), Word(3)});
const Bytes kGroups = Cat({kGroupsV4, Word(4)});

// role {5, "r", 6}: the name sent whole, then in place
ZQRoleInfo role = {5, "r", 6};
// Both forms are worked out for the same role object; only the coding of the name differs. The
// list takes 4 + 4 + 256 + 4 = 268 bytes with the slot and 4 + 4 + 8 + 4 = 20 with the text.
const Bytes kRolesV1 = Cat({Word(1), Word(5), Slot("r", 255), Word(6)});
const Bytes kRoles = Cat({Word(1), Word(5), Text("r"), Word(6)});

ZQName nameSlots[2] = {"a", "b"};
const Bytes kNames = Cat({Word(2), Slot("a", 255), Slot("b", 255)});

// --- Fills

const auto kUserArgs = [](auto &r) {
  r.listType = 2;
  // 0x11 differs from the list type, so two words in the wrong order would show in the bytes.
  if constexpr (requires { r.changedSince; }) r.changedSince = 0x11;
};
const auto kUserList = [](auto &r) {
  r.users = {1, User<ItemOf<decltype(r.users)>>()};
  SetStatus(r.status);
};
const auto kGroupArgs = [](auto &r) {
  strcpy(r.userName, "ann");
  if constexpr (requires { r.secondText; }) r.secondText = S("x");
};
const auto kGroupList = [](auto &r) {
  r.groups = {1, Group<ItemOf<decltype(r.groups)>>()};
  SetStatus(r.status);
};
const auto kRoleArgs = [](auto &r) {
  strcpy(r.schemaName, "form");
  strcpy(r.userName, "ann");
  r.thirdText = S("t");
};
const auto kRoleList = [](auto &r) {
  // The role returns of G3, G4 and G5 take the same element type, so no type has to be picked from
  // the list as for users and groups.
  r.roles = {1, &role};
  SetStatus(r.status);
};
const auto kSetState = [](auto &r) {
  strcpy(r.applicationName, "app");
  strcpy(r.stateName, "on");
};
const auto kAppName = [](auto &r) { strcpy(r.name, "app"); };
const auto kState = [](auto &r) {
  strcpy(r.stateName, "on");
  SetStatus(r.status);
};
const auto kNameList = [](auto &r) {
  r.names = {2, nameSlots};
  SetStatus(r.status);
};
const auto kStatusOnly = [](auto &r) { SetStatus(r.status); };

const Bytes kApp = Slot("app", 255);
const Bytes kOn = Slot("on", 255);

// Each row gives a version, the fill for its record, and the expected bytes in wire order, from
// the control record of its generation on. Versions such as G2a and G2b expect equal bytes but
// keep a row each, because each is a record type of its own. The lists point at the static
// elements above, so the rows stay valid after this function returns.
std::vector<Row> Rows() {
  return {
      ROW(ZQGetListUserArgs_G2, kUserArgs, Control(2), Word(2)),
      ROW(ZQGetListUserArgs_G3a, kUserArgs, Control(3), Word(2)),
      ROW(ZQGetListUserArgs_G3b, kUserArgs, Control(3), Word(2), Word(0x11)),
      ROW(ZQGetListUserArgs_G4, kUserArgs, Control(4), Word(2), Word(0x11)),
      ROW(ZQGetListUserArgs_G5, kUserArgs, Control(5), Word(2), Word(0x11)),
      ROW(ZQGetListUserReturn_G2a, kUserList, Control(2), kUsersV1, Status(2)),
      ROW(ZQGetListUserReturn_G2b, kUserList, Control(2), kUsersV1, Status(2)),
      ROW(ZQGetListUserReturn_G3a, kUserList, Control(3), kUsersV1, Status(3)),
      ROW(ZQGetListUserReturn_G3b, kUserList, Control(3), kUsersV1, Status(3)),
      ROW(ZQGetListUserReturn_G3c, kUserList, Control(3), kUsersV1, Status(3)),
      ROW(ZQGetListUserReturn_G4, kUserList, Control(4), kUsersV1, Status(4)),
      ROW(ZQGetListUserReturn_G5, kUserList, Control(5), kUsers, Status(5)),
      // the user name 31 bytes up to G4, 255 in G5; the second text from G3b
      ROW(ZQGetListGroupArgs_G2, kGroupArgs, Control(2), Slot("ann", 31)),
      ROW(ZQGetListGroupArgs_G3a, kGroupArgs, Control(3), Slot("ann", 31)),
      ROW(ZQGetListGroupArgs_G3b, kGroupArgs, Control(3), Slot("ann", 31), Text("x")),
      ROW(ZQGetListGroupArgs_G3c, kGroupArgs, Control(3), Slot("ann", 31), Text("x")),
      ROW(ZQGetListGroupArgs_G4, kGroupArgs, Control(4), Slot("ann", 31), Text("x")),
      ROW(ZQGetListGroupArgs_G5, kGroupArgs, Control(5), Slot("ann", 255), Text("x")),
      ROW(ZQGetListGroupReturn_G1, kGroupList, Control(1), kGroupsV1, Status(1)),
      ROW(ZQGetListGroupReturn_G2, kGroupList, Control(2), kGroupsV1, Status(2)),
      ROW(ZQGetListGroupReturn_G3a, kGroupList, Control(3), kGroupsV1, Status(3)),
      ROW(ZQGetListGroupReturn_G3b, kGroupList, Control(3), kGroupsV2, Status(3)),
      ROW(ZQGetListGroupReturn_G4, kGroupList, Control(4), kGroupsV2, Status(4)),
      ROW(ZQGetListGroupReturn_G5a, kGroupList, Control(5), kGroupsV3, Status(5)),
      ROW(ZQGetListGroupReturn_G5b, kGroupList, Control(5), kGroupsV4, Status(5)),
      ROW(ZQGetListGroupReturn_G5c, kGroupList, Control(5), kGroups, Status(5)),
      // both names sent whole (256 bytes each in G5), the third text as a string
      ROW(ZQGetListRoleArgs_G3, kRoleArgs, Control(3), Slot("form", 255), Slot("ann", 31),
          Text("t")),
      ROW(ZQGetListRoleArgs_G4, kRoleArgs, Control(4), Slot("form", 255), Slot("ann", 31),
          Text("t")),
      ROW(ZQGetListRoleArgs_G5, kRoleArgs, Control(5), Slot("form", 255), Slot("ann", 255),
          Text("t")),
      ROW(ZQGetListRoleReturn_G3, kRoleList, Control(3), kRolesV1, Status(3)),
      ROW(ZQGetListRoleReturn_G4, kRoleList, Control(4), kRolesV1, Status(4)),
      ROW(ZQGetListRoleReturn_G5a, kRoleList, Control(5), kRolesV1, Status(5)),
      ROW(ZQGetListRoleReturn_G5b, kRoleList, Control(5), kRoles, Status(5)),
      ROW(ZQSetApplicationStateArgs_G3, kSetState, Control(3), kApp, kOn),
      ROW(ZQSetApplicationStateArgs_G4, kSetState, Control(4), kApp, kOn),
      ROW(ZQSetApplicationStateArgs_G5, kSetState, Control(5), kApp, kOn),
      ROW(ZQNameArgs255_G3, kAppName, Control(3), kApp),
      ROW(ZQNameArgs255_G4, kAppName, Control(4), kApp),
      ROW(ZQNameArgs255_G5, kAppName, Control(5), kApp),
      ROW(ZQGetApplicationStateReturn_G3, kState, Control(3), kOn, Status(3)),
      ROW(ZQGetApplicationStateReturn_G4, kState, Control(4), kOn, Status(4)),
      ROW(ZQGetApplicationStateReturn_G5, kState, Control(5), kOn, Status(5)),
      ROW(ZQNameListReturn2_G3, kNameList, Control(3), kNames, Status(3)),
      ROW(ZQNameListReturn2_G4, kNameList, Control(4), kNames, Status(4)),
      ROW(ZQNameListReturn2_G5, kNameList, Control(5), kNames, Status(5)),
      ROW(ZQStatusReturn2_G3, kStatusOnly, Control(3), Status(3)),
      ROW(ZQStatusReturn2_G4, kStatusOnly, Control(4), Status(4)),
      ROW(ZQStatusReturn2_G5, kStatusOnly, Control(5), Status(5)),
  };
}

TEST(UserRecords, EveryVersionAgainstHandWorkedBytes) { CheckVersions(Rows()); }

// Takes the same rows as the test above, so a version added there is covered here too.
TEST(UserRecords, TruncatedInputFailsAndReleasesCleanly) { CheckTruncations(Rows()); }

TEST(UserRecords, TextMaxima) {
  // These limits are what separates versions whose rows above look alike: G3b and G3c both send
  // "x" as the same 8 bytes, yet G3b allows 31 characters and G3c 121.
  ExpectMaxima({
      ZQ_MAXIMUM(ZQGetListGroupArgs_G3b, secondText, 31),
      ZQ_MAXIMUM(ZQGetListGroupArgs_G3c, secondText, 121),
      ZQ_MAXIMUM(ZQGetListGroupArgs_G4, secondText, 121),
      ZQ_MAXIMUM(ZQGetListGroupArgs_G5, secondText, 121),
      ZQ_MAXIMUM(ZQGetListRoleArgs_G3, thirdText, 121),
      ZQ_MAXIMUM(ZQGetListRoleArgs_G5, thirdText, 121),
  });
}

// A name the caller leaves empty still goes as the whole slot of zeros, and a null text as the
// empty string.
TEST(UserRecords, EmptyNamesSendTheWholeSlot) {
  // The fills do nothing, so the bytes come from a zeroed record. In the G5 role arguments the two
  // names give 2 * 256 = 512 zeros and the null text a length word of 0; the G2 group arguments
  // have one slot of 32 and no text.
  struct Case {
    const char *version;
    Bytes got, want;
  } cases[] = {
      {"ZQGetListGroupArgs_G5", Coded(xdr_ZQGetListGroupArgs_G5, [](auto &) {}),
       Cat({Control(5), Zeros(256), Word(0)})},
      {"ZQGetListGroupArgs_G2", Coded(xdr_ZQGetListGroupArgs_G2, [](auto &) {}),
       Cat({Control(2), Zeros(32)})},
      {"ZQGetListRoleArgs_G5", Coded(xdr_ZQGetListRoleArgs_G5, [](auto &) {}),
       Cat({Control(5), Zeros(512), Word(0)})},
      {"ZQSetApplicationStateArgs_G5", Coded(xdr_ZQSetApplicationStateArgs_G5, [](auto &) {}),
       Cat({Control(5), Zeros(512)})},
      {"ZQNameArgs255_G5", Coded(xdr_ZQNameArgs255_G5, [](auto &) {}),
       Cat({Control(5), Zeros(256)})},
  };
  for (const Case &c : cases) EXPECT_EQ(c.got, c.want) << c.version;
}

// A state name of 255 characters on the wire is cut to 254 and terminated on decode; the
// application-state results hand the slots back whole.
TEST(UserRecords, DecodedSlotsAreTerminated) {
  // The slot is 255 bytes and one of padding, none of them zero, so the terminator can only come
  // from the decoder. The closing word is an empty status list.
  const Bytes wire = Cat({Control(5), Bytes(256, 'n'), Word(0)});
  ZQGetApplicationStateReturn r = Zeroed<ZQGetApplicationStateReturn>();
  ASSERT_TRUE(Decode(xdr_ZQGetApplicationStateReturn, wire, &r));
  EXPECT_EQ(strlen(r.stateName), 254u);
  zq::test::mem::Release(xdr_ZQGetApplicationStateReturn, &r);

  ZQNameListReturn2 names = Zeroed<ZQNameListReturn2>();
  ASSERT_TRUE(Decode(xdr_ZQNameListReturn2,
                     Cat({Control(5), Word(1), Bytes(256, 'a'), Status(5)}), &names));
  ASSERT_EQ(names.names.count, 1u);
  EXPECT_EQ(strlen(names.names.items[0]), 254u);
  ASSERT_EQ(names.status.count, 1u);
  // The number comes from the status sample. Reading it correctly shows that the decoder went on
  // exactly 256 bytes after the start of the slot, although it cut the name.
  EXPECT_EQ(names.status.entries[0].messageNumber, 302u);
  zq::test::mem::Release(xdr_ZQNameListReturn2, &names);
  // Release also clears the list pointers, so the record holds no pointer to freed memory.
  EXPECT_EQ(names.names.items, nullptr);
  EXPECT_EQ(names.status.entries, nullptr);
}

// A count far above the bytes left allocates nothing for its items.
TEST(UserRecords, HostileCountsAllocateNothingForTheirItems) {
  // Each prefix ends right where the record reads a list count. The bare control record leads to
  // the outer list; with the group head added, one group with its id and type has been read and
  // the count of its names comes next.
  CheckHostileCounts({
      {"ZQGetListUserReturn_G5", Control(5)},
      {"ZQGetListUserReturn_G2a", Control(2)},
      {"ZQGetListGroupReturn_G5c", Control(5)},
      {"ZQGetListGroupReturn_G5c", Cat({Control(5), kGroupHead})},  // the names of a group
      {"ZQGetListRoleReturn_G5b", Control(5)},
      {"ZQNameListReturn2_G5", Control(5)},
  });
}

}  // namespace
