// The view operations on the test host: views named by schema and id, created with the host's
// id written back, changed one attribute at a time and read back; the view name a change whenever
// given; the locale's bound; the create's required id pointer; the multiple read's required
// schema after the call context; the list's borrowed property list; the bytes of a change.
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
#include "testhost/viewhost.h"
#include "tests/api/definition_support.h"
#include "tests/api/host_support.h"

namespace {

using zq::test::Caller;
using zq::test::InstallHost;
using zq::test::Inspect;
using zq::test::Sent;
using zq::test::Slot;
using zq::test::Slots;
using zq::test::Status;
using zq::testhost::Host;
using Entries = std::vector<Status::Entry>;

constexpr uint16_t kGetSlot = 1593, kSetSlot = 1594, kCreateSlot = 1595, kDeleteSlot = 1596,
                   kListSlot = 1597, kMultipleSlot = 1624, kVersion = 1680;

Host &ViewHost() {
  Host &host = InstallHost();
  zq::api::StoreServerCharset(65);
  zq::testhost::ServeViews(host);
  return host;
}

struct Change {
  const char *viewName = nullptr;
  const char *locale = nullptr;
  const uint32_t *typeNumber = nullptr;
  const ZQPropertyList *viewProperties = nullptr;
  const char *helpText = nullptr;
  const char *owner = nullptr;
  const char *changeDiary = nullptr;
  const ZQPropertyList *objectProperties = nullptr;

  uint32_t Set(Caller &c, const char *schema, uint32_t id) const {
    return ZQISetVUI(&c.context, schema, id, viewName, locale, typeNumber, viewProperties,
                     helpText, owner, changeDiary, objectProperties, &c.status);
  }
  uint32_t Create(Caller &c, const char *schema, uint32_t *id) const {
    return ZQICreateVUI(&c.context, schema, id, viewName, locale, typeNumber ? *typeNumber : 0,
                        viewProperties, helpText, owner, changeDiary, objectProperties,
                        &c.status);
  }
};

struct Read {
  char viewName[255] = "x";
  char locale[65] = "x";
  uint32_t typeNumber = 99;
  ZQPropertyList viewProperties{};
  char *helpText = nullptr;
  ZQTimestamp changed = 0;
  char owner[255] = "x";
  char lastChangedBy[255] = "x";
  char *changeDiary = nullptr;
  ZQPropertyList objectProperties{};

