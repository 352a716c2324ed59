// The built-in CJK converters, the length functions, the detector and the recoders.
#include <gtest/gtest.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "charset/charset.h"
#include "icu_support.h"
#include "support/alloc_fault.h"

namespace {

using zq::test::IcuConvert;

using Converter = char *(*)(const char *, char *);

// Runs a converter into a buffer of the documented worst case, with a guard after it.
std::string Apply(Converter f, const std::string &in, size_t perByte, size_t plus) {
  // The bound counts the terminator too. One half-width katakana byte turned into JIS gives a
  // three-byte escape, two code bytes, another three-byte escape and the NUL: 9 bytes, exactly 1 *
  // 5 + 4. The 16 extra bytes keep a small overrun inside the vector, where the length check
  // reports it.
  std::vector<char> buf(in.size() * perByte + plus + 16, '\x7f');
  EXPECT_EQ(f(in.c_str(), buf.data()), buf.data());
  const size_t len = std::strlen(buf.data());
  EXPECT_LE(len + 1, in.size() * perByte + plus) << "worst case exceeded";
  return std::string(buf.data(), len);
}

// Reads the bytes as unsigned char: a signed char of 0x88 would be widened and print as FFFFFF88.
// The four bytes of b hold two digits, the space and the NUL.
std::string Hex(const std::string &s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  return out;
}

// perByte and plus give the largest output, terminator included, as in.size() * perByte + plus;
// Apply sizes its buffer by them and fails a result that goes beyond.
struct Case {
  Converter f;
  size_t perByte, plus;
  std::string in, out;
};

TEST(Japanese, ConvertersByteExact) {
  const std::string esc = "\x1b";
  // Expected bytes follow one character through the encodings: Shift_JIS 88 9F is JIS 30 21, and
  // EUC-JP sets the high bit of both bytes, B0 A1. Literals are split before letters such as "ab"
  // because a hex escape would take them in as further digits.
  const std::vector<Case> cases = {
      {ConvertSjisToEuc, 2, 1, "\x88\x9f", "\xb0\xa1"},
      {ConvertSjisToJis, 5, 4, "\x88\x9f", esc + "$B\x30\x21" + esc + "(J"},
      // half-width ka and voiced mark stay two full-width characters
      {ConvertSjisToJis, 5, 4, "\xb6\xde", esc + "$B\x25\x2b\x21\x2b" + esc + "(J"},
      {ConvertSjisToJis, 5, 4, "a\x88\x9f\nb", "a" + esc + "$B\x30\x21" + esc + "(J\nb"},
      {ConvertSjisToEuc, 2, 1, "a\xb6z", "a\x8e\xb6z"},
      {ConvertSjisToEuc, 2, 1, "\x88\x20", "\x88\x20"},  // trail out of range: copied
      {ConvertSjisToEuc, 2, 1, "ab\x88", "ab\x88"},      // lead as the last byte
      {ConvertEucToSjis, 1, 1, "\xb0\xa1", "\x88\x9f"},
      {ConvertEucToSjis, 1, 1, "\x8e\xb6", "\xb6"},
      {ConvertEucToSjis, 1, 1, "\x8e\x41", "\x8e\x41"},
      // a JIS X 0212 character becomes the geta mark and the text after it survives
      {ConvertEucToSjis, 1, 1, "\x8f\xb0\xa1xy",
       "\x81\xac"
       "xy"},
      {ConvertEucToSjis, 1, 1, "\xb0", "\xb0"},
      {ConvertEucToJis, 5, 4, "\xb0\xa1", esc + "$B\x30\x21" + esc + "(J"},
      {ConvertEucToJis, 5, 4, "\x8e\xb6", esc + "$B\x25\x2b" + esc + "(J"},
      // a two-byte run ended by a line end without a closing escape
      {ConvertJisToSjis, 1, 1, esc + "$B\x30\x21\r\nab", "\x88\x9f\r\nab"},
      {ConvertJisToEuc, 1, 1, esc + "$B\x30\x21\x30\x21\nab", "\xb0\xa1\xb0\xa1\nab"},
      {ConvertJisToEuc, 1, 1, esc + "$B\x30\x21" + esc + "(Bab",
       "\xb0\xa1"
       "ab"},
      {ConvertJisToEuc, 1, 1, esc + "K\x30\x21" + esc + "Hx", "\xb0\xa1x"},
      {ConvertJisToEuc, 1, 1, "ab" + esc, "ab"},         // escape as the last byte
      {ConvertJisToEuc, 1, 1, esc + "$", ""},            // cut escape sequence
      {ConvertJisToSjis, 1, 1, esc + "$B\x30", "\x30"},  // lone byte of a pair
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Hex(Apply(c.f, c.in, c.perByte, c.plus)), Hex(c.out)) << Hex(c.in);
  }
}

