// Character boundaries, bounded copies, counts and cuts, in the process charset each case sets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "charset/charset.h"
#include "support/alloc_fault.h"

namespace {

const char kAcute[] = "e\xcc\x81";        // e + U+0301: one character
const char kHiragana[] = "\xe3\x81\x82";  // U+3042

class Utf8 : public ::testing::Test {
 protected:
  void SetUp() override { SetCurrentCharset(ZQ_CHARSET_UTF8); }
};

TEST_F(Utf8, LengthFunctions) {
  EXPECT_EQ(Utf8CharLength(kAcute, 18), 3);
  EXPECT_EQ(Utf8CharLength(kAcute, 1), 1);     // the base alone fits
  EXPECT_EQ(Utf8CharLength(kHiragana, 2), 3);  // incomplete: more than n
  EXPECT_EQ(Utf8CharLength("\x80", 4), -1);
  // A surrogate is no character: the scan stops before it, and the length falls back to the
  // sequence's own length.
  EXPECT_EQ(Utf8CharLength("\xed\xa0\x80", 4), 3);
  EXPECT_EQ(CharsetCharCount("a\xed\xa0\x80"), 1);
  EXPECT_EQ(Utf8CharLength("\xc0\x80", 4), 2);  // overlong: no whole character either
  EXPECT_EQ(CharsetPrefixBytes("\xc0\x80", 4), 0);
  EXPECT_EQ(Utf8CharLength("", 4), 0);
  EXPECT_EQ(Utf8CharLength(nullptr, 4), 0);
  EXPECT_EQ(Utf8SequenceLength("\xf0\x9f", 2), 4);
  EXPECT_EQ(Utf8SequenceLength("\xe3"
                               "a",
                               3),
            -1);
  EXPECT_EQ(Utf8SequenceLength("\xf8", 3), -1);
  EXPECT_EQ(SingleByteCharLength("a", 0), 0);
  EXPECT_EQ(SingleByteCharLength("a", 1), 1);
}

TEST_F(Utf8, ClusterScan) {
  const struct {
    std::string text;
    size_t maxBytes, maxChars, bytes, chars;
  } cases[] = {
      {"ab\xe3\x81\x82", 4, ZQ_CHARSET_UNLIMITED, 2, 2},
      {std::string(kAcute) + "x", 100, 1, 3, 1},
      {std::string(kAcute) + "x", 2, 100, 1, 1},  // a byte limit may part base and mark
      {"\xcc\x81"
       "a",
       100, 100, 3, 2},               // a leading mark counts on its own
      {"(\xcc\x81", 100, 100, 3, 2},  // no joining after punctuation
      {"a\xff"
       "b",
       100, 100, 1, 1},               // stops before an invalid byte
      {"a\xe3\x81", 100, 100, 1, 1},  // and before a cut sequence
      {"abc", 100, 0, 0, 0},
  };
  for (const auto &c : cases) {
    size_t bytes = 99, chars = 99;
    Utf8ClusterScan(c.text.c_str(), c.maxBytes, c.maxChars, &bytes, &chars);
    EXPECT_EQ(bytes, c.bytes) << c.text;
    EXPECT_EQ(chars, c.chars) << c.text;
  }
  EXPECT_EQ(Utf8PrefixBytes(kAcute, 2), 1u);
}

TEST_F(Utf8, SafeCopyNeverSplitsACharacter) {
  char buf[8];
  std::memset(buf, 'Z', sizeof buf);
  CharsetSafeCopy(buf, "ab\xe3\x81\x82", 4);
  EXPECT_EQ(std::string(buf, 5), std::string("ab\0\0Z", 5));
  std::memset(buf, 'Z', sizeof buf);
  CharsetSafeCopy(buf,
                  "a\xff"
                  "bcdef",
                  4);  // invalid byte within n of a long source
  EXPECT_EQ(std::string(buf, 5), std::string("a\0\0\0Z", 5));
  std::memset(buf, 'Z', sizeof buf);
  CharsetSafeCopy(buf, "a\xff", 4);  // a shorter source is copied whole
  EXPECT_EQ(std::string(buf, 5), std::string("a\xff\0\0Z", 5));
  EXPECT_EQ(CharsetSafeCopy(nullptr, "a", 4), nullptr);
  EXPECT_EQ(CharsetSafeCopy(buf, "a", 0x7fffffff), buf);
  EXPECT_EQ(CharsetPrefixBytes(kAcute, 1), 1);
  EXPECT_EQ(CharsetPrefixBytes(kAcute, 0), 0);
  EXPECT_EQ(CharsetPrefixBytes("ab", -1), 0);
  std::memset(buf, 'Z', sizeof buf);
  EXPECT_EQ(CharsetSafeCopyLen(buf, "ab\xe3\x81\x82", 4), 2u);
  EXPECT_EQ(std::string(buf, 4), std::string("ab\0Z", 4));
  EXPECT_EQ(CharsetSafePrefixLength("ab\xe3\x81\x82", 4), 2u);
  char moved[] = "xyab\xe3\x81\x82";
  EXPECT_EQ(CharsetSafeMove(moved, 5, moved + 2, 100), 2u);  // overlapping, within dstSize - 1
  EXPECT_STREQ(moved, "ab");
  EXPECT_EQ(CharsetSafeMove(buf, 0, "abc", 3), 0u);
  char small[4];
  EXPECT_EQ(CharsetStrlcpy(small, "0123456789", 4), 10u);
  EXPECT_STREQ(small, "012");
  EXPECT_EQ(CharsetStrlcpy(small, "a\xe3\x81\x82", 4), 4u);
  EXPECT_STREQ(small, "a");
  EXPECT_EQ(CharsetStrlcpy(small, "abc", 0), 0u);
}

TEST_F(Utf8, CountsAndCuts) {
  const std::string text = std::string("a") + kAcute + kHiragana + "b";  // 4 characters
  EXPECT_EQ(CharsetCharCount(text.c_str()), 4);
  std::string t = kAcute;
  EXPECT_EQ(CharsetTruncateChars(t.data(), 1), 1);
  EXPECT_EQ(std::strlen(t.c_str()), 3u);
  t = text;
  EXPECT_EQ(CharsetTruncateChars(t.data(), -3), 0);
  EXPECT_STREQ(t.c_str(), "");
  t = text;
  EXPECT_EQ(CharsetKeepLastChars(t.data(), 2), 2);
  EXPECT_STREQ(t.c_str(), (std::string(kHiragana) + "b").c_str());
  t = text;
  EXPECT_EQ(CharsetKeepLastChars(t.data(), 9), 4);
  EXPECT_EQ(t, text);
  t = text;
  EXPECT_EQ(CharsetKeepLastChars(t.data(), 0), 0);
  EXPECT_STREQ(t.c_str(), "");
  const struct {
    const char *text;
    int first, last;
    const char *kept;
    int count;
  } subs[] = {{"abcdef", 2, 3, "cd", 2},  {"abc", 5, -1, "", 0},
              {"abcdef", 4, -1, "ef", 2}, {"abcdef", -1, 2, "abcdef", 6},
              {"abcdef", 3, 2, "", 0},    {"abcdef", 3, 0, "", 0},
              {"abc", 3, 5, "", 0}};
  for (const auto &s : subs) {
    std::string x = s.text;
    EXPECT_EQ(CharsetSubstring(x.data(), s.first, s.last), s.count) << s.text << s.first;
    EXPECT_STREQ(x.c_str(), s.kept) << s.text << s.first;
  }
  t = std::string("x") + kAcute + "yz";
  EXPECT_EQ(CharsetFindCharIndex(t.c_str(), "y"), 2);
  EXPECT_EQ(CharsetFindCharIndex(t.c_str(), "\xcc\x81"), -1);  // inside a character
  EXPECT_EQ(CharsetFindCharIndex(t.c_str(), ""), 0);
  EXPECT_EQ(CharsetFindCharIndex(t.c_str(), "q"), -1);
  EXPECT_EQ(CharsetFindCharIndex(nullptr, "q"), -1);
}

TEST_F(Utf8, BoundariesAndValidity) {
  const std::string text = std::string("a") + kHiragana;
  EXPECT_EQ(NextCharBytes(kAcute), 3);
  EXPECT_EQ(NextCharBytes("\xff"), 1);
  EXPECT_EQ(NextCharBytes(""), 0);
  EXPECT_EQ(NextCharBytesIn("\x88\x9f", 5), 2);
  EXPECT_EQ(NextCharBytesIn("\x88\x9f", 99), 1);
  EXPECT_EQ(NextCharEndOffset(text.c_str(), 1), 4);
  EXPECT_EQ(NextCharEndOffset(text.c_str(), 2), 0);   // inside a character
  EXPECT_EQ(NextCharEndOffset(text.c_str(), 4), 0);   // at the end
  EXPECT_EQ(NextCharEndOffset(text.c_str(), 40), 0);  // past the end: nothing read there
  EXPECT_EQ(NextCharEndOffset(text.c_str(), -1), 0);
  EXPECT_EQ(NextCharEnd(text.c_str(), 0), text.c_str() + 1);
  EXPECT_EQ(NextCharEnd(text.c_str(), 4), nullptr);
  uint32_t len = 99;
  EXPECT_EQ(IsValidCharsetText("ab\xe3", &len, 65), 0);
  EXPECT_EQ(len, 2u);
  EXPECT_EQ(IsValidCharsetText(text.c_str(), &len, 65), 1);
  EXPECT_EQ(len, 4u);
  len = 99;
  EXPECT_EQ(IsValidCharsetText("\xff", &len, 23), 1);
  EXPECT_EQ(len, 99u);  // single-byte: not written
  EXPECT_EQ(IsValidCharsetText("\xff", &len, 70), 1);
  EXPECT_EQ(IsValidCharsetText("\x88", nullptr, 5), 0);
  EXPECT_EQ(IsValidCharsetText(nullptr, nullptr, 65), 0);
}

TEST_F(Utf8, Padding) {
  char *out = nullptr;
  ASSERT_TRUE(CharsetPadLeft(&out, "ab", 5, "xy"));
  EXPECT_STREQ(out, "xyxab");
  free(out);
  ASSERT_TRUE(CharsetPadLeft(&out, "ab", 2, "xy"));
  EXPECT_STREQ(out, "ab");
  free(out);
  ASSERT_TRUE(CharsetPadRight(&out, "ab", 6, kHiragana));
  EXPECT_EQ(std::string(out), "ab" + std::string(kHiragana) + kHiragana + kHiragana + kHiragana);
  free(out);
  ASSERT_TRUE(CharsetPadRight(&out, kAcute, 4, (std::string("-") + kAcute).c_str()));
  EXPECT_EQ(std::string(out), std::string(kAcute) + "-" + kAcute + "-");
  free(out);
  ASSERT_TRUE(CharsetPadLeft(&out, "ab", 5, ""));
  EXPECT_STREQ(out, "ab");
  free(out);
  zq::test::ForEachAllocationFailure([] {
    char *o = nullptr;
    if (CharsetPadLeft(&o, "ab", 9, "x")) {
      EXPECT_STREQ(o, "xxxxxxxab");
      free(o);
    } else {
      EXPECT_EQ(o, nullptr);
    }
  });
}

TEST(ShiftJis, PrefixAndCopy) {
  SetCurrentCharset(5);
  EXPECT_EQ(CharsetPrefixBytes("\x88\x9f\x88\x9f", 3), 2);
  EXPECT_EQ(CharsetPrefixBytes("\xb6\x88\x9f", 2), 1);
  char buf[4];
  CharsetSafeCopy(buf, "\x88\x9f\x88\x9f", 3);
  EXPECT_EQ(std::string(buf, 3), std::string("\x88\x9f\0", 3));
  EXPECT_EQ(CharsetCharCount("a\x88\x9f\xb6"), 3);
  EXPECT_EQ(NextCharEndOffset("a\x88\x9f", 1), 3);
}

TEST(SingleByte, CopyOfExactlyN) {
  SetCurrentCharset(0);
  char buf[4] = {'Z', 'Z', 'Z', 'Z'};
  CharsetSafeCopy(buf, "abc", 3);
  EXPECT_EQ(std::string(buf, 4), "abcZ");  // no terminator when exactly n bytes are copied
  CharsetSafeCopy(buf, "\xe9\xe9\xe9\xe9\xe9", 3);
  EXPECT_EQ(std::string(buf, 4), "\xe9\xe9\xe9Z");
  EXPECT_EQ(CharsetPrefixBytes("abcdef", 4), 4);
  EXPECT_EQ(NextCharEndOffset("abc", 2), 3);
  EXPECT_EQ(NextCharEndOffset("abc", 3), 0);
  EXPECT_EQ(CharsetCharCount("\xe9\xe9"), 2);
}

}  // namespace
