// The character-menu operations on the test host: a menu created, changed one attribute at a
// time and read back through the host's definition store; the masks and what is cleared before
// the call; the deep copy of the menu and its release on every path; the checks in their order;
// copy failures, the partial menu copy included; the bytes of a change.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "api/frame.h"
#include "api/zqi.h"
#include "common/alloc.h"
#include "support/alloc_fault.h"
#include "testhost/workflowhost.h"
#include "tests/api/definition_support.h"
#include "tests/api/family_checks.h"
#include "tests/api/host_support.h"

namespace {

using zq::test::Answer;
using zq::test::Caller;
using zq::test::InstallHost;
using zq::test::Inspect;
using zq::test::Sent;
using zq::test::Slot;
using zq::test::Slots;
using zq::test::Status;
using zq::testhost::Host;
using Entries = std::vector<Status::Entry>;

// Sent, Answer and Inspect take one of these numbers together with an argument or return type. The
// pair has to belong together, so a new call needs both its slot and its struct named here and at
// the use.
constexpr uint16_t kGetSlot = 1550, kSetSlot = 1551, kCreateSlot = 1552, kDeleteSlot = 1553,
                   kListSlot = 1554, kMultipleSlot = 1625;
// The calls that surround a change. The byte test at the end expects one set to reach the host as
// version, permission, begin, the set itself, end.
constexpr uint16_t kBegin = 1526, kEnd = 1527, kVersion = 1680, kPermission = 1686;

// Each test gets its host here before the first library call. The stored charset matters to the
// byte test, which compares the full list of slots: a charset query would appear there as one more
// entry.
Host &MenuHost() {
  Host &host = InstallHost();
  zq::api::StoreServerCharset(65);  // no charset query in front of the calls
  zq::testhost::ServeCharMenus(host);
  return host;
}

// --- The caller's side: a menu of two levels (a text item, a child menu of one text item).

struct Menus {
  // The texts, items and child are members and not heap blocks, so this menu must not be given to
  // FreeCharMenu. The members also point at one another (items[1] at child, properties at
  // propertyItems); a copied Menus would still point into the one it was copied from, so tests
  // keep one local and pass its address.
  char red[4] = "Red";
  char dark[5] = "Dark";
  ZQCharMenuItem childItems[1]{};
  ZQCharMenu child{};
  ZQCharMenuItem items[2]{};
  ZQCharMenu menu{};
  ZQPropertyValue propertyItems[1]{};
  ZQPropertyList properties{1, propertyItems};

  // The member of the value that is filled has to match itemType: 1 goes with u.text, 2 with
  // u.child. Each count has to match its array as well, here 1 for childItems and 2 for items,
  // since the copy walks the arrays by these counts.
  Menus() {
    std::strcpy(childItems[0].label, "Dark red");
    childItems[0].value.itemType = 1;
    childItems[0].value.u.text = dark;
    child.kind = 1;
    child.u.items = {1, childItems};
    std::strcpy(items[0].label, "Red");
    items[0].value.itemType = 1;
    items[0].value.u.text = red;
    std::strcpy(items[1].label, "More");
    items[1].value.itemType = 2;
    items[1].value.u.child = &child;
    menu.kind = 1;
    menu.u.items = {2, items};
    // The attribute test recognises this property by its integer 91 when it reads the menu back.
    propertyItems[0].propertyId = 90;
    propertyItems[0].value.kind = 2;
    propertyItems[0].value.u.integer = 91;
  }
};

// The arguments of a set (and a create), all absent.
struct Change {
  // A null pointer means that the attribute is not part of the change. The set's mask follows from
  // which pointers are given, not from what they point to: a refresh code alone gives mask 2, a
  // menu of kind 0 still counts as a change, and with nothing given the set returns 1 with entry
  // 54.
  const char *newName = nullptr;
  const uint32_t *refreshCode = nullptr;
  const ZQCharMenu *menu = nullptr;
  const char *helpText = nullptr;
  const char *owner = nullptr;
  const char *changeDiary = nullptr;
  const ZQPropertyList *properties = nullptr;

  uint32_t Set(ZQCallContext *context, const char *name, ZQStatusList *status) const {
    return ZQISetCharMenu(context, name, newName, refreshCode, menu, helpText, owner,
                          changeDiary, properties, status);
  }
  // The create's refresh code: the one given, else 1.
  uint32_t Create(ZQCallContext *context, const char *name, ZQStatusList *status) const {
    // A create has no place for newName, so a value given there is ignored. The refresh code is
    // passed by value and must always be a number; the fallback 1 passes the range check, where 0
    // would be refused with 207.
    return ZQICreateCharMenu(context, name, refreshCode ? *refreshCode : 1, menu, helpText,
                             owner, changeDiary, properties, status);
  }
};

// Everything a read can hand over, released at the end.
struct Read {
  // The 99 here and the "x" in the name buffers differ from what the tests expect back, so an
  // output that the read failed to fill shows up as a wrong value and does not pass by chance.
  uint32_t refreshCode = 99;
  ZQCharMenu menu{};
  char *helpText = nullptr;
  ZQTimestamp changed = 0;
  // Room for the longest accepted name, 254 characters, and its terminator.
  char owner[255] = "x";
  char lastChangedBy[255] = "x";
  char *changeDiary = nullptr;
  ZQPropertyList properties{};

