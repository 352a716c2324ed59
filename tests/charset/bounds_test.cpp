// Character boundaries, bounded copies, counts and cuts, in the process charset each case sets.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "charset/charset.h"
#include "charset/internal.h"
#include "support/alloc_fault.h"

namespace {

const char kAcute[] = "e\xcc\x81";        // e + U+0301: one character
const char kHiragana[] = "\xe3\x81\x82";  // U+3042

// Runs f with each block check the scans can use (the widest the CPU has, AVX2, none), so that
// every form is held to the same cases.
template <class F>
void AtEveryBlockCheck(F f) {
  for (const int widest : {2, 1, 0}) {
    SCOPED_TRACE(testing::Message() << "block check " << widest);
    zq::charset::LimitBlockChecks(widest);
    f();
  }
  zq::charset::LimitBlockChecks(2);
}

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

// Copies text with every bounded copy of n bytes and checks that k bytes were taken: the copy
// holds them, NULs fill it up to n, nothing is written past n, and the lengths agree.
void ExpectCopyLength(const char *src, size_t n, size_t k) {
  const std::string text = src;
  SCOPED_TRACE(testing::Message() << "n " << n << " text " << testing::PrintToString(text));
  std::string dst(n + 1, 'Z');
  EXPECT_EQ(CharsetSafeCopy(dst.data(), src, n), dst.data());
  EXPECT_EQ(dst, text.substr(0, k) + std::string(n - k, '\0') + "Z");
  dst.assign(n + 1, 'Z');
  EXPECT_EQ(CharsetSafeCopyLen(dst.data(), src, n), k);
  EXPECT_EQ(dst.substr(0, k), text.substr(0, k));
  if (k < n) {
    EXPECT_EQ(dst[k], '\0');
  }
  EXPECT_EQ(dst[n], 'Z');
  EXPECT_EQ(CharsetSafePrefixLength(src, n), k);
  dst.assign(n + 1, 'Z');
  EXPECT_EQ(CharsetStrlcpy(dst.data(), src, n + 1), text.size());
  EXPECT_EQ(dst.c_str(), text.substr(0, k));
  dst.assign(n + 1, 'Z');
  EXPECT_EQ(CharsetSafeMove(dst.data(), n + 1, src, n), k);
  EXPECT_EQ(dst.c_str(), text.substr(0, k));
}

void ExpectCopyLength(const std::string &text, size_t n, size_t k) {
  ExpectCopyLength(text.c_str(), n, k);
}

TEST_F(Utf8, SafeCopyCutsAtWholeSequences) {
  AtEveryBlockCheck([&] {
    const std::string a40(40, 'a');
    const struct {
      std::string text;
      size_t n, k;
    } cases[] = {
        // A byte limit never splits a sequence but may part a base from its marks.
        {"e\xcc\x81x", 1, 1},
        {"e\xcc\x81x", 2, 1},
        {"e\xcc\x81x", 3, 3},  // right after the mark: exactly n, no terminator
        {"e\xcc\x81x", 4, 4},
        {"e\xcc\x81x", 6, 4},
        {"a\xcc\x81\xcc\xa3"
         "b",
         4, 3},  // inside the second mark
        {"a\xcc\x81\xcc\xa3"
         "b",
         5, 5},
        {"x\xe1\xb7\x80y", 3, 1},  // U+1DC0, a three-byte mark
        {"x\xe1\xb7\x80y", 4, 4},
        {"\xcc\x81\xcc\x81", 3, 2},  // marks without a base
        {"ab\xf0\x9f\x98\x80", 3, 2},
        {"ab\xf0\x9f\x98\x80", 5, 2},
        {"ab\xf0\x9f\x98\x80", 6, 6},
        {"ab\xe3\x81\x82", 5, 5},
        {"abc\xe3\x81\x82", 5, 3},
        // The scan stops before what is not well-formed UTF-8, also when it lies within n.
        {"abc\xff", 4, 3},
        {"abc\xff", 3, 3},  // beyond n it does not matter
        {"abc\xff"
         "z",
         4, 3},
        {"abc\xed\xa0\x80z", 6, 3},  // surrogate
        {"abc\xed\xa0\x80z", 7, 3},
        {"abc\xed\x9f\xbfz", 7, 7},  // U+D7FF
        {"ab\xe0\x80\x80z", 5, 2},   // overlong
        {"ab\xe0\xa0\x80z", 5, 5},   // U+0800
        {"ab\xc1\xbfz", 4, 2},
        {"ab\xc2\x80z", 4, 4},
        {"ab\xf0\x8f\xbf\xbfz", 6, 2},
        {"ab\xf4\x8f\xbf\xbfz", 6, 6},  // U+10FFFF
        {"ab\xf4\x90\x80\x80z", 6, 2},  // above U+10FFFF
        {"ab\xf5\x80\x80\x80z", 6, 2},
        {"ab\x80z", 4, 2},  // continuation without a lead
        {"ab\xe3\x81z", 5, 2},
        {"ab\xe3\x81z", 4, 2},
        {"\xff" + a40, 40, 0},
        {a40 + "\xff" + a40, 60, 40},
        {a40 + "\xff", 40, 40},
        {a40 + "\xff", 41, 40},
        {a40 + "\xcc\x81\xe3\x81\x82\xcc", 46, 45},
        {"a\xff", 4, 2},  // a shorter source is copied whole
      // A stray continuation first: what precedes the text is no lead, whatever the bytes a block
      // later hold.
      // std::string first: a literal in front of operator+ draws a false -Wrestrict from gcc 12.
      {std::string("\x80") + std::string(14, 'a') + "\xc3\xa9" + a40, 57, 0},
      {std::string("\x80") + std::string(62, 'a') + "\xc3\xa9" + a40, 105, 0},
        // A sequence left open at the end of a block of 32 bytes, ASCII after it.
        {"\xc3\xa9" + std::string(29, 'a') + "\xe3" + a40, 72, 31},
        {"\xc3\xa9" + std::string(28, 'a') + "\xe3\x81" + a40, 72, 30},
        {"\xc3\xa9" + std::string(27, 'a') + "\xf0\x9f\x98" + a40, 72, 29},
        {"\xc3\xa9" + std::string(27, 'a') + "\xf0\x9f\x98\x80" + a40, 73, 73},
    };
    for (const auto &c : cases) ExpectCopyLength(c.text, c.n, c.k);
  });
}

// ASCII runs of every length up to beyond two blocks of 32, then a three-byte character (or an
// invalid byte) near the cut.
TEST_F(Utf8, SafeCopyAfterAsciiRuns) {
  AtEveryBlockCheck([&] {
    for (size_t len = 0; len <= 70; ++len) {
      const std::string run(len, 'q');
      const std::string text = run + kHiragana + "z";
      for (size_t n = len > 0 ? len - 1 : 1; n <= len + 6; ++n) {
        const size_t k = n <= len ? n : n < len + 3 ? len : std::min(n, len + 4);
        ExpectCopyLength(text, n, k);
      }
      ExpectCopyLength(run + "\xff" + std::string(40, 'b'), len + 20, len);
      ExpectCopyLength(run + "\xe3\x81", len + 2, len);
      ExpectCopyLength(run + "\xcc\x81" + std::string(40, 'b'), len + 2, len + 2);
    }
  });
}

// The bytes of whole sequences at the start of t[0, n), the way ICU's U8_NEXT takes them.
size_t IcuWholeSequences(const std::string &t, size_t n) {
  const auto *s = reinterpret_cast<const uint8_t *>(t.c_str());
  const int32_t len = int32_t(strnlen(t.c_str(), n));
  int32_t i = 0;
  while (i < len) {
    int32_t next = i;
    UChar32 c;
    U8_NEXT(s, next, len, c);
    if (c < 0) break;
    i = next;
  }
  return size_t(i);
}

// Every byte pair and a wide set of three- and four-byte forms, after ASCII runs that put them at
// the start, inside and across the ends of blocks, against ICU's own reading.
TEST_F(Utf8, PrefixLengthAgreesWithIcu) {
  AtEveryBlockCheck([&] {
    std::vector<std::string> forms;
    for (int b0 = 1; b0 < 256; ++b0) {
      for (int b1 = 1; b1 < 256; ++b1) forms.push_back({char(b0), char(b1)});
    }
    const int edges[] = {0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0};
    for (int b0 = 0xE0; b0 <= 0xF5; ++b0) {
      for (int b1 : edges) {
        for (int b2 = 1; b2 < 256; ++b2) forms.push_back({char(b0), char(b1), char(b2)});
        for (int b2 : edges) {
          for (int b3 : edges) forms.push_back({char(b0), char(b1), char(b2), char(b3)});
        }
      }
    }
    size_t failures = 0;
    for (const size_t before : {0, 1, 29, 31, 32, 33, 35, 61, 63, 64, 65, 125, 128}) {
      for (const std::string &form : forms) {
        const std::string text = std::string(before, 'a') + form + "bcd";
        for (const size_t n : {before + form.size(), before + form.size() + 3, before + 1}) {
          const size_t want = IcuWholeSequences(text, n);
          if (CharsetSafePrefixLength(text.c_str(), n) != want ||
              size_t(CharsetPrefixBytes(text.c_str(), int(n))) != want ||
              Utf8PrefixBytes(text.c_str(), n) != want) {
            ADD_FAILURE() << testing::PrintToString(text) << " n " << n << " want " << want;
            if (++failures > 10) return;
          }
        }
        uint32_t length = 0;
        const int valid = IsValidCharsetText(text.c_str(), &length, ZQ_CHARSET_UTF8);
        const size_t want = IcuWholeSequences(text, text.size());
        EXPECT_EQ(length, want) << testing::PrintToString(text);
        EXPECT_EQ(valid, want == text.size()) << testing::PrintToString(text);
      }
    }
  });
}

// The bounded copies against their byte-by-byte form (strnlen, then ICU's U8_NEXT over the n bytes)
// on generated text: characters of every length, combining marks, now and then a byte that breaks
// UTF-8, placed at every offset of a block of 64 bytes with other bytes before and after it that
// must not count.
TEST_F(Utf8, BoundedCopiesAgreeWithTheByteByByteForm) {
  AtEveryBlockCheck([&] {
    const char *const pieces[] = {"a", "Zq ", "\xc3\xa9", "\xcc\x81", "\xe3\x81\x82", "\xe6\x9d\xb1",
                                  "\xf0\x9f\x98\x80", "\xef\xbf\xbd"};
    const char *const breaks[] = {"\xff", "\x80", "\xc3", "\xe3\x81", "\xf0\x9f\x98", "\xc0\xaf",
                                  "\xed\xa0\x80", "\xe0\x80\x80", "\xf4\x90\x80\x80"};
    std::mt19937 rng(30);
    alignas(64) char area[1024];
    for (int round = 0; round < 3000 && !HasFailure(); ++round) {
      std::string text;
      const size_t length = rng() % (round % 2 == 0 ? 140 : 600);
      while (text.size() < length) {
        if (rng() % 12 == 0) {
          text += breaks[rng() % std::size(breaks)];
          // Often a plain run after it, where only the break itself can be wrong.
          if (rng() % 2 == 0) text += std::string(32 + rng() % 40, 'x');
        } else {
          if (rng() % 4 == 0) text += std::string(rng() % 70, 'x');
          text += pieces[rng() % std::size(pieces)];
        }
      }
      text.resize(std::min(text.size(), sizeof area - 128));
      const size_t offset = size_t(round) % 64;
      // Before and after the text: bytes that would break UTF-8 if they were read as the text's.
      std::memset(area, '\xe3', sizeof area);
      std::memcpy(area + offset, text.c_str(), text.size() + 1);
      const char *src = area + offset;
      for (size_t n : {size_t(1), size_t(31), size_t(64), text.size() - 1, text.size(), text.size() + 1,
                       size_t(rng()) % (text.size() + 2), size_t(rng()) % (text.size() + 2)}) {
        if (n == 0 || n > text.size() + 1) continue;
        const size_t k = strnlen(src, n) < n ? strnlen(src, n) : IcuWholeSequences(text, n);
        ExpectCopyLength(src, n, k);
        EXPECT_EQ(Utf8PrefixBytes(src, n), IcuWholeSequences(text, n));
        if (HasFailure()) break;
      }
    }
  });
}

// A code point joins the letter before it exactly when ICU gives it a combining class.
TEST_F(Utf8, MarksAreWhatIcuCallsCombining) {
  for (UChar32 c = 0x80; c <= 0x1FFFF; ++c) {
    if (U_IS_SURROGATE(c)) continue;
    uint8_t buf[8] = {'a'};
    int32_t len = 1;
    U8_APPEND_UNSAFE(buf, len, c);
    buf[len] = '\0';
    const int expected = u_getCombiningClass(c) != 0 ? 1 : 2;
    ASSERT_EQ(CharsetCharCount(reinterpret_cast<const char *>(buf)), expected) << std::hex << c;
  }
}

// Cuts by characters keep a base with the marks that follow it; ASCII runs of every length around
// eight bytes lead up to the mark.
TEST_F(Utf8, CharacterCutsAroundMarks) {
  for (size_t len = 1; len <= 40; ++len) {
    const std::string text = std::string(len, 'a') + "\xcc\x81" + "b";  // len + 1 characters
    EXPECT_EQ(CharsetCharCount(text.c_str()), int(len + 1));
    std::string t = text;
    EXPECT_EQ(CharsetTruncateChars(t.data(), int(len)), int(len));
    EXPECT_EQ(t.c_str(), text.substr(0, len + 2));
    t = text;
    EXPECT_EQ(CharsetTruncateChars(t.data(), int(len - 1)), int(len - 1));
    EXPECT_EQ(t.c_str(), text.substr(0, len - 1));
    t = text;
    EXPECT_EQ(CharsetKeepLastChars(t.data(), 2), 2);
    EXPECT_STREQ(t.c_str(),
                 "a\xcc\x81"
                 "b");
  }
  // A leading mark is a character of its own, then every ASCII letter is one.
  const std::string lead = "\xcc\x81" + std::string(20, 'a');
  for (int keep = 0; keep <= 23; ++keep) {
    std::string t = lead;
    EXPECT_EQ(CharsetTruncateChars(t.data(), keep), std::min(keep, 21)) << keep;
    EXPECT_EQ(std::strlen(t.c_str()), keep == 0 ? 0u : std::min<size_t>(size_t(keep) + 1, 22))
        << keep;
  }
  const struct {
    const char *text;
    int chars;
  } counts[] = {
      {"ae\xcc\x81\xcc\xa3x", 3},
      {"\xcc\x81\xcc\x81"
       "a",
       2},                      // marks without a base are one character
      {"\t\xcc\x81", 2},        // nor does a mark join a control character
      {".\xcc\x81", 2},         // or punctuation
      {"\xc3\xa9\xcc\x81", 1},  // but it joins a letter beyond ASCII
      {"\xe3\x81\x82\xe3\x81\x82", 2},
  };
  for (const auto &c : counts) EXPECT_EQ(CharsetCharCount(c.text), c.chars) << c.text;
  std::string t = "ae\xcc\x81\xcc\xa3x";
  EXPECT_EQ(CharsetTruncateChars(t.data(), 2), 2);
  EXPECT_STREQ(t.c_str(), "ae\xcc\x81\xcc\xa3");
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
  // the two sides are one routine with the side as a flag
  ASSERT_TRUE(CharsetPad(&out, "ab", 5, "xy", 0));
  EXPECT_STREQ(out, "xyxab");
  free(out);
  ASSERT_TRUE(CharsetPad(&out, "ab", 5, "xy", 2));
  EXPECT_STREQ(out, "abxyx");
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

TEST(OtherCharsets, SafeCopyCutsByLengthFunction) {
  const std::string a40(40, 'a');
  const struct {
    int number;
    std::string text;
    size_t n, k;
  } cases[] = {
      {5, a40 + "\x88\x9f", 41, 40},  // Shift_JIS after an ASCII run
      {5, a40 + "\x88\x9f", 42, 42},
      {5, "\xb6\x88\x9f", 2, 1},      // a one-byte kana, then a cut two-byte character
      {4, "\xa4\xa2\xa4\xa2", 3, 2},  // EUC-JP
      {4, "a\x8f\xb0\xa1", 3, 1},     // its three-byte form
      {4, "a\x8f\xb0\xa1", 4, 4},
      {13, "\xb0\xa1\xb0\xa1", 3, 2},  // EUC-KR
      {0, "abc\xff", 4, 4},            // single-byte: every byte is a character
      {0, "ab\xe3\x81\x82", 4, 4},
      {0, "ab", 4, 2},
  };
  for (const auto &c : cases) {
    SetCurrentCharset(c.number);
    SCOPED_TRACE(c.number);
    ExpectCopyLength(c.text, c.n, c.k);
  }
}

// The cut of a source of at least n bytes, character by character: each character's length from
// the charset's length function, until one does not fit or starts no character.
size_t ByteByByteCut(const std::string &text, size_t n, int number) {
  size_t pos = 0;
  while (pos < n) {
    const int len = CharLengthIn(text.c_str() + pos, int(n - pos), number);
    if (len < 1 || size_t(len) > n - pos) break;
    pos += size_t(len);
  }
  return pos;
}

// The bounded copies in the multibyte charsets of length functions against that form, on
// generated text: ASCII runs, characters of every form the charset has, and bytes that start no
// character or leave one cut, at every cut point.
TEST(OtherCharsets, BoundedCopiesAgreeWithTheByteByByteForm) {
  const struct {
    int number;
    std::vector<std::string> characters;
  } charsets[] = {
      {4, {"\xa4\xa2", "\x8e\xb6", "\x8f\xb0\xa1"}},  // EUC-JP: JIS X 0208, kana, JIS X 0212
      {5, {"\x88\x9f", "\xb6", "\x81\x40", "\x83\x7e"}},  // Shift_JIS: trail bytes below 0x80 too
      {7, {"\xb0\xa1"}},
      {8, {"\xb0\xa1"}},
      {9, {"\xa4\x40", "\xa4\xa1"}},                // Big5
      {10, {"\x8e\xa2\xa1\xa1", "\xa4\xa1", "\xa4\x40"}},  // EUC-TW
      {11, {"\x81\x41", "\xb0\xa1"}},               // UHC
      {13, {"\xb0\xa1"}},                            // EUC-KR
  };
  // A lead byte alone may take the ASCII byte after it as its trail.
  const char *const breaks[] = {"\x80", "\xff", "\xa1", "\x88", "\x8e", "\x8f\xb0", "\xfe"};
  std::mt19937 rng(7);
  for (const auto &c : charsets) {
    SCOPED_TRACE(c.number);
    SetCurrentCharset(c.number);
    ASSERT_EQ(GetCurrentCharset(), c.number);
    for (int round = 0; round < 300 && !HasFailure(); ++round) {
      std::string text;
      const size_t length = 1 + rng() % (round % 2 == 0 ? 40 : 300);
      while (text.size() < length) {
        const unsigned pick = rng() % 10;
        if (pick < 3) {
          text += std::string(rng() % 20, char('a' + rng() % 26));
        } else if (pick < 9) {
          text += c.characters[rng() % c.characters.size()];
        } else {
          text += breaks[rng() % std::size(breaks)];
        }
      }
      for (size_t n : {size_t(1), size_t(8), text.size() - 1, text.size(), text.size() + 1,
                       size_t(rng()) % (text.size() + 2), size_t(rng()) % (text.size() + 2)}) {
        if (n == 0 || n > text.size() + 1) continue;
        const size_t k = n > text.size() ? text.size() : ByteByByteCut(text, n, c.number);
        ExpectCopyLength(text, n, k);
        if (HasFailure()) break;
      }
    }
  }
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
