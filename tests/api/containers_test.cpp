// The container operations on the test host: a container created, changed one attribute at a
// time and read back; the flag sent with every change; the masks, whose multiple-read bits follow
// the result's fields; the list's required output; copy failures; the bytes of a change.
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
#include "testhost/containerhost.h"
#include "tests/api/definition_support.h"
#include "tests/api/host_support.h"

namespace {

using zq::test::Answer;
using zq::test::Caller;
using zq::test::InstallHost;
using zq::test::Inspect;
using zq::test::Sent;
using zq::test::Slot;
using zq::test::Status;
using zq::testhost::Host;
using Entries = std::vector<Status::Entry>;

// The slot number picks an operation in the host: the tests use it to find a recorded call, to
// replace an answer and to make the operation fail. The argument struct is named separately at
// each use, as in Sent<ZQSetContainerArgs>(host, kSetSlot), so number and type must be kept in
// step by hand.
constexpr uint16_t kGetSlot = 1605, kSetSlot = 1606, kCreateSlot = 1607, kDeleteSlot = 1608,
                   kListSlot = 1609, kMultipleSlot = 1627;

// Each test calls this first, before any container operation. Tests that need a container then
// create their own "Box".
Host &ContainerHost() {
  Host &host = InstallHost();
  zq::api::StoreServerCharset(65);
  zq::testhost::ServeContainers(host);
  return host;
}

// Sample values for the list attributes and the container type. The lists point into arrays of the
// same object, so a copy would still point at the original's arrays, and the object must outlive
// every Change that refers to it. The counts are written by hand and must match the array lengths.
struct Attributes {
  ZQPermissionItem permissionItems[2] = {{3, 1}, {4, 2}};
  ZQPermissionList permissions{2, permissionItems};
  ZQNumericId idItems[2] = {536, 537};
  ZQNumericIdList ids{2, idItems};
  ZQContainerOwnerObj ownerItems[1] = {{2, "Orders"}};
  ZQContainerOwnerObjList ownerObjects{1, ownerItems};
  uint32_t containerType = 3;
  // Five letters and the terminating null make 6; "Desc" needs 5 in the same way. A longer text
  // needs a larger array.
  char label[6] = "Label";
  char description[5] = "Desc";
  ZQReferenceStruct referenceItems[1]{};
  ZQReferenceList references{1, referenceItems};
  ZQPropertyValue propertyItems[1]{};
  ZQPropertyList properties{1, propertyItems};

  // Fills the two nested items whose unions can't be set by a plain initializer list; fields not
  // named here stay zero from the {} above.
  Attributes() {
    referenceItems[0].label = label;
    referenceItems[0].description = description;
    referenceItems[0].referenceType = 32793;
    // The tag and the union member go together: kind 0 with objectName here, kind 2 with integer
    // for the property below. Changing one without the other would make the value be read as the
    // wrong member.
    referenceItems[0].target.kind = 0;
    std::strcpy(referenceItems[0].target.u.objectName, "Target");
    propertyItems[0].propertyId = 90;
    propertyItems[0].value.kind = 2;
    propertyItems[0].value.u.integer = 91;
  }
};

// The arguments of one change. A null pointer means the attribute is not given, so Change{} gives
// nothing and a test sets just the fields it wants to see in the mask. The pointers are borrowed,
// never freed here.
struct Change {
  const char *newName = nullptr;
  const ZQPermissionList *permissions = nullptr;
  const ZQNumericIdList *ids = nullptr;
  const ZQContainerOwnerObjList *ownerObjects = nullptr;
  const char *label = nullptr;
  const char *description = nullptr;
  // A pointer, so that a given type 0 differs from no type at all. The flag below is a plain value
  // and has no such "not given" state.
  const uint32_t *containerType = nullptr;
  const ZQReferenceList *references = nullptr;
  ZQFlagByte flag = 0;
  const char *helpText = nullptr;
  const char *owner = nullptr;
  const char *changeDiary = nullptr;
  const ZQPropertyList *properties = nullptr;