// Both functions rewrite the pair in place, so the second call starts from the result of the
// first. Each Shift_JIS lead covers two JIS rows: 88 gives rows 2F and 30, and a trail from 9F up
// picks the second, with 9F as its first cell, 21.
TEST(Japanese, PairArithmetic) {
  unsigned char p[2] = {0x88, 0x9f};
  SjisToJisCode(p);
  EXPECT_EQ(p[0], 0x30);
  EXPECT_EQ(p[1], 0x21);
  JisToSjisCode(p);
  EXPECT_EQ(p[0], 0x88);
  EXPECT_EQ(p[1], 0x9f);
}

TEST(Japanese, HalfWidthKatakanaAgreesWithIcu) {
  // Each half-width katakana becomes the full-width character of Unicode's compatibility mapping
  // (NFKC); the voiced marks, which NFKC makes combining, become the spacing marks U+309B, U+309C.
  UErrorCode err = U_ZERO_ERROR;
  const UNormalizer2 *nfkc = unorm2_getNFKCInstance(&err);
  ASSERT_TRUE(U_SUCCESS(err));
  for (int b = 0xA1; b <= 0xDF; ++b) {
    const std::string half(1, char(b));
    // EUC-JP keeps the character half-width, as 8E and the byte itself, so only the JIS output
    // below can show the full-width form.
    ASSERT_EQ(Apply(ConvertSjisToEuc, half, 2, 1).size(), 2u);
    const std::string jis = Apply(ConvertSjisToJis, half, 5, 4);
    const std::string full = IcuConvert(jis, "ISO-2022-JP", "UTF-16BE");
    ASSERT_EQ(full.size(), 2u) << b;
    // The casts to unsigned char keep a byte of 0x80 or more from being sign-extended and spoiling
    // the high half of the code unit.
    const UChar got = UChar((unsigned char)full[0] << 8 | (unsigned char)full[1]);
    const std::string hw = IcuConvert(half, "Shift_JIS", "UTF-16BE");
    const UChar src = UChar((unsigned char)hw[0] << 8 | (unsigned char)hw[1]);
    UChar want[4];
    // The length must be 1 for the voiced marks as well, since only want[0] is replaced and
    // compared below.
    const int32_t n = unorm2_normalize(nfkc, &src, 1, want, 4, &err);
    ASSERT_TRUE(U_SUCCESS(err));
    ASSERT_EQ(n, 1);
    if (b == 0xDE) want[0] = 0x309B;
    if (b == 0xDF) want[0] = 0x309C;
    EXPECT_EQ(got, want[0]) << b;
  }
}

// Every JIS X 0208 character of the standard rows, each followed by an ASCII letter and, now and
// then, a line end, as EUC-JP.
std::string StandardJisText() {
  std::string euc;
  int n = 0;
  for (int row = 0x21; row <= 0x74; ++row) {
    // Rows 29 to 2F hold no standard characters, and leaving them out keeps vendor extensions in
    // ICU's tables from entering the text.
    if (row > 0x28 && row < 0x30) continue;
    for (int cell = 0x21; cell <= 0x7E; ++cell) {
      const std::string ch{char(row | 0x80), char(cell | 0x80)};
      // A real UTF-16BE result has at least two bytes, so the one-byte "!" can only mean that the
      // cell has no character.
      if (IcuConvert(ch, "EUC-JP", "UTF-16BE", true) == "!") continue;
      euc += ch;
      // A letter follows every seventh character and a line end every fiftieth, so the JIS
      // converters must leave and re-enter two-byte mode many times, both within a line and at its
      // end. At 350 both are added, the letter first.
      if (++n % 7 == 0) euc += "x";
      if (n % 50 == 0) euc += "\n";
    }
  }
  return euc;
}

