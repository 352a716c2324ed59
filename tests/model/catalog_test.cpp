// Status texts from the message catalog and the library's fallback texts.
#include <clocale>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "catalog_support.h"
#include "model/zqapi.h"

namespace {

using zq::test::UseCatalog;

std::string Lookup(unsigned number) {
  char buffer[256];
  std::memset(buffer, 'Z', sizeof buffer);
  GetCatalogMessage(number, buffer);
  // The whole buffer is zeroed first: nothing of the old contents survives behind the text.
  size_t len = strnlen(buffer, sizeof buffer);
  EXPECT_LT(len, sizeof buffer);
  for (size_t i = len; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '\0') << "byte " << i;
  return std::string(buffer, len);
}

TEST(MessageText, NumbersWithoutTextGiveTheEmptyString) {
  UseCatalog("missing");
  for (unsigned number : {0u, 8914u, 10000u, 0xFFFFFFFFu}) {
    char buffer[256];
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(GetMessageText(number, buffer), 0);
    EXPECT_EQ(buffer[0], '\0') << number;
  }
}

TEST(MessageText, MissingCatalogGivesTheFallbackWithTheNumber) {
  UseCatalog("missing");
  EXPECT_EQ(Lookup(71), "Cannot open catalog; Message number = 71");
  char buffer[256];
  EXPECT_EQ(GetMessageText(9999, buffer), 0);
  EXPECT_STREQ(buffer, "Cannot open catalog; Message number = 9999");
  ReopenCatalog();  // the open fails, so the cache stays invalid
  EXPECT_EQ(Lookup(302), "Cannot open catalog; Message number = 302");
}

TEST(MessageText, CatalogTexts) {
  ZQ_REQUIRE_CATALOGS();
  struct Case {
    unsigned number;
    std::string text;
  } cases[] = {
      {71, "Warning seventy-one"},   {302, "Entry does not exist"},
      {555, "Unknown message: 555"},  // not in the catalog: message 1 and the number
      {600, "Unknown message: 600"},  // empty in the catalog counts as missing
      {403, "100%s %n percent"},      // a catalog text is never a format
      {401, std::string(255, 'b')},   // exactly 255 bytes stay whole
      {402, std::string(255, 'c')},   // 300 bytes are cut to 255
  };
  for (const Case &c : cases) EXPECT_EQ(Lookup(c.number), c.text) << c.number;
  char buffer[256];
  EXPECT_EQ(GetMessageText(302, buffer), 0);
  EXPECT_STREQ(buffer, "Entry does not exist");
}

TEST(MessageText, CatalogWithoutLeadInUsesTheBuiltInOne) {
  ZQ_REQUIRE_CATALOGS();
  UseCatalog("bare");
  EXPECT_EQ(Lookup(71), "Bare seventy-one");
  EXPECT_EQ(Lookup(555), "Message not in catalog; Message number = 555");
}

TEST(MessageText, NumberIsAppendedOnlyWhileItFits) {
  ZQ_REQUIRE_CATALOGS();
  const std::string lead242 = "Lead-in " + std::string(233, 'x') + " ";
  ASSERT_EQ(lead242.size(), 242u);
  UseCatalog("lead242");
  EXPECT_EQ(Lookup(555), lead242 + "555");
  EXPECT_EQ(Lookup(4294967295u), lead242 + "-1");  // printed as the signed number it always was
  UseCatalog("lead243");
  EXPECT_EQ(Lookup(555), lead242.substr(0, 241) + "y ");
}

TEST(MessageText, MultibyteTextIsCutAtACharacterBoundary) {
  ZQ_REQUIRE_CATALOGS();
  ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);  // the host runs in a UTF-8 locale
  // 150 two-byte characters: 255 bytes would end inside the 128th.
  std::string expected;
  for (int i = 0; i < 127; ++i) expected += "\xC3\xA9";
  EXPECT_EQ(Lookup(400), expected);
}

TEST(MessageText, ReopenedCatalogIsKeptOpen) {
  ZQ_REQUIRE_CATALOGS();
  // Without a cached handle every lookup opens the catalog NLSPATH names now.
  EXPECT_EQ(Lookup(71), "Warning seventy-one");
  UseCatalog("other");
  EXPECT_EQ(Lookup(71), "Other seventy-one");
  // Once reopened, lookups keep using that catalog.
  ReopenCatalog();
  UseCatalog("full");
  EXPECT_EQ(Lookup(71), "Other seventy-one");
  ReopenCatalog();
  EXPECT_EQ(Lookup(71), "Warning seventy-one");
  // A reopen that fails leaves no handle: lookups open the catalog again each time.
  UseCatalog("missing");
  ReopenCatalog();
  EXPECT_EQ(Lookup(71), "Cannot open catalog; Message number = 71");
  UseCatalog("bare");
  EXPECT_EQ(Lookup(71), "Bare seventy-one");
}

}  // namespace