  // Passes the fields in parameter order. Several neighbours are all const char *, so a swapped
  // pair would still compile; the one-attribute cases below would show it as a wrong mask.
  uint32_t Set(ZQCallContext *context, const char *name, ZQStatusList *status) const {
    return ZQISetContainer(context, name, newName, permissions, ids, ownerObjects, label,
                           description, containerType, references, flag, helpText, owner,
                           changeDiary, properties, status);
  }
  // Create has no new name and takes the type by value, so a null containerType becomes 0. That is
  // the 0 read back from a container created with Change{}.
  uint32_t Create(ZQCallContext *context, const char *name, ZQStatusList *status) const {
    return ZQICreateContainer(context, name, permissions, ids, ownerObjects, label, description,
                              containerType ? *containerType : 0, references, flag, helpText,
                              owner, changeDiary, properties, status);
  }
};

// Receives every output of one Get and frees them when it goes out of scope. Use a new object for
// each Get, since the destructor frees only the pointers held at the end, and don't copy it, as
// both copies would free the same memory.
struct Read {
  ZQPermissionList permissions{};
  ZQNumericIdList ids{};
  ZQContainerOwnerObjList ownerObjects{};
  char *label = nullptr;
  char *description = nullptr;
  // 99 here and "x" in the name buffers are values no test expects, so an output the call leaves
  // unwritten fails the comparison instead of passing as 0 or empty.
  uint32_t containerType = 99;
  ZQReferenceList references{};
  char *helpText = nullptr;
  char owner[255] = "x";
  ZQTimestamp changed = 0;
  char lastChangedBy[255] = "x";
  char *changeDiary = nullptr;
  ZQPropertyList properties{};

