// Field definitions, their conversions, the interface's own trees and text records, pointer lists:
// what each release leaves, copies under every allocation failure.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/zeroed.h"
#include "model/zqapi.h"
#include "support/alloc_fault.h"
#include "support/hex_bytes.h"

namespace {

using namespace zq::test;
using namespace zq::test::mem;

// Starting point for records that are filled only in part: members a test leaves alone stay null
// or zero, so a release can pass over them.
template <class T>
T Zeroed() {
  T object;
  zq::model::Zero(&object);
  return object;
}

// Uses calloc because the library's releases take these arrays over, and because slots a test does
// not fill must read as empty.
template <class T>
T *Array(size_t count) {
  return static_cast<T *>(calloc(count, sizeof(T)));
}

// Kind 4 selects the text arm. The value owns its copy of the text.
ZQValue TextValue(const char *text) {
  ZQValue value = Zeroed<ZQValue>();
  value.kind = 4;
  value.u.text = strdup(text);
  return value;
}

// Ids start at 10 and each text carries its index, so items that were swapped or repeated would
// show in a comparison.
ZQPropertyList Properties(unsigned count) {
  ZQPropertyList list{count, Array<ZQPropertyValue>(count)};
  for (unsigned i = 0; i < count; ++i) {
    list.items[i].propertyId = 10 + i;
    list.items[i].value = TextValue(("property " + std::to_string(i)).c_str());
  }
  return list;
}

// Permissions(2, 3) gives {3, 0} and {4, 1}.
ZQPermissionList Permissions(unsigned count, uint32_t first) {
  ZQPermissionList list{count, Array<ZQPermissionItem>(count)};
  for (unsigned i = 0; i < count; ++i) list.items[i] = {first + i, i};
  return list;
}

// Goes through the library's own call, so the entry is allocated the way its release expects.
ZQStatusList Status() {
  ZQStatusList list{};
  AddStatus(&list, 2, 300, "detail");
  return list;
}

// A field definition whose every heap member holds something.
template <class Info>
Info MakeInfo() {
  // Serves both generations of the record. The second permission list is set only if the type has
  // that member, which the requires test settles at compile time.
  Info info = Zeroed<Info>();
  info.fieldId = 536870913;
  strcpy(info.name, "Short Description");
  info.number = 7;
  // Kind 2 goes with the join arm of the mapping. The limit below works the same way: data type 4
  // goes with the character arm, which holds a heap text.
  info.mapping.kind = 2;
  info.mapping.u.join = {1, 8};
  info.dataType = 4;
  info.option = 1;
  info.createMode = 2;
  info.fourthAttribute = 3;
  info.defaultValue = TextValue("none yet");
  info.permissions = Permissions(2, 3);
  if constexpr (requires { info.secondPermissions; }) info.secondPermissions = Permissions(1, 90);
  info.limit.dataType = 4;
  info.limit.u.character.text = strdup("[a-z]*");
  // Properties sit at two levels, one for the list as a whole and two more inside its single
  // instance, so copies and releases have to descend into the instances.
  info.display = {Properties(1), 1, Array<ZQDisplayInstance>(1)};
  info.display.instances[0] = {5, Properties(2)};
  strcpy(info.owner, "Demo");
  strcpy(info.lastChangedBy, "Admin");
  info.helpText = strdup("help");
  info.changeDiary = strdup("diary");
  info.properties = Properties(1);
  return info;
}

// The codecs serve encoding and decoding alike and so take a mutable pointer; the cast is for that
// signature. If encoding fails, nothing is appended.
template <class T>
void Add(Bytes *out, bool_t (*codec)(XDR *, T *), const T &object) {
  Bytes part;
  ASSERT_TRUE(mem::Encode(codec, const_cast<T *>(&object), &part));
  out->insert(out->end(), part.begin(), part.end());
}

// A leading byte tells null from empty: null gives 00, "" gives 01 00. Keeping the terminator
// stops neighbouring texts from running together, so "a", "bc" differs from "ab", "c".
void AddText(Bytes *out, const char *text) {
  out->push_back(text == nullptr ? 0 : 1);
  if (text != nullptr) out->insert(out->end(), text, text + strlen(text) + 1);
}

// Everything a field definition holds, each member through its own codec; the second permission
// list only when asked for.
template <class Info>
Bytes Contents(const Info &info, bool withSecond) {
  // Going member by member makes records of different generations comparable, because their shared
  // members give the same bytes in the same order.
  Bytes out;
  Add(&out, xdr_ZQNumericId, info.fieldId);
  // Takes the whole array, including what follows the terminator, so a copy must match there too.
  out.insert(out.end(), info.name, info.name + sizeof info.name);
  Add(&out, xdr_ZQNumericId, info.number);
  Add(&out, xdr_ZQFieldMapping, info.mapping);
  for (uint32_t n : {info.dataType, info.option, info.createMode, info.fourthAttribute})
    Add(&out, xdr_ZQNumericId, n);
  Add(&out, xdr_ZQValue, info.defaultValue);
  Add(&out, xdr_ZQPermissionList, info.permissions);
  // The older type has no such member, so for it the flag changes nothing.
  if constexpr (requires { info.secondPermissions; }) {
    if (withSecond) Add(&out, xdr_ZQPermissionList, info.secondPermissions);
  }
  Add(&out, xdr_ZQFieldLimit, info.limit);
  Add(&out, xdr_ZQDisplayInstanceList, info.display);
  out.insert(out.end(), info.owner, info.owner + sizeof info.owner);
  out.insert(out.end(), info.lastChangedBy, info.lastChangedBy + sizeof info.lastChangedBy);
  AddText(&out, info.helpText);
  AddText(&out, info.changeDiary);
  Add(&out, xdr_ZQPropertyList, info.properties);
  return out;
}

// A copy or conversion under every allocation failure: complete and equal to what the source
// holds, or the failing number with a destination that holds nothing (the leak check sees the
// rest).
template <class To, class From>
void UnderEveryFailure(int (*copy)(To *, const From *), const From &source,
                       void (*release)(To *, unsigned char),
                       const std::function<void(const To &)> &checkComplete) {
  int points = ForEachAllocationFailure([&] {
    To destination;
    // Junk in the destination exposes a copy that leaves a member unset: the releases below would
    // follow the bad pointer.
    memset(static_cast<void *>(&destination), 0x5a, sizeof destination);
    int result = copy(&destination, &source);
    if (InjectedFailure()) {
      EXPECT_EQ(result, 300);
    } else {
      ASSERT_EQ(result, 0);
      checkComplete(destination);
    }
    // Both outcomes come through here. After a failure the destination must hold nothing, so these
    // calls have no work to do.
    release(&destination, 0);
    release(&destination, 0);  // a second release does nothing
  });
  // Guards against a loop that never injected a failure, which would otherwise pass without
  // testing one.
  EXPECT_GE(points, 1);
}

// The older record cannot carry the second permission list, so a round trip loses it. The source
// has one item there, starting at 90, and the comparisons leave that list out.
TEST(FieldInfo, ConversionsDropThenEmptyTheSecondPermissions) {
  ZQFieldInfo source = MakeInfo<ZQFieldInfo>();
  ZQFieldInfoV1 older;
  ASSERT_EQ(FieldInfoToV1(&older, &source), 0);
  EXPECT_EQ(Contents(older, false), Contents(source, false));
  ZQFieldInfo back;
  ASSERT_EQ(FieldInfoFromV1(&back, &older), 0);
  // The member must be set to an empty list explicitly, since the older record has nothing to fill
  // it from.
  EXPECT_EQ(back.secondPermissions.count, 0u);
  EXPECT_EQ(back.secondPermissions.items, nullptr);
  EXPECT_EQ(Contents(back, false), Contents(source, false));
  // The text went through two conversions, and each record owns its own copy; all three are
  // released separately.
  EXPECT_NE(back.helpText, source.helpText);
  FreeFieldInfo(&back, 0);
  FreeFieldInfoV1(&older, 0);

  UnderEveryFailure<ZQFieldInfoV1, ZQFieldInfo>(
      FieldInfoToV1, source, FreeFieldInfoV1,
      [&](const ZQFieldInfoV1 &v1) { EXPECT_EQ(Contents(v1, false), Contents(source, false)); });
  ZQFieldInfoV1 v1Source = MakeInfo<ZQFieldInfoV1>();
  UnderEveryFailure<ZQFieldInfo, ZQFieldInfoV1>(
      FieldInfoFromV1, v1Source, FreeFieldInfo,
      [&](const ZQFieldInfo &info) { EXPECT_EQ(Contents(info, false), Contents(v1Source, false)); });
  // A failed conversion leaves nothing at all, not even the numbers.
  {
    // By the third allocation two have succeeded, so the conversion has something to give back
    // before it clears the destination.
    FailNthAllocation fail(3);
    ASSERT_EQ(FieldInfoToV1(&older, &source), 300);
  }
  // Covers plain members as well: the field id 536870913 must be gone, not just the pointers.
  EXPECT_TRUE(AllZero(older));
  // A null destination or a null source counts as nothing to do and returns 0.
  EXPECT_EQ(FieldInfoToV1(nullptr, &source), 0);
  EXPECT_EQ(FieldInfoFromV1(&back, nullptr), 0);
  FreeFieldInfoV1(&v1Source, 0);
  FreeFieldInfo(&source, 0);
}

// Copies within a generation are compared with the second permissions where the type has them;
// conversions leave them out.
TEST(FieldInfo, CopiesOfRecordsAndListsUnderEveryFailure) {
  ZQFieldInfo info = MakeInfo<ZQFieldInfo>();
  UnderEveryFailure<ZQFieldInfo, ZQFieldInfo>(
      DupFieldInfo, info, FreeFieldInfo,
      [&](const ZQFieldInfo &copy) { EXPECT_EQ(Contents(copy, true), Contents(info, true)); });
  ZQFieldInfoV1 older = MakeInfo<ZQFieldInfoV1>();
  UnderEveryFailure<ZQFieldInfoV1, ZQFieldInfoV1>(
      DupFieldInfoV1, older, FreeFieldInfoV1,
      [&](const ZQFieldInfoV1 &copy) { EXPECT_EQ(Contents(copy, false), Contents(older, false)); });

  // Two items per list let a failure strike while the second is being copied and the first is
  // already whole.
  ZQFieldInfoList list{2, Array<ZQFieldInfo>(2)};
  list.items[0] = MakeInfo<ZQFieldInfo>();
  list.items[1] = MakeInfo<ZQFieldInfo>();
  // A different id in the second item reveals a copy that repeats the first one.
  list.items[1].fieldId = 8;
  ZQFieldInfoListV1 olderList{2, Array<ZQFieldInfoV1>(2)};
  olderList.items[0] = MakeInfo<ZQFieldInfoV1>();
  olderList.items[1] = MakeInfo<ZQFieldInfoV1>();
  auto sameItems = [](const auto &copy, const auto &source, bool withSecond) {
    // Checked first, and fatal, so the loop never indexes past a shorter copy.
    ASSERT_EQ(copy.count, source.count);
    for (uint32_t i = 0; i < source.count; ++i)
      EXPECT_EQ(Contents(copy.items[i], withSecond), Contents(source.items[i], withSecond));
  };
  UnderEveryFailure<ZQFieldInfoList, ZQFieldInfoList>(
      DupFieldInfoList, list, FreeFieldInfoList,
      [&](const ZQFieldInfoList &copy) { sameItems(copy, list, true); });
  UnderEveryFailure<ZQFieldInfoListV1, ZQFieldInfoListV1>(
      DupFieldInfoListV1, olderList, FreeFieldInfoListV1,
      [&](const ZQFieldInfoListV1 &copy) { sameItems(copy, olderList, false); });
  UnderEveryFailure<ZQFieldInfoListV1, ZQFieldInfoList>(
      FieldInfoListToV1, list, FreeFieldInfoListV1,
      [&](const ZQFieldInfoListV1 &copy) { sameItems(copy, list, false); });
  UnderEveryFailure<ZQFieldInfoList, ZQFieldInfoListV1>(
      FieldInfoListFromV1, olderList, FreeFieldInfoList,
      [&](const ZQFieldInfoList &copy) { sameItems(copy, olderList, false); });

  // Empty sources give empty lists without allocating.
  ZQFieldInfoList empty{3, nullptr};
  ZQFieldInfoListV1 converted;
  long before = zq_alloc_calls();
  EXPECT_EQ(FieldInfoListToV1(&converted, &empty), 0);
  EXPECT_EQ(zq_alloc_calls(), before);
  EXPECT_TRUE(AllZero(converted));
  FreeFieldInfoList(&list, 0);
  FreeFieldInfoListV1(&olderList, 0);
  FreeFieldInfoV1(&older, 0);
  FreeFieldInfo(&info, 0);
}

// The four typed pointer lists release what their elements hold and leave the blocks; the plain
// one frees the blocks. Null elements are skipped.
TEST(PointerList, TypedListsKeepTheirElementBlocks) {
  // Each element lives in a block of its own, which this test frees at the end. The lists only
  // point to it.
  auto *value = Array<ZQValue>(1);
  *value = TextValue("v");
  auto *permissions = Array<ZQPermissionList>(1);
  *permissions = Permissions(3, 1);
  // Data type 10 selects the decimal arm, whose two texts must both be released.
  auto *limit = Array<ZQFieldLimit>(1);
  limit->dataType = 10;
  limit->u.decimal = {strdup("1"), strdup("2"), 0};
  auto *display = Array<ZQDisplayInstanceList>(1);
  *display = {Properties(1), 1, Array<ZQDisplayInstance>(1)};
  display->instances[0].properties = Properties(1);
  struct Case {
    void *element;
    void (*release)(ZQPointerList *, unsigned char);
  };
  for (const Case &c : {Case{value, FreeValuePointerList},
                        Case{permissions, FreePermissionListPointerList},
                        Case{limit, FreeFieldLimitPointerList},
                        Case{display, FreeDisplayInstanceListPointerList}}) {
    // The list itself is on the heap because the last release, with flag 1, frees it. Only the
    // middle of its three slots is filled, so there is a null both before and after the element.
    auto *list = Array<ZQPointerList>(1);
    list->count = 3;
    list->items = Array<void *>(3);
    list->items[1] = c.element;
    c.release(list, 0);
    EXPECT_EQ(list->count, 0u);
    EXPECT_EQ(list->items, nullptr);
    // The list is empty by now, so this call frees only the list's own block.
    c.release(list, 1);
  }
  // Reading through the caller's pointers shows that the blocks are still there and that what they
  // held was released and cleared.
  EXPECT_EQ(value->u.text, nullptr);
  EXPECT_EQ(permissions->items, nullptr);
  // The data type selects the union arm, so resetting it keeps a later release from going after
  // the decimal texts again.
  EXPECT_EQ(limit->dataType, 0u);
  EXPECT_EQ(display->instances, nullptr);
  for (void *block : {static_cast<void *>(value), static_cast<void *>(permissions),
                      static_cast<void *>(limit), static_cast<void *>(display)})
    free(block);  // still the caller's: a release that freed them would show here

  // Here the elements are plain blocks and belong to the list, so the release frees them and this
  // test does not. The null in the middle is passed over.
  ZQPointerList plain{3, Array<void *>(3)};
  plain.items[0] = malloc(8);
  plain.items[2] = malloc(16);
  FreePointerList(&plain, 0);
  EXPECT_EQ(plain.items, nullptr);
  // A count without an array is empty to every release.
  ZQPointerList hollow{4, nullptr};
  FreeFieldLimitPointerList(&hollow, 0);
  EXPECT_EQ(hollow.count, 0u);
}

// What a release without freeStruct leaves in each record, and that a second release changes
// nothing. Fixed data whose meaning the library does not know stays; what was released is empty.
TEST(KeptReleases, LeaveTheirStates) {
  struct Case {
    const char *name;
    std::function<void()> run;
  };
  // Takes the record as a byte copy that shares its heap blocks, and the callers never touch the
  // original again, so each block is released once. The second release must then leave every byte
  // as it was, unused union space included.
  auto check = [](auto record, auto release, auto verify) {
    release(&record, 0);
    verify(record);
    auto once = record;
    release(&record, 0);
    EXPECT_EQ(memcmp(&record, &once, sizeof record), 0);
  };
  // Works for lists that name their array items. Status lists call it entries and are checked by
  // hand.
  auto emptyList = [](const auto &list) {
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.items, nullptr);
  };
  const Case cases[] = {
      {"tree leaf",
       [&] {
         auto leaf = Zeroed<ZQTreeLeaf>();
         leaf.first = 1, leaf.second = 2, leaf.flag = 3, leaf.data = 4, leaf.number = 5;
         leaf.text = strdup("t");
         check(leaf, FreeTreeLeaf, [](const ZQTreeLeaf &l) {
           // Small unsigned inputs let one sum stand for four checks: it would be 1 + 2 + 3 + 5 =
           // 11 if nothing were cleared, and 0 means that each one was.
           EXPECT_EQ(l.first + l.second + l.flag + l.number, 0u);
           EXPECT_EQ(l.data, 4u);
           EXPECT_EQ(l.text, nullptr);
         });
       }},
      {"tree node",
       [&] {
         auto node = Zeroed<ZQTreeNode>();
         node.first = 1, node.second = 2, node.flag = 3, node.dataA = 4, node.number = 5;
         node.dataB = 6;
         node.text = strdup("t");
         node.properties = Properties(1);
         node.leaves.count = 2;
         // The first leaf has no text, so the release must cope with an empty leaf on its way to
         // the second.
         node.leaves.items = Array<ZQTreeLeaf>(2);
         node.leaves.items[1].text = strdup("leaf");
         check(node, FreeTreeNode, [&](const ZQTreeNode &n) {
           EXPECT_EQ(n.first + n.second + n.flag + n.number, 0u);
           EXPECT_EQ(n.dataA, 4u);
           EXPECT_EQ(n.dataB, 6u);
           EXPECT_EQ(n.text, nullptr);
           emptyList(n.properties);
           emptyList(n.leaves);
         });
       }},
      {"tree root",
       [&] {
         auto root = Zeroed<ZQTreeRoot>();
         root.first = 1, root.flag = 2, root.data = 3, root.number = 4;
         root.text = strdup("t");
         strcpy(root.name, "nm");
         strcpy(root.secondName, "xy");
         root.properties = Properties(2);
         // The root holds one node by value as well as a list of nodes. The embedded one follows
         // the node rule above: its number is cleared and its dataA stays.
         root.node.dataA = 5;
         root.node.number = 6;
         root.node.text = strdup("n");
         root.nodes.count = 1;
         root.nodes.items = Array<ZQTreeNode>(1);
         // Text of a leaf in a node of the root's list, the deepest level here. Only the leak
         // check would notice if the release stopped short of it.
         root.nodes.items[0].leaves.count = 1;
         root.nodes.items[0].leaves.items = Array<ZQTreeLeaf>(1);
         root.nodes.items[0].leaves.items[0].text = strdup("l");
         check(root, FreeTreeRoot, [&](const ZQTreeRoot &r) {
           EXPECT_EQ(r.first + r.flag + r.number, 0u);
           EXPECT_EQ(r.data, 3u);
           EXPECT_EQ(r.text, nullptr);
           EXPECT_EQ(r.name[0], '\0');
           EXPECT_EQ(r.secondName[0], '\0');
           emptyList(r.properties);
           EXPECT_EQ(r.node.dataA, 5u);
           EXPECT_EQ(r.node.number, 0u);
           EXPECT_EQ(r.node.text, nullptr);
           emptyList(r.nodes);
         });
       }},
      {"entry text record",
       [&] {
         auto record = Zeroed<ZQEntryTextRecord>();
         record.textA = strdup("a"), record.textB = strdup("b"), record.textC = strdup("c");
         record.textD = strdup("d");
         record.entryId.count = 1;
         record.entryId.items = Array<ZQEntryId>(1);
         record.dataA = 7, record.dataB = 8;
         check(record, FreeEntryTextRecord, [&](const ZQEntryTextRecord &r) {
           EXPECT_EQ(r.textA, nullptr);
           EXPECT_EQ(r.textB, nullptr);
           EXPECT_EQ(r.textC, nullptr);
           EXPECT_EQ(r.textD, nullptr);
           emptyList(r.entryId);
           // Unlike the tree records, this one has its data words cleared too: 7 + 8 becomes 0.
           EXPECT_EQ(r.dataA + r.dataB, 0u);
         });
       }},
      {"value tree node",
       [&] {
         auto node = Zeroed<ZQValueTreeNode>();
         node.dataA = 1, node.dataB = 2, node.dataC = 3;
         node.first = TextValue("f");
         node.second = TextValue("s");
         // The children have the same type as their parent, so the release calls itself. The
         // child's text is reachable only through this array.
         node.children.count = 1;
         node.children.items = Array<ZQValueTreeNode>(1);
         node.children.items[0].first = TextValue("child");
         node.fieldValues.count = 1;
         node.fieldValues.items = Array<ZQFieldValue>(1);
         node.fieldValues.items[0].value = TextValue("fv");
         check(node, FreeValueTreeNode, [&](const ZQValueTreeNode &n) {
           EXPECT_EQ(n.dataA + n.dataB + n.dataC, 0u);
           EXPECT_EQ(n.first.u.text, nullptr);
           EXPECT_EQ(n.second.u.text, nullptr);
           emptyList(n.children);
           emptyList(n.fieldValues);
         });
       }},
      {"text item",
       [&] {
         auto item = Zeroed<ZQTextItem>();
         item.dataA = 1, item.dataB = 2;
         item.text = strdup("t");
         // The data words stay here, and so does the name in the next record. Only the text goes.
         check(item, FreeTextItem, [](const ZQTextItem &i) {
           EXPECT_EQ(i.dataA, 1u);
           EXPECT_EQ(i.dataB, 2u);
           EXPECT_EQ(i.text, nullptr);
         });
       }},
      {"named text",
       [&] {
         auto named = Zeroed<ZQNamedText>();
         strcpy(named.name, "n");
         named.text = strdup("t");
         check(named, FreeNamedText, [](const ZQNamedText &n) {
           EXPECT_STREQ(n.name, "n");
           EXPECT_EQ(n.text, nullptr);
         });
       }},
      {"counted string",
       [&] {
         auto counted = Zeroed<ZQCountedString>();
         // Length 3 counts the two letters and the terminator, matching the block strdup makes.
         // Pointer and length are reset together, so no length is left without bytes.
         counted.length = 3;
         counted.bytes = strdup("ab");
         check(counted, FreeCountedString, [](const ZQCountedString &c) {
           EXPECT_EQ(c.length, 0u);
           EXPECT_EQ(c.bytes, nullptr);
         });
       }},
      {"call result of tag 1",
       [&] {
         auto result = Zeroed<ZQCallResult>();
         // The tag selects the arm that is released: a number with a status list for 1, a text
         // with a status list for 5, a status list alone for 7. Clearing it to 0 is what a second
         // release relies on.
         result.tag = 1;
         result.u.numbered.data = 9;
         result.u.numbered.status = Status();
         check(result, FreeCallResult, [&](const ZQCallResult &r) {
           EXPECT_EQ(r.tag, 0u);
           EXPECT_EQ(r.u.numbered.data, 0u);
           EXPECT_EQ(r.u.numbered.status.count, 0u);
           EXPECT_EQ(r.u.numbered.status.entries, nullptr);
         });
       }},
      {"call result of tag 5",
       [&] {
         auto result = Zeroed<ZQCallResult>();
         result.tag = 5;
         result.u.text.text = strdup("t");
         result.u.text.status = Status();
         check(result, FreeCallResult, [&](const ZQCallResult &r) {
           EXPECT_EQ(r.tag, 0u);
           EXPECT_EQ(r.u.text.text, nullptr);
           EXPECT_EQ(r.u.text.status.entries, nullptr);
         });
       }},
      {"call result of tag 7",
       [&] {
         auto result = Zeroed<ZQCallResult>();
         result.tag = 7;
         result.u.status = Status();
         check(result, FreeCallResult, [&](const ZQCallResult &r) {
           EXPECT_EQ(r.tag, 0u);
           EXPECT_EQ(r.u.status.count, 0u);
           EXPECT_EQ(r.u.status.entries, nullptr);
         });
       }},
      {"reference naming an object",
       [&] {
         auto reference = Zeroed<ZQReferenceStruct>();
         reference.label = strdup("l");
         reference.description = strdup("d");
         reference.referenceType = 3;
         strcpy(reference.target.u.objectName, "o");
         check(reference, FreeReferenceStruct, [](const ZQReferenceStruct &r) {
           EXPECT_EQ(r.label, nullptr);
           EXPECT_EQ(r.description, nullptr);
           // Releasing resets the target to kind 0, the object-name form, with an empty name,
           // whatever kind it had before.
           EXPECT_EQ(r.referenceType + r.target.kind, 0u);
           EXPECT_STREQ(r.target.u.objectName, "");
         });
       }},
      {"external reference",
       [&] {
         auto reference = Zeroed<ZQReferenceStruct>();
         reference.target.kind = 1;
         reference.target.u.external.ids.count = 2;
         reference.target.u.external.ids.items = Array<ZQNumericId>(2);
         reference.target.u.external.value = TextValue("x");
         check(reference, FreeReferenceStruct, [](const ZQReferenceStruct &r) {
           EXPECT_EQ(r.target.kind, 0u);
           // The name shares its storage with the external arm, so reading it as empty shows that
           // the old id list no longer lies at its start.
           EXPECT_STREQ(r.target.u.objectName, "");
         });
       }},
      {"container type list",
       [&] {
         auto types = Zeroed<ZQContainerTypeList>();
         types.count = 2;
         types.items = Array<int32_t>(2);
         check(types, FreeContainerTypeList, emptyList);
       }},
      {"owner list list",
       [&] {
         auto lists = Zeroed<ZQContainerOwnerObjListList>();
         lists.count = 2;
         // The first inner list stays empty, so the release meets both an empty and a filled one.
         // The two cases below mix filled and empty items in the same way.
         lists.items = Array<ZQContainerOwnerObjList>(2);
         lists.items[1].count = 1;
         lists.items[1].items = Array<ZQContainerOwnerObj>(1);
         check(lists, FreeContainerOwnerObjListList, emptyList);
       }},
      {"counted string list",
       [&] {
         auto list = Zeroed<ZQCountedStringList>();
         list.count = 2;
         list.items = Array<ZQCountedString>(2);
         list.items[0].length = 2;
         list.items[0].bytes = strdup("a");
         check(list, FreeCountedStringList2, emptyList);
       }},
      {"status list list",
       [&] {
         auto lists = Zeroed<ZQStatusListList>();
         lists.count = 2;
         lists.items = Array<ZQStatusList>(2);
         lists.items[0] = Status();
         check(lists, FreeStatusListList, emptyList);
       }},
  };
  for (const Case &c : cases) {
    // Names the failing record in the output, since every case goes through the same check.
    SCOPED_TRACE(c.name);
    c.run();
  }
}