TEST(Japanese, RoundTripsAgainstIcu) {
  const std::string euc = StandardJisText();
  // Guards against an empty pass: if the filter dropped nearly every cell, the comparisons below
  // would still agree.
  ASSERT_GT(euc.size(), 10000u);
  const std::string sjis = Apply(ConvertEucToSjis, euc, 1, 1);
  EXPECT_EQ(sjis, IcuConvert(euc, "EUC-JP", "Shift_JIS"));
  EXPECT_EQ(Apply(ConvertSjisToEuc, sjis, 2, 1), euc);
  const std::string jis = Apply(ConvertEucToJis, euc, 5, 4);
  EXPECT_EQ(Apply(ConvertSjisToJis, sjis, 5, 4), jis);
  // Compared as decoded text, not as bytes, because ISO-2022-JP lets the same text be written with
  // different escape sequences.
  EXPECT_EQ(IcuConvert(jis, "ISO-2022-JP", "UTF-8"), IcuConvert(euc, "EUC-JP", "UTF-8"));
  // Feeds the JIS readers with escapes they did not get from ConvertEucToJis, so a mistake shared
  // by this library's writer and readers cannot cancel out.
  const std::string icuJis = IcuConvert(euc, "EUC-JP", "ISO-2022-JP");
  EXPECT_EQ(Apply(ConvertJisToEuc, icuJis, 1, 1), euc);
  EXPECT_EQ(Apply(ConvertJisToSjis, icuJis, 1, 1), sjis);
  // The length functions must give the converted size without the terminator.
  EXPECT_EQ(SjisToEucLength(sjis.c_str()), int(euc.size()));
  EXPECT_EQ(EucToSjisLength(euc.c_str()), int(sjis.size()));
}

TEST(Japanese, LengthsOfKatakanaAndSupplementary) {
  EXPECT_EQ(SjisToEucLength("a\xb6\x88\x9f"), 5);
  // The terms are the kana, which loses its 8E; the 8E 41 that is copied as it stands; the JIS X
  // 0212 character, which shrinks to the two-byte geta mark; and the letter.
  EXPECT_EQ(EucToSjisLength("\x8e\xb6\x8e\x41\x8f\xb0\xa1z"), 1 + 2 + 2 + 1);
  EXPECT_TRUE(IsSjisSingleByte(0xB6));
  EXPECT_TRUE(IsSjisSingleByte('a'));
  EXPECT_FALSE(IsSjisSingleByte(0x88));
  // The lead byte alone decides, even though the text ends right after it.
  EXPECT_EQ(EucJpCharLength("\x8f"), 3);
  EXPECT_EQ(SjisCharLength("\xb6"), 1);
  EXPECT_EQ(SjisCharLength(""), 0);
}

// The Big5 rows of plane 1 in the published range table: Big5 first, last, CNS first.
struct Row {
  // last is inclusive. Codes within a row run in step on both sides, counted in valid cells and
  // not as plain numbers.
  unsigned first, last, cns;
};
// Single-code rows mark places where the two orders cross: A1F6 goes to 2258 and A1F7 to 2257,
// between ranges that otherwise run on.
const Row kPlane1Rows[] = {
    {0xA140, 0xA1F5, 0x2121}, {0xA1F6, 0xA1F6, 0x2258}, {0xA1F7, 0xA1F7, 0x2257},
    {0xA1F8, 0xA2AE, 0x2259}, {0xA2AF, 0xA3BF, 0x2421}, {0xA3C0, 0xA3E0, 0x4221},
    {0xA440, 0xACFD, 0x4421}, {0xACFE, 0xACFE, 0x5753}, {0xAD40, 0xAFCF, 0x5323},
    {0xAFD0, 0xBBC7, 0x5754}, {0xBBC8, 0xBE51, 0x6B51}, {0xBE52, 0xBE52, 0x6B50},
    {0xBE53, 0xC1AA, 0x6F5C}, {0xC1AB, 0xC2CA, 0x7536}, {0xC2CB, 0xC2CB, 0x7535},
    {0xC2CC, 0xC360, 0x7737}, {0xC361, 0xC3B8, 0x782E}, {0xC3B9, 0xC3B9, 0x7865},
    {0xC3BA, 0xC3BA, 0x7864}, {0xC3BB, 0xC455, 0x7866}, {0xC456, 0xC456, 0x782D},
    {0xC457, 0xC67E, 0x7962}, {0xC94A, 0xC94A, 0x4442},
};