  ~Read() {
    FreePermissionList(&permissions, 0);
    FreeNumericIdList(&ids, 0);
    FreeContainerOwnerObjList(&ownerObjects, 0);
    FreeReferenceList(&references, 0);
    // The texts may still be null when a Get failed or never ran; std::free accepts that.
    for (char *text : {label, description, helpText, changeDiary}) std::free(text);
    FreePropertyList(&properties, 0);
  }
  // Asks for all outputs at once, so any check can run on the result. The null after the name is
  // the reference types, leaving that filter out.
  uint32_t Get(ZQCallContext *context, const char *name, ZQStatusList *status) {
    return ZQIGetContainer(context, name, nullptr, &permissions, &ids, &ownerObjects, &label,
                           &description, &containerType, &references, &helpText, owner, &changed,
                           lastChangedBy, &changeDiary, &properties, status);
  }
};

TEST(ContainerStore, EveryAttributeSetAloneIsReadBackInItsPlace) {
  Host &host = ContainerHost();
  {
    Caller c;
    ASSERT_EQ(Change{}.Create(&c.context, "Box", &c.status), 0u);
    Read r;
    ASSERT_EQ(r.Get(&c.context, "Box", &c.status), 0u);
    // The counts are added so that one comparison covers five lists; a single item in any of them
    // makes the sum nonzero.
    EXPECT_EQ(r.permissions.count + r.ids.count + r.ownerObjects.count + r.references.count +
                  r.properties.count,
              0u);
    // A text that was never given comes back as an empty string, not as null. The null check comes
    // first because the comparison after it needs a real string.
    for (const char *text : {r.label, r.description, r.helpText, r.changeDiary}) {
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text, "");
    }
    EXPECT_EQ(r.containerType, 0u);
    EXPECT_STREQ(r.owner, "");
    EXPECT_EQ(r.changed, zq::testhost::kContainerTime);
    EXPECT_STREQ(r.lastChangedBy, zq::testhost::kContainerChanger);
  }
  // Must stay alive as long as the cases below, whose lambdas hold it by reference and put its
  // addresses into each Change.
  Attributes a;
  // One attribute: give sets it in an empty Change, bit is the whole mask expected for it, and
  // shows checks it in a Read. An ASSERT inside shows leaves only that lambda, so the loop goes
  // on.
  struct Case {
    const char *what;
    uint32_t bit;
    std::function<void(Change &)> give;
    std::function<void(const Read &)> shows;
  };
  // The bits double from 2 to 2048; bit 1 belongs to the new name and is checked by the rename
  // further down. These are the bits of a change, not of a read: permissions is 2 here but 1 in a
  // Get.
  const std::vector<Case> cases = {
      {"permissions", 2, [&](Change &s) { s.permissions = &a.permissions; },
       [](const Read &r) {
         // The count is asserted before items[1] is touched, so a short list ends the check
         // instead of reading past its end.
         ASSERT_EQ(r.permissions.count, 2u);
         EXPECT_EQ(r.permissions.items[1].level, 2u);
       }},
      {"ids", 4, [&](Change &s) { s.ids = &a.ids; },
       [](const Read &r) {
         ASSERT_EQ(r.ids.count, 2u);
         EXPECT_EQ(r.ids.items[1], 537u);
       }},
      {"owner objects", 8, [&](Change &s) { s.ownerObjects = &a.ownerObjects; },
       [](const Read &r) {
         ASSERT_EQ(r.ownerObjects.count, 1u);
         EXPECT_EQ(Slot(r.ownerObjects.items[0].ownerName), "Orders");
       }},
      {"container type", 16, [&](Change &s) { s.containerType = &a.containerType; },
       [](const Read &r) { EXPECT_EQ(r.containerType, 3u); }},
      {"references", 32, [&](Change &s) { s.references = &a.references; },
       [](const Read &r) {
         ASSERT_EQ(r.references.count, 1u);
         EXPECT_STREQ(r.references.items[0].label, "Label");
         EXPECT_EQ(r.references.items[0].referenceType, 32793u);
         EXPECT_EQ(Slot(r.references.items[0].target.u.objectName), "Target");
       }},
      {"label", 64, [](Change &s) { s.label = "A label"; },
       [](const Read &r) { EXPECT_STREQ(r.label, "A label"); }},
      {"description", 128, [](Change &s) { s.description = "A description"; },
       [](const Read &r) { EXPECT_STREQ(r.description, "A description"); }},
      {"help text", 256, [](Change &s) { s.helpText = "Help"; },
       [](const Read &r) { EXPECT_STREQ(r.helpText, "Help"); }},
      {"owner", 512, [](Change &s) { s.owner = "Owner"; },
       [](const Read &r) { EXPECT_STREQ(r.owner, "Owner"); }},
      {"change diary", 1024, [](Change &s) { s.changeDiary = "Diary"; },
       [](const Read &r) { EXPECT_STREQ(r.changeDiary, "Diary"); }},
      {"properties", 2048, [&](Change &s) { s.properties = &a.properties; },
       [](const Read &r) {
         ASSERT_EQ(r.properties.count, 1u);
         EXPECT_EQ(r.properties.items[0].value.u.integer, 91);
       }},
  };
  // All cases change the same "Box" without creating it again, so the attributes build up from one
  // case to the next.
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    host.ClearCalls();
    Caller c;
    Change change;
    k.give(change);
    ASSERT_EQ(change.Set(&c.context, "Box", &c.status), 0u);
    // Compares the whole mask, so an extra bit fails as surely as a missing one.
    EXPECT_EQ(Sent<ZQSetContainerArgs>(host, kSetSlot).mask, k.bit);
    Read r;
    ASSERT_EQ(r.Get(&c.context, "Box", &c.status), 0u);
    k.shows(r);
  }
  Caller c;
  {
    Read r;
    ASSERT_EQ(r.Get(&c.context, "Box", &c.status), 0u);
    // Runs all the checks again on one read made after the last change. This shows that no later
    // change reset an earlier attribute: the permissions set first must still be there after the
    // properties set last.
    for (const Case &k : cases) {
      SCOPED_TRACE(k.what);
      k.shows(r);
    }
  }
  // The rename comes last because every case above addresses the container as "Box".
  Change rename;
  rename.newName = "Crate";
  ASSERT_EQ(rename.Set(&c.context, "Box", &c.status), 0u);
  EXPECT_EQ(Sent<ZQSetContainerArgs>(host, kSetSlot).mask, 1u);
  // The full list of names is compared, so the rename must have replaced "Box" and not added a
  // second container.
  EXPECT_EQ(host.definitions().Names("container"), std::vector<std::string>{"Crate"});
  ASSERT_EQ(ZQIDeleteContainer(&c.context, "Crate", 2, &c.status), 0u);
  EXPECT_EQ(Sent<ZQDeleteByNameArgs>(host, kDeleteSlot).option, 2u);
  // The name is already gone, so this second delete reports the host's own error. The return value
  // equals the first number of the status entry, 2 in both.
  EXPECT_EQ(ZQIDeleteContainer(&c.context, "Crate", 0, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, zq::testhost::kNoSuchContainer, ""}}));
}

