// The process charset state: each case runs in its own process with a locale of the build tree.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "charset/charset.h"
#include "charset/internal.h"

namespace {

void UseLocale(const char *name) {
  ASSERT_NE(std::getenv("LOCPATH"), nullptr);
  setenv("LC_ALL", name, 1);
}

TEST(ProcessCharset, EucJpLocale) {
  UseLocale("ja_JP.eucJP");
  EXPECT_EQ(GetCurrentCharset(), 4);
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "ja_JP.eucJP");
  EXPECT_TRUE(IsMultibyteCharset());
  EXPECT_TRUE(IsJapaneseCharset());
  EXPECT_EQ(CharsetMaxBytes(), 3);
  EXPECT_EQ(LocaleCharsetNumber(), 4);
  EXPECT_EQ(LanguageIndex(), 15);
  EXPECT_NE(zq::charset::ProcessCollator(), nullptr);
  EXPECT_EQ(zq::charset::IcuDefaultConverterName(), "");  // 4 is not remapped
}

TEST(ProcessCharset, Utf8Locale) {
  UseLocale("en_US.UTF-8");
  EXPECT_EQ(ProcessCharsetNumber(), 0);  // the process locale is still "C"
  EXPECT_EQ(GetCurrentCharset(), 65);
  EXPECT_EQ(ProcessCharsetNumber(), 65);
  EXPECT_EQ(LocaleCharsetNumber(), 1);  // the UTF-8 codeset is ignored
  EXPECT_EQ(LanguageIndex(), 3);
  char alias[8];
  CurrentCharsetAlias("de_DE", alias);
  EXPECT_STREQ(alias, "UTF-8");
}

TEST(ProcessCharset, PolishLocaleRemapped) {
  UseLocale("pl_PL.ISO-8859-2");
  EXPECT_EQ(GetCurrentCharset(), 23);
  EXPECT_EQ(zq::charset::IcuDefaultConverterName(), "windows-1250");
  EXPECT_FALSE(IsMultibyteCharset());
  EXPECT_EQ(LocaleCharsetNumber(), 14);
  EXPECT_EQ(ProcessCharsetNumber(), 23);
}

TEST(ProcessCharset, Big5Locale) {
  UseLocale("zh_TW.Big5");
  EXPECT_EQ(GetCurrentCharset(), 10);
  EXPECT_EQ(LanguageIndex(), 14);
}

TEST(ProcessCharset, SetBeforeUseLeavesLocaleAlone) {
  UseLocale("ja_JP.eucJP");
  EXPECT_EQ(SetCurrentCharset(14), 0);
  EXPECT_EQ(GetCurrentCharset(), 23);
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");  // no lazy set-up ran
  EXPECT_EQ(zq::charset::ProcessCollator(), nullptr);
  EXPECT_EQ(SetCurrentCharset(65), 23);
  EXPECT_EQ(GetCurrentCharset(), 65);
  EXPECT_EQ(SetCurrentCharset(99), 65);  // no descriptor: kept
  EXPECT_EQ(GetCurrentCharset(), 65);
  EXPECT_EQ(SetCurrentCharset(-1), 65);
  EXPECT_EQ(GetCurrentCharset(), 65);
}

TEST(ProcessCharset, InvalidFirstSetRunsTheSetUp) {
  UseLocale("en_US.UTF-8");
  EXPECT_EQ(SetCurrentCharset(70), 0);
  EXPECT_EQ(GetCurrentCharset(), 65);  // the caches' computation set the state up
}

TEST(ProcessCharset, ConcurrentFirstUse) {
  UseLocale("ja_JP.eucJP");
  std::vector<std::thread> threads;
  std::vector<int> seen(8, -1);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&seen, i] {
      seen[size_t(i)] = GetCurrentCharset();
      char buf[8];
      CharsetSafeCopy(buf, "\xb0\xa1\xb0\xa1\xb0\xa1\xb0\xa1", sizeof buf);
    });
  }
  for (auto &t : threads) t.join();
  for (int s : seen) EXPECT_EQ(s, 4);
}

// The names are compared in ASCII whatever the process locale: the Turkish one, which the lazy
// set-up makes the process locale here, does not fold I and i into each other. (The sanitizers
// replace strncasecmp with an ASCII one, so only a build without them tells the two apart.)
TEST(ProcessCharset, NamesIgnoreAsciiCaseInATurkishLocale) {
  UseLocale("tr_TR.ISO-8859-9");
  EXPECT_EQ(GetCurrentCharset(), 26);  // 21 remapped
  const struct {
    const char *text;
    int number;
  } parsed[] = {{"big5", 9}, {"shift_jis", 5}, {"jis", 3}, {"western", 0}, {"Ksc_5601_87", 11}};
  for (const auto &c : parsed) EXPECT_EQ(ParseCharsetName(c.text), c.number) << c.text;
  EXPECT_EQ(MimeNameToCharsetNumber("ISO-2022-JP"), 3);
  EXPECT_EQ(MimeNameToCharsetNumber("ISO-8859-9"), 21);
  EXPECT_EQ(LocaleToCharsetNumber("IT_it"), 1);
  EXPECT_EQ(LocaleToLanguageIndex("FR_ch.iso8859-1"), 2);
  EXPECT_EQ(LocaleToLanguageIndex("Zh_cn.BIG5"), 14);
  char alias[8];
  LocaleToCharsetAlias("ZH_tw.big5", alias);
  EXPECT_STREQ(alias, "BIG5");
  const char *text = "charset=BIG5";
  EXPECT_EQ(FindNoCase(text, "big5"), text + 8);
}

// Threads that come while another thread runs the lazy set-up see it complete: the process
// collator is open for them, so "a" sorts before "b".
TEST(ProcessCharset, ConcurrentFirstUseSeesTheCollator) {
  UseLocale("en_US.UTF-8");
  constexpr int kThreads = 80;
  using Clock = std::chrono::steady_clock;
  std::atomic<bool> go{false};
  Clock::time_point start;
  std::vector<int> order(kThreads, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      // Arrivals spread over the set-up, which the first call below starts.
      std::this_thread::sleep_until(start + std::chrono::microseconds(150 * i));
      order[size_t(i)] = CharsetCollateDefault("a", "b");
    });
  }
  start = Clock::now();
  go.store(true);
  GetCurrentCharset();
  for (auto &t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_LT(order[size_t(i)], 0) << "thread " << i;
}

}  // namespace