// Numbers the codes without gaps: each lead has 157 cells, 63 with trails 40 to 7E and 94 with
// trails A1 to FE. A1F6 is 0 * 157 + 63 + 85 = 148. A trail outside both ranges gives -1; the lead
// is not checked, so callers must pass one of at least A1.
int Big5Index(unsigned code) {
  const unsigned lead = code >> 8, trail = code & 0xFF;
  if (trail >= 0x40 && trail <= 0x7E) return int((lead - 0xA1) * 157 + trail - 0x40);
  if (trail >= 0xA1 && trail <= 0xFE) return int((lead - 0xA1) * 157 + 63 + trail - 0xA1);
  return -1;
}

TEST(Big5, PlaneOneRowsOfTheRangeTable) {
  int checked = 0, unmapped = 0, differ = 0;
  for (const Row &r : kPlane1Rows) {
    const int first = Big5Index(r.first), last = Big5Index(r.last);
    ASSERT_GE(first, 0);
    // The same gapless numbering for CNS, with 94 cells to a row: 2257 is 1 * 94 + 54 = 148.
    const int cnsFirst = int(((r.cns >> 8) - 0x21) * 94 + (r.cns & 0xFF) - 0x21);
    for (int i = first; i <= last; ++i) {
      // Undoes Big5Index. Cell 63 would fall on 7F, so 0x22 is added from there on to jump to A1;
      // index 148 gives D4 + 22 = F6.
      const int cell = i % 157;
      const std::string big5{char(i / 157 + 0xA1),
                             char(cell + 0x40 + (cell + 0x40 >= 0x7F ? 0x22 : 0))};
      const int cns = cnsFirst + i - first;
      // Plane 1 in EUC-TW is the CNS code with both high bits set: 148 gives row A2 and cell D7.
      const std::string want{char(cns / 94 + 0xA1), char(cns % 94 + 0xA1)};
      const std::string got = Apply(ConvertBig5ToEucTw, big5, 2, 1);
      if (got == "??") {
        ++unmapped;
        continue;
      }
      ++checked;
      if (got != want) {
        ++differ;
      }
      // Also required of the codes that differ from the table: whatever was written must lead back
      // to the same Big5 code.
      EXPECT_EQ(Hex(Apply(ConvertEucTwToBig5, got, 1, 1)), Hex(big5));
    }
  }
  // ICU's tables leave a few codes of these rows out and map three elsewhere (A158, A2CD, C255).
  EXPECT_GT(checked, 5000);
  // The counts allow for the known gaps in the tables, while the lower bound on checked stops a
  // converter that maps almost nothing from passing.
  EXPECT_LT(unmapped, 50);
  EXPECT_LE(differ, 3);
}