  // Runs also when an ASSERT leaves the test early. The members start zeroed, so a Read that never
  // received anything has nothing to release. Use one Get per Read: the library sets the text
  // pointers to null before the call without freeing them, so a second Get would lose the first
  // texts. A copy of a Read would release the same blocks twice.
  ~Read() {
    FreeCharMenu(&menu, 0);
    std::free(helpText);
    std::free(changeDiary);
    FreePropertyList(&properties, 0);
  }
  uint32_t Get(ZQCallContext *context, const char *name, ZQStatusList *status) {
    return ZQIGetCharMenu(context, name, &refreshCode, &menu, &helpText, &changed, owner,
                          lastChangedBy, &changeDiary, &properties, status);
  }
};

// Has its own Caller, so the entries of the create do not end up in the status list that the test
// examines. The result is returned for the test to assert, because later steps rely on the menu
// being there.
uint32_t CreatePlain(const char *name) {
  Caller c;
  return Change{}.Create(&c.context, name, &c.status);
}

// The two-level menu as read back.
void ExpectTwoLevels(const ZQCharMenu &m) {
  // A failed ASSERT leaves this function but not the test that called it. Kinds, counts and item
  // types are asserted before the pointers that depend on them are followed.
  ASSERT_EQ(m.kind, 1u);
  ASSERT_EQ(m.u.items.count, 2u);
  EXPECT_STREQ(m.u.items.items[0].label, "Red");
  EXPECT_STREQ(m.u.items.items[0].value.u.text, "Red");
  // The type has to be settled first: for a type 1 item the value holds a text, and reading it as
  // a child menu would follow a pointer to characters.
  ASSERT_EQ(m.u.items.items[1].value.itemType, 2u);
  const ZQCharMenu *child = m.u.items.items[1].value.u.child;
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->kind, 1u);
  ASSERT_EQ(child->u.items.count, 1u);
  EXPECT_STREQ(child->u.items.items[0].value.u.text, "Dark");
}

// --- Create, then every attribute changed on its own, each read back in its place

TEST(CharMenuStore, EveryAttributeSetAloneIsReadBackInItsPlace) {
  // The steps build on one stored menu: create, six single changes, rename, list, delete. Moving a
  // step changes what the later ones find in the store.
  Host &host = MenuHost();
  ASSERT_EQ(CreatePlain("Colours"), 0u);

  {  // Defaults of the create: kind 0, empty texts and properties.
    Caller c;
    Read r;
    ASSERT_EQ(r.Get(&c.context, "Colours", &c.status), 0u);
    EXPECT_EQ(c.status.count, 0u);
    EXPECT_EQ(r.refreshCode, 1u);
    EXPECT_EQ(r.menu.kind, 0u);
    // An attribute that was not given at the create comes back as an empty string of its own, not
    // as null. The Read owns that block and frees it.
    ASSERT_NE(r.helpText, nullptr);
    EXPECT_STREQ(r.helpText, "");
    ASSERT_NE(r.changeDiary, nullptr);
    EXPECT_STREQ(r.changeDiary, "");
    EXPECT_STREQ(r.owner, "");
    EXPECT_EQ(r.properties.count, 0u);
    // The test host stamps changes with fixed constants, so time and changer can be compared for
    // equality.
    EXPECT_EQ(r.changed, zq::testhost::kWorkflowTime);
    EXPECT_STREQ(r.lastChangedBy, zq::testhost::kWorkflowChanger);
  }

  Menus m;
  // A Change stores pointers, and the lambdas below capture by reference, so this value and m have
  // to outlive the calls made with them.
  const uint32_t three = 3;
  // give sets one pointer in an empty Change, bit is the mask this must produce, and shows looks
  // for the value in a Read. shows runs twice: right after its own set, and again when the six
  // changes have been made.
  struct Case {
    const char *what;
    uint32_t bit;
    std::function<void(Change &)> give;
    std::function<void(const Read &)> shows;
  };
  // The bits double from 2 to 64 in argument order. Bit 1 belongs to the new name, which is left
  // out of the table because after a rename the following rounds would no longer find "Colours".
  const std::vector<Case> cases = {
      {"refresh code", 2, [&](Change &s) { s.refreshCode = &three; },
       [](const Read &r) { EXPECT_EQ(r.refreshCode, 3u); }},
      {"menu", 4, [&](Change &s) { s.menu = &m.menu; },
       [](const Read &r) { ExpectTwoLevels(r.menu); }},
      {"help text", 8, [](Change &s) { s.helpText = "Help"; },
       [](const Read &r) { EXPECT_STREQ(r.helpText, "Help"); }},
      {"owner", 16, [](Change &s) { s.owner = "Owner"; },
       [](const Read &r) { EXPECT_STREQ(r.owner, "Owner"); }},
      {"change diary", 32, [](Change &s) { s.changeDiary = "Diary"; },
       [](const Read &r) { EXPECT_STREQ(r.changeDiary, "Diary"); }},
      {"properties", 64, [&](Change &s) { s.properties = &m.properties; },
       [](const Read &r) {
         ASSERT_EQ(r.properties.count, 1u);
         EXPECT_EQ(r.properties.items[0].value.u.integer, 91);
       }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    // Drops the calls of the previous round and its read, so the mask examined below is that of
    // this round's set.
    host.ClearCalls();
    Caller c;
    Change change;
    k.give(change);
    ASSERT_EQ(change.Set(&c.context, "Colours", &c.status), 0u);
    const auto &sent = Sent<ZQSetCharMenuArgs>(host, kSetSlot);
    EXPECT_EQ(sent.mask, k.bit);
    // A name that was not given travels as an empty string; the missing bit 1 is what tells the
    // host not to rename.
    EXPECT_STREQ(sent.newName, "");
    Read r;
    ASSERT_EQ(r.Get(&c.context, "Colours", &c.status), 0u);
    k.shows(r);
  }
  Caller c;
  {
    // Each set also sent defaults for the attributes it did not name, such as an empty help text
    // beside a new owner. Reading the six values once more shows that the mask kept those defaults
    // from overwriting earlier changes.
    Read r;
    ASSERT_EQ(r.Get(&c.context, "Colours", &c.status), 0u);
    for (const Case &k : cases) {
      SCOPED_TRACE(k.what);
      k.shows(r);
    }
  }

  Change rename;
  rename.newName = "Shades";
  host.ClearCalls();
  ASSERT_EQ(rename.Set(&c.context, "Colours", &c.status), 0u);
  EXPECT_EQ(Sent<ZQSetCharMenuArgs>(host, kSetSlot).mask, 1u);
  EXPECT_EQ(host.definitions().Names("charmenu"), std::vector<std::string>{"Shades"});

  ZQNameList names{};
  // With time 0 and no name lists or properties nothing narrows the list, so the one stored menu
  // comes back under its new name.
  ASSERT_EQ(ZQIGetListCharMenu(&c.context, 0, nullptr, nullptr, nullptr, &names, &c.status), 0u);
  EXPECT_EQ(zq::test::NameStrings(&names), std::vector<std::string>{"Shades"});
  FreeNameList(&names, 0);
  // The 6 has no effect that this test looks at; it has to arrive at the host unchanged.
  ASSERT_EQ(ZQIDeleteCharMenu(&c.context, "Shades", 6, &c.status), 0u);
  EXPECT_EQ(Sent<ZQDeleteByNameArgs>(host, kDeleteSlot).option, 6u);
  EXPECT_TRUE(host.definitions().Names("charmenu").empty());
  // The menu is gone by now, so the host refuses. Its own error number has to come through in the
  // status list, and the return value 2 matches the severity of that entry.
  EXPECT_EQ(ZQIDeleteCharMenu(&c.context, "Shades", 0, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, zq::testhost::kNoSuchCharMenu, ""}}));
}