  ~Read() {
    FreePropertyList(&viewProperties, 0);
    FreePropertyList(&objectProperties, 0);
    std::free(helpText);
    std::free(changeDiary);
  }
  uint32_t Get(Caller &c, const char *schema, uint32_t id) {
    return ZQIGetVUI(&c.context, schema, id, viewName, locale, &typeNumber, &viewProperties,
                     &helpText, &changed, owner, lastChangedBy, &changeDiary, &objectProperties,
                     &c.status);
  }
};

TEST(ViewStore, CreatedWithTheHostsIdAndEveryAttributeReadBack) {
  Host &host = ViewHost();
  uint32_t id = 0;
  {
    Caller c;
    ASSERT_EQ(Change{}.Create(c, "Orders", &id), 0u);
    EXPECT_EQ(id, zq::testhost::kFirstViewId);  // the host's id over the one asked for
    Read r;
    ASSERT_EQ(r.Get(c, "Orders", id), 0u);
    EXPECT_STREQ(r.viewName, "");
    EXPECT_STREQ(r.locale, "");
    EXPECT_EQ(r.typeNumber, 0u);
    EXPECT_STREQ(r.helpText, "");
    EXPECT_STREQ(r.changeDiary, "");
    EXPECT_EQ(r.changed, zq::testhost::kViewTime);
    EXPECT_STREQ(r.lastChangedBy, zq::testhost::kViewChanger);
  }
  ZQPropertyValue items[1]{};
  items[0].propertyId = 20;
  items[0].value.kind = 2;
  items[0].value.u.integer = 21;
  ZQPropertyList properties{1, items};
  const uint32_t type = 4;
  struct Case {
    const char *what;
    uint32_t bit;
    std::function<void(Change &)> give;
    std::function<void(const Read &)> shows;
  };
  const std::vector<Case> cases = {
      {"view name", 1, [](Change &s) { s.viewName = "Default"; },
       [](const Read &r) { EXPECT_STREQ(r.viewName, "Default"); }},
      {"locale", 32, [](Change &s) { s.locale = "en_US"; },
       [](const Read &r) { EXPECT_STREQ(r.locale, "en_US"); }},
      {"type number", 64, [&](Change &s) { s.typeNumber = &type; },
       [](const Read &r) { EXPECT_EQ(r.typeNumber, 4u); }},
      {"view properties", 2, [&](Change &s) { s.viewProperties = &properties; },
       [](const Read &r) {
         ASSERT_EQ(r.viewProperties.count, 1u);
         EXPECT_EQ(r.viewProperties.items[0].propertyId, 20u);
       }},
      {"object properties", 128, [&](Change &s) { s.objectProperties = &properties; },
       [](const Read &r) { EXPECT_EQ(r.objectProperties.count, 1u); }},
      {"help text", 4, [](Change &s) { s.helpText = "Help"; },
       [](const Read &r) { EXPECT_STREQ(r.helpText, "Help"); }},
      {"owner", 8, [](Change &s) { s.owner = "Owner"; },
       [](const Read &r) { EXPECT_STREQ(r.owner, "Owner"); }},
      {"change diary", 16, [](Change &s) { s.changeDiary = "Diary"; },
       [](const Read &r) { EXPECT_STREQ(r.changeDiary, "Diary"); }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Caller c;
    Change change;
    k.give(change);
    ASSERT_EQ(change.Set(c, "Orders", id), 0u);
    const auto &sent = Sent<ZQSetVUIArgs>(host, kSetSlot);
    EXPECT_EQ(sent.mask, k.bit);
    EXPECT_EQ(sent.viewId, id);
    Read r;
    ASSERT_EQ(r.Get(c, "Orders", id), 0u);
    k.shows(r);
  }
  // An id asked for is kept; the list shows both; a delete removes one.
  Caller c;
  uint32_t asked = 7;
  ASSERT_EQ(Change{}.Create(c, "Orders", &asked), 0u);
  EXPECT_EQ(asked, 7u);
  ZQNumericIdList ids{};
  ASSERT_EQ(ZQIGetListVUI(&c.context, "Orders", 0, nullptr, &ids, &c.status), 0u);
  ASSERT_EQ(ids.count, 2u);
  FreeNumericIdList(&ids, 0);
  ASSERT_EQ(ZQIDeleteVUI(&c.context, "Orders", 7, &c.status), 0u);
  EXPECT_EQ(Sent<ZQDeleteVUIArgs>(host, kDeleteSlot).viewId, 7u);
  EXPECT_EQ(ZQIDeleteVUI(&c.context, "Orders", 7, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, zq::testhost::kNoSuchView, ""}}));
}

