// Multibyte searches, comparisons, case mapping, tokens and class tests. Each case runs in its own
// process and fixes the process charset with SetCurrentCharset before anything else.
#include "charset/mbstring.h"

#include <gtest/gtest.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "charset/charset.h"

namespace {

// Checks that text functions treat a multibyte character as one unit, both where a trail byte can
// equal an ASCII byte and in UTF-8, where a combining mark belongs to the letter before it. Tables
// of cases feed parameterized suites that set the charset of the case, call the functions and
// compare byte offsets, signs or whole texts. Standalone tests cover nulls, tokens, bounds and
// malformed bytes. Most functions read the charset from process state, so a test that covers
// several charsets must switch it before each group of calls. UTF-8 case folding is also compared
// with a plain reference implementation on random texts.
constexpr int kWin1252 = 0, kEucJp = 4, kSjis = 5, kBig5 = 9, kUtf8 = 65;

// Byte offset of a search result, -1 for null.
long Offset(const char *text, const char *found) {
  // The subtraction is defined only when the result points into the same text, so a caller must
  // pass the very buffer that was searched.
  return found ? found - text : -1;
}

// Shift_JIS: 表 95 5C and ソ 83 5C end in the byte of the backslash; 、 is 81 41.
const std::string kHyo = "\x95\x5C", kSo = "\x83\x5C";

// One search for a single character. The value is an int, as for strchr, so bytes above 0x7F are
// written as positive numbers such as 0xB1.
struct ChrCase {
  int charset;
  std::string text;
  int c;
  // Byte offsets, not character counts. In 95 5C, backslash, a, 83 5C, backslash, b the lone
  // backslashes sit at 2 and 6, although they are the second and fifth characters.
  long first, last;
};

class ChrSearch : public testing::TestWithParam<ChrCase> {};

// The two forward searches share one expected offset because they must agree on each case. The
// backward search has its own, which equals the first when there is a single match.
TEST_P(ChrSearch, FindsOnlyWholeCharacters) {
  const ChrCase &k = GetParam();
  SetCurrentCharset(k.charset);
  EXPECT_EQ(Offset(k.text.c_str(), CharsetStrChr(k.text.c_str(), k.c)), k.first);
  EXPECT_EQ(Offset(k.text.c_str(), CharsetFindByte(k.text.c_str(), k.c)), k.first);
  EXPECT_EQ(Offset(k.text.c_str(), CharsetStrRChr(k.text.c_str(), k.c)), k.last);
}

// Some literals are split after a hex escape because the escape takes in all the hex digits that
// follow: \x81 directly before e would be read as \x81e. Keep the split when adding cases. In the
// bytes 81 41 41 B1 the search for A must answer 2, since the 41 at offset 1 is a trail byte.
INSTANTIATE_TEST_SUITE_P(
    Charsets, ChrSearch,
    testing::Values(
        // The only 0x5C bytes are trail bytes.
        ChrCase{kSjis, kHyo + "a" + kSo, '\\', -1, -1},
        ChrCase{kSjis, kHyo + "\\a" + kSo + "\\b", '\\', 2, 6},
        // Half-width katakana B1 is a character of its own; 0x41 after a lead byte is a trail.
        ChrCase{kSjis,
                "\x81\x41"
                "A\xB1",
                'A', 2, 2},
        ChrCase{kSjis, "x\xB1y\xB1", 0xB1, 1, 3},
        // Big5: 許 B3 5C and 功 A5 5C.
        ChrCase{kBig5, "\xB3\x5C\xA5\x5C", '\\', -1, -1}, ChrCase{kBig5, "\xB3\x5C\\", '\\', 2, 2},
        // EUC-JP: ASCII never occurs inside a character; 日本 C6 FC CB DC.
        ChrCase{kEucJp, "\xC6\xFC/\xCB\xDC/", '/', 2, 5},
        // UTF-8: e with a combining acute accent is not the character e.
        ChrCase{kUtf8, "e\xCC\x81", 'e', -1, -1},
        ChrCase{kUtf8,
                "e\xCC\x81"
                "e"
                "e\xCC\x81",
                'e', 3, 3},
        ChrCase{kUtf8, "a.b.c", '.', 1, 3},
        // The terminator is found like strchr finds it.
        ChrCase{kUtf8, "ab", 0, 2, 2},
        ChrCase{kWin1252,
                "a\xE9"
                "b\xE9",
                0xE9, 1, 3}));

// FastStrChr gets its charset as a descriptor argument, so this test sets no process charset.
TEST(CharsetSearch, BytePathTakesOnlyCharactersOfTheirOwn) {
  const CharsetDescriptor *utf8 = CharsetDescriptorOf(kUtf8);
  // Five bytes: e at 0 with its mark at 1 and 2, a plain e at 3 and the dot at 4. The terminator
  // is therefore found at 5.
  const std::string text =
      "e\xCC\x81"
      "e.";
  EXPECT_EQ(Offset(text.c_str(), FastStrChr(utf8, text.c_str(), 'e')), 3);
  // The text searched here is a separate literal. Offset can still be used because the expected
  // result is null, which it handles before subtracting.
  EXPECT_EQ(Offset(text.c_str(), FastStrChr(utf8, "e\xCC\x81", 'e')), -1);
  EXPECT_EQ(Offset(text.c_str(), FastStrChr(utf8, text.c_str(), 0)), 5);
  // Outside UTF-8 the byte path is strchr itself: the trail byte of 表 is found.
  EXPECT_EQ(Offset(kHyo.c_str(), FastStrChr(CharsetDescriptorOf(kSjis), kHyo.c_str(), '\\')), 1);
  // A missing descriptor and a missing text are both answered with null.
  EXPECT_EQ(FastStrChr(nullptr, "a", 'a'), nullptr);
  EXPECT_EQ(FastStrChr(utf8, nullptr, 'a'), nullptr);
}

// One substring search with the byte offsets where the first and the last match start. Matches may
// overlap: aa in C6 FC a a a starts at 2 and again at 3.
struct StrCase {
  int charset;
  std::string haystack, needle;
  long first, last;
};

class StrSearch : public testing::TestWithParam<StrCase> {};

// The forward and backward searches run on the same pointer, so both offsets count from the same
// start.
TEST_P(StrSearch, MatchesStartAtCharacterBoundaries) {
  const StrCase &k = GetParam();
  SetCurrentCharset(k.charset);
  const char *h = k.haystack.c_str();
  EXPECT_EQ(Offset(h, CharsetStrStr(h, k.needle.c_str())), k.first);
  EXPECT_EQ(Offset(h, CharsetStrRStr(h, k.needle.c_str())), k.last);
  // The table holds byte offsets, so the index is checked just for found or not found. Empty
  // needles are left out of this check.
  if (!k.needle.empty()) {
    int index = CharsetFindCharIndex(h, k.needle.c_str());
    EXPECT_EQ(index >= 0, k.first >= 0);
  }
}

// The first case shows why the walk matters. In 95 5C 5C 5C the needle 5C 5C matches bytewise at
// 1, inside the first character, but the answer must be 2. Searching backward gives 2 as well,
// since offset 3 has one byte left.
INSTANTIATE_TEST_SUITE_P(Charsets, StrSearch,
                         testing::Values(
                             // A needle that begins with a trail-range byte walks by characters.
                             StrCase{kSjis, kHyo + "\\\\", "\\\\", 2, 2},
                             StrCase{kSjis, kHyo + "\\" + kSo + "\\", "\\", 2, 5},
                             StrCase{kSjis, kHyo + kSo, "\\", -1, -1},
                             StrCase{kSjis, "ab" + kHyo + "ab" + kHyo, "ab", 0, 4},
                             StrCase{kSjis, "\x93\xFA\x96\x7B\x93\xFA", "\x93\xFA", 0, 4},
                             // Overlapping occurrences on the byte path.
                             StrCase{kEucJp,
                                     "\xC6\xFC"
                                     "aaa",
                                     "aa", 2, 3},
                             StrCase{kEucJp, "ababa", "aba", 0, 2},
                             StrCase{kUtf8, "caf\xC3\xA9 caf\xC3\xA9", "caf\xC3\xA9", 0, 6},
                             // Null and empty needles give the haystack.
                             StrCase{kUtf8, "abc", "", 0, 0},
                             StrCase{kWin1252, "xyzxyz", "yz", 1, 4}));

// A null haystack gives null, while a null needle gives back the haystack.
TEST(CharsetSearch, NullArguments) {
  SetCurrentCharset(kSjis);
  const char *text = "abc";
  EXPECT_EQ(CharsetStrStr(nullptr, "a"), nullptr);
  // EXPECT_EQ on char pointers compares addresses, so the result must be the haystack pointer
  // itself and not merely an equal text.
  EXPECT_EQ(CharsetStrStr(text, nullptr), text);
  EXPECT_EQ(CharsetStrRStr(nullptr, "a"), nullptr);
  EXPECT_EQ(CharsetStrRStr(text, nullptr), text);
  EXPECT_EQ(CharsetStrChr(nullptr, 'a'), nullptr);
  EXPECT_EQ(CharsetStrPbrk(nullptr, "a"), nullptr);
  // A null accept set means no match, unlike a null needle above.
  EXPECT_EQ(CharsetStrPbrk(text, nullptr), nullptr);
}

// The text is 95 5C a b backslash c, six bytes, with the lone backslash at 4. Spans are counted in
// bytes, so the double-byte character adds 2.
TEST(CharsetSearch, PbrkSpanAndCSpanCompareWholeCharacters) {
  SetCurrentCharset(kSjis);
  const std::string text = kHyo + "ab\\c";
  // The backslash in the accept set does not match the trail byte of 表.
  EXPECT_EQ(Offset(text.c_str(), CharsetStrPbrk(text.c_str(), "\\")), 4);
  EXPECT_EQ(CharsetStrCSpn(text.c_str(), "\\"), 4u);
  EXPECT_EQ(CharsetStrCSpn(text.c_str(), "z"), text.size());
  // Two bytes for the double-byte character and one for a make 3; b is not in the set and stops
  // the span.
  EXPECT_EQ(CharsetStrSpn(text.c_str(), (kHyo + "a").c_str()), 3u);
  // The set holds a backslash, yet the span is 0: the first character must match as a whole, not
  // by its trail byte.
  EXPECT_EQ(CharsetStrSpn(text.c_str(), "\\ab"), 0u);

  SetCurrentCharset(kUtf8);
  const std::string u =
      "e\xCC\x81"
      "e,";
  // The e at 0 carries a combining mark and is a different character, so the first match is the
  // plain e at 3.
  EXPECT_EQ(Offset(u.c_str(), CharsetStrPbrk(u.c_str(), "e")), 3);
  EXPECT_EQ(CharsetStrCSpn(u.c_str(), ","), 4u);
  EXPECT_EQ(CharsetStrSpn(u.c_str(), "e\xCC\x81"), 4u);
}

// The second byte of the delimiter 81 41 is the letter A. Consuming the lead byte alone would make
// the second token Acd instead of cd.
TEST(CharsetTokens, DoubleByteDelimiterIsConsumedWhole) {
  SetCurrentCharset(kSjis);
  std::string text =
      "ab\x81\x41"
      "cd\x81\x41\x81\x41" +
      kHyo;
  char *save = nullptr;
  std::vector<std::string> tokens;
  // The first call passes the text and the later ones null, so that the position comes from save.
  // The same delimiter set is given each time.
  for (char *t = CharsetStrTok(text.data(), "\x81\x41", &save); t;
       t = CharsetStrTok(nullptr, "\x81\x41", &save)) {
    // The returned pointer lies inside text, so the token is copied into the vector.
    tokens.emplace_back(t);
  }
  // Two delimiters in a row produce no empty token between cd and the last one.
  EXPECT_EQ(tokens, (std::vector<std::string>{"ab", "cd", kHyo}));
  // After the last token the save pointer is null, which marks the text as used up.
  EXPECT_EQ(save, nullptr);
}

// The bytes are 95 5C x 5C 83 5C 5C 5C. A cut is allowed at offset 3 and at the last two bytes;
// the 5C at 1 and at 5 belong to characters.
TEST(CharsetTokens, BackslashDelimiterSkipsTrailBytes) {
  SetCurrentCharset(kSjis);
  std::string text = kHyo + "x\\" + kSo + "\\\\";
  std::vector<std::string> tokens;
  // This variant takes no save pointer and keeps the position itself between calls, so the loop
  // must not be interleaved with another use of it.
  for (char *t = CharsetStrTokStatic(text.data(), "\\"); t;
       t = CharsetStrTokStatic(nullptr, "\\")) {
    tokens.emplace_back(t);
  }
  EXPECT_EQ(tokens, (std::vector<std::string>{kHyo + "x", kSo}));
}

// The Big5 text ends in a lone backslash, which adds no empty token; the two backslashes in the
// EUC-JP text count as one separation.
TEST(CharsetTokens, BackslashDelimiterInBig5AndEucJp) {
  struct {
    int charset;
    std::string text;
    std::vector<std::string> tokens;
  } cases[] = {
      // Big5 許 (B3 5C) and 功 (A5 5C) end in the byte of the backslash.
      {kBig5, "\xB3\x5C\\\xA5\x5Cx\\", {"\xB3\x5C", "\xA5\x5Cx"}},
      {kEucJp, "\xC6\xFC\\\\\xCB\xDC", {"\xC6\xFC", "\xCB\xDC"}},
  };
  for (const auto &k : cases) {
    SetCurrentCharset(k.charset);
    // The cases are const and the tokenizer takes writable text, so each run works on its own
    // copy.
    std::string text = k.text;
    char *save = nullptr;
    std::vector<std::string> tokens;
    for (char *t = CharsetStrTok(text.data(), "\\", &save); t;
         t = CharsetStrTok(nullptr, "\\", &save)) {
      tokens.emplace_back(t);
    }
    EXPECT_EQ(tokens, k.tokens) << k.charset;
  }
}

// The token is returned as a range: the result points at its start and the cursor is moved to just
// past its end. No NUL is written, which is why a const text can be used.
TEST(CharsetTokens, NextTokenLeavesTextAlone) {
  SetCurrentCharset(kSjis);
  const std::string text = " " + kHyo + "a  b ";
  const char *cursor = text.c_str();
  const char *t = CharsetNextToken(&cursor, " ");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::string(t, cursor), kHyo + "a");
  t = CharsetNextToken(&cursor, " ");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::string(t, cursor), "b");
  // Only the trailing space is left, and delimiters alone give null rather than an empty token.
  EXPECT_EQ(CharsetNextToken(&cursor, " "), nullptr);
  EXPECT_EQ(text, " " + kHyo + "a  b ");
}