// --- Masks and what is cleared before the call

struct Outputs {
  // The counterpart of Read for asking one output at a time: null means not asked for. It owns
  // nothing, so whatever a call hands over has to be released by the test.
  uint32_t *refreshCode = nullptr;
  ZQCharMenu *menu = nullptr;
  char **helpText = nullptr;
  ZQTimestamp *changed = nullptr;
  char *owner = nullptr;
  char *lastChangedBy = nullptr;
  char **changeDiary = nullptr;
  ZQPropertyList *properties = nullptr;

  uint32_t Get(ZQCallContext *context, const char *name, ZQStatusList *status) const {
    return ZQIGetCharMenu(context, name, refreshCode, menu, helpText, changed, owner,
                          lastChangedBy, changeDiary, properties, status);
  }
};

TEST(CharMenuMasks, EachReadOutputAskedAloneSendsItsBit) {
  Host &host = MenuHost();
  ASSERT_EQ(CreatePlain("Colours"), 0u);
  Read r;
  struct Case {
    const char *what;
    uint32_t bit;
    std::function<void(Outputs &)> ask;
  };
  // The bits do not follow the argument order: change diary and properties have 4 and 8, owner and
  // last changed by 16 and 32. Refresh code and change time have no bit, because they are handed
  // over even with mask 0.
  const std::vector<Case> cases = {
      {"refresh code", 0, [&](Outputs &o) { o.refreshCode = &r.refreshCode; }},
      {"menu", 1, [&](Outputs &o) { o.menu = &r.menu; }},
      {"help text", 2, [&](Outputs &o) { o.helpText = &r.helpText; }},
      {"changed", 0, [&](Outputs &o) { o.changed = &r.changed; }},
      {"owner", 16, [&](Outputs &o) { o.owner = r.owner; }},
      {"last changed by", 32, [&](Outputs &o) { o.lastChangedBy = r.lastChangedBy; }},
      {"change diary", 4, [&](Outputs &o) { o.changeDiary = &r.changeDiary; }},
      {"properties", 8, [&](Outputs &o) { o.properties = &r.properties; }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    host.ClearCalls();
    Caller c;
    Outputs o;
    k.ask(o);
    ASSERT_EQ(o.Get(&c.context, "Colours", &c.status), 0u);
    EXPECT_EQ(Sent<ZQGetByNameArgs>(host, kGetSlot).mask, k.bit);
    // Both pointers are freed in each round and then reset. Without the reset, the help text
    // received in the third round would be freed again in the fourth, and once more by the
    // destructor of r.
    std::free(r.helpText);
    std::free(r.changeDiary);
    r.helpText = r.changeDiary = nullptr;
  }
  EXPECT_EQ(r.refreshCode, 1u);  // mask 0, handed over
}

TEST(CharMenuMasks, KindTextsAndCountClearedBeforeTheStatusTestNamesAfter) {
  MenuHost();
  int stale = 0;
  uint32_t refresh = 9;
  ZQCharMenu menu{};
  menu.kind = 4;
  // The address of a local variable stands for leftovers in the caller's variables. It is not
  // null, so clearing is visible, and it is not from the heap, so the library must overwrite the
  // pointer without freeing it.
  char *help = reinterpret_cast<char *>(&stale), *diary = reinterpret_cast<char *>(&stale);
  ZQPropertyList properties{5, reinterpret_cast<ZQPropertyValue *>(&stale)};
  char owner[255] = "kept", lastChangedBy[255] = "kept";
  Caller c;
  // The null status list in the last argument makes the call return 4. By then kind, texts and
  // property count are already zero, so a caller who releases its outputs after the failure finds
  // nothing to free, while the name buffers and the refresh code still hold their old values.
  EXPECT_EQ(ZQIGetCharMenu(&c.context, "Any", &refresh, &menu, &help, nullptr, owner,
                           lastChangedBy, &diary, &properties, nullptr),
            4u);
  EXPECT_EQ(menu.kind, 0u);
  EXPECT_EQ(help, nullptr);
  EXPECT_EQ(diary, nullptr);
  // The count alone is checked here. The lists of the multiple read are held to more: there the
  // array pointer has to be null too.
  EXPECT_EQ(properties.count, 0u);
  EXPECT_STREQ(owner, "kept");
  EXPECT_STREQ(lastChangedBy, "kept");
  EXPECT_EQ(refresh, 9u);
}

// The outputs of a multiple read, all absent.
struct Lists {
  // Null means not asked for, as in Outputs. The lists belong to the test, which must release what
  // a successful call puts into them.
  ZQFlagByteList *found = nullptr;
  ZQNameList *foundNames = nullptr;
  ZQIntList *refreshCodes = nullptr;
  ZQCharMenuList *menus = nullptr;
  ZQTextList *helpTexts = nullptr;
  ZQTimestampList *changed = nullptr;
  ZQAccountNameList *owners = nullptr;
  ZQAccountNameList *lastChangedBy = nullptr;
  ZQTextList *changeDiaries = nullptr;
  ZQPropertyListList *properties = nullptr;

  uint32_t Get(ZQCallContext *context, const ZQNameList *asked, ZQStatusList *status) const {
    return ZQIGetMultipleCharMenus(context, 0, asked, found, foundNames, refreshCodes, menus,
                                   helpTexts, changed, owners, lastChangedBy, changeDiaries,
                                   properties, status);
  }
};

TEST(CharMenuMasks, EachMultipleOutputAskedAloneSendsItsBitAndIsClearedWhole) {
  Host &host = MenuHost();
  int stale = 0;
  // A non-null address that is not from the heap, so that a list which is freed before the call,
  // and not just cleared, would not go unnoticed.
  void *const old = &stale;
  ZQFlagByteList found{};
  ZQNameList names{};
  ZQIntList ints{};
  ZQCharMenuList menus{};
  ZQTextList texts{};
  // One accounts list serves both owners and last changed by, and one texts list both help texts
  // and diaries. That works because each round asks for one output and writes fresh leftovers into
  // its list first.
  ZQTimestampList stamps{};
  ZQAccountNameList accounts{};
  ZQPropertyListList properties{};
  struct Case {
    const char *what;
    uint32_t bit;
    std::function<void(Lists &)> ask;
    void *list;  // every list: a count, then its array
  };
  // Here each output has a bit, from 1 to 512 in argument order. Refresh codes and change times,
  // which need no bit in the single read, have 4 and 32.
  const std::vector<Case> cases = {
      {"found", 1, [&](Lists &l) { l.found = &found; }, &found},
      {"found names", 2, [&](Lists &l) { l.foundNames = &names; }, &names},
      {"refresh codes", 4, [&](Lists &l) { l.refreshCodes = &ints; }, &ints},
      {"menus", 8, [&](Lists &l) { l.menus = &menus; }, &menus},
      {"help texts", 16, [&](Lists &l) { l.helpTexts = &texts; }, &texts},
      {"changed", 32, [&](Lists &l) { l.changed = &stamps; }, &stamps},
      {"owners", 64, [&](Lists &l) { l.owners = &accounts; }, &accounts},
      {"last changed by", 128, [&](Lists &l) { l.lastChangedBy = &accounts; }, &accounts},
      {"change diaries", 256, [&](Lists &l) { l.changeDiaries = &texts; }, &texts},
      {"properties", 512, [&](Lists &l) { l.properties = &properties; }, &properties},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Lists l;
    k.ask(l);
    // Handles the different list types through one header. This relies on each of them having the
    // layout of ZQIntList, a count followed by a pointer; a list type with another first member
    // could not be added to the table.
    auto *header = static_cast<ZQIntList *>(k.list);
    header->count = 7;
    header->items = static_cast<uint32_t *>(old);
    {  // A null status list: the call returns before the host, the list already cleared.
      Caller none;
      EXPECT_EQ(l.Get(&none.context, nullptr, nullptr), 4u);
    }
    EXPECT_EQ(header->count, 0u);
    EXPECT_EQ(header->items, nullptr);
    host.ClearCalls();
    Caller c;
    // No menu is created in this test, which is why the rounds release no lists. If one were
    // added, each round would have to free what it received.
    ASSERT_EQ(l.Get(&c.context, nullptr, &c.status), 0u);
    EXPECT_EQ(Sent<ZQGetMultipleByNamesArgs>(host, kMultipleSlot).mask, k.bit);
  }
}

// The answer is filled by hand to learn the address of the host's array. The caller must get that
// same array and not a copy, and from then on it is the caller's to release.
TEST(CharMenuMultiple, MenusAreHandedOverAsTheHostReturnedThem) {
  Host &host = MenuHost();
  ZQCharMenu *handed = nullptr;
  Answer<ZQGetMultipleCharMenusReturn>(host, kMultipleSlot, [&](ZQGetMultipleCharMenusReturn &r) {
    // Answers are built with calloc and strdup because they are given away: what was asked for is
    // freed by the test, the rest by the library.
    r.menus = {1, static_cast<ZQCharMenu *>(std::calloc(1, sizeof(ZQCharMenu)))};
    r.menus.items[0].kind = 3;
    r.menus.items[0].u.file = {7, strdup("colours.txt")};
    handed = r.menus.items;
    // Not asked for: released by the library.
    r.refreshCodes = {1, static_cast<uint32_t *>(std::calloc(1, sizeof(uint32_t)))};
    r.helpTexts = zq::testhost::CountedStrings({"unasked"});
  });
  Caller c;
  Lists l;
  ZQCharMenuList menus{};
  l.menus = &menus;
  ASSERT_EQ(l.Get(&c.context, nullptr, &c.status), 0u);
  ASSERT_EQ(menus.count, 1u);
  EXPECT_EQ(menus.items, handed);
  EXPECT_EQ(menus.items[0].u.file.number, 7u);
  EXPECT_STREQ(menus.items[0].u.file.fileName, "colours.txt");
  FreeCharMenuList(&menus, 0);
}

// Nothing asked for, everything filled by the host: the library releases it all (LSan), the
// texts of a field menu and the items of a tree included.
ZQCharMenu HostMenu(uint32_t kind) {
  // Kind 5 carries two texts and gets the fields form; any other kind gets two items, a text and a
  // child. The child is a zeroed block, thus a menu of kind 0: it has no contents, but the block
  // itself has to be freed, so the release must follow type 2 items downwards.
  ZQCharMenu menu{};
  menu.kind = kind;
  if (kind == 5) {
    menu.u.fields.textA = strdup("First");
    menu.u.fields.textB = strdup("Second");
  } else {
    menu.u.items = {2, static_cast<ZQCharMenuItem *>(std::calloc(2, sizeof(ZQCharMenuItem)))};
    menu.u.items.items[0].value.itemType = 1;
    menu.u.items.items[0].value.u.text = strdup("Red");
    menu.u.items.items[1].value.itemType = 2;
    menu.u.items.items[1].value.u.child =
        static_cast<ZQCharMenu *>(std::calloc(1, sizeof(ZQCharMenu)));
  }
  return menu;
}

// The return codes say little here; a block that the library forgot is found by the leak check at
// the end of the run. Kinds 1 and 5 are both needed because they own their memory in different
// members.
TEST(CharMenuMultiple, NothingAskedForLeavesNothingBehind) {
  Host &host = MenuHost();
  for (const uint32_t kind : {1u, 5u}) {
    SCOPED_TRACE(kind);
    Answer<ZQGetCharMenuReturn>(host, kGetSlot, [kind](ZQGetCharMenuReturn &r) {
      r.refreshCode = 2;
      r.menu = HostMenu(kind);
      // The count of a text includes its terminator: "Help" has 4 characters and is sent as 5,
      // "Diary" has 5 and is sent as 6.
      r.helpText = {5, strdup("Help")};
      r.changeDiary = {6, strdup("Diary")};
      r.properties = {1, static_cast<ZQPropertyValue *>(std::calloc(1, sizeof(ZQPropertyValue)))};
    });
    Caller c;
    EXPECT_EQ(Outputs{}.Get(&c.context, "Any", &c.status), 0u);
    Answer<ZQGetMultipleCharMenusReturn>(host, kMultipleSlot,
                                         [kind](ZQGetMultipleCharMenusReturn &r) {
      r.flags = {1, static_cast<uint8_t *>(std::calloc(1, 1))};
      r.menus = {1, static_cast<ZQCharMenu *>(std::calloc(1, sizeof(ZQCharMenu)))};
      // A plain struct assignment: the inner pointers move into the array, which becomes their
      // single owner.
      r.menus.items[0] = HostMenu(kind);
      r.helpTexts = zq::testhost::CountedStrings({"Help"});
      r.changeDiaries = zq::testhost::CountedStrings({"Diary"});
      r.owners = {1, static_cast<ZQAccountName *>(std::calloc(1, sizeof(ZQAccountName)))};
    });
    Caller m;
    EXPECT_EQ(Lists{}.Get(&m.context, nullptr, &m.status), 0u);
  }
}

// --- The menu copy and the list's copies as the host receives them

TEST(CharMenuRecords, TheMenuIsCopiedDeepAndAbsentArgumentsTakeTheirDefaults) {
  Host &host = MenuHost();
  ASSERT_EQ(CreatePlain("Colours"), 0u);
  Menus m;
  // The expectations in the callback do not run if the call never reaches the host, and the test
  // would then pass without having checked anything. The flag rules that out.
  bool seen = false;
  // The addresses have to be compared while the call is running, because the copies are released
  // when it ends. The host's recorded calls would not do: they are snapshots with addresses of
  // their own.
  Inspect<ZQSetCharMenuArgs>(host, kSetSlot, [&](const ZQSetCharMenuArgs &a) {
    seen = true;
    EXPECT_EQ(a.mask, 4u);
    EXPECT_EQ(a.refreshCode, 0u);
    ASSERT_EQ(a.menu.kind, 1u);
    // One comparison for each level that a shallow copy could share with the caller: the item
    // array, a text inside it, and the child menu.
    EXPECT_NE(a.menu.u.items.items, m.items);
    EXPECT_NE(a.menu.u.items.items[0].value.u.text, m.red);
    EXPECT_NE(a.menu.u.items.items[1].value.u.child, &m.child);
    ExpectTwoLevels(a.menu);
    // Texts that were not given arrive as empty strings and not as null, so the host needs no null
    // test; the mask says which ones count.
    for (const char *text : {a.newName, a.helpText, a.owner, a.changeDiary}) {
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text, "");
    }
    EXPECT_EQ(a.properties.count, 0u);
    EXPECT_EQ(a.firstText, nullptr);
    EXPECT_EQ(a.secondText, nullptr);
  });
  Caller c;
  Change only;
  only.menu = &m.menu;
  ASSERT_EQ(only.Set(&c.context, "Colours", &c.status), 0u);
  EXPECT_TRUE(seen);
  EXPECT_EQ(m.items[1].value.u.child, &m.child);  // the caller's menu untouched

  // A field menu's two texts, which no codec carries, are copied and released with it.
  seen = false;
  // The texts sit in local arrays, so the library can neither keep them nor free them; it has to
  // send copies.
  char first[6] = "First", second[7] = "Second";
  ZQCharMenu fields{};
  fields.kind = 5;
  std::strcpy(fields.u.fields.name, "Shade");
  fields.u.fields.textA = first;
  fields.u.fields.textB = second;
  Inspect<ZQCreateCharMenuArgs>(host, kCreateSlot, [&](const ZQCreateCharMenuArgs &a) {
    seen = true;
    ASSERT_EQ(a.menu.kind, 5u);
    ASSERT_NE(a.menu.u.fields.textA, nullptr);
    EXPECT_NE(a.menu.u.fields.textA, first);
    EXPECT_STREQ(a.menu.u.fields.textA, "First");
    EXPECT_STREQ(a.menu.u.fields.textB, "Second");
    EXPECT_EQ(a.refreshCode, 2u);
    EXPECT_STREQ(a.helpText, "");
  });
  ASSERT_EQ(ZQICreateCharMenu(&c.context, "Fields", 2, &fields, nullptr, nullptr, nullptr,
                              nullptr, &c.status),
            0u);
  EXPECT_TRUE(seen);
}