TEST(Big5, EdgeCases) {
  const std::vector<Case> cases = {
      {ConvertBig5ToEucTw, 2, 1, "\xa1\xf6\xa1\xf7", "\xa2\xd8\xa2\xd7"},
      {ConvertBig5ToEucTw, 2, 1, "\xc9\x40", "\x8e\xa2\xa1\xa1"},
      {ConvertBig5ToEucTw, 2, 1, "a\xa1\x30z", "a??z"},  // no Big5 index
      {ConvertBig5ToEucTw, 2, 1, "a\xa1", "a?"},         // cut pair
      {ConvertEucTwToBig5, 1, 1, "\x8e\xa2\xa1\xa1", "\xc9\x40"},
      {ConvertEucTwToBig5, 1, 1, "\xa2\xd8x\xa2\xd7", "\xa1\xf6x\xa1\xf7"},
      {ConvertEucTwToBig5, 1, 1, "\x8e\xa2\xa1", "\x8e\xa1\xc0"},  // no four-byte form
      {ConvertEucTwToBig5, 1, 1, "\x8e\xaf\xa1\xa1", "??"},  // a plane without Big5 characters
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Hex(Apply(c.f, c.in, c.perByte, c.plus)), Hex(c.out)) << Hex(c.in);
  }
  // Room for the two code bytes only, as no terminator is expected. They do not tell the plane: C9
  // 40 is 8E A2 A1 A1 in EUC-TW, on plane 2, and yields just A1 A1.
  char out[2];
  EXPECT_EQ(Big5CharToCns("\xc9\x40", out), 0);
  EXPECT_EQ(Hex(std::string(out, 2)), Hex("\xa1\xa1"));
  EXPECT_EQ(Big5CharToCns("\xa1\x30", out), -1);
  EXPECT_EQ(Big5ToEucTwLength("a\xc9\x40\xa4\x40"), 1 + 4 + 2);
  EXPECT_EQ(EucTwToBig5Length("a\x8e\xa2\xa1\xa1\xc4\xa1"), 1 + 2 + 2);
  zq::test::ForEachAllocationFailure([] {
    // The length function allocates, and 0 is its answer when that fails; otherwise it is 1 for
    // the letter and 4 for a plane 2 character.
    const int n = Big5ToEucTwLength("a\xc9\x40");
    EXPECT_EQ(n, zq::test::InjectedFailure() ? 0 : 5);
  });
}

TEST(Big5, RoundTripsAgainstIcu) {
  std::string big5;
  int higher = 0;
  for (int i = 0; i < 94 * 157; ++i) {
    const int cell = i % 157;
    const std::string ch{char(i / 157 + 0xA1),
                         char(cell + 0x40 + (cell + 0x40 >= 0x7F ? 0x22 : 0))};
    const std::string u = IcuConvert(ch, "Big5", "UTF-16BE", true);
    // High bytes E0 to F8 are the private use area, where mappings are a matter of convention. The
    // size test spares surrogate pairs, which take four bytes.
    if (u == "!" || (u.size() == 2 && (unsigned char)u[0] >= 0xE0 && (unsigned char)u[0] <= 0xF8))
      continue;
    const std::string tw = IcuConvert(ch, "Big5", "EUC-TW", true);
    // Drops codes that ICU itself does not bring back, such as one of two Big5 codes for the same
    // character; the final round trip could not hold for them.
    if (tw == "!" || IcuConvert(tw, "EUC-TW", "Big5", true) != ch) continue;
    // The converters know CNS planes 1 to 4; ICU puts a few characters on higher planes.
    if (tw.size() == 4 && (unsigned char)tw[1] > 0xA4) {
      ++higher;
      continue;
    }
    big5 += ch;
    // Letters in between make the converters step over single bytes, so pairs do not all start at
    // even offsets.
    if (i % 9 == 0) big5 += "a";
  }
  ASSERT_GT(big5.size(), 26000u);
  EXPECT_LT(higher, 40);
  const std::string tw = Apply(ConvertBig5ToEucTw, big5, 2, 1);
  const std::string icu = IcuConvert(big5, "Big5", "EUC-TW");
  // The form with both ends copes with results of unequal length. The message then shows a few
  // bytes from the first difference instead of two texts of many thousand bytes.
  const auto diff = std::mismatch(tw.begin(), tw.end(), icu.begin(), icu.end());
  EXPECT_TRUE(tw == icu) << "first difference at " << (diff.first - tw.begin()) << ": "
                         << Hex(std::string(diff.first, std::min(diff.first + 8, tw.end())))
                         << " / "
                         << Hex(std::string(diff.second, std::min(diff.second + 8, icu.end())));
  EXPECT_TRUE(Apply(ConvertEucTwToBig5, tw, 1, 1) == big5);
}