TEST(CharsetTokens, SingleByteUsesStrtok) {
  SetCurrentCharset(kWin1252);
  // An array and not a pointer to a literal, because strtok writes a NUL over the delimiter that
  // ends a token. The leading comma and the double comma yield no empty tokens.
  char text[] = ",a,,b";
  char *save = nullptr;
  EXPECT_STREQ(CharsetStrTok(text, ",", &save), "a");
  EXPECT_STREQ(CharsetStrTok(nullptr, ",", &save), "b");
  EXPECT_EQ(CharsetStrTok(nullptr, ",", &save), nullptr);
}

// Two texts and the exact result expected from comparing a with b: -1, 0 or 1.
struct CmpCase {
  int charset;
  std::string a, b;
  int caseCmp;
};

class CaseCompare : public testing::TestWithParam<CmpCase> {};

// Swapping the arguments must negate the result, so each case also tests the opposite order.
TEST_P(CaseCompare, OrdersCaseInsensitively) {
  const CmpCase &k = GetParam();
  SetCurrentCharset(k.charset);
  EXPECT_EQ(CharsetStrCaseCmp(k.a.c_str(), k.b.c_str()), k.caseCmp);
  EXPECT_EQ(CharsetStrCaseCmp(k.b.c_str(), k.a.c_str()), -k.caseCmp);
  // The bound lies far beyond both texts, so their ends decide. For this function just the sign is
  // compared with the table.
  int n = CharsetStrNCaseCmp(k.a.c_str(), k.b.c_str(), 0x7fffffff);
  EXPECT_EQ((n > 0) - (n < 0), k.caseCmp);
}