TEST(CharMenuRecords, TheListCopiesItsTwoNameListsAndProperties) {
  Host &host = MenuHost();
  ZQName firstNames[2] = {"A", "B"}, secondNames[1] = {"C"};
  const ZQNameList first{2, firstNames}, second{1, secondNames};
  Menus m;
  bool seen = false;
  Inspect<ZQGetListCharMenuArgs>(host, kListSlot, [&](const ZQGetListCharMenuArgs &a) {
    seen = true;
    EXPECT_EQ(a.timestamp, 1700000000);
    ASSERT_EQ(a.firstNames.count, 2u);
    EXPECT_NE(a.firstNames.items, firstNames);
    ASSERT_EQ(a.secondNames.count, 1u);
    EXPECT_NE(a.secondNames.items, secondNames);
    EXPECT_NE(a.properties.items, m.propertyItems);
    // The caller has no argument for this member, so the library has to set it to zero itself.
    EXPECT_EQ(a.addedNumber, 0u);
  });
  Caller c;
  ZQNameList names{};
  ASSERT_EQ(ZQIGetListCharMenu(&c.context, 1700000000, &first, &second, &m.properties, &names,
                               &c.status),
            0u);
  EXPECT_TRUE(seen);
  // After the call the copies are gone, but the recorded call still holds the names, which shows
  // that the second list was recorded with its contents.
  const auto &sent = Sent<ZQGetListCharMenuArgs>(host, kListSlot);
  EXPECT_EQ(zq::test::NameStrings(&sent.secondNames), std::vector<std::string>{"C"});
  FreeNameList(&names, 0);
  // Without its output list: 105 and no host call.
  host.ClearCalls();
  // A second Caller, so that the status list holds the entry of this call alone. A missing output
  // list is reported as an entry with return value 2, unlike a missing status list, where there is
  // no place for an entry and the call returns 4.
  Caller none;
  EXPECT_EQ(ZQIGetListCharMenu(&none.context, 0, &first, &second, &m.properties, nullptr,
                               &none.status),
            2u);
  EXPECT_EQ(none.status.Entries(), (Entries{{2, 105, ""}}));
  EXPECT_TRUE(host.CallsOf(kListSlot).empty());
}