// The other trees release every level; a list release frees the holder when asked.
TEST(InterfaceTrees, ReleasesReachEveryLevel) {
  auto *entries = Array<ZQEntryTreeNodeList>(1);
  *entries = {1, Array<ZQEntryTreeNode>(1)};
  ZQEntryTreeNode &top = entries->items[0];
  top.entryId = {1, Array<ZQEntryId>(1)};
  top.fieldValues = {1, Array<ZQFieldValue>(1)};
  top.fieldValues.items[0].value = TextValue("e");
  // The children are a list of lists. The first is empty and the second holds a node with an id of
  // its own, two levels below the top.
  top.children = {2, Array<ZQEntryTreeNodeList>(2)};
  top.children.items[1] = {1, Array<ZQEntryTreeNode>(1)};
  top.children.items[1].items[0].entryId = {1, Array<ZQEntryId>(1)};
  // Flag 1 frees the holder as well, so nothing can be read afterwards, through top either. The
  // leak check is what proves that every level was reached.
  FreeEntryTreeNodeList(entries, 1);

  auto node2 = Zeroed<ZQValueTreeNode2>();
  node2.dataA = 1;
  node2.children = {1, Array<ZQValueTreeNode2>(1)};
  node2.children.items[0].second = TextValue("c");
  node2.fieldValues = {1, Array<ZQFieldValue>(1)};
  node2.fieldValues.items[0].value = TextValue("f");
  node2.first = TextValue("a");
  node2.second = TextValue("b");
  FreeValueTreeNode2(&node2, 0);
  EXPECT_EQ(node2.children.items, nullptr);
  EXPECT_EQ(node2.first.u.text, nullptr);
  // The data word survives here, whereas ZQValueTreeNode clears its own.
  EXPECT_EQ(node2.dataA, 1u);

  auto qualifierNode = Zeroed<ZQQualifierTreeNode>();
  qualifierNode.qualifier.operation = 3;
  // Operation 3 owns a separately allocated qualifier. That one is left zeroed, so the release
  // goes one step down and finds nothing further.
  qualifierNode.qualifier.u.negated = Array<ZQQualifierStruct>(1);
  qualifierNode.ids = {1, Array<ZQNumericId>(1)};
  qualifierNode.children = {1, Array<ZQQualifierTreeNode>(1)};
  qualifierNode.children.items[0].ids = {2, Array<ZQNumericId>(2)};
  FreeQualifierTreeNode(&qualifierNode, 0);
  EXPECT_EQ(qualifierNode.children.items, nullptr);

  ZQCallResultList results{2, Array<ZQCallResult>(2)};
  // Tags 6 and 2 were not covered above: 6 uses the text arm like 5, and 2 the status arm like 7.
  results.items[0].tag = 6;
  results.items[0].u.text = {strdup("t"), Status()};
  results.items[1].tag = 2;
  results.items[1].u.status = Status();
  FreeCallResultList(&results, 0);
  EXPECT_EQ(results.items, nullptr);

  auto *record = Array<ZQDualPropertyRecord>(1);
  *record = {1, Properties(1), 2, strdup("a"), nullptr, Properties(2)};
  FreeDualPropertyRecord(record, 1);
}