TEST(ContainerChange, TheFlagOwnsNoBitAndTravelsWithEveryChange) {
  Host &host = ContainerHost();
  {
    Caller c;
    ASSERT_EQ(Change{}.Create(&c.context, "Box", &c.status), 0u);
  }
  Caller c;
  Change flagOnly;
  flagOnly.flag = 1;
  host.ClearCalls();
  // With only the flag given no mask bit would be set: the call returns 1 with entry 54, and the
  // host is never reached.
  EXPECT_EQ(flagOnly.Set(&c.context, "Box", &c.status), 1u);
  EXPECT_EQ(c.status.Entries(), (Entries{{1, 54, ""}}));
  EXPECT_TRUE(host.CallsOf(kSetSlot).empty());

  Caller d;
  Change withLabel = flagOnly;
  withLabel.label = "L";
  ASSERT_EQ(withLabel.Set(&d.context, "Box", &d.status), 0u);
  const auto &sent = Sent<ZQSetContainerArgs>(host, kSetSlot);
  EXPECT_EQ(sent.mask, 64u);
  EXPECT_EQ(sent.flag, 1u);
  // Texts that were null in the Change arrive as empty strings. Only the mask tells the host that
  // they were not given.
  for (const char *text : {sent.newName, sent.description, sent.helpText, sent.owner,
                           sent.changeDiary}) {
    EXPECT_STREQ(text, "");
  }
  // After the call context: name "Box", mask 64, new name "", three empty lists, label "L",
  // description "", type 0, no references, flag 1 (a u8 in four bytes), help text, owner, diary,
  // no properties and two null texts sent empty.
  const std::vector<uint8_t> &bytes = host.CallsOf(kSetSlot).back().snapshot->bytes();
  // A text is a four-byte length, high byte first, then its characters padded with zeros to a
  // multiple of four: "Box" is 0 0 0 3, B o x, 0, and "L" is 0 0 0 1, L, 0 0 0. An empty text or
  // list is just a zero length or count.
  std::vector<uint8_t> tail = {0, 0, 0, 3, 'B', 'o', 'x', 0, 0, 0, 0, 0x40, 0, 0, 0, 0,
                               0, 0, 0, 0, 0,   0,   0,   0, 0, 0, 0, 0,    0, 0, 0, 1,
                               'L', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  // Six more zero words for the help text, owner, diary, properties and the two null texts: 52
  // bytes written out above plus 24 make 76.
  tail.resize(tail.size() + 6 * 4, 0);
  // Must hold before the next line steps back from the end by the length of the tail. Only the end
  // is compared, as the call context stands in front of it.
  ASSERT_GE(bytes.size(), tail.size());
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - static_cast<long>(tail.size()), bytes.end()), tail);
  Read r;
  ASSERT_EQ(r.Get(&d.context, "Box", &d.status), 0u);
  EXPECT_STREQ(r.label, "L");
}