// --- Checks, in their order, before the host

TEST(CharMenuChecks, RefreshCodeBeforeTheMenuCopyAndTheCopysOwnErrors) {
  Host &host = MenuHost();
  ASSERT_EQ(CreatePlain("Colours"), 0u);
  // The values just outside the accepted range and its upper end: 0 and 4 are refused with 207, 3
  // is accepted.
  const uint32_t v0 = 0, v3 = 3, v4 = 4;
  ZQCharMenu kind7{};
  kind7.kind = 7;
  // The first item is valid and the second is not, so the copy fails after the text "Red" has been
  // duplicated. The part already copied has to be released, and the caller's item must stay as it
  // was.
  ZQCharMenuItem bad[2]{};
  bad[0].value.itemType = 1;
  bad[0].value.u.text = const_cast<char *>("Red");
  bad[1].value.itemType = 3;
  ZQCharMenu badItem{};
  badItem.kind = 1;
  badItem.u.items = {2, bad};
  const ZQCharMenu empty{};
  const std::string longName(255, 'n');
  using Case = zq::test::CheckCase<Change>;
  // The bool selects the create instead of the set; the last two values are the return code and
  // the status entries. Cases with two wrong arguments expect a single entry, which shows the
  // order: the refresh code (207) comes before the name length (103), and that before the menu
  // copy (206 for the kind, 131 for an item type).
  const std::vector<Case> cases = {
      {"refresh 3", [&](Change &s) { s.refreshCode = &v3; }, false, 0, {}},
      {"refresh 0 before a kind-7 menu",
       [&](Change &s) {
         s.refreshCode = &v0;
         s.menu = &kind7;
       },
       false, 2, {{2, 207, ""}}},
      {"refresh 4", [&](Change &s) { s.refreshCode = &v4; }, false, 2, {{2, 207, ""}}},
      {"menu kind 7", [&](Change &s) { s.menu = &kind7; }, false, 2, {{2, 206, ""}}},
      {"item type 3", [&](Change &s) { s.menu = &badItem; }, false, 2, {{2, 131, ""}}},
      {"a menu of kind 0 is a change", [&](Change &s) { s.menu = &empty; }, false, 0, {}},
      {"nothing", [](Change &) {}, false, 1, {{1, 54, ""}}},
      {"refresh 4 before a long owner",
       [&](Change &s) {
         s.refreshCode = &v4;
         s.owner = longName.c_str();
       },
       false, 2, {{2, 207, ""}}},
      {"long owner before the menu copy",
       [&](Change &s) {
         s.owner = longName.c_str();
         s.menu = &kind7;
       },
       false, 2, {{2, 103, ""}}},
      {"create refresh 3", [&](Change &s) { s.refreshCode = &v3; }, true, 0, {}},
      {"create refresh 0 before a kind-7 menu",
       [&](Change &s) {
         s.refreshCode = &v0;
         s.menu = &kind7;
       },
       true, 2, {{2, 207, ""}}},
      {"create refresh 4 before a bad item",
       [&](Change &s) {
         s.refreshCode = &v4;
         s.menu = &badItem;
       },
       true, 2, {{2, 207, ""}}},
      {"create menu kind 7", [&](Change &s) { s.menu = &kind7; }, true, 2, {{2, 206, ""}}},
      {"create item type 3", [&](Change &s) { s.menu = &badItem; }, true, 2, {{2, 131, ""}}},
  };
  zq::test::RunCheckCases(host, cases, "Colours", kSetSlot, kCreateSlot);
  EXPECT_EQ(bad[0].value.u.text, std::string("Red"));  // the caller's menu untouched
}