// Builds a uniform tree: Nested(2, 2) has 1 + 2 + 4 = 7 items. The depth is kept in numberA and in
// the text, so an item copied to the wrong level shows.
ZQNestedListItem Nested(unsigned children, unsigned depth) {
  auto item = Zeroed<ZQNestedListItem>();
  item.numberA = depth;
  item.numberB = children;
  snprintf(item.text, sizeof item.text, "level %u", depth);
  // Depth 0 ends the recursion and leaves the item's own list empty.
  if (depth > 0) {
    item.items = {children, Array<ZQNestedListItem>(children)};
    for (unsigned i = 0; i < children; ++i) item.items.items[i] = Nested(children, depth - 1);
  }
  return item;
}

bool SameNested(const ZQNestedListItem &a, const ZQNestedListItem &b) {
  // The counts are compared before any child is visited, so the loop below can index both arrays
  // with one bound.
  if (a.numberA != b.numberA || a.numberB != b.numberB || strcmp(a.text, b.text) != 0 ||
      a.items.count != b.items.count)
    return false;
  for (uint32_t i = 0; i < a.items.count; ++i)
    if (!SameNested(a.items.items[i], b.items.items[i])) return false;
  return true;
}

TEST(NestedListItem, CopiesWithRoomInTensUnderEveryFailure) {
  ZQNestedListItem source = Nested(2, 2);
  UnderEveryFailure<ZQNestedListItem, ZQNestedListItem>(
      DupNestedListItem, source, FreeNestedListItem,
      [&](const ZQNestedListItem &copy) { EXPECT_TRUE(SameNested(copy, source)); });
  // The list copy is also tested on its own, using the top item's children as the source.
  UnderEveryFailure<ZQNestedListItemList, ZQNestedListItemList>(
      DupNestedListItemList, source.items, FreeNestedListItemList,
      [&](const ZQNestedListItemList &copy) {
        ASSERT_EQ(copy.count, 2u);
        EXPECT_TRUE(SameNested(copy.items[1], source.items.items[1]));
      });
  // Ten items get room for twenty: the next multiple of ten above the count.
  ZQNestedListItem wide = Nested(10, 1);
  ZQNestedListItemList copy;
  ASSERT_EQ(DupNestedListItemList(&copy, &wide.items), 0);
  // Index 19 is the last of the spare slots, and they must be zeroed, not merely allocated.
  EXPECT_EQ(copy.items[19].text[0], '\0');
  strcpy(copy.items[19].text, "inside the block");  // ASan: the block holds 20 items
  copy.items[19].text[0] = '\0';
  FreeNestedListItemList(&copy, 0);
  FreeNestedListItem(&wide, 0);
  FreeNestedListItem(&source, 0);
}