TEST(ContainerMasks, EachOutputAskedAloneSendsItsBit) {
  Host &host = ContainerHost();
  {
    Caller c;
    ASSERT_EQ(Change{}.Create(&c.context, "Box", &c.status), 0u);
  }
  // One Read serves all the cases, so its texts have to be released between them.
  Read r;
  ZQTimestamp changed = 0;
  struct Case {
    const char *what;
    uint32_t bit;
    int arg;  // the output's position after the name and the reference types
  };
  // The rows follow the parameter order, which is not the order of the bits: the owner at position
  // 8 has 1024, while the change diary at position 11 has 256.
  const std::vector<Case> cases = {
      {"permissions", 1, 0}, {"ids", 2, 1},         {"owner objects", 4, 2},
      {"label", 8, 3},       {"description", 16, 4}, {"container type", 32, 5},
      {"references", 64, 6}, {"help text", 128, 7}, {"owner", 1024, 8},
      {"changed", 0, 9},     {"last changed by", 2048, 10}, {"change diary", 256, 11},
      {"properties", 512, 12},
  };
  // Indexed by Case::arg, so the order must match the casts in the call below; a void pointer in
  // the wrong place would compile and be written as the wrong type. The two name buffers are
  // arrays and already decay to pointers.
  void *outputs[] = {&r.permissions, &r.ids,         &r.ownerObjects, &r.label, &r.description,
                     &r.containerType, &r.references, &r.helpText,    r.owner,  &changed,
                     r.lastChangedBy, &r.changeDiary, &r.properties};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    // Twelve of the thirteen outputs stay null, so any bit beyond the expected one comes from an
    // output nobody asked for.
    void *o[13] = {};
    o[k.arg] = outputs[k.arg];
    Caller c;
    ASSERT_EQ(ZQIGetContainer(&c.context, "Box", nullptr, static_cast<ZQPermissionList *>(o[0]),
                              static_cast<ZQNumericIdList *>(o[1]),
                              static_cast<ZQContainerOwnerObjList *>(o[2]),
                              static_cast<char **>(o[3]), static_cast<char **>(o[4]),
                              static_cast<uint32_t *>(o[5]), static_cast<ZQReferenceList *>(o[6]),
                              static_cast<char **>(o[7]), static_cast<char *>(o[8]),
                              static_cast<ZQTimestamp *>(o[9]), static_cast<char *>(o[10]),
                              static_cast<char **>(o[11]), static_cast<ZQPropertyList *>(o[12]),
                              &c.status),
              0u);
    EXPECT_EQ(Sent<ZQGetContainerArgs>(host, kGetSlot).mask, k.bit);
    // Frees the text this case may have received and sets it to null, so that the destructor of r
    // does not free it a second time. The lists are left to the destructor, as each is asked for
    // in one case only.
    for (char **text : {&r.label, &r.description, &r.helpText, &r.changeDiary}) {
      std::free(*text);
      *text = nullptr;
    }
  }
  EXPECT_EQ(changed, zq::testhost::kContainerTime);  // handed over without a bit

  // The multiple read: bits in the order of the result's fields, change times before owners.
  ZQTimestampList times{};
  ZQAccountNameList owners{};
  Caller c;
  // The owners come before the times in the parameters, but their bit is the higher one. Both
  // together give 1024 + 2048 = 3072; the next call asks for the owners alone and gets 2048, which
  // leaves 1024 for the times.
  ASSERT_EQ(ZQIGetMultipleContainers(&c.context, 0, nullptr, nullptr, 0, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, &owners, &times, nullptr,
                                     nullptr, nullptr, &c.status),
            0u);
  EXPECT_EQ(Sent<ZQGetMultipleContainersArgs>(host, kMultipleSlot).mask, 1024u | 2048u);
  ASSERT_EQ(ZQIGetMultipleContainers(&c.context, 0, nullptr, nullptr, 0, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, &owners, nullptr, nullptr,
                                     nullptr, nullptr, &c.status),
            0u);
  EXPECT_EQ(Sent<ZQGetMultipleContainersArgs>(host, kMultipleSlot).mask, 2048u);
}

