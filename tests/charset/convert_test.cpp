// ConvertCharset and the length and sum services, against ICU used directly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "charset/charset.h"
#include "charset/internal.h"
#include "icu_support.h"
#include "support/alloc_fault.h"

namespace {

using zq::test::IcuConvert;

// ConvertCharset into exactly 3n + 1 bytes, with guard bytes after them that must stay untouched.
std::string Convert(const std::string &in, int from, int to, bool *ok = nullptr) {
  const size_t cap = 3 * in.size() + 1;
  std::vector<char> buf(cap + 8, '\x7e');
  const bool done = zq::charset::ConvertCharsetChecked(in.c_str(), from, buf.data(), to);
  if (ok != nullptr) *ok = done;
  for (size_t i = cap; i < buf.size(); ++i) EXPECT_EQ(buf[i], '\x7e') << "written past 3n + 1";
  return std::string(buf.data());
}

const std::string kCp1252 = "Caf\xe9 \x80 na\xefve \x93quoted\x94";

TEST(ConvertCharset, IcuPairsAndCopies) {
  EXPECT_EQ(Convert(kCp1252, 0, 65), IcuConvert(kCp1252, "windows-1252", "UTF-8"));
  EXPECT_EQ(Convert(kCp1252, 0, 14), kCp1252);  // conversion is narrow: copied
  EXPECT_EQ(Convert("\xb0\xa1", 7, 8), "\xb0\xa1");
  EXPECT_EQ(Convert("abc", 99, 99), "abc");  // equal numbers copy, any number
  const std::string utf8 = IcuConvert(kCp1252, "windows-1252", "UTF-8");
  EXPECT_EQ(Convert(utf8, 65, 0), kCp1252);
  EXPECT_EQ(Convert(utf8, 65, 24), IcuConvert(utf8, "UTF-8", "windows-1251"));
  EXPECT_EQ(Convert("\xc4\xe0", 24, 65), "\xd0\x94\xd0\xb0");
  EXPECT_EQ(Convert("\xb0\xa1", 13, 65), IcuConvert("\xb0\xa1", "EUC-KR", "UTF-8"));
  EXPECT_EQ(Convert("\x88\x9f", 5, 65), "\xe4\xba\x9c");
}

TEST(ConvertCharset, FailuresGiveTheEmptyText) {
  bool ok = true;
  EXPECT_EQ(Convert("abc", 65, 64, &ok), "");
  EXPECT_FALSE(ok);
  EXPECT_EQ(Convert("abc", 64, 0, &ok), "");
  EXPECT_FALSE(ok);
  EXPECT_EQ(Convert("abc", -1, 0, &ok), "");
  EXPECT_FALSE(ok);
  EXPECT_EQ(Convert("abc", 65, 66, &ok), "");
  EXPECT_FALSE(ok);
  EXPECT_EQ(Convert("abc", 65, 0, &ok), "abc");
  EXPECT_TRUE(ok);
  // A Cyrillic letter alone in JIS needs 8 bytes where 3n + 1 gives 7: reported, nothing past,
  // and what fits is kept, the escape sequences closed.
  EXPECT_EQ(Convert("\xd0\x94", 65, 3, &ok), "");
  EXPECT_FALSE(ok);
  EXPECT_EQ(Convert("ab\xd0\x94", 65, 3, &ok), "ab\x1b$B'%\x1b(B");
  EXPECT_TRUE(ok);
  EXPECT_EQ(Convert("\xd0\x94"
                    "a\xd0\x94",
                    65, 3, &ok),
            "\x1b$B'%\x1b(Ba");
  EXPECT_FALSE(ok);
  char dst[8] = "x";
  EXPECT_EQ(ConvertCharset(nullptr, 0, dst, 65), dst);
  EXPECT_STREQ(dst, "");
  EXPECT_EQ(ConvertCharset("a", 0, nullptr, 65), nullptr);
}

TEST(ConvertCharset, BuiltInPairs) {
  EXPECT_EQ(Convert("\x88\x9f", 5, 4), "\xb0\xa1");
  EXPECT_EQ(Convert("\xb0\xa1", 4, 5), "\x88\x9f");
  // One kanji alone takes 8 bytes of JIS, more than 3n + 1 = 7: nothing fits.
  EXPECT_EQ(Convert("\x88\x9f", 5, 3), "");
  EXPECT_EQ(Convert("\x88\x9f\x88\x9f", 5, 3), "\x1b$B\x30\x21\x30\x21\x1b(J");
  EXPECT_EQ(Convert("\x1b$B\x30\x21", 3, 4), "\xb0\xa1");
  EXPECT_EQ(Convert("\x1b$B\x30\x21", 3, 5), "\x88\x9f");
  EXPECT_EQ(Convert("\xc9\x40", 9, 10), "\x8e\xa2\xa1\xa1");
  EXPECT_EQ(Convert("\x8e\xa2\xa1\xa1", 10, 9), "\xc9\x40");
  // Half-width katakana: 2 bytes each in EUC-JP, within 3n + 1.
  EXPECT_EQ(Convert("\xb6\xb6\xb6", 5, 4), "\x8e\xb6\x8e\xb6\x8e\xb6");
}

TEST(ConvertCharset, JisStaysWithinThreeNPlusOne) {
  // Short two-byte runs between single bytes need 9 bytes for 2: the text is cut at a character
  // boundary, the two-byte mode closed, and the cut reported.
  std::string sjis;
  for (int i = 0; i < 20; ++i) sjis += "a\xb6";
  bool ok = true;
  const std::string jis = Convert(sjis, 5, 3, &ok);
  EXPECT_FALSE(ok);
  EXPECT_LE(jis.size(), 3 * sjis.size());
  const size_t lastEscape = jis.rfind('\x1b');
  ASSERT_NE(lastEscape, std::string::npos);
  EXPECT_EQ(jis.substr(lastEscape, 3), "\x1b(J");  // the two-byte mode is closed
  // What was written is a prefix of the whole conversion, cut after a closing escape.
  std::vector<char> full(5 * sjis.size() + 4);
  ConvertSjisToJis(sjis.c_str(), full.data());
  const std::string whole = full.data();
  EXPECT_EQ(whole.compare(0, lastEscape, jis, 0, lastEscape), 0);
  const std::string fits = "\x88\x9f\x88\x9f\x88\x9f";
  EXPECT_EQ(Convert(fits, 5, 3, &ok), "\x1b$B\x30\x21\x30\x21\x30\x21\x1b(J");
  EXPECT_TRUE(ok);
}

// A conversion into a given capacity tells a text that needs more room from one that cannot be
// converted, on every kind of converter, and never writes past the capacity.
TEST(ConvertCharset, IntoACapacityToldApartFromFailures) {
  using zq::charset::Converted;
  struct Case {
    const char *name;
    std::string in;
    int from, to;
    size_t capacity;
    Converted outcome;
    std::string out;  // when done
  };
  const Case cases[] = {
      {"ICU, fits", "\xe9\x80", 0, 65, 6, Converted::Done, "\xc3\xa9\xe2\x82\xac"},
      {"ICU, one short", "\xe9\x80", 0, 65, 5, Converted::Overflow, ""},
      {"ICU from UTF-8, one short", "\xc3\xa9\xc3\xa9", 65, 0, 2, Converted::Overflow, ""},
      {"copy, one short", "abc", 7, 7, 3, Converted::Overflow, ""},
      {"copy, fits", "abc", 7, 7, 4, Converted::Done, "abc"},
      {"narrow, copied", "abc", 0, 14, 4, Converted::Done, "abc"},
      {"built-in JIS, fits", "\x88\x9f", 5, 3, 9, Converted::Done, "\x1b$B\x30\x21\x1b(J"},
      {"built-in JIS, one short", "\x88\x9f", 5, 3, 8, Converted::Overflow, ""},
      {"through Shift_JIS, one short", "\xe4\xba\x9c", 65, 4, 2, Converted::Overflow, ""},
      {"not valid in its charset", "\xff\xfe", 65, 0, 64, Converted::Failed, ""},
      {"not bytes", "abc", 65, 64, 64, Converted::Failed, ""},
      {"no room at all", "abc", 65, 0, 0, Converted::Failed, ""},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<char> buf(k.capacity + 8, '\x7e');
    size_t length = 0;
    EXPECT_EQ(zq::charset::ConvertValidText(k.in.c_str(), k.in.size(), k.from, buf.data(),
                                            k.capacity, k.to, &length),
              k.outcome);
    for (size_t i = k.capacity; i < buf.size(); ++i) EXPECT_EQ(buf[i], '\x7e') << "written past";
    if (k.outcome == Converted::Done) {
      EXPECT_EQ(std::string(buf.data()), k.out);
      EXPECT_EQ(length, k.out.size());
    }
  }
}

// Text of every JIS X 0208 character of row 16 on (kanji), with ASCII, as UTF-8.
std::string KanjiUtf8(size_t minBytes) {
  std::string euc;
  for (int row = 0x30; row <= 0x4F && euc.size() < minBytes; ++row) {
    for (int cell = 0x21; cell <= 0x7E; ++cell) {
      const std::string ch{char(row | 0x80), char(cell | 0x80)};
      if (IcuConvert(ch, "EUC-JP", "UTF-8", true) == "!") continue;
      euc += ch;
      if (cell % 13 == 0) euc += "ab";
    }
  }
  return IcuConvert(euc, "EUC-JP", "UTF-8");
}

TEST(ConvertCharset, Utf8AndEucJpThroughShiftJisInChunks) {
  const std::string utf8 = KanjiUtf8(7000);  // ~10,000 bytes of UTF-8: three chunks
  ASSERT_GT(utf8.size(), 8192u);
  const std::string euc = Convert(utf8, 65, 4);
  EXPECT_TRUE(euc == IcuConvert(utf8, "UTF-8", "EUC-JP"));
  EXPECT_TRUE(Convert(euc, 4, 65) == utf8);
  // Chunks end on character boundaries: one 4095-byte chunk would end inside a character here.
  std::string shifted = "a" + utf8;
  EXPECT_TRUE(Convert(shifted, 65, 4) == "a" + euc);
  // A JIS X 0212 character of EUC-JP (0x8F and two bytes) becomes a substitute, and the text
  // after it survives.
  const std::string out = Convert("x\x8f\xb0\xa1yz", 4, 65);
  EXPECT_EQ(out, "x\xe3\x80\x93yz");
  // What Shift_JIS cannot hold becomes the same substitute, not ICU's 0xFC 0xFC.
  EXPECT_EQ(Convert("e\xcc\x81", 65, 4), "e\xa2\xae");
  // Invalid bytes become the substitute too, also where they make most of a short text: the
  // Shift_JIS step then holds more bytes than the source, but the EUC-JP text still fits.
  const struct {
    const char *utf8, *euc;
  } invalid[] = {
      {"\xff", "\xa2\xae"}, {"\xc0\xaf", "\xa2\xae\xa2\xae"}, {"a\x80\x80", "a\xa2\xae\xa2\xae"}};
  for (const auto &c : invalid) {
    bool ok = false;
    EXPECT_EQ(Convert(c.utf8, 65, 4, &ok), c.euc) << c.utf8;
    EXPECT_TRUE(ok) << c.utf8;
  }
  // So in the last chunk of a longer text, where the substitutes outgrow the work buffer.
  const std::string garbage = "a" + std::string(3000, '\xff');
  std::string getas = "a";
  for (int i = 0; i < 3000; ++i) getas += "\xa2\xae";
  EXPECT_TRUE(Convert(garbage, 65, 4) == getas);
  // An invalid byte in a long text does not end the conversion.
  std::string broken = utf8.substr(0, 5000);
  broken[100] = '\xff';
  const std::string converted = Convert(broken, 65, 4);
  EXPECT_GT(converted.size(), 3000u);
}

TEST(ConvertCharset, ByNameAndFromCurrent) {
  char dst[64];
  EXPECT_EQ(ConvertCharsetByName("\xe9", nullptr, dst, "UTF-8"), nullptr);
  EXPECT_EQ(ConvertCharsetByName("\xe9", "windows-1252", dst, "UTF-8"), dst);
  EXPECT_STREQ(dst, "\xc3\xa9");
  EXPECT_EQ(ConvertCharsetByName("\xe9", "no such", dst, "utf8"), dst);  // unknown names are 0
  EXPECT_STREQ(dst, "\xc3\xa9");
  SetCurrentCharset(65);
  EXPECT_EQ(ConvertFromCurrent(nullptr, "a", 0), 0);
  EXPECT_EQ(ConvertFromCurrent(dst, "\xc3\xa9", 0), 1);
  EXPECT_STREQ(dst, "\xe9");
  // A conversion that fails writes the empty text and says so.
  EXPECT_EQ(ConvertFromCurrent(dst, "abc", 64), 0);
  EXPECT_STREQ(dst, "");
  EXPECT_EQ(ConvertFromCurrent(dst, "abc", 66), 0);
  EXPECT_STREQ(dst, "");
  EXPECT_EQ(ConvertEucJpToShiftJis("\xb0\xa1", dst), dst);
  EXPECT_STREQ(dst, "\xb0\xa1");  // not a Japanese process charset: copied
  SetCurrentCharset(4);
  EXPECT_STREQ(ConvertEucJpToShiftJis("\xb0\xa1", dst), "\x88\x9f");
  EXPECT_STREQ(ConvertShiftJisToEucJp("\x88\x9f", dst), "\xb0\xa1");
  EXPECT_EQ(ConvertShiftJisToEucJp(nullptr, dst), nullptr);
}

TEST(ConvertedLengths, Utf8Process) {
  SetCurrentCharset(65);
  const std::string text =
      "\xe4\xba\x9c"
      "a\xef\xbd\xb6";  // kanji, a, half-width ka
  EXPECT_EQ(ConvertedLength(65, 4, text.c_str()), 2 + 1 + 2);
  EXPECT_EQ(LengthInCharset(5, text.c_str()), 5);  // measured as EUC-JP
  EXPECT_EQ(ByteLengthInCharset(65, text.c_str()), int(text.size()));
  EXPECT_EQ(ByteLengthInCharset(0, "\xc3\xa9"), 1);
  EXPECT_EQ(LengthInCharset(0, nullptr), 0);
  zq::test::ForEachAllocationFailure([&] {
    const int n = ConvertedLength(65, 4, text.c_str());
    EXPECT_EQ(n, zq::test::InjectedFailure() ? -1 : 5);
  });
}

TEST(ConvertedLengths, ShiftJisProcess) {
  SetCurrentCharset(5);
  EXPECT_EQ(CharsetStorageLength("\xb6\xb6"
                                 "a"),
            5);  // half-width katakana count twice
  EXPECT_EQ(LengthInCharset(4,
                            "\xb6\xb6"
                            "a"),
            5);
  EXPECT_EQ(ByteLengthInCharset(4,
                                "\xb6\xb6"
                                "a"),
            3);
  EXPECT_EQ(CharsetStorageLength(nullptr), 0);
  // The sum is taken over the EUC-JP form of the text.
  EXPECT_EQ(CharsetTextByteSum("\x88\x9f"), 0xB0 + 0xA1);
  EXPECT_EQ(CharsetTextByteSum(""), 0);
  zq::test::ForEachAllocationFailure([] {
    const int sum = CharsetTextByteSum("\x88\x9f");
    EXPECT_EQ(sum, zq::test::InjectedFailure() ? -1 : 0xB0 + 0xA1);
  });
}

TEST(ConvertedLengths, SingleByteSum) {
  SetCurrentCharset(0);
  EXPECT_EQ(CharsetTextByteSum("\xff\x01"), 0x100);
  EXPECT_EQ(CharsetStorageLength("\xb6\xb6"), 2);
}

}  // namespace