// In windows-1252 a sorts before B because both are folded first; the raw bytes 61 and 42 would
// give the opposite. In Shift_JIS the lead byte 95 is greater than b, 62, hence the 1.
INSTANTIATE_TEST_SUITE_P(
    Charsets, CaseCompare,
    testing::Values(CmpCase{kUtf8, "HELLO", "hello", 0},
                    // The Kelvin sign folds to k but is longer: length decides first.
                    CmpCase{kUtf8, "K", "\xE2\x84\xAA", -1},
                    CmpCase{kUtf8, "\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", 0},
                    CmpCase{kUtf8, "abc", "abd", -1}, CmpCase{kUtf8, "ab", "abc", -1},
                    // Shift_JIS folds single-byte letters only: full-width A 82 60, a 82 81.
                    CmpCase{kSjis, "ABC" + kHyo, "abc" + kHyo, 0},
                    CmpCase{kSjis, "\x82\x60", "\x82\x81", -1}, CmpCase{kSjis, "a" + kHyo, "ab", 1},
                    CmpCase{kWin1252,
                            "Stra\xC3\x9F"
                            "e",
                            "STRA\xC3\x9F"
                            "E",
                            0},
                    CmpCase{kWin1252, "a", "B", -1}));

// The bound counts bytes. The accented letter takes two, so a bound of 2 stops right after it and
// a bound of 3 reaches X against Y.
TEST(CaseCompare, BoundedByByteCount) {
  SetCurrentCharset(kUtf8);
  EXPECT_EQ(CharsetStrNCaseCmp("ABCx", "abcy", 3), 0);
  EXPECT_EQ(Utf8CaseFoldCompare("\xC3\x89X", "\xC3\xA9Y", 2), 0);
  EXPECT_EQ(Utf8CaseFoldCompare("\xC3\x89X", "\xC3\xA9Y", 3), -1);
  SetCurrentCharset(kSjis);
  // Two texts that end together within n compare equal.
  EXPECT_EQ(CharsetStrNCaseCmp(("A" + kHyo + "z").c_str(), ("a" + kHyo + "y").c_str(), 3), 0);
  // A and the double-byte character fill three bytes, so the fourth is the first one that differs:
  // z against y gives 1.
  EXPECT_EQ(CharsetStrNCaseCmp(("A" + kHyo + "z").c_str(), ("a" + kHyo + "y").c_str(), 4), 1);
  // A null text compares as equal instead of being ordered.
  EXPECT_EQ(CharsetStrCaseCmp(nullptr, "a"), 0);
}