struct LenCase {
  int (*f)(const char *, int);
  std::string text;
  int n, want;
};

TEST(LengthFunctions, Table) {
  // Results follow one pattern. 0 means empty text or n of 0, -1 means bytes that form no
  // character, and a length greater than n means a character cut by the limit. Bytes beyond n are
  // not judged: A1 41 is -1 with n 2, but 2 with n 1.
  const std::vector<LenCase> cases = {
      {MbLenEucJp, "\x8f\xa1", 2, 3},
      {MbLenEucJp, "\xa1\x41", 2, -1},
      {MbLenEucJp, "\xa1\x41", 1, 2},
      {MbLenEucJp, "\x8e\xe0", 2, -1},
      {MbLenEucJp, "\x8e\xb6", 2, 2},
      {MbLenEucJp, "\x8f\xa1\xa1", 3, 3},
      {MbLenEucJp, "\xff", 2, -1},
      {MbLenEucJp, "a", 2, 1},
      {MbLenEucJp, "", 2, 0},
      {MbLenEucJp, "\xa1\xa1", 0, 0},
      {MbLenEucJp, "\xa1", 5, -1},  // the NUL is no trail byte
      {MbLenShiftJis, "\x88\x9f", 2, 2},
      {MbLenShiftJis, "\xb6", 2, 1},
      {MbLenShiftJis, "\x88\x3f", 2, -1},
      {MbLenShiftJis, "\xa0", 2, -1},
      {MbLenShiftJis, "\xf0\x40", 2, -1},
      {MbLenGb2312, "\xb0\xa1", 2, 2},
      {MbLenGb2312, "\xb0\x41", 2, -1},
      {MbLenEucCn, "\xb0\xa1", 1, 2},
      {MbLenBig5, "\xa4\x40", 2, 2},
      {MbLenBig5, "\xa4\x7f", 2, -1},
      {MbLenBig5, "\x80\x40", 2, -1},
      {MbLenEucTw, "\x8e\xa2\xa1\xa1", 4, 4},
      {MbLenEucTw, "\x8e\xa1\xa1\xa1", 4, -1},
      {MbLenEucTw, "\x8e\xa2", 2, 4},
      {MbLenEucTw, "\xc4\xa1", 2, 2},
      {MbLenUhc, "\x81\x41", 2, 2},
      {MbLenUhc, "\x81\x5b", 2, -1},
      {MbLenUhc, "\x81\x61", 2, 2},
      {MbLenJohab, "\x84\x41", 2, 2},
      {MbLenJohab, "\xd4\x41", 2, -1},
      {MbLenJohab, "\xd8\x7e", 2, 2},
      {MbLenEucKr, "\xb0\xa1", 2, 2},
      {MbLenEucKr, "\xb0\xa0", 2, -1},
  };
  for (const LenCase &c : cases) {
    EXPECT_EQ(c.f(c.text.c_str(), c.n), c.want) << Hex(c.text) << " n=" << c.n;
  }
  EXPECT_EQ(MbLenEucJp(nullptr, 3), 0);
}

int Detect(const std::string &bytes) {
  // fmemopen wants a non-const pointer, but mode "r" never writes through it. The explicit size
  // makes the stream end with the last byte of the string, without its NUL.
  FILE *f = fmemopen(const_cast<char *>(bytes.data()), bytes.size(), "r");
  const int v = DetectJapaneseEncoding(f);
  fclose(f);
  return v;
}

