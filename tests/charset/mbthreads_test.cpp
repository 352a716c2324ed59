// The one process-wide save pointer of CharsetStrTokStatic, used by several threads at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "charset/charset.h"

namespace {

TEST(StrTokStatic, SharedSavePointerHasNoDataRace) {
  SetCurrentCharset(65);
  // Texts without delimiters are never written, so the threads only share the save pointer:
  // they may take over each other's position, but every token is one of the texts.
  constexpr int kThreads = 4;
  std::vector<std::string> texts;
  for (int i = 0; i < kThreads; ++i) texts.push_back("token" + std::to_string(i) + "\xC3\xA9");
  std::vector<std::thread> threads;
  std::vector<int> bad(kThreads, 0);
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 2000; ++round) {
        char *t = CharsetStrTokStatic(texts[i].data(), ",");
        bool known = false;
        for (const auto &s : texts) known = known || t == s.c_str();
        if (!known) ++bad[i];
        CharsetStrTokStatic(nullptr, ",");
      }
    });
  }
  for (auto &t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(bad[i], 0);
}

}  // namespace