// The comparison as the algorithm states it, one code point at a time through ICU.
int FoldCompareByCodePoints(const char *a, const char *b, size_t n) {
  // Yields the code point and its byte length. The length stays 0 at a NUL, at the bound and for
  // malformed bytes; the value is then 0 or -1.
  auto decode = [](const char *p, size_t avail, int *len) -> UChar32 {
    const auto *s = reinterpret_cast<const uint8_t *>(p);
    *len = 0;
    if (avail == 0 || s[0] == 0) return 0;
    if (s[0] < 0x80) {
      *len = 1;
      return s[0];
    }
    // Bytes 80 to BF are trail bytes, and FE and FF do not occur in UTF-8, so none of them can
    // begin a character.
    if (s[0] < 0xC0 || s[0] > 0xFD) return -1;
    int32_t i = 1;
    // ICU expects the lead byte to be consumed already, hence the index starts at 1. A NUL is not
    // a trail byte, so a truncated character is rejected there even when the bound reaches
    // further. The count is clamped because the parameter is a 32-bit int.
    UChar32 c = utf8_nextCharSafeBody(
        s, &i, static_cast<int32_t>(std::min<size_t>(avail, 0x7fffffff)), s[0], -1);
    if (c >= 0) *len = i;
    return c;
  };
  while (n > 0) {
    int la, lb;
    UChar32 ca = decode(a, n, &la), cb = decode(b, n, &lb);
    if (ca <= 0) la = 0;
    if (cb <= 0) lb = 0;
    // Byte length is compared before the folded value, so two characters that fold alike but
    // differ in length are unequal. An end or a malformed byte has length 0 and sorts before any
    // valid character.
    if (la != lb) return la > lb ? 1 : -1;
    // Both sides have stopped. An end of text and a malformed byte are not told apart here, so ab
    // and ab followed by FF compare equal.
    if (la == 0) return 0;
    ca = u_foldCase(ca, U_FOLD_CASE_DEFAULT);
    cb = u_foldCase(cb, U_FOLD_CASE_DEFAULT);
    if (ca != cb) return ca > cb ? 1 : -1;
    // The lengths are equal at this point, so one subtraction serves both texts. It cannot wrap,
    // since decode reads no more than n bytes.
    a += la, b += lb, n -= la;
  }
  return 0;
}