TEST(CharMenuChecks, NamesAboveTheirBoundNeverReachTheHost) {
  Host &host = MenuHost();
  // The two sides of the bound: 255 characters are refused with 103, 254 are accepted, as the last
  // line of the test shows.
  const std::string longName(255, 'n'), longest(254, 'n');
  const uint32_t one = 1;
  const std::vector<std::function<uint32_t(Caller &)>> calls = {
      [&](Caller &c) { return Outputs{}.Get(&c.context, longName.c_str(), &c.status); },
      [&](Caller &c) { return Change{}.Create(&c.context, longName.c_str(), &c.status); },
      [&](Caller &c) { return ZQIDeleteCharMenu(&c.context, longName.c_str(), 0, &c.status); },
      [&](Caller &c) {
        Change s;
        // Gives the set something to change, so that the long name is the one thing wrong with the
        // call and entry 54 for an empty change cannot come into play.
        s.refreshCode = &one;
        return s.Set(&c.context, longName.c_str(), &c.status);
      },
      [&](Caller &c) {
        // The menu's own name is short here; the bound has to hold for the new name as well.
        Change s;
        s.newName = longName.c_str();
        return s.Set(&c.context, "Colours", &c.status);
      },
  };
  zq::test::ExpectStoppedBeforeTheHost(host, calls, {kGetSlot, kSetSlot, kCreateSlot, kDeleteSlot}, 103);
  EXPECT_EQ(CreatePlain(longest.c_str()), 0u);
}