TEST(ContainerMultiple, TheSecondPermissionListsAreHandedOverAndTheFirstReleased) {
  Host &host = ContainerHost();
  // Replaces the host's answer with a result built here. It is on the heap because the caller
  // takes over what is handed out and frees it at the end of the test.
  Answer<ZQGetMultipleContainersReturn>(host, kMultipleSlot, [](ZQGetMultipleContainersReturn &r) {
    for (ZQPermissionListList *lists : {&r.firstPermissions, &r.permissions}) {
      lists->count = 1;
      lists->items = static_cast<ZQPermissionList *>(std::calloc(1, sizeof(ZQPermissionList)));
      lists->items[0] = {1, static_cast<ZQPermissionItem *>(std::calloc(1, sizeof(ZQPermissionItem)))};
    }
    // The two lists hold different values, so a mix-up shows at once: group 7 belongs to the list
    // handed over, 9 to the first one.
    r.permissions.items[0].items[0] = {7, 2};
    r.firstPermissions.items[0].items[0] = {9, 9};
    r.labels = zq::testhost::CountedStrings({"Label"});
  });
  Caller c;
  ZQPermissionListList permissions{};
  ZQTextList labels{};
  // A names list that is present but holds nothing. It must reach the host as count 0, just like
  // the filters passed as null, which the sum of counts below confirms.
  ZQNameList asked{0, nullptr};
  ASSERT_EQ(ZQIGetMultipleContainers(&c.context, 0, &asked, nullptr, 4, nullptr, nullptr,
                                     nullptr, nullptr, &permissions, nullptr, nullptr, &labels,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, &c.status),
            0u);
  const auto &sent = Sent<ZQGetMultipleContainersArgs>(host, kMultipleSlot);
  // 4 for the permissions and 32 for the labels. The selection of 4 checked next is the call's own
  // argument and only happens to equal the permission bit.
  EXPECT_EQ(sent.mask, 4u | 32u);
  EXPECT_EQ(sent.selection, 4u);
  EXPECT_EQ(sent.names.count + sent.containerTypes.count + sent.ownerObjects.count +
                sent.referenceTypes.count,
            0u);
  ASSERT_EQ(permissions.count, 1u);
  EXPECT_EQ(permissions.items[0].items[0].groupId, 7u);
  ASSERT_EQ(labels.count, 1u);
  EXPECT_STREQ(labels.items[0], "Label");
  FreePermissionListList(&permissions, 0);
  FreeTextList(&labels, 0);
}

TEST(ContainerList, TheOutputListIsRequiredAndTheInfoHandedOver) {
  Host &host = ContainerHost();
  Attributes a;
  {
    Caller c;
    host.ClearCalls();
    // The filters are valid and only the output is null, so error 105 can be put down to the
    // missing list. The host must not be called.
    EXPECT_EQ(ZQIGetListContainer(&c.context, 0, nullptr, 0, &a.ownerObjects, &a.properties,
                                  nullptr, &c.status),
              2u);
    EXPECT_EQ(c.status.Entries(), (Entries{{2, 105, ""}}));
    EXPECT_TRUE(host.CallsOf(kListSlot).empty());
  }
  Answer<ZQGetListContainerReturn>(host, kListSlot, [](ZQGetListContainerReturn &r) {
    r.containers = {1, static_cast<ZQContainerInfo *>(std::calloc(1, sizeof(ZQContainerInfo)))};
    std::strcpy(r.containers.items[0].name, "Box");
    r.containers.items[0].type = 2;
  });
  Caller c;
  // Starts with a count of 5 and no items, so the count of 1 checked below proves that the call
  // overwrote the old value.
  ZQContainerInfoList containers{5, nullptr};
  ASSERT_EQ(ZQIGetListContainer(&c.context, 12, nullptr, 3, &a.ownerObjects, nullptr, &containers,
                                &c.status),
            0u);
  const auto &sent = Sent<ZQGetListContainerArgs>(host, kListSlot);
  EXPECT_EQ(sent.timestamp, 12);
  EXPECT_EQ(sent.selection, 3u);
  EXPECT_EQ(sent.ownerObjects.count, 1u);
  EXPECT_EQ(sent.addedNumber, 0u);
  ASSERT_EQ(containers.count, 1u);
  EXPECT_EQ(Slot(containers.items[0].name), "Box");
  FreeContainerInfoList(&containers, 0);
}