// A text at the very end of its own allocation, so that a read past its NUL is caught.
std::unique_ptr<char[]> ExactCopy(const std::string &s) {
  // A std::string may have spare capacity behind its NUL, where a read too far would go unnoticed;
  // this block ends with the NUL.
  std::unique_ptr<char[]> p(new char[s.size() + 1]);
  memcpy(p.get(), s.c_str(), s.size() + 1);
  return p;
}

TEST(CaseCompare, LongAsciiRunsCompareAsCodePoints) {
  SetCurrentCharset(kUtf8);
  // The first 12 entries must stay single ASCII bytes, since most draws pick from them to build
  // long ASCII runs. The characters @ [ ` { border the letter ranges and pair up under bit 0x20: @
  // is 40 and ` is 60. A fold that flips this bit without a range check would wrongly equate them.
  // The last two entries are malformed bytes.
  const std::string pieces[] = {"a", "A",    "z",        "Z",        "@",
                                "[", "`",    "{",        "0",        " ",
                                "~", "\x7F", "\xC3\xA9", "\xC3\x89", "\xE2\x84\xAA",
                                "k", "K",    "\xFF",     "\xC3"};
  // The fixed seed makes each run produce the same texts, so a failure can be repeated.
  std::mt19937 rng(20261231);
  for (int round = 0; round < 3000; ++round) {
    // About a third of the rounds use lengths up to 8999, the others stay below 200. The loop may
    // overshoot by a piece's remaining bytes.
    const size_t length = rng() % 3 == 0 ? rng() % 9000 : rng() % 200;
    std::string a;
    while (a.size() < length) a += rng() % 8 ? pieces[rng() % 12] : pieces[rng() % 19];
    // b: a with the case of some ASCII letters changed, and sometimes one change or a cut.
    std::string b = a;
    for (char &c : b) {
      // The cast is needed because isalpha is undefined for negative values, which char may hold
      // for bytes above 7F. Flipping 0x20 turns a (61) into A (41) and back.
      if (rng() % 2 && isalpha(static_cast<unsigned char>(c))) c ^= 0x20;
    }
    // Overwriting one byte with the first byte of a piece may split a multibyte character and
    // leave malformed text on purpose. The empty check protects the modulo from a zero divisor.
    if (!b.empty() && rng() % 2) b[rng() % b.size()] = pieces[rng() % 19][0];
    if (!b.empty() && rng() % 4 == 0) b.resize(rng() % b.size());
    auto ca = ExactCopy(a), cb = ExactCopy(b);
    // Three bounds: practically none, exactly the length of a, and a random one from 0 to one past
    // its NUL. A bound may fall in the middle of a character.
    for (size_t n : {size_t{0x7fffffff}, a.size(), size_t(rng() % (a.size() + 2))}) {
      const int expected = FoldCompareByCodePoints(ca.get(), cb.get(), n);
      ASSERT_EQ(Utf8CaseFoldCompare(ca.get(), cb.get(), n), expected)
          << a << " | " << b << " " << n;
      ASSERT_EQ(Utf8CaseFoldCompare(cb.get(), ca.get(), n), -expected) << a << " | " << b;
      ASSERT_EQ(CharsetStrNCaseCmp(ca.get(), cb.get(), n), expected);
    }
    ASSERT_EQ(CharsetStrCaseCmp(ca.get(), cb.get()),
              FoldCompareByCodePoints(ca.get(), cb.get(), 0x7fffffff));
  }
}

