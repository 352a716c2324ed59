// Small records between layouts, by hand: groups, container summaries and owners, entry-list
// items, references, export items, users, the raw copies, and every allocation failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "convert_support.h"

namespace {

using namespace zq::test::conv;

// Zeroed, so elements a test leaves alone are valid empty records. The caller must set the list's
// count to the same n.
template <class T>
T *Array(size_t n) {
  return static_cast<T *>(calloc(n, sizeof(T)));
}

TEST(SmallRecords, GroupsTellGroupSeven) {
  Held<ZQGroupInfoListV1> source(xdr_ZQGroupInfoListV1);
  source->count = 2;
  source->items = Array<ZQGroupInfoV1>(2);
  source->items[0].groupId = 7;
  // The braces fill count and items together: one name in an array of one.
  source->items[0].names = {1, Array<ZQLegacyName>(1)};
  Put(source->items[0].names.items[0], "admins");
  source->items[1].groupId = 8;
  source->items[1].type = 2;
  Held<ZQGroupInfoListV2> up(xdr_ZQGroupInfoListV2);
  ASSERT_EQ(GroupInfoListV1ToV2(source.get(), up.get()), 0);
  ASSERT_EQ(up->count, 2u);
  // The newer layout has a category the old one lacks. It is derived from the id: group 7 gets 1,
  // group 8 gets 0.
  EXPECT_EQ(up->items[0].category, 1u);
  EXPECT_EQ(up->items[1].category, 0u);
  EXPECT_EQ(up->items[1].type, 2u);
  ASSERT_EQ(up->items[0].names.count, 1u);
  // The names are copied, not moved, so both lists own an array of their own and the source can
  // still be coded at the end of the test.
  EXPECT_NE(up->items[0].names.items, source->items[0].names.items);
  EXPECT_STREQ(up->items[0].names.items[0], "admins");
  Held<ZQGroupInfoListV1> down(xdr_ZQGroupInfoListV1);
  ASSERT_EQ(GroupInfoListV2ToV1(up.get(), down.get()), 0);
  EXPECT_EQ(down.Encoded(), source.Encoded());
}

TEST(SmallRecords, ContainerSummaries) {
  Held<ZQContainerInfo> current(xdr_ZQContainerInfo);
  Put(current->name, "box");
  current->type = 3;
  // Three owners go in, but the legacy record has room for a single one. The first is kept, type 2
  // with its name cut from 40 characters to 30; "second" and the empty third are dropped.
  current->owners = {3, Array<ZQContainerOwnerObj>(3)};
  current->owners.items[0].ownerType = 2;
  Put(current->owners.items[0].ownerName, Repeat('o', 40));
  Put(current->owners.items[1].ownerName, "second");
  Held<ZQContainerInfoV1> legacy(xdr_ZQContainerInfoV1);
  ASSERT_EQ(ContainerInfoToLegacy(current.get(), legacy.get()), 0);
  EXPECT_STREQ(legacy->name, "box");
  EXPECT_EQ(legacy->type, 3u);
  EXPECT_EQ(legacy->ownerType, 2);
  EXPECT_EQ(std::string(legacy->ownerName), Repeat('o', 30));
  Held<ZQContainerInfo> back(xdr_ZQContainerInfo);
  ASSERT_EQ(ContainerInfoToCurrent(legacy.get(), back.get()), 0);
  // Going up turns the single legacy owner into a list of one, so the dropped owners don't come
  // back.
  ASSERT_EQ(back->owners.count, 1u);
  EXPECT_EQ(back->owners.items[0].ownerType, 2u);
  EXPECT_EQ(std::string(back->owners.items[0].ownerName), Repeat('o', 30));
  EXPECT_STREQ(back->name, "box");
  // No owner: the legacy owner stays empty.
  ZQContainerInfo none = {};
  // Deliberately left uninitialised: the empty owner name checked below has to be written by the
  // converter.
  ZQContainerInfoV1 bare;
  ASSERT_EQ(ContainerInfoToLegacy(&none, &bare), 0);
  EXPECT_EQ(bare.ownerName[0], '\0');
  EXPECT_EQ(ContainerInfoToLegacy(nullptr, &bare), 233);
}

TEST(SmallRecords, EntryItemTextsAndIds) {
  Held<ZQEntryListItem> item(xdr_ZQEntryListItem);
  // 200 characters exceed the 128 that the older item keeps, so the text must be cut into a new
  // allocation while the source keeps its full one.
  std::string text(200, 't');
  item->text = strdup(text.c_str());
  item->entryId = {1, Array<ZQEntryId>(1)};
  // Noted now because the conversion takes the id list away from the item.
  ZQEntryId *ids = item->entryId.items;
  Held<ZQEntryListItemV2> down(xdr_ZQEntryListItemV2);
  ASSERT_EQ(EntryListItemToV2(item.get(), down.get()), 0);
  EXPECT_EQ(std::string(down->text), std::string(128, 't'));
  EXPECT_NE(down->text, item->text);
  EXPECT_EQ(std::string(item->text), text);
  // Unlike the text, the id list moves: same array in the destination, and both pointer and count
  // cleared in the source, so that it has one owner.
  EXPECT_EQ(down->entryId.items, ids);
  EXPECT_EQ(item->entryId.items, nullptr);
  EXPECT_EQ(item->entryId.count, 0u);
  char *kept = down->text;
  Held<ZQEntryListItem> up(xdr_ZQEntryListItem);
  ASSERT_EQ(EntryListItemV2ToCurrent(down.get(), up.get()), 0);
  // Going up nothing needs cutting, so the text pointer itself moves, and the source ends entirely
  // zero.
  EXPECT_EQ(up->text, kept);
  EXPECT_TRUE(down.IsZero());
}

TEST(SmallRecords, ReferencesMoveOnlyWhenTheirUnionConverts) {
  Held<ZQReferenceStruct> source(xdr_ZQReferenceStruct);
  source->label = strdup("label");
  source->description = strdup("about");
  source->referenceType = 4;
  source->target.kind = 2;
  Held<ZQReferenceStructV1> legacy(xdr_ZQReferenceStructV1);
  // Target kind 2 is refused. The label and description must still be with the source then, so the
  // texts may move only after the target has converted; otherwise a refusal would lose them.
  EXPECT_EQ(ReferenceStructToLegacy(source.get(), legacy.get()), 310);
  EXPECT_TRUE(legacy.IsZero());
  EXPECT_STREQ(source->label, "label");
  EXPECT_STREQ(source->description, "about");
  // The same source is used again, which works only because the refusal took nothing from it. Kind
  // 0 carries a name, cut from 35 characters to 30.
  source->target.kind = 0;
  Put(source->target.u.objectName, Repeat('n', 35));
  ASSERT_EQ(ReferenceStructToLegacy(source.get(), legacy.get()), 0);
  EXPECT_STREQ(legacy->label, "label");
  EXPECT_EQ(source->label, nullptr);
  EXPECT_EQ(std::string(legacy->target.u.objectName), Repeat('n', 30));
}

TEST(SmallRecords, ExportItemsAndRawCopies) {
  Held<ZQExportItem> item(xdr_ZQExportItem);
  item->type = 5;
  Put(item->name, "form");
  item->elements = {1, Array<ZQName>(1)};
  Held<ZQExportItemV1> legacy(xdr_ZQExportItemV1);
  ASSERT_EQ(ExportItemToLegacy(item.get(), legacy.get()), 0);
  EXPECT_EQ(item->elements.count, 1u);  // stays with the source
  Held<ZQExportItem> back(xdr_ZQExportItem);
  ASSERT_EQ(ExportItemToCurrent(legacy.get(), back.get()), 0);
  EXPECT_EQ(back->type, 5u);
  EXPECT_STREQ(back->name, "form");
  // The element list doesn't travel down, so the item that comes back has an empty one, with a
  // null array to match its zero count.
  EXPECT_EQ(back->elements.count, 0u);
  EXPECT_EQ(back->elements.items, nullptr);

  // The source is larger than the 384 bytes copied, so a copy that ran too far would show in the
  // destination.
  unsigned char source[400], destination[704];
  // Bytes run 1 to 255, then 0, then 1 again. Source byte 384 is therefore 129, which is neither
  // the zero nor the 0xEE expected at that place below.
  for (size_t i = 0; i < sizeof source; ++i) source[i] = static_cast<unsigned char>(i + 1);
  std::memset(destination, 0xEE, sizeof destination);
  ASSERT_EQ(CopyRecordPrefix384To704(source, destination), 0);
  EXPECT_EQ(std::memcmp(destination, source, 384), 0);
  // The longer variant also clears the 320 bytes after the prefix.
  for (size_t i = 384; i < 704; ++i) ASSERT_EQ(destination[i], 0) << i;
  std::memset(destination, 0xEE, sizeof destination);
  ASSERT_EQ(CopyRecordPrefix384(source, destination), 0);
  EXPECT_EQ(std::memcmp(destination, source, 384), 0);
  // The plain variant stops at the prefix and leaves the next byte as it was.
  EXPECT_EQ(destination[384], 0xEE);
  EXPECT_EQ(CopyRecordPrefix384(nullptr, destination), 233);
  EXPECT_EQ(CopyRecordPrefix384To704(source, nullptr), 233);
}

TEST(SmallRecords, UsersMoveOrDuplicate) {
  Held<ZQUserInfoListV3> source(xdr_ZQUserInfoListV3);
  source->count = 2;
  source->items = Array<ZQUserInfoV3>(2);
  Put(source->items[0].name, "joe");
  source->items[0].number = 3;
  source->items[0].text = strdup("mail");
  Held<ZQUserInfoListV4> copied(xdr_ZQUserInfoListV4);
  // The copying conversion has to run first: the move to V2 further down takes the text out of the
  // source.
  ASSERT_EQ(UserInfoListV3ToV4(source.get(), copied.get()), 0);
  EXPECT_NE(copied->items[0].text, source->items[0].text);
  EXPECT_EQ(copied.Encoded(), source.Encoded());
  Held<ZQUserInfoListV2> moved(xdr_ZQUserInfoListV2);
  char *text = source->items[0].text;
  ASSERT_EQ(UserInfoListV3ToV2(source.get(), moved.get()), 0);
  EXPECT_EQ(moved->items[0].text, text);
  EXPECT_EQ(source->items[0].text, nullptr);
  // Compared with the copy, not with the source, whose text has gone by now.
  EXPECT_EQ(moved.Encoded(), copied.Encoded());
}

TEST(SmallRecords, EveryAllocationFailure) {
  // The sources are built once, outside the injected runs, and serve all of them. That holds only
  // as long as these converters leave their source whole, which the byte comparisons check for
  // users and groups.
  Held<ZQUserInfoListV3> users(xdr_ZQUserInfoListV3);
  users->count = 3;
  users->items = Array<ZQUserInfoV3>(3);
  for (int i = 0; i < 3; ++i) users->items[i].text = strdup("t");
  const auto usersBefore = users.Encoded();
  Held<ZQGroupInfoListV1> groups(xdr_ZQGroupInfoListV1);
  groups->count = 2;
  groups->items = Array<ZQGroupInfoV1>(2);
  for (int i = 0; i < 2; ++i) groups->items[i].names = {1, Array<ZQLegacyName>(1)};
  const auto groupsBefore = groups.Encoded();
  Held<ZQContainerInfoListV1> infos(xdr_ZQContainerInfoListV1);
  infos->count = 2;
  infos->items = Array<ZQContainerInfoV1>(2);
  // One converter under test. The function returns its code and reports through zero whether the
  // destination was all zero, which must be read before the local holder goes away. A number of -1
  // means that either of two codes will do.
  struct Run {
    std::function<int(bool *zero)> run;
    int number;
  };
  const Run runs[] = {
      {[&](bool *zero) {
         Held<ZQUserInfoListV4> d(xdr_ZQUserInfoListV4);
         int rc = UserInfoListV3ToV4(users.get(), d.get());
         *zero = d.IsZero();
         EXPECT_EQ(users.Encoded(), usersBefore);
         return rc;
       },
       154},
      {[&](bool *zero) {
         Held<ZQGroupInfoListV2> d(xdr_ZQGroupInfoListV2);
         int rc = GroupInfoListV1ToV2(groups.get(), d.get());
         *zero = d.IsZero();
         EXPECT_EQ(groups.Encoded(), groupsBefore);
         return rc;
       },
       -1},  // the array (154) or a name list (300)
      {[&](bool *zero) {
         Held<ZQContainerInfoList> d(xdr_ZQContainerInfoList);
         int rc = ContainerInfoListToCurrent(infos.get(), d.get());
         *zero = d.IsZero();
         return rc;
       },
       154},
  };
  for (const Run &r : runs) {
    EXPECT_GT(ForEachAllocationFailure([&] {
                bool zero = false;
                int rc = r.run(&zero);
                // A run in which no allocation failed must succeed; the checks below apply only to
                // runs that were hit.
                if (!InjectedFailure()) {
                  EXPECT_EQ(rc, 0);
                  return;
                }
                if (r.number > 0) {
                  EXPECT_EQ(rc, r.number);
                } else {
                  EXPECT_TRUE(rc == 154 || rc == 300) << rc;
                }
                // Whichever allocation failed, including one after some elements were already
                // converted, the destination must be empty.
                EXPECT_TRUE(zero);
              }),
              1);
  }
}

}  // namespace