TEST(ViewChecks, NamesLocalesAndTheRequiredPointers) {
  Host &host = ViewHost();
  uint32_t id = 0;
  {
    Caller c;
    ASSERT_EQ(Change{}.Create(c, "Orders", &id), 0u);
  }
  const std::string longName(255, 'v'), longLocale(17, 'l'), locale16(16, 'l');
  struct Case {
    const char *what;
    std::function<void(Change &)> give;
    uint32_t rc;
    Entries entries;  // empty: reached the host
    uint32_t mask;
  };
  const std::vector<Case> cases = {
      {"nothing", [](Change &) {}, 1, {{1, 54, ""}}, 0},
      {"an empty view name", [](Change &s) { s.viewName = ""; }, 0, {}, 1},
      {"a locale of 16", [&](Change &s) { s.locale = locale16.c_str(); }, 0, {}, 32},
      {"a locale of 17", [&](Change &s) { s.locale = longLocale.c_str(); }, 2, {{2, 103, ""}}, 0},
      {"a view name of 255", [&](Change &s) { s.viewName = longName.c_str(); }, 2,
       {{2, 103, ""}}, 0},
      {"an owner of 255", [&](Change &s) { s.owner = longName.c_str(); }, 2, {{2, 103, ""}}, 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    host.ClearCalls();
    Caller c;
    Change change;
    k.give(change);
    EXPECT_EQ(change.Set(c, "Orders", id), k.rc);
    EXPECT_EQ(c.status.Entries(), k.entries);
    ASSERT_EQ(host.CallsOf(kSetSlot).size(), k.entries.empty() ? 1u : 0u);
    if (k.entries.empty()) {
      EXPECT_EQ(Sent<ZQSetVUIArgs>(host, kSetSlot).mask, k.mask);
    }
  }
  {  // An empty view name goes as "".
    Caller c;
    Change empty;
    empty.viewName = "";
    ASSERT_EQ(empty.Set(c, "Orders", id), 0u);
    EXPECT_STREQ(Sent<ZQSetVUIArgs>(host, kSetSlot).name, "");
  }
  {  // The create's id pointer comes before anything else, the schema's length included.
    host.ClearCalls();
    Caller c;
    EXPECT_EQ(Change{}.Create(c, longName.c_str(), nullptr), 2u);
    EXPECT_EQ(c.status.Entries(), (Entries{{2, 178, ""}}));
    EXPECT_TRUE(host.Calls().empty());
  }
  {  // A failed create leaves the id asked for.
    host.SetAnswer(kCreateSlot, 0);
    Caller c;
    uint32_t asked = 42;
    EXPECT_EQ(Change{}.Create(c, "Orders", &asked), 2u);
    EXPECT_EQ(asked, 42u);
    EXPECT_EQ(c.status.Entries(), (Entries{{2, 9905, "ZQICreateVUI"}}));
    host.SetAnswer(kCreateSlot, 1);
  }
  {  // The multiple read needs a schema: 233 once the call context is filled, nothing else.
    host.ClearCalls();
    Caller c;
    ZQFlagByteList found{};
    EXPECT_EQ(ZQIGetMultipleVUIs(&c.context, nullptr, nullptr, 0, &found, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, &c.status),
              2u);
    EXPECT_EQ(c.status.Entries(), (Entries{{2, 233, ""}}));
    EXPECT_EQ(Slots(host.Calls()), std::vector<uint16_t>{kVersion});
  }
  {  // The list needs its output.
    host.ClearCalls();
    Caller c;
    EXPECT_EQ(ZQIGetListVUI(&c.context, "Orders", 0, nullptr, nullptr, &c.status), 2u);
    EXPECT_EQ(c.status.Entries(), (Entries{{2, 105, ""}}));
    EXPECT_TRUE(host.CallsOf(kListSlot).empty());
  }
}

TEST(ViewMasks, ReadOutputsAndTheMultipleReadsBits) {
  Host &host = ViewHost();
  uint32_t id = 0;
  {
    Caller c;
    ASSERT_EQ(Change{}.Create(c, "Orders", &id), 0u);
  }
  Read r;
  struct Case {
    const char *what;
    uint32_t bit;
    int arg;
  };
  const std::vector<Case> cases = {
      {"view name", 0, 0},        {"locale", 0, 1},          {"type number", 0, 2},
      {"view properties", 1, 3},  {"help text", 2, 4},       {"changed", 0, 5},
      {"owner", 8, 6},            {"last changed by", 16, 7}, {"change diary", 4, 8},
      {"object properties", 32, 9},
  };
  void *outputs[] = {r.viewName, r.locale, &r.typeNumber, &r.viewProperties, &r.helpText,
                     &r.changed, r.owner,  r.lastChangedBy, &r.changeDiary, &r.objectProperties};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    void *o[10] = {};
    o[k.arg] = outputs[k.arg];
    Caller c;
    ASSERT_EQ(ZQIGetVUI(&c.context, "Orders", id, static_cast<char *>(o[0]),
                        static_cast<char *>(o[1]), static_cast<uint32_t *>(o[2]),
                        static_cast<ZQPropertyList *>(o[3]), static_cast<char **>(o[4]),
                        static_cast<ZQTimestamp *>(o[5]), static_cast<char *>(o[6]),
                        static_cast<char *>(o[7]), static_cast<char **>(o[8]),
                        static_cast<ZQPropertyList *>(o[9]), &c.status),
              0u);
    EXPECT_EQ(Sent<ZQGetVUIArgs>(host, kGetSlot).mask, k.bit);
    for (char **text : {&r.helpText, &r.changeDiary}) {
      std::free(*text);
      *text = nullptr;
    }
  }
  // Without a status list: the view properties are cleared, the object properties are not.
  ZQPropertyList before{3, nullptr}, after{3, nullptr};
  EXPECT_EQ(ZQIGetVUI(nullptr, "Orders", id, nullptr, nullptr, nullptr, &before, nullptr, nullptr,
                      nullptr, nullptr, nullptr, &after, nullptr),
            4u);
  EXPECT_EQ(before.count, 0u);
  EXPECT_EQ(after.count, 3u);

  ZQFlagByteList found{};
  ZQNumericIdList ids{};
  ZQNameList names{};
  ZQLocaleList locales{};
  ZQIntList ints{};
  ZQPropertyListList lists{};
  ZQTextList texts{};
  ZQTimestampList times{};
  ZQAccountNameList accounts{};
  struct Multiple {
    const char *what;
    uint32_t bit;
    int arg;
  };
  const std::vector<Multiple> multiple = {
      {"found", 1024, 0}, {"found ids", 1, 1},        {"view names", 2, 2},
      {"locales", 4, 3},  {"type numbers", 8, 4},     {"view properties", 16, 5},
      {"help texts", 32, 6}, {"changed", 64, 7},      {"owners", 128, 8},
      {"last changed by", 256, 9}, {"change diaries", 512, 10}, {"object properties", 2048, 11},
  };
  void *lists12[] = {&found, &ids,   &names, &locales, &ints,     &lists,
                     &texts, &times, &accounts, &accounts, &texts, &lists};
  for (const Multiple &k : multiple) {
    SCOPED_TRACE(k.what);
    void *o[12] = {};
    o[k.arg] = lists12[k.arg];
    Caller c;
    ASSERT_EQ(ZQIGetMultipleVUIs(&c.context, "Orders", nullptr, 0,
                                 static_cast<ZQFlagByteList *>(o[0]),
                                 static_cast<ZQNumericIdList *>(o[1]),
                                 static_cast<ZQNameList *>(o[2]), static_cast<ZQLocaleList *>(o[3]),
                                 static_cast<ZQIntList *>(o[4]),
                                 static_cast<ZQPropertyListList *>(o[5]),
                                 static_cast<ZQTextList *>(o[6]),
                                 static_cast<ZQTimestampList *>(o[7]),
                                 static_cast<ZQAccountNameList *>(o[8]),
                                 static_cast<ZQAccountNameList *>(o[9]),
                                 static_cast<ZQTextList *>(o[10]),
                                 static_cast<ZQPropertyListList *>(o[11]), &c.status),
              0u);
    const auto &sent = Sent<ZQGetMultipleVUIsArgs>(host, kMultipleSlot);
    EXPECT_EQ(sent.mask, k.bit);
    EXPECT_STREQ(sent.formName, "Orders");
    EXPECT_EQ(sent.viewIds.count, 0u);
  }
}