// Text behind the first character has no influence: the a and b after the same double-byte
// character leave the result at 0.
TEST(CaseCompare, FirstCharacterOnly) {
  SetCurrentCharset(kSjis);
  EXPECT_EQ(CharsetCharCmp((kHyo + "a").c_str(), (kHyo + "b").c_str(), 2), 0);
  EXPECT_EQ(CharsetCharCmp(kHyo.c_str(), "a", 2), 1);
  EXPECT_EQ(CharsetCharCmp(kSo.c_str(), kHyo.c_str(), 2), -1);
  SetCurrentCharset(kWin1252);
  // E9 must rank above a, 61, so bytes are compared as unsigned; as a signed char E9 would be
  // negative.
  EXPECT_EQ(CharsetCharCmp("\xE9", "a", 1), 1);
}

// One text with its expected upper-case and lower-case forms, each as long in bytes as the text.
struct MapCase {
  int charset;
  std::string text, upper, lower;
};

class CaseMap : public testing::TestWithParam<MapCase> {};

// The functions write into the string's own buffer and return the byte length. That length must
// equal the original size, because the std::string does not learn of a change.
TEST_P(CaseMap, MapsInPlaceWithoutChangingLength) {
  const MapCase &k = GetParam();
  SetCurrentCharset(k.charset);
  std::string up = k.text, low = k.text;
  EXPECT_EQ(CharsetStrToUpper(up.data()), k.text.size());
  EXPECT_EQ(CharsetStrToLower(low.data()), k.text.size());
  EXPECT_EQ(up, k.upper);
  EXPECT_EQ(low, k.lower);
}