// --- Failures of the host, the permission and the copies

TEST(CharMenuFailures, RefusalAndHostFailureGive9905WithTheirDetails) {
  Host &host = MenuHost();
  ASSERT_EQ(CreatePlain("Colours"), 0u);
  const uint32_t one = 1;
  Menus m;
  ZQNameList names{};
  // The bool is true for the three calls that change the store and false for the three reads. The
  // byte test shows the permission call that goes ahead of a set.
  zq::test::CheckHostFailureDetails(
      host,
      {
          {"ZQISetCharMenu", kSetSlot, true,
           [&](ZQCallContext *c, ZQStatusList *s) {
             Change set;
             set.refreshCode = &one;
             set.menu = &m.menu;  // its copy released on the refusal too
             return set.Set(c, "Colours", s);
           }},
          {"ZQICreateCharMenu", kCreateSlot, true,
           [&](ZQCallContext *c, ZQStatusList *s) {
             Change create;
             create.menu = &m.menu;
             return create.Create(c, "X", s);
           }},
          {"ZQIDeleteCharMenu", kDeleteSlot, true,
           [&](ZQCallContext *c, ZQStatusList *s) {
             return ZQIDeleteCharMenu(c, "Colours", 0, s);
           }},
          {"ZQIGetCharMenu", kGetSlot, false,
           [&](ZQCallContext *c, ZQStatusList *s) { return Outputs{}.Get(c, "Colours", s); }},
          {"ZQIGetListCharMenu", kListSlot, false,
           [&](ZQCallContext *c, ZQStatusList *s) {
             return ZQIGetListCharMenu(c, 0, nullptr, nullptr, nullptr, &names, s);
           }},
          {"ZQIGetMultipleCharMenus", kMultipleSlot, false,
           [&](ZQCallContext *c, ZQStatusList *s) { return Lists{}.Get(c, nullptr, s); }},
      });
  // The failed list calls must leave the output empty, which is also why nothing is released here.
  EXPECT_EQ(names.count, 0u);
}

