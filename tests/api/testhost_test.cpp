// The test host itself: its table, the replies it builds in the host's form and its stores, whose
// round trips the interface's tests rely on.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/api/host_support.h"

namespace {

using zq::testhost::Host;

TEST(TestHost, TableHoldsTheVersionAndOnlyTheEntriesTheInterfaceNames) {
  Host &host = Host::Instance();
  host.Reset();
  const ZQHostTable &table = host.Table();
  EXPECT_EQ(table.entries[0].version, 20u);
  std::set<uint16_t> named;
  for (uint16_t slot : zq::testhost::ProcedureSlots()) {
    EXPECT_TRUE((slot >= 1528 && slot <= 1679) || slot == 1728 || slot == 1729) << slot;
    EXPECT_TRUE(named.insert(slot).second) << "twice: " << slot;
  }
  for (bool three : {true, false}) {
    for (uint16_t slot : zq::testhost::ServiceSlots(three)) {
      EXPECT_TRUE(slot >= 1681 && slot <= 1707) << slot;
      EXPECT_TRUE(named.insert(slot).second) << "twice: " << slot;
    }
  }
  // Every entry from 1681 to 1707 is a service, the permission entry 1686 apart.
  std::set<uint16_t> services = named;
  for (uint16_t slot = 1681; slot <= 1707; ++slot) {
    if (slot != 1686) {
      EXPECT_EQ(services.count(slot), 1u) << slot;
    }
  }
  for (uint16_t slot : {1526, 1527, 1680, 1686, 1708, 1709, 1710, 1711, 1712}) named.insert(slot);
  for (uint16_t slot = 1; slot < ZQ_HOST_TABLE_ENTRIES; ++slot) {
    EXPECT_EQ(table.entries[slot].function != nullptr, named.count(slot) == 1) << slot;
  }
}

TEST(TestHost, RepliesAreInTheHostsForm) {
  // The data header: compressed flag and uncompressed length, both big-endian.
  ZQCountedString data = zq::testhost::DataReply(1, 0x01020304, "ab");
  ASSERT_EQ(data.length, 10u);
  EXPECT_EQ(std::vector<uint8_t>(data.bytes, data.bytes + 10),
            (std::vector<uint8_t>{0, 0, 0, 1, 1, 2, 3, 4, 'a', 'b'}));
  std::free(data.bytes);

  ZQCountedStringList counted = zq::testhost::CountedStrings({"ab", ""});
  EXPECT_EQ(counted.items[0].length, 3u);
  EXPECT_EQ(counted.items[1].length, 1u);
  FreeCountedStringList(&counted, 0);
  ZQCountedStringList bare = zq::testhost::CountedStrings({"ab"}, false);
  EXPECT_EQ(bare.items[0].length, 2u);
  FreeCountedStringList(&bare, 0);

  zq::test::Status status;
  static_cast<ZQStatusList &>(status) =
      zq::testhost::StatusList({{0, 1, "note", ""}, {2, 2, "error", "why"}, {1, 3, "warn", ""}});
  EXPECT_EQ(status.Entries(), (std::vector<zq::test::Status::Entry>{
                                  {2, 2, "why"}, {1, 3, ""}, {0, 1, ""}}));
  EXPECT_EQ(status.entries[2].detailText, nullptr);  // an empty detail is sent as none
}

ZQFieldValue IntegerField(uint32_t id, int32_t value) {
  ZQFieldValue f{};
  f.fieldId = id;
  f.value.kind = 2;
  f.value.u.integer = value;
  return f;
}

TEST(TestHost, EntryStoreRoundTripsThroughTheCodec) {
  Host &host = zq::test::InstallHost();
  zq::testhost::EntryStore &store = host.entries();
  ZQFieldValue created[] = {IntegerField(7, 70), IntegerField(8, 80)};
  auto id = store.Create("Sales", ZQFieldValueList{2, created});
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(id->size(), 15u);
  ZQFieldValue changed[] = {IntegerField(8, 81), IntegerField(9, 90)};
  ASSERT_TRUE(store.Set("Sales", *id, ZQFieldValueList{2, changed}));
  EXPECT_FALSE(store.Set("Sales", "no such entry", ZQFieldValueList{2, changed}));

  ZQFieldValueList all{};
  ASSERT_TRUE(store.Get("Sales", *id, {}, &all));
  ASSERT_EQ(all.count, 3u);
  EXPECT_EQ(all.items[0].value.u.integer, 70);
  EXPECT_EQ(all.items[1].value.u.integer, 81);
  EXPECT_EQ(all.items[2].fieldId, 9u);
  zq::testhost::ReleaseDecoded(host.CodecOf("ZQFieldValueList"), &all);

  ZQFieldValueList some{};
  ASSERT_TRUE(store.Get("Sales", *id, {9, 7}, &some));
  ASSERT_EQ(some.count, 2u);  // in the stored order
  EXPECT_EQ(some.items[0].fieldId, 7u);
  EXPECT_EQ(some.items[1].fieldId, 9u);
  zq::testhost::ReleaseDecoded(host.CodecOf("ZQFieldValueList"), &some);

  EXPECT_EQ(store.Ids("Sales"), std::vector<std::string>{*id});
  EXPECT_TRUE(store.Delete("Sales", *id));
  EXPECT_FALSE(store.Get("Sales", *id, {}, &some));
}

TEST(TestHost, DefinitionStoreKeepsRecordsByFamilyAndName) {
  Host &host = zq::test::InstallHost();
  zq::testhost::DefinitionStore &store = host.definitions();
  auto codec = host.CodecOf("ZQDeleteByNameArgs_G5b");
  ASSERT_NE(codec, nullptr);
  ZQDeleteByNameArgs record{};
  char name[] = "Menu";
  record.name = name;
  record.option = 3;
  ASSERT_TRUE(store.Create("menu", "Menu", codec, &record));
  EXPECT_FALSE(store.Create("menu", "Menu", codec, &record));
  ASSERT_TRUE(store.Rename("menu", "Menu", "Renamed"));
  ZQDeleteByNameArgs read{};
  ASSERT_TRUE(store.Read("menu", "Renamed", codec, &read));
  EXPECT_STREQ(read.name, "Menu");
  EXPECT_EQ(read.option, 3u);
  zq::testhost::ReleaseDecoded(codec, &read);
  EXPECT_EQ(store.Names("menu"), std::vector<std::string>{"Renamed"});
  EXPECT_TRUE(store.Delete("menu", "Renamed"));
  EXPECT_TRUE(store.Names("menu").empty());
}

}  // namespace