TEST(DualPropertyRecord, CopiesUnderEveryFailure) {
  ZQDualPropertyRecordList source{2, Array<ZQDualPropertyRecord>(2)};
  source.items[0] = {1, Properties(2), 2, strdup("a"), strdup("b"), Properties(1)};
  // Together the two records cover both texts set, a null text, and a second property list that is
  // empty.
  source.items[1] = {3, Properties(1), 4, nullptr, strdup("d"), {0, nullptr}};
  // Property lists are compared as encoded bytes. The texts go through AddText so that a null
  // copied as an empty string counts as a difference.
  auto same = [](const ZQDualPropertyRecord &a, const ZQDualPropertyRecord &b) {
    Bytes x, y;
    Add(&x, xdr_ZQPropertyList, a.first);
    Add(&x, xdr_ZQPropertyList, a.second);
    AddText(&x, a.textA);
    AddText(&x, a.textB);
    Add(&y, xdr_ZQPropertyList, b.first);
    Add(&y, xdr_ZQPropertyList, b.second);
    AddText(&y, b.textA);
    AddText(&y, b.textB);
    EXPECT_EQ(x, y);
    EXPECT_EQ(a.dataA, b.dataA);
    EXPECT_EQ(a.dataB, b.dataB);
  };
  UnderEveryFailure<ZQDualPropertyRecord, ZQDualPropertyRecord>(
      DupDualPropertyRecord, source.items[0], FreeDualPropertyRecord,
      [&](const ZQDualPropertyRecord &copy) { same(copy, source.items[0]); });
  UnderEveryFailure<ZQDualPropertyRecordList, ZQDualPropertyRecordList>(
      DupDualPropertyRecordList, source, FreeDualPropertyRecordList,
      [&](const ZQDualPropertyRecordList &copy) {
        ASSERT_EQ(copy.count, 2u);
        same(copy.items[0], source.items[0]);
        same(copy.items[1], source.items[1]);
      });
  FreeDualPropertyRecordList(&source, 0);
}