// Set, create, list and multiple read are the calls with arguments that need a deep copy. Each one
// is run with failing allocations and must end without its slot being called.
TEST(CharMenuFailures, EveryCopyFailureEndsTheCallBeforeTheHost) {
  Host &host = MenuHost();
  ASSERT_EQ(CreatePlain("Colours"), 0u);
  host.SetLogging(false);  // the snapshots allocate too
  Menus m;
  Change all;
  all.menu = &m.menu;
  all.properties = &m.properties;
  ZQName firstNames[2] = {"A", "B"};
  const ZQNameList asked{2, firstNames};
  ZQNameList names{};
  ZQIntList codes{};
  Lists l;
  l.refreshCodes = &codes;
  // Undoes what a run that gets through leaves behind: the two output lists and the menu "N". Each
  // create then starts from a store without "N".
  const auto release = [&] {
    FreeNameList(&names, 0);
    FreeIntList(&codes, 0);
    host.definitions().Delete("charmenu", "N");
  };
  const std::vector<zq::test::CopyCase> cases = {
      {"set", kSetSlot,
       [&](ZQCallContext *c, ZQStatusList *s) { return all.Set(c, "Colours", s); }, release},
      {"create", kCreateSlot,
       [&](ZQCallContext *c, ZQStatusList *s) { return all.Create(c, "N", s); }, release},
      {"list", kListSlot,
       [&](ZQCallContext *c, ZQStatusList *s) {
         // The same source list is passed twice on purpose: the library copies each argument
         // separately, so the second copy can fail when the first already exists and has to be
         // released.
         return ZQIGetListCharMenu(c, 0, &asked, &asked, &m.properties, &names, s);
       },
       release},
      {"multiple", kMultipleSlot,
       [&](ZQCallContext *c, ZQStatusList *s) { return l.Get(c, &asked, s); }, release},
  };
  // The menu's failures (the partial copy of its tree included) add 300.
  for (const auto &k : cases) zq::test::CheckCopyFailures(host, k, 300);
}

// --- The bytes of a change as the host receives them

TEST(CharMenuBytes, OnlyARefreshCodeSendsItsBitAndEveryDefault) {
  Host &host = MenuHost();
  ASSERT_EQ(CreatePlain("M"), 0u);
  // Removes the calls of CreatePlain, which would otherwise stand at the front of the slot list
  // compared at the end.
  host.ClearCalls();
  Caller c;
  Change only;
  const uint32_t two = 2;
  only.refreshCode = &two;
  ASSERT_EQ(only.Set(&c.context, "M", &c.status), 0u);
  // After the call context: name "M", mask 2, new name "", refresh code 2, then seven zero
  // words: menu kind 0, help text, owner, diary, no properties, two null texts sent empty.
  std::vector<uint8_t> tail = {0, 0, 0, 1, 'M', 0, 0, 0, 0, 0, 0, 2,
                               0, 0, 0, 0, 0, 0, 0, 2};
  // The 20 bytes above are the name (length 1, then 'M' padded to four bytes), the mask, the empty
  // new name and the refresh code, with the high byte first in each word. Seven zero words add 28,
  // so the expected tail is 48 bytes long. The two 2s are different fields: the mask bit and the
  // value given.
  tail.resize(tail.size() + 7 * 4, 0);
  zq::test::ExpectSentTail(host, kSetSlot, tail);
  EXPECT_EQ(Slots(host.Calls()),
            (std::vector<uint16_t>{kVersion, kPermission, kBegin, kSetSlot, kEnd}));
}

}  // namespace
