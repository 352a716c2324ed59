// Process-wide and per-thread state of the charset functions, used by several threads at once.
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

// The UTF-8 <-> EUC-JP route keeps its converters per thread: threads converting both ways at
// once, each starting fresh, get the bytes a single thread gets, and the substitute of one
// direction never shows in the other.
TEST(ConvertCharset, JapaneseRouteOnSeveralThreads) {
  const struct {
    int from, to;
    std::string text, want;
  } cases[] = {
      // 東京 and an invalid byte, which becomes the geta mark
      {65, 4, "\xe6\x9d\xb1\xe4\xba\xac\xff", "\xc5\xec\xb5\xfe\xa2\xae"},
      // a JIS X 0212 character becomes U+3013, and 東 follows
      {4, 65, "x\x8f\xb0\xa1\xc5\xec", "x\xe3\x80\x93\xe6\x9d\xb1"},
  };
  constexpr int kThreads = 4;
  std::vector<int> bad(kThreads, 0);
  for (int wave = 0; wave < 3; ++wave) {
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        char out[64];
        for (int round = 0; round < 200; ++round) {
          const auto &c = cases[(i + round) % 2];
          ConvertCharset(c.text.c_str(), c.from, out, c.to);
          if (out != c.want) ++bad[i];
        }
      });
    }
    for (auto &t : threads) t.join();
  }
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(bad[i], 0) << i;
}

}  // namespace
