// The overlay calls on the test host: references pointed into the caller's descriptions, the new
// id written back, one echo word, and the failures under their names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "api/frame.h"
#include "api/zqi.h"
#include "testhost/replies.h"
#include "tests/api/definition_support.h"
#include "tests/api/host_support.h"

namespace {

using zq::test::InstallHost;
using zq::test::Status;
using zq::testhost::Host;
using Entries = std::vector<Status::Entry>;

constexpr uint16_t kOverlaySlot = 1728, kFromObjectSlot = 1729;

struct Seen {
  ZQCreateOverlayArgs one{};
  ZQCreateOverlayFromObjectArgs two{};
};

// The host answers with a new name (which the caller never receives) and id 77.
Host &OverlayHost(Seen &seen) {
  Host &host = InstallHost();
  zq::api::StoreServerCharset(65);
  zq::test::Bind<ZQCreateOverlayArgs, ZQCreateOverlayReturn>(
      host, kOverlaySlot, "ZQCreateOverlayArgs_G5b",
      [&seen](const ZQCreateOverlayArgs &args, ZQCreateOverlayReturn &reply) {
        seen.one = args;
        reply.name = zq::testhost::HeapText("Overlay of Orders");
        reply.id = 77;
        return 1u;
      });
  zq::test::Bind<ZQCreateOverlayFromObjectArgs, ZQCreateOverlayFromObjectReturn>(
      host, kFromObjectSlot, "ZQCreateOverlayFromObjectArgs_G5b",
      [&seen](const ZQCreateOverlayFromObjectArgs &args, ZQCreateOverlayFromObjectReturn &reply) {
        seen.two = args;
        reply.name = zq::testhost::HeapText("Overlay");
        reply.id = 78;
        return 1u;
      });
  host.SetEcho(11, 12);
  host.ClearCalls();
  return host;
}

ZQObjectReference Reference(const char *name, const char *second) {
  ZQObjectReference r{};
  std::strcpy(r.name, name);
  r.type = 5;
  std::strcpy(r.secondName, second);
  r.id = 536870913;
  r.firstExtra = 6;
  r.secondExtra = 7;
  return r;
}

TEST(Overlays, ReferencesPointIntoTheCallersDescriptions) {
  Seen seen;
  Host &host = OverlayHost(seen);
  const ZQObjectReference object = Reference("Orders", "Base");
  ZQCallContext context{};
  context.secondWord = 99;
  Status status;
  uint32_t newId = 0;
  char name[255] = "untouched";
  ASSERT_EQ(ZQICreateOverlay(&context, &object, "why", name, &newId, &status), 0u);
  EXPECT_EQ(seen.one.object.name, object.name);
  EXPECT_EQ(seen.one.object.secondName, object.secondName);
  EXPECT_EQ(seen.one.object.objectType, 5u);
  EXPECT_EQ(seen.one.object.id, 536870913);
  EXPECT_EQ(seen.one.object.numberA, 6u);
  EXPECT_EQ(seen.one.object.numberB, 7u);
  EXPECT_STREQ(seen.one.text, "why");
  EXPECT_EQ(newId, 77u);
  EXPECT_STREQ(name, "untouched");
  EXPECT_EQ(context.firstWord, 11u);
  EXPECT_EQ(context.secondWord, 99u);  // the second echo word is not copied
  const auto &sent = zq::test::Sent<ZQCreateOverlayArgs>(host, kOverlaySlot);
  EXPECT_STREQ(sent.object.name, "Orders");
  EXPECT_STREQ(sent.object.secondName, "Base");

  // A null reference sends null names and zero numbers; a null text the empty text.
  const ZQObjectReference second = Reference("Second", "Two");
  ZQCallContext other{};
  other.secondWord = 98;
  Status more;
  ASSERT_EQ(ZQICreateOverlayFromObject(&other, nullptr, &second, nullptr, nullptr, &newId, &more),
            0u);
  EXPECT_EQ(seen.two.first.name, nullptr);
  EXPECT_EQ(seen.two.first.secondName, nullptr);
  EXPECT_EQ(seen.two.first.objectType + static_cast<uint32_t>(seen.two.first.id), 0u);
  EXPECT_EQ(seen.two.second.name, second.name);
  EXPECT_EQ(seen.two.second.secondName, second.secondName);
  EXPECT_EQ(seen.two.second.id, 536870913);
  ASSERT_NE(seen.two.text, nullptr);
  EXPECT_STREQ(seen.two.text, "");
  EXPECT_EQ(newId, 78u);
  EXPECT_EQ(other.firstWord, 11u);
  EXPECT_EQ(other.secondWord, 98u);
}

TEST(Overlays, FailuresReportTheirNamesAndNeverWriteBack) {
  Seen seen;
  Host &host = OverlayHost(seen);
  const ZQObjectReference object = Reference("Orders", "Base");
  struct Case {
    const char *function;
    const char *refusal;
    uint16_t slot;
    std::function<uint32_t(ZQCallContext *, uint32_t *, ZQStatusList *)> call;
  };
  const std::vector<Case> cases = {
      {"ZQICreateOverlay", "ZQCreateOverlay", kOverlaySlot,
       [&](ZQCallContext *c, uint32_t *id, ZQStatusList *s) {
         return ZQICreateOverlay(c, &object, "t", nullptr, id, s);
       }},
      {"ZQICreateOverlayFromObject", "ZQCreateOverlayFromObject", kFromObjectSlot,
       [&](ZQCallContext *c, uint32_t *id, ZQStatusList *s) {
         return ZQICreateOverlayFromObject(c, &object, &object, "t", nullptr, id, s);
       }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.function);
    uint32_t newId = 5;
    {
      Status status;
      ZQCallContext context{};
      EXPECT_EQ(k.call(&context, &newId, nullptr), 4u);
      EXPECT_EQ(k.call(&context, nullptr, &status), 2u);
      EXPECT_EQ(status.Entries(), (Entries{{2, 105, ""}}));
      EXPECT_TRUE(host.CallsOf(k.slot).empty());
    }
    {
      host.SetPermission(0);
      Status status;
      ZQCallContext context{};
      EXPECT_EQ(k.call(&context, &newId, &status), 2u);
      EXPECT_EQ(status.Entries(),
                (Entries{{2, 9905,
                          std::string(k.refusal) +
                              " - Cache Changing call from a Non-Admin thread"}}));
      EXPECT_TRUE(host.CallsOf(k.slot).empty());
      host.SetPermission(1);
    }
    {
      host.SetAnswer(k.slot, 0);
      Status status;
      ZQCallContext context{};
      EXPECT_EQ(k.call(&context, &newId, &status), 2u);
      EXPECT_EQ(status.Entries(), (Entries{{2, 9905, k.function}}));
      EXPECT_EQ(context.firstWord, 0u);
      host.SetAnswer(k.slot, 1);
    }
    EXPECT_EQ(newId, 5u);
  }
}

}  // namespace