INSTANTIATE_TEST_SUITE_P(
    Charsets, CaseMap,
    testing::Values(
        MapCase{kUtf8, "Caf\xC3\xA9", "CAF\xC3\x89", "caf\xC3\xA9"},
        // Mappings that would shrink (U+0130 to i, U+0131 to I) or grow (U+0250 to U+2C6F,
        // U+023A to U+2C65) leave the code point as it is.
        MapCase{kUtf8, "\xC4\xB0x", "\xC4\xB0X", "\xC4\xB0x"},
        MapCase{kUtf8, "\xC4\xB1x", "\xC4\xB1X", "\xC4\xB1x"},
        MapCase{kUtf8, "\xC9\x90q", "\xC9\x90Q", "\xC9\x90q"},
        MapCase{kUtf8, "\xC8\xBAQ", "\xC8\xBAQ", "\xC8\xBAq"},
        // Greek final sigma lower-cases to itself; capital sigma to sigma (same length).
        MapCase{kUtf8, "\xCE\xA3\xCF\x82", "\xCE\xA3\xCE\xA3", "\xCF\x83\xCF\x82"},
        MapCase{kSjis, "ab\x82\x60" + kHyo, "AB\x82\x60" + kHyo, "ab\x82\x60" + kHyo},
        MapCase{kWin1252, "aBc", "ABC", "abc"}));

// Mapping stops at the first byte that forms no character and ends the text there. A lead byte
// without its trail, as in the Shift_JIS case, counts as such.
TEST(CaseMap, InvalidBytesCutTheText) {
  struct {
    int charset;
    std::string text;
  } cases[] = {{kUtf8, std::string("ab\xFF") + "cd"}, {kSjis, "ab\x81"}};
  for (const auto &k : cases) {
    SetCurrentCharset(k.charset);
    std::string text = k.text;
    EXPECT_EQ(CharsetStrToUpper(text.data()), 2u);
    // Compared as a C string because the std::string keeps its old size; the NUL written at offset
    // 2 is what cuts the text.
    EXPECT_STREQ(text.c_str(), "AB");
  }
  EXPECT_EQ(Utf8CaseMapInPlace(nullptr, 1), 0u);
}

// The result is the byte length of the first character, whether or not its case changed. Here it
// is 4: two bytes for the letter and two for the mark. The a behind it stays as it is.
TEST(CaseMap, FirstCharacter) {
  SetCurrentCharset(kUtf8);
  char text[] =
      "\xC3\xA9\xCC\x81"
      "a";
  EXPECT_EQ(CharsetCharToUpper(text), 4);  // é with a combining mark is one character
  EXPECT_STREQ(text,
               "\xC3\x89\xCC\x81"
               "a");
  EXPECT_EQ(CharsetCharToLower(text), 4);
  EXPECT_STREQ(text,
               "\xC3\xA9\xCC\x81"
               "a");
  char bad[] = "\x80x";
  // A stray trail byte is left alone and counted as 1, so a caller stepping by the result still
  // moves forward.
  EXPECT_EQ(CharsetCharToUpper(bad), 1);
  EXPECT_STREQ(bad, "\x80x");
  SetCurrentCharset(kSjis);
  char sjis[] = "a\x82\x81";
  EXPECT_EQ(CharsetCharToUpper(sjis), 1);
  // The second character is a full-width a: its length 2 is reported, but its bytes do not change.
  EXPECT_EQ(CharsetCharToUpper(sjis + 1), 2);
  EXPECT_STREQ(sjis, "A\x82\x81");
}