// The integer-list and schema-reference copies the exported calls use.
TEST(SharedCopies, IntListAndWorkflowSchemaRef) {
  // A count of 5 without an array is empty: no allocation, result 0, and a count that is reset and
  // not carried over.
  ZQIntList hollow{5, nullptr};
  ZQIntList ints;
  long before = zq_alloc_calls();
  EXPECT_EQ(DupIntList(&ints, &hollow), 0);
  EXPECT_EQ(zq_alloc_calls(), before);
  EXPECT_EQ(ints.count, 0u);
  EXPECT_EQ(ints.items, nullptr);

  // Kind 0 with no list likewise needs no memory, and the uninitialized destination must come out
  // with a null pointer.
  ZQWorkflowSchemaRef none{};
  ZQWorkflowSchemaRef copy;
  before = zq_alloc_calls();
  EXPECT_EQ(DupWorkflowSchemaRef(&copy, &none), 0);
  EXPECT_EQ(zq_alloc_calls(), before);
  EXPECT_EQ(copy.u.names, nullptr);

  // The caller's form holds a name list; eleven names get room for twenty.
  ZQNameList names{11, Array<ZQName>(11)};
  for (unsigned i = 0; i < 11; ++i) snprintf(names.items[i], sizeof(ZQName), "Schema %u", i);
  ZQWorkflowSchemaRef schemas{};
  schemas.kind = 1;
  schemas.u.names = reinterpret_cast<decltype(schemas.u.names)>(&names);  // either form of the member
  int points = ForEachAllocationFailure([&] {
    ZQWorkflowSchemaRef result;
    int rc = DupWorkflowSchemaRef(&result, &schemas);
    if (InjectedFailure()) {
      EXPECT_EQ(rc, 300);
      EXPECT_EQ(result.u.names, nullptr);
      // Returns without releasing anything: a failed copy owns nothing, so a leftover block would
      // show up as a leak.
      return;
    }
    ASSERT_EQ(rc, 0);
    auto *held = reinterpret_cast<ZQNameList *>(result.u.names);
    // The holder has to be a new block, not only the names inside, because it is released below
    // together with them.
    ASSERT_NE(held, &names);
    ASSERT_EQ(held->count, 11u);
    EXPECT_STREQ(held->items[10], "Schema 10");
    // Eleven names round up to the next ten, so index 19 is the last slot of the block.
    held->items[19][0] = '\0';  // ASan: room for twenty
    FreeNameList(held, 1);
  });
  // The holder and its name array are separate allocations, so at least two points can fail.
  EXPECT_GE(points, 2);
  // Another kind holds no list of the copy's own.
  schemas.kind = 2;
  ASSERT_EQ(DupWorkflowSchemaRef(&copy, &schemas), 0);
  EXPECT_EQ(copy.kind, 2u);
  EXPECT_EQ(copy.u.names, nullptr);
  EXPECT_EQ(DupWorkflowSchemaRef(&copy, nullptr), 0);
  EXPECT_EQ(copy.kind, 0u);
  // The holder is a local variable, so only its array is freed.
  free(names.items);
}

}  // namespace