// Runs each operation through a failing host, a refused permission for those that change
// something, and failing allocations. Each step puts the host back in order before the next one.
TEST(ContainerFailures, CopiesFailBeforeTheHostAndTheHostsFailuresAreNamed) {
  Host &host = ContainerHost();
  {
    Caller c;
    ASSERT_EQ(Change{}.Create(&c.context, "Box", &c.status), 0u);
  }
  Attributes a;
  // Gives all five list attributes at once, so that Set and Create have each kind of list to copy
  // when allocations are made to fail.
  Change all;
  all.permissions = &a.permissions;
  all.ids = &a.ids;
  all.ownerObjects = &a.ownerObjects;
  all.references = &a.references;
  all.properties = &a.properties;
  // Takes the item type from the list's own pointer, so the array fits whatever integer type the
  // list is declared with.
  std::remove_pointer_t<decltype(ZQContainerTypeList::items)> typeItems[1] = {2};
  // Serves as the container types and also as the reference types in the calls below.
  ZQContainerTypeList types{1, typeItems};
  ZQName nameItems[1] = {"Box"};
  const ZQNameList asked{1, nameItems};
  ZQContainerInfoList containers{};
  Read r;
  // detail is the operation name expected as the text of the status entry; changes marks the
  // operations that are refused without permission.
  struct Case {
    const char *detail;
    uint16_t slot;
    bool changes;
    std::function<uint32_t(Caller &)> call;
  };
  const std::vector<Case> cases = {
      {"ZQISetContainer", kSetSlot, true,
       [&](Caller &c) { return all.Set(&c.context, "Box", &c.status); }},
      {"ZQICreateContainer", kCreateSlot, true,
       [&](Caller &c) { return all.Create(&c.context, "New", &c.status); }},
      {"ZQIDeleteContainer", kDeleteSlot, true,
       [&](Caller &c) { return ZQIDeleteContainer(&c.context, "Nothing", 0, &c.status); }},
      {"ZQIGetContainer", kGetSlot, false,
       [&](Caller &c) {
         return ZQIGetContainer(&c.context, "Box", &types, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, &c.status);
       }},
      {"ZQIGetListContainer", kListSlot, false,
       [&](Caller &c) {
         return ZQIGetListContainer(&c.context, 0, &types, 0, &a.ownerObjects, &a.properties,
                                    &containers, &c.status);
       }},
      {"ZQIGetMultipleContainers", kMultipleSlot, false,
       [&](Caller &c) {
         return ZQIGetMultipleContainers(&c.context, 0, &asked, &types, 0, &a.ownerObjects,
                                         &types, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr, &c.status);
       }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.detail);
    // Answer 0 makes the host's operation fail: the call returns 2 with entry 9905 and the
    // operation's name. The 1 set afterwards lets it succeed again for the steps that follow.
    host.SetAnswer(k.slot, 0);
    {
      Caller c;
      EXPECT_EQ(k.call(c), 2u);
      EXPECT_EQ(c.status.Entries(), (Entries{{2, 9905, k.detail}}));
    }
    host.SetAnswer(k.slot, 1);
    if (k.changes) {
      // Without permission the error is the same 9905 with a longer text, so the empty call list
      // is what shows that the host was never reached. The permission has to be given back before
      // the allocation runs.
      host.SetPermission(0);
      host.ClearCalls();
      Caller refused;
      EXPECT_EQ(k.call(refused), 2u);
      EXPECT_EQ(refused.status.Entries(),
                (Entries{{2, 9905, std::string(k.detail) +
                                       " - Cache Changing call from a Non-Admin thread"}}));
      EXPECT_TRUE(host.CallsOf(k.slot).empty());
      host.SetPermission(1);
    }
    // Delete passes no list, only a name and an option, and is not held to the check below that at
    // least one allocation failed.
    if (k.slot == kDeleteSlot) continue;
    // Every allocation failure before the host returns 300 with no entry.
    const int failures = zq::test::FailEachAllocationBeforeTheHost(
        host, k.slot, k.call,
        [](uint32_t rc, Caller &c) {
          EXPECT_EQ(rc, 300u);
          EXPECT_EQ(c.status.count, 0u);
        },
        [&] { FreeContainerInfoList(&containers, 0); });
    // If no allocation had failed, the 300 checks above would never have run and the case would
    // pass without testing anything.
    EXPECT_GE(failures, 1);
    // A Create that gets through can leave "New" in the store; it is removed so that later cases
    // start with "Box" alone.
    host.definitions().Delete("container", "New");
  }
}

}  // namespace