TEST(ViewRecords, TheListBorrowsThePropertiesAndTheChangeCopiesThem) {
  Host &host = ViewHost();
  uint32_t id = 0;
  {
    Caller c;
    ASSERT_EQ(Change{}.Create(c, "Orders", &id), 0u);
  }
  ZQPropertyValue items[1]{};
  items[0].propertyId = 20;
  items[0].value.kind = 2;
  ZQPropertyList properties{1, items};
  const void *seenList = nullptr;
  Inspect<ZQGetListVUIArgs>(host, kListSlot,
                            [&](const ZQGetListVUIArgs &a) { seenList = a.properties.items; });
  const void *seenSet = nullptr;
  Inspect<ZQSetVUIArgs>(host, kSetSlot,
                        [&](const ZQSetVUIArgs &a) { seenSet = a.viewProperties.items; });
  Caller c;
  ZQNumericIdList ids{};
  ASSERT_EQ(ZQIGetListVUI(&c.context, "Orders", 0, &properties, &ids, &c.status), 0u);
  EXPECT_EQ(seenList, items);
  FreeNumericIdList(&ids, 0);
  ASSERT_EQ(ZQIGetListVUI(&c.context, "Orders", 0, nullptr, &ids, &c.status), 0u);
  EXPECT_EQ(Sent<ZQGetListVUIArgs>(host, kListSlot).properties.count, 0u);
  EXPECT_EQ(seenList, nullptr);
  FreeNumericIdList(&ids, 0);
  Change change;
  change.viewProperties = &properties;
  ASSERT_EQ(change.Set(c, "Orders", id), 0u);
  EXPECT_NE(seenSet, nullptr);
  EXPECT_NE(seenSet, items);

  // After the call context: schema "S", view id 5, name "", locale "en", type 0, mask 32, then
  // two empty property lists, help text, owner and diary.
  Caller d;
  Change localeOnly;
  localeOnly.locale = "en";
  host.ClearCalls();
  EXPECT_EQ(localeOnly.Set(d, "S", 5), 2u);  // the host knows no view 5 of "S"
  const std::vector<uint8_t> &bytes = host.CallsOf(kSetSlot).back().snapshot->bytes();
  std::vector<uint8_t> tail = {0, 0, 0, 1, 'S', 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0,
                               0, 0, 0, 2, 'e', 'n', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20};
  tail.resize(tail.size() + 5 * 4, 0);
  ASSERT_GE(bytes.size(), tail.size());
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - static_cast<long>(tail.size()), bytes.end()), tail);
}