TEST(Detector, Verdicts) {
  // 3 stands for JIS escapes, 4 for EUC-JP, 5 for Shift_JIS, 6 for bytes that fit both, and 0 for
  // no evidence. B0 B0 may be one EUC character or two half-width kana, hence 6. After B0 E0 E0,
  // an 81 fits only Shift_JIS and an FD only EUC.
  const struct {
    std::string bytes;
    int want;
  } cases[] = {
      {"plain ascii text\n", 0},
      {"ab\x1b$B\x30\x21\x1b(J", 3},
      {"\x1b$@", 3},
      {"\x1bK", 3},
      {"\x88\x9f", 5},
      {"\x8e\x41", 5},
      {"\x8e\xb6", 6},
      {"\x8e\xb6\xf0", 4},  // undecided, then an EUC-only lead byte
      {"\xf5\xa1", 4},
      {"\xb0\xf5", 4},
      {"\xb0\xb0", 6},
      {"\xb0\xe0\xe0\x81", 5},
      {"\xb0\xe0\xe0\xfd", 4},
      {"\xb0\xe0\x30", 6},
      {"\xb0"
       "a",
       5},
      {"\xb0", 5},
      {"\xe0\x40", 5},
      {"\xe0\xfd", 4},
      {"\xe0\xa1", 6},
      {"", 0},
  };
  for (const auto &c : cases) EXPECT_EQ(Detect(c.bytes), c.want) << Hex(c.bytes);
  EXPECT_EQ(DetectJapaneseEncoding(nullptr), 0);
}

TEST(Recoders, AgainstIcuAndBack) {
  std::string all;
  // Starts at 1 because a 0 would end the string; byte b therefore stands at index b - 1 in every
  // result below.
  for (int b = 1; b < 256; ++b) all += char(b);
  const struct {
    Converter there, back;
    const char *from, *to;
    int lo, hi;
    std::vector<int> lacking;
  } recoders[] = {
      {Cp1251ToIso88595,
       Iso88595ToCp1251,
       "windows-1251",
       "iso-8859-5",
       0x80,
       0xFF,
       {0xA4, 0xA6, 0xA9, 0xAB, 0xAC, 0xAE, 0xB0, 0xB1, 0xB4, 0xB5, 0xB6, 0xB7, 0xBB, 0xA5}},
      {Cp1250ToIso88592,
       Iso88592ToCp1250,
       "windows-1250",
       "iso-8859-2",
       0x80,
       0xBF,
       {0xA6, 0xA9, 0xAB, 0xAC, 0xAE, 0xB1, 0xB5, 0xB6, 0xB7, 0xBB}},
  };
  for (const auto &r : recoders) {
    const std::string there = Apply(r.there, all, 1, 1);
    // Must stop the test on failure, since the loops index there by byte value.
    ASSERT_EQ(there.size(), all.size());
    for (int b = 1; b < 256; ++b) {
      const std::string in(1, char(b)), out(1, there[size_t(b - 1)]);
      const auto lack = std::find(r.lacking.begin(), r.lacking.end(), b);
      if (lack != r.lacking.end()) {
        // The order of lacking matters: a byte without a counterpart becomes its position in the
        // list plus 1. For windows-1251, A4 gives 1 and A5, listed last, gives 14.
        EXPECT_EQ(int((unsigned char)out[0]), int(lack - r.lacking.begin()) + 1) << b;
      } else if (b >= r.lo && b <= r.hi && IcuConvert(in, r.from, r.to, true) != "!") {
        EXPECT_EQ(Hex(out), Hex(IcuConvert(in, r.from, r.to, true))) << r.from << " " << b;
      } else {
        EXPECT_EQ(out, in) << r.from << " " << b;
      }
    }
    // Every byte that went somewhere comes back.
    const std::string back = Apply(r.back, there, 1, 1);
    // Starts at lo because the low control bytes do double duty: 1 stays 1 on the way there, yet 1
    // comes back as the first lacking byte.
    for (int b = r.lo; b <= 0xFF; ++b) {
      // Within lo to hi, an unchanged byte is passed over, as its code may also be the target of
      // another byte. Above hi nothing is recoded, so those bytes must come back as they were.
      if (there[size_t(b - 1)] != char(b) || b > r.hi) {
        EXPECT_EQ(int((unsigned char)back[size_t(b - 1)]), b) << r.from << " " << b;
      }
    }
  }
  EXPECT_EQ(Hex(Apply(Cp1250ToIso88592, "\xb9\xe8", 1, 1)), Hex("\xb1\xe8"));
}

}  // namespace