// One class test: the text, the numeric class code, the expected return of 1 or 0, and the byte
// offset of the first failing character. The offset is ignored when the text passes.
struct ClassCase {
  int charset;
  std::string text;
  int code;
  int passes;
  size_t failOffset;
};

class ClassTest : public testing::TestWithParam<ClassCase> {};

TEST_P(ClassTest, ReportsFirstFailingCharacter) {
  const ClassCase &k = GetParam();
  SetCurrentCharset(k.charset);
  // A value that no case expects as an offset, so the check below shows that a passing test leaves
  // the variable untouched.
  size_t offset = 9999;
  EXPECT_EQ(CharsetTestClass(k.text.c_str(), &offset, k.code), k.passes);
  EXPECT_EQ(offset, k.passes ? 9999 : k.failOffset);
}

// Offsets count bytes and name the start of the failing character: in a, C3 A9, C2 85 the control
// character begins at 3. The digit in AB1c passes under 105, so the failure is at 3 and not at 2.
// Malformed UTF-8 fails at the bad byte.
INSTANTIATE_TEST_SUITE_P(Charsets, ClassTest,
                         testing::Values(ClassCase{kWin1252, "Abc", 106, 0, 0},
                                         ClassCase{kWin1252, "ABC", 105, 1, 0},
                                         ClassCase{kWin1252, "AB1c", 105, 0, 3},
                                         ClassCase{kUtf8, "ab\xC3\x89", 106, 0, 2},
                                         ClassCase{kUtf8, "AB\xC3\xA9", 105, 0, 2},
                                         // U+0085 is a control character.
                                         ClassCase{kUtf8, "a\xC3\xA9\xC2\x85", 104, 0, 3},
                                         ClassCase{kUtf8, "a\xC3\xA9 b", 104, 1, 0},
                                         ClassCase{kUtf8, "ab\xFF", 7, 0, 2},
                                         // Shift_JIS multibyte characters pass unchecked.
                                         ClassCase{kSjis,
                                                   "\x82\x60"
                                                   "A",
                                                   106, 0, 2},
                                         ClassCase{kSjis,
                                                   "\x82\x81"
                                                   "A",
                                                   105, 1, 0}));

// Full-width forms shrink to one ASCII byte and other characters are copied whole. In windows-1252
// the bytes EF BC 92 are three separate characters and stay unchanged.
TEST(Narrowing, FullWidthDigitsAndPunctuation) {
  struct {
    int charset;
    std::string in, out;
  } cases[] = {
      {kSjis, "\x82\x51\x82\x4F\x82\x4F\x82\x50", "2001"},
      {kSjis, "\x82\x58\x81\x5E\x82\x50\x81\x46" + kHyo, "9/1:" + kHyo},
      {kEucJp, "\xA3\xB2\xA1\xBF\xA3\xB9\xA1\xA1\xA1\xCA\xC6\xFC\xA1\xCB", "2/9 (\xC6\xFC)"},
      // ２０２６／０１ in UTF-8 and the ideographic space.
      {kUtf8, "\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x8F\xEF\xBC\x91\xE3\x80\x80x", "20/1 x"},
      {kBig5, "\xA2\xB0\xA1\x52\xA2\xB8", "1:9"},
      {kWin1252, "\xEF\xBC\x92", "\xEF\xBC\x92"},
  };
  for (const auto &k : cases) {
    SetCurrentCharset(k.charset);
    // Room for the unchanged input and a NUL is enough, since narrowing does not lengthen these
    // texts. The filler makes sure the terminator comes from the function.
    std::vector<char> out(k.in.size() + 1, 'x');
    EXPECT_EQ(NarrowDigitCharacters(k.in.c_str(), out.data()), 0);
    EXPECT_EQ(std::string(out.data()), k.out) << k.charset;
  }
}

}  // namespace