TEST(ViewFailures, CopiesAndTheHostsFailures) {
  Host &host = ViewHost();
  uint32_t id = 0;
  {
    Caller c;
    ASSERT_EQ(Change{}.Create(c, "Orders", &id), 0u);
  }
  ZQPropertyValue items[1]{};
  items[0].value.kind = 2;
  ZQPropertyList properties{1, items};
  ZQNumericId idItems[1] = {5};
  const ZQNumericIdList asked{1, idItems};
  Change both;
  both.viewProperties = &properties;
  both.objectProperties = &properties;
  ZQNumericIdList ids{};
  struct Case {
    const char *detail;
    uint16_t slot;
    bool changes;
    bool copies;
    std::function<uint32_t(Caller &)> call;
  };
  const std::vector<Case> cases = {
      {"ZQISetVUI", kSetSlot, true, true, [&](Caller &c) { return both.Set(c, "Orders", id); }},
      {"ZQICreateVUI", kCreateSlot, true, true,
       [&](Caller &c) {
         uint32_t asked = 99;
         return both.Create(c, "Orders", &asked);
       }},
      {"ZQIDeleteVUI", kDeleteSlot, true, false,
       [&](Caller &c) { return ZQIDeleteVUI(&c.context, "Orders", 12345, &c.status); }},
      {"ZQIGetVUI", kGetSlot, false, false,
       [&](Caller &c) {
         return ZQIGetVUI(&c.context, "Orders", id, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, &c.status);
       }},
      {"ZQIGetListVUI", kListSlot, false, false,
       [&](Caller &c) { return ZQIGetListVUI(&c.context, "Orders", 0, nullptr, &ids, &c.status); }},
      {"ZQIGetMultipleVUIs", kMultipleSlot, false, true,
       [&](Caller &c) {
         return ZQIGetMultipleVUIs(&c.context, "Orders", &asked, 0, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, &c.status);
       }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.detail);
    host.SetAnswer(k.slot, 0);
    {
      Caller c;
      EXPECT_EQ(k.call(c), 2u);
      EXPECT_EQ(c.status.Entries(), (Entries{{2, 9905, k.detail}}));
    }
    host.SetAnswer(k.slot, 1);
    FreeNumericIdList(&ids, 0);
    if (k.changes) {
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
    if (!k.copies) continue;
    const int failures = zq::test::FailEachAllocationBeforeTheHost(
        host, k.slot, k.call,
        [](uint32_t rc, Caller &c) {
          EXPECT_EQ(rc, 300u);
          EXPECT_EQ(c.status.count, 0u);
        },
        {});
    EXPECT_GE(failures, 1);
    host.definitions().Delete("view", "Orders/99");
  }
}

}  // namespace
