// Lookups on several threads while the catalog is reopened again and again.
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "catalog_support.h"
#include "model/zqapi.h"

namespace {

TEST(CatalogThreads, ReopenNeverClosesAHandleInUse) {
  ZQ_REQUIRE_CATALOGS();
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      char buffer[256];
      while (!stop.load()) {
        GetCatalogMessage(71, buffer);
        if (std::strcmp(buffer, "Warning seventy-one") != 0) wrong.fetch_add(1);
        GetCatalogMessage(555, buffer);
        if (std::strcmp(buffer, "Unknown message: 555") != 0) wrong.fetch_add(1);
      }
    });
  }
  for (int i = 0; i < 300; ++i) ReopenCatalog();
  stop.store(true);
  for (std::thread &t : readers) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
