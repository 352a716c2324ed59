// Multibyte-aware string, case, class, collation and file functions over the process charset.
#include "charset/mbstring.h"

#include <strings.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uiter.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstring>
#include <span>

#include "charset/text_internal.h"
#include "common/alloc.h"

namespace zq::charset {

namespace {

int Sign(long v) {
  return (v > 0) - (v < 0);
}

// A table built at compile time, so folding ASCII does not depend on the C locale as tolower does.
constexpr auto kAsciiFold = [] {
  std::array<unsigned char, 128> t{};
  for (int c = 0; c < 128; ++c)
    t[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return t;
}();

// The first of n bytes at which a and b stop being equal ASCII once A-Z are folded to a-z: a
// non-ASCII byte on either side or a difference; n when there is none. The caller knows n bytes of
// each to hold no NUL.
size_t AsciiFoldedPrefixBytes(const char *a, const char *b, size_t n) {
  size_t i = 0;
  for (; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // Oring the two bytes tests both high bits at once, and must come first because the table has
    // only 128 entries.
    if ((x | y) >= 0x80 || kAsciiFold[x] != kAsciiFold[y]) break;
  }
  return i;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Blocks of sizeof(V) bytes, the last one ending at n (it may overlap bytes already found
// equal). 'A' + 0x3F is the smallest signed byte, so A-Z become the 26 values below -102; a stop
// byte has its high bit set. A macro, as a lambda or template would not inherit the AVX2 target.
#define ZQ_ASCII_FOLD_BLOCKS(V, LOAD, SET1, ADD, CMPGT, AND, OR, ANDNOT, CMPEQ, MOVEMASK)      \
  const V bias = SET1(0x3F), limit = SET1(-128 + 26), caseBit = SET1(0x20), high = SET1(-128); \
  constexpr size_t w = sizeof(V);                                                              \
  for (size_t i = 0; n >= w; i += w) {                                                         \
    const size_t at = std::min(i, n - w);                                                      \
    const V x = LOAD(reinterpret_cast<const V *>(a + at));                                     \
    const V y = LOAD(reinterpret_cast<const V *>(b + at));                                     \
    const V fx = OR(x, AND(CMPGT(limit, ADD(x, bias)), caseBit));                              \
    const V fy = OR(y, AND(CMPGT(limit, ADD(y, bias)), caseBit));                              \
    const auto m = static_cast<uint32_t>(MOVEMASK(OR(OR(x, y), ANDNOT(CMPEQ(fx, fy), high)))); \
    if (m) return at + static_cast<size_t>(__builtin_ctz(m));                                  \
    if (at == n - w) return n;                                                                 \
  }                                                                                            \
  return AsciiFoldedPrefixBytes(a, b, n)

// Compiled for AVX2 whatever the build's own target, so it may be called only after the processor
// check in AsciiFoldedPrefix. Texts shorter than 32 bytes drop to the byte loop at the end of the
// macro.
__attribute__((target("avx2"))) size_t AsciiFoldedPrefixAvx2(const char *a, const char *b,
                                                             size_t n) {
  ZQ_ASCII_FOLD_BLOCKS(__m256i, _mm256_loadu_si256, _mm256_set1_epi8, _mm256_add_epi8,
                       _mm256_cmpgt_epi8, _mm256_and_si256, _mm256_or_si256, _mm256_andnot_si256,
                       _mm256_cmpeq_epi8, _mm256_movemask_epi8);
}

size_t AsciiFoldedPrefixSse2(const char *a, const char *b, size_t n) {
  ZQ_ASCII_FOLD_BLOCKS(__m128i, _mm_loadu_si128, _mm_set1_epi8, _mm_add_epi8, _mm_cmpgt_epi8,
                       _mm_and_si128, _mm_or_si128, _mm_andnot_si128, _mm_cmpeq_epi8,
                       _mm_movemask_epi8);
}
#undef ZQ_ASCII_FOLD_BLOCKS

size_t AsciiFoldedPrefix(const char *a, const char *b, size_t n) {
  // The processor is asked once, on the first call. The SSE2 version needs no test, since every
  // x86-64 processor has SSE2.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 ? AsciiFoldedPrefixAvx2(a, b, n) : AsciiFoldedPrefixSse2(a, b, n);
}
#else
size_t AsciiFoldedPrefix(const char *a, const char *b, size_t n) {
  return AsciiFoldedPrefixBytes(a, b, n);
}
#endif

int Lower(char c) {
  return tolower(static_cast<unsigned char>(c));
}

// The descriptors' length functions take an int, so a larger byte count is capped rather than
// wrapped to a negative one.
int ClampInt(size_t n) {
  return static_cast<int>(std::min<size_t>(n, kUnlimited));
}

// Maps one UTF-8 code point in place when its mapped form has the same encoded length: the text
// cannot grow, and shrinking it would leave stale bytes or shift the rest.
void MapUtf8CodePoint(char *p, UChar32 c, int len, bool upper) {
  UChar32 m = upper ? u_toupper(c) : u_tolower(c);
  // U+00E9 and U+00C9 both take two bytes and are exchanged, but the dotless i U+0131 stays as it
  // is, because its upper case is the one-byte I.
  if (m == c || U8_LENGTH(m) != len) return;
  int32_t off = 0;
  U8_APPEND_UNSAFE(reinterpret_cast<uint8_t *>(p), off, m);
}

size_t MapCase(char *text, bool upper) {
  if (!text) return 0;
  const CharsetDescriptor &d = CurrentDescriptor();
  if (d.family & ZQ_CSF_ICU) return Utf8CaseMapInPlace(text, upper ? 1 : 0);
  size_t pos = 0;
  while (text[pos]) {
    int len = CharLen(d, text + pos);
    if (len < 1) {
      // The text is cut at the first byte that starts no character, so the returned length can be
      // shorter than the original text.
      text[pos] = '\0';
      break;
    }
    // Only single-byte characters are mapped here, by the C locale's rules; longer ones are
    // stepped over unchanged.
    if (len == 1) {
      auto b = static_cast<unsigned char>(text[pos]);
      text[pos] = static_cast<char>(upper ? toupper(b) : tolower(b));
    }
    pos += len;
  }
  return pos;
}

int MapFirstChar(char *text, bool upper) {
  if (!text || !*text) return 0;
  const CharsetDescriptor &d = CurrentDescriptor();
  int len = CharLen(d, text);
  // An invalid first byte is left alone and counted as one byte, so a caller that steps by the
  // result still moves forward.
  if (len < 1) return 1;
  if (d.family & ZQ_CSF_ICU) {
    int cpLen;
    // The character may hold several code points, such as a base with combining marks. Only the
    // first is mapped, while the returned length covers them all.
    UChar32 c = DecodeUtf8(text, len, &cpLen);
    if (c >= 0) MapUtf8CodePoint(text, c, cpLen, upper);
  } else if (len == 1) {
    auto b = static_cast<unsigned char>(*text);
    *text = static_cast<char>(upper ? toupper(b) : tolower(b));
  }
  return len;
}

// The byte path of the character searches. In UTF-8 a byte that stands alone may still be the
// base of a character with combining marks, which is not the character looked for.
const char *ByteStrChr(const CharsetDescriptor &d, const char *text, int c) {
  const char *m = strchr(text, c);
  // A search for NUL yields the terminator, and no combining marks can follow that, so the first
  // hit is already the answer.
  if ((c & 0xff) == 0 || !m || !(d.family & ZQ_CSF_UTF8_RULES)) return m;
  for (;;) {
    int len = CharLen(d, m);
    if (len == 1) return m;
    // A hit that is not a valid character ends the search, as there is no known length to step by.
    if (len < 1) return nullptr;
    m = strchr(m + len, c);
    if (!m) return nullptr;
  }
}

// For bytes that may also occur inside a longer character, as 0x5C does as a Shift_JIS trail byte.
// Only first bytes of characters are compared. Invalid bytes count as one, so the walk always
// advances, and a c of 0 finds nothing.
const char *WalkStrChr(const CharsetDescriptor &d, const char *p, int c) {
  auto byte = static_cast<unsigned char>(c);
  while (*p) {
    if (static_cast<unsigned char>(*p) == byte) return p;
    p += std::max(CharLen(d, p), 1);
  }
  return nullptr;
}

const char *StrChrIn(const CharsetDescriptor &d, const char *text, int c) {
  return StandsAlone(d, c) ? ByteStrChr(d, text, c) : WalkStrChr(d, text, c);
}

const char *StrStrIn(const CharsetDescriptor &d, const char *haystack, const char *needle) {
  // When the needle's first byte cannot occur inside another character, a plain byte search cannot
  // hit the middle of one.
  if (IsSingleByte(d) || StandsAlone(d, static_cast<unsigned char>(needle[0]))) {
    return strstr(haystack, needle);
  }
  size_t needleLen = strlen(needle);
  for (const char *p = haystack; *p;) {
    // Compared only at character starts; otherwise the needle could match the second byte of one
    // character together with the first of the next.
    if (*p == *needle && strncmp(p, needle, needleLen) == 0) return p;
    int len = CharLen(d, p);
    if (len < 1) return nullptr;
    p += len;
  }
  return nullptr;
}

const char *StrPbrkIn(const CharsetDescriptor &d, const char *text, const char *accept) {
  if (IsSingleByte(d)) return strpbrk(text, accept);
  // The quick way needs both conditions: no accepted byte may be part of a longer character, and
  // the charset must not attach combining marks to a base byte.
  if (!(d.family & ZQ_CSF_UTF8_RULES) &&
      std::all_of(accept, accept + strlen(accept), [&](char c) { return StandsAlone(d, c); })) {
    return strpbrk(text, accept);
  }
  for (const char *p = text; *p;) {
    int len = CharLen(d, p);
    if (len < 1) return nullptr;
    for (const char *a = accept; *a;) {
      int alen = CharLen(d, a);
      // An invalid character in the accept list ends the list, and the characters before it still
      // count.
      if (alen < 1) break;
      if (alen == len && memcmp(p, a, len) == 0) return p;
      a += alen;
    }
    p += len;
  }
  return nullptr;
}

size_t StrSpnIn(const CharsetDescriptor &d, const char *text, const char *accept) {
  if (IsSingleByte(d)) return strspn(text, accept);
  const char *p = text;
  // Holds the current character as a terminated string, so that StrStrIn can look it up in the
  // accept list.
  char one[32];
  while (*p) {
    int len = CharLen(d, p);
    // An invalid character ends the span, and so does one of 32 bytes or more, which would leave
    // no room for the terminator.
    if (len < 1 || len >= static_cast<int>(sizeof one)) break;
    memcpy(one, p, len);
    one[len] = '\0';
    if (!StrStrIn(d, accept, one)) break;
    p += len;
  }
  return p - text;
}

size_t StrCSpnIn(const CharsetDescriptor &d, const char *text, const char *reject) {
  if (IsSingleByte(d)) return strcspn(text, reject);
  const char *p = StrPbrkIn(d, text, reject);
  // A null result means either that no rejected character was found or that an invalid one stopped
  // the search; both give the full length of the text.
  return p ? static_cast<size_t>(p - text) : strlen(text);
}

// The class test of one character on its printable, lower-case and upper-case properties.
bool PassesClass(int code, bool print, bool lower, bool upper) {
  switch (code) {
    case 104:
      return print;
    case 105:
      return !lower;
    case 106:
      return !upper;
    default:
      return true;
  }
}

bool CharPassesClass(const CharsetDescriptor &d, const char *p, int len, int code) {
  if (len > 1) {
    // Without ICU nothing is known about the properties of a multibyte character, so it passes
    // whatever the code.
    if (!(d.family & ZQ_CSF_ICU)) return true;
    int cpLen;
    UChar32 c = DecodeUtf8(p, len, &cpLen);
    return c >= 0 && PassesClass(code, u_isprint(c), u_islower(c), u_isupper(c));
  }
  auto b = static_cast<unsigned char>(*p);
  // White space is added because control characters such as a tab or line end would otherwise
  // depend on the charset's class table alone.
  bool print = (d.charClass[b] & (ZQ_CSC_ALONE | ZQ_CSC_SINGLE)) || isspace(b);
  return PassesClass(code, print, islower(b), isupper(b));
}

int CollateUtf8(const UCollator *collator, const char *a, const char *b) {
  UCharIterator ia, ib;
  // A length of -1 tells ICU that the text ends at its NUL. The iterators read UTF-8 directly, so
  // neither text is converted to UTF-16 first.
  uiter_setUTF8(&ia, a, -1);
  uiter_setUTF8(&ib, b, -1);
  UErrorCode status = U_ZERO_ERROR;
  UCollationResult r = ucol_strcollIter(collator, &ia, &ib, &status);
  // An ICU failure is reported as equal; otherwise the result is -1, 0 or 1.
  return U_FAILURE(status) ? 0 : static_cast<int>(r);
}

// Narrowing tables: a full-width character (at most 7 bytes) and its ASCII replacement.
struct NarrowRow {
  std::array<unsigned char, 7> bytes;
  uint8_t len;
  char ascii;
};

// Evaluated at compile time for the tables below, where a sequence of more than 7 bytes would fail
// to compile instead of overrunning the array.
constexpr NarrowRow Row(std::initializer_list<unsigned char> b, char ascii) {
  NarrowRow r{{}, static_cast<uint8_t>(b.size()), ascii};
  std::copy(b.begin(), b.end(), r.bytes.begin());
  return r;
}

// The ten digit rows of a charset whose digits differ only in the last byte, then the others.
template <size_t N>
constexpr std::array<NarrowRow, N + 10> WithDigits(std::initializer_list<unsigned char> zero,
                                                   const std::array<NarrowRow, N> &rest) {
  std::array<NarrowRow, N + 10> t{};
  for (int i = 0; i < 10; ++i) {
    t[i] = Row(zero, static_cast<char>('0' + i));
    // Adding the digit to the last byte gives its character: in EUC-JP, 0xA3 0xB0 stands for 0 and
    // 0xA3 0xB5 for 5. The last byte must leave room for 9 more without a carry.
    t[i].bytes[t[i].len - 1] = static_cast<unsigned char>(t[i].bytes[t[i].len - 1] + i);
  }
  std::copy(rest.begin(), rest.end(), t.begin() + 10);
  return t;
}

constexpr auto kNarrowEucJp = WithDigits<8>(
    {0xA3, 0xB0}, {Row({0xA1, 0xA5}, '.'), Row({0x8E, 0xA1}, '.'), Row({0xA1, 0xA3}, '.'),
                   Row({0xA1, 0xBF}, '/'), Row({0xA1, 0xA7}, ':'), Row({0xA1, 0xA1}, ' '),
                   Row({0xA1, 0xCA}, '('), Row({0xA1, 0xCB}, ')')});
constexpr auto kNarrowSjis = WithDigits<5>(
    {0x82, 0x4F}, {Row({0x81, 0x44}, '.'), Row({0x81, 0x42}, '.'), Row({0x81, 0x5E}, '/'),
                   Row({0x81, 0x45}, '/'), Row({0x81, 0x46}, ':')});
constexpr auto kNarrowGb = WithDigits<5>(
    {0xA3, 0xB0}, {Row({0xA3, 0xBA}, ':'), Row({0xA3, 0xAF}, '/'), Row({0xA3, 0xA8}, '('),
                   Row({0xA3, 0xA9}, ')'), Row({0xA3, 0xAE}, '.')});
constexpr auto kNarrowBig5 = WithDigits<5>(
    {0xA2, 0xAF}, {Row({0xA1, 0x52}, ':'), Row({0xA2, 0x41}, '/'), Row({0xA1, 0x5D}, '('),
                   Row({0xA1, 0x5E}, ')'), Row({0xA1, 0x4F}, '.')});
constexpr auto kNarrowEucTw = WithDigits<6>(
    {0xA2, 0xAF}, {Row({0xA1, 0x52}, ':'), Row({0xA2, 0x41}, '/'), Row({0xA1, 0x5D}, '('),
                   Row({0xA1, 0x5E}, ')'), Row({0xA1, 0xA5}, '.'), Row({0xA1, 0xA8}, ':')});
constexpr auto kNarrowUtf8 = WithDigits<10>(
    {0xEF, 0xBC, 0x90},
    {Row({0xE3, 0x80, 0x80}, ' '), Row({0xE3, 0x80, 0x82}, '.'), Row({0xE3, 0x83, 0xBB}, '/'),
     Row({0xEF, 0xB9, 0x92}, '.'), Row({0xEF, 0xB9, 0x95}, ':'), Row({0xEF, 0xBC, 0x88}, '('),
     Row({0xEF, 0xBC, 0x89}, ')'), Row({0xEF, 0xBC, 0x8E}, '.'), Row({0xEF, 0xBC, 0x8F}, '/'),
     Row({0xEF, 0xBC, 0x9A}, ':')});

// An empty span means that the charset has no narrowing table, and NarrowDigitCharacters then
// copies its text unchanged.
std::span<const NarrowRow> NarrowTableOf(int number) {
  switch (number) {
    case 4:
      return kNarrowEucJp;
    case 5:
      return kNarrowSjis;
    case 7:
    case 12:
      return kNarrowGb;
    case 9:
      return kNarrowBig5;
    case 10:
      return kNarrowEucTw;
    case ZQ_CHARSET_UTF8:
      return kNarrowUtf8;
    default:
      return {};
  }
}

// The process-wide save pointer of CharsetStrTokStatic: threads that tokenize at once still
// disturb each other, but without a data race.
std::atomic<char *> g_tokSave{nullptr};

}  // namespace
}  // namespace zq::charset

using namespace zq::charset;

extern "C" {

int Utf8CaseFoldCompare(const char *a, const char *b, size_t n) {
  if (!a || !b) return 0;
  // The limit counts bytes, not characters, and is capped so that it fits the int range of the
  // length functions.
  size_t left = std::min<size_t>(n, kUnlimited);
  // Short texts stay on the byte loop; past its first bytes an ASCII run goes to the block
  // comparison, whose stretch measured for NULs grows with every run, so that a difference near
  // the start costs little and a long equal text few calls.
  size_t run = 0, stretch = 64;
  while (left > 0) {
    // ASCII folds to ASCII lower case; a run of it needs no decoding.
    auto ua = static_cast<unsigned char>(*a), ub = static_cast<unsigned char>(*b);
    // Subtracting 1 as unsigned wraps NUL to a huge value, so a single comparison per byte accepts
    // exactly 0x01 to 0x7F.
    if (ua - 1u < 0x7Fu && ub - 1u < 0x7Fu) {
      if (kAsciiFold[ua] != kAsciiFold[ub]) return kAsciiFold[ua] > kAsciiFold[ub] ? 1 : -1;
      ++a, ++b, --left;
      if (++run < 16) continue;
      run = 0;
      // The nested calls stop at the nearer NUL of the two texts, within the remaining limit. That
      // gives AsciiFoldedPrefix its precondition that neither stretch holds a NUL.
      const size_t reach = strnlen(b, strnlen(a, std::min(left, stretch)));
      const size_t same = AsciiFoldedPrefix(a, b, reach);
      a += same, b += same, left -= same;
      stretch = std::min<size_t>(stretch * 2, 4096);
      // The byte where the blocks stopped is judged by the next round, which handles a difference,
      // a NUL or a non-ASCII character. A prefix of length 0 is therefore harmless.
      continue;
    }
    int la, lb;
    UChar32 ca = DecodeUtf8(a, left, &la);
    UChar32 cb = DecodeUtf8(b, left, &lb);
    // Both the end of the text and an invalid sequence get length 0, so comparison ends there and
    // the side that still has a character is greater.
    if (ca <= 0) la = 0;
    if (cb <= 0) lb = 0;
    // Encoded lengths are compared before folding, so characters of different lengths are never
    // equal. The three-byte Kelvin sign U+212A is greater than k, although it folds to it.
    if (la != lb) return la > lb ? 1 : -1;
    if (la == 0) return 0;
    ca = u_foldCase(ca, U_FOLD_CASE_DEFAULT);
    cb = u_foldCase(cb, U_FOLD_CASE_DEFAULT);
    if (ca != cb) return ca > cb ? 1 : -1;
    a += la;
    b += lb;
    // One subtraction serves both texts, because their characters have just proved equally long.
    left -= la;
  }
  return 0;
}

int CharsetStrCaseCmp(const char *a, const char *b) {
  if (!a || !b) return 0;
  const CharsetDescriptor &d = CurrentDescriptor();
  if (IsSingleByte(d)) return Sign(strcasecmp(a, b));
  if (d.family & ZQ_CSF_ICU) return Utf8CaseFoldCompare(a, b, kUnlimited);
  for (;;) {
    // An invalid character is treated like the end of the text, so two texts that agree up to one
    // on both sides compare equal.
    int la = std::max(CharLen(d, a), 0);
    int lb = std::max(CharLen(d, b), 0);
    if (la != lb) return la > lb ? 1 : -1;
    if (la == 0) return 0;
    // Case is ignored for single-byte characters only; longer ones are compared byte by byte.
    int diff = la == 1 ? Lower(*a) - Lower(*b) : memcmp(a, b, la);
    if (diff) return Sign(diff);
    a += la;
    b += lb;
  }
}

int CharsetStrNCaseCmp(const char *a, const char *b, size_t n) {
  const CharsetDescriptor &d = CurrentDescriptor();
  if (IsSingleByte(d) || n == 0) return strncasecmp(a, b, n);
  if (d.family & ZQ_CSF_ICU) return Utf8CaseFoldCompare(a, b, n);
  // Both sides advance by equal lengths, so one count of remaining bytes serves both.
  for (size_t left = n; left > 0;) {
    int budget = ClampInt(left);
    int la = d.lengthFn(a, budget);
    int lb = d.lengthFn(b, budget);
    // A character that reaches beyond the limit counts as absent. With n of 3 and two-byte
    // characters, the second round has a budget of 1 and a length of 2, so equality of the first
    // characters decides.
    if (la <= 0 || la > budget) la = 0;
    if (lb <= 0 || lb > budget) lb = 0;
    if (la != lb || la == 0) return Sign(la - lb);
    int diff = la == 1 ? Lower(*a) - Lower(*b) : memcmp(a, b, la);
    if (diff) return Sign(diff);
    a += la;
    b += lb;
    left -= la;
  }
  return 0;
}

// Compares only the first character of each text, with case significant. In a multibyte charset n
// limits how many bytes it may take, and a longer character is greater without a look at its
// bytes.
int CharsetCharCmp(const char *a, const char *b, size_t n) {
  const CharsetDescriptor &d = CurrentDescriptor();
  if (d.maxBytes <= 1) {
    return Sign(static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b));
  }
  int budget = ClampInt(n);
  int la = d.lengthFn(a, budget);
  int lb = d.lengthFn(b, budget);
  if (la <= 0 || la > budget) la = 0;
  if (lb <= 0 || lb > budget) lb = 0;
  if (la != lb) return Sign(la - lb);
  // Reached with equal lengths. If both are 0, through end, limit or invalid bytes, nothing is
  // compared and the result is 0.
  return Sign(strncmp(a, b, la));
}

size_t CharsetStrToUpper(char *text) {
  return MapCase(text, true);
}
size_t CharsetStrToLower(char *text) {
  return MapCase(text, false);
}

size_t Utf8CaseMapInPlace(char *text, int mode) {
  if (!text) return 0;
  size_t pos = 0;
  while (text[pos]) {
    int len;
    UChar32 c = DecodeUtf8(text + pos, kUnlimited, &len);
    // As in MapCase, an undecodable sequence cuts the text there, and the returned length is that
    // of the part kept.
    if (c < 0) {
      text[pos] = '\0';
      break;
    }
    MapUtf8CodePoint(text + pos, c, len, mode == 1);
    pos += len;
  }
  return pos;
}

int CharsetCharToUpper(char *text) {
  return MapFirstChar(text, true);
}
int CharsetCharToLower(char *text) {
  return MapFirstChar(text, false);
}

// Takes the byte path without asking StandsAlone, so the caller must know that c cannot be a later
// byte of a longer character in this charset.
char *FastStrChr(const CharsetDescriptor *descriptor, const char *text, int c) {
  if (!descriptor || !text) return nullptr;
  return const_cast<char *>(ByteStrChr(*descriptor, text, c));
}

char *CharsetStrChr(const char *text, int c) {
  if (!text) return nullptr;
  return const_cast<char *>(StrChrIn(CurrentDescriptor(), text, c));
}

char *CharsetFindByte(const char *text, int c) {
  return CharsetStrChr(text, c);
}

char *CharsetStrRChr(const char *text, int c) {
  if (!text) return nullptr;
  const CharsetDescriptor &d = CurrentDescriptor();
  const bool alone = StandsAlone(d, c);
  // Searching from the back is possible only here: elsewhere a byte's role depends on the
  // characters before it, so the loop below searches forward and remembers the last hit.
  if (alone && !(d.family & ZQ_CSF_UTF8_RULES)) return const_cast<char *>(strrchr(text, c));
  const char *last = nullptr;
  for (const char *m = StrChrIn(d, text, c); m;) {
    last = m;
    // The hit is the terminator itself, and stepping past it would read beyond the text.
    if ((c & 0xff) == 0) break;
    // A byte that forms a character by itself is passed in one step; any other hit is a lead byte,
    // and its whole character is skipped so that the search resumes at a boundary.
    int step = alone || (d.charClass[c & 0xff] & ZQ_CSC_SINGLE) ? 1 : std::max(CharLen(d, m), 1);
    m = StrChrIn(d, m + step, c);
  }
  return const_cast<char *>(last);
}

char *CharsetStrStr(const char *haystack, const char *needle) {
  if (!haystack) return nullptr;
  // An empty or null needle matches at the start, as in strstr; CharsetStrRStr gives the same
  // answer and not the end of the text.
  if (!needle || !*needle) return const_cast<char *>(haystack);
  return const_cast<char *>(StrStrIn(CurrentDescriptor(), haystack, needle));
}

char *CharsetStrRStr(const char *haystack, const char *needle) {
  if (!haystack) return nullptr;
  if (!needle || !*needle) return const_cast<char *>(haystack);
  const CharsetDescriptor &d = CurrentDescriptor();
  const char *last = nullptr;
  if (StandsAlone(d, static_cast<unsigned char>(needle[0]))) {
    // No occurrence can start before the next copy of the needle's first byte inside it.
    const char *again = strchr(needle + 1, needle[0]);
    // Overlapping occurrences must be seen too. For the needle "abab" the step is 2, so "ababab"
    // yields the match at offset 2; "abcd" has no repeated first byte and is passed whole.
    size_t step = again ? static_cast<size_t>(again - needle) : strlen(needle);
    for (const char *m = strstr(haystack, needle); m; m = strstr(m + step, needle)) last = m;
    return const_cast<char *>(last);
  }
  size_t needleLen = strlen(needle);
  for (const char *p = haystack; *p;) {
    if (*p == *needle && strncmp(p, needle, needleLen) == 0) last = p;
    int len = CharLen(d, p);
    // The walk cannot continue past an invalid character, so the last match before it is the
    // result.
    if (len < 1) break;
    p += len;
  }
  return const_cast<char *>(last);
}

char *CharsetStrPbrk(const char *text, const char *accept) {
  if (!text || !accept) return nullptr;
  return const_cast<char *>(StrPbrkIn(CurrentDescriptor(), text, accept));
}

size_t CharsetStrCSpn(const char *text, const char *reject) {
  if (!text) return 0;
  if (!reject) return strlen(text);
  return StrCSpnIn(CurrentDescriptor(), text, reject);
}

size_t CharsetStrSpn(const char *text, const char *accept) {
  if (!text || !accept) return 0;
  return StrSpnIn(CurrentDescriptor(), text, accept);
}

char *CharsetStrTok(char *text, const char *delimiters, char **savePointer) {
  if (!savePointer || !delimiters) return nullptr;
  const CharsetDescriptor &d = CurrentDescriptor();
  if (IsSingleByte(d)) {
    // strtok_r would read through the null save pointer, so a call with nothing left to continue
    // is answered here.
    if (!text && !*savePointer) return nullptr;
    return strtok_r(text, delimiters, savePointer);
  }
  if (text) *savePointer = text;
  char *start = *savePointer;
  if (!start) return nullptr;
  start += StrSpnIn(d, start, delimiters);
  // Only delimiters were left. Clearing the save pointer makes every later continuation return
  // null at once.
  if (!*start) {
    *savePointer = nullptr;
    return nullptr;
  }
  char *end = start + StrCSpnIn(d, start, delimiters);
  if (*end) {
    // The delimiter's length has to be taken before its first byte is overwritten with NUL. A
    // delimiter of two bytes is passed whole, so its second byte does not begin the next token.
    int len = std::max(CharLen(d, end), 1);
    *end = '\0';
    *savePointer = end + len;
  } else {
    *savePointer = end;
  }
  return start;
}

// The save pointer is loaded and stored once per call, with the work done on a local copy; the
// text itself is still modified in place, as by CharsetStrTok.
char *CharsetStrTokStatic(char *text, const char *delimiters) {
  char *save = g_tokSave.load();
  char *token = CharsetStrTok(text, delimiters, &save);
  g_tokSave.store(save);
  return token;
}

// Leaves the text unmodified, so the token is not terminated: it runs from the returned pointer up
// to the new *cursor. Pass the same cursor again for the next one.
const char *CharsetNextToken(const char **cursor, const char *delimiters) {
  if (!cursor || !*cursor || !delimiters) return nullptr;
  const CharsetDescriptor &d = CurrentDescriptor();
  const char *token = *cursor + StrSpnIn(d, *cursor, delimiters);
  *cursor = token;
  // The cursor already stands on the terminator here, so further calls keep returning null.
  if (!*token) return nullptr;
  *cursor = token + StrCSpnIn(d, token, delimiters);
  return token;
}

int CharsetTestClass(const char *text, size_t *failOffset, int classCode) {
  if (!text) return 0;
  const CharsetDescriptor &d = CurrentDescriptor();
  size_t pos = 0;
  while (text[pos]) {
    int len = CharLen(d, text + pos);
    if (len <= 0 || !CharPassesClass(d, text + pos, len, classCode)) break;
    pos += len;
  }
  // Getting to the end means that every character passed, so an empty text passes too. *failOffset
  // is written only when a character fails or is invalid; a null text leaves it unset.
  if (!text[pos]) return 1;
  if (failOffset) *failOffset = pos;
  return 0;
}

int CharsetCollate(const char *a, const char *b) {
  if (!a) a = "";
  if (!b) b = "";
  if (!(CurrentDescriptor().family & ZQ_CSF_ICU)) return strcoll(a, b);
  UErrorCode status = U_ZERO_ERROR;
  // A null locale selects ICU's default. This collator is opened and closed on every call, whereas
  // CharsetCollateDefault uses the shared one, which must not be closed.
  UCollator *collator = ucol_open(nullptr, &status);
  if (!collator) return 0;
  int r = U_FAILURE(status) ? 0 : CollateUtf8(collator, a, b);
  ucol_close(collator);
  return r;
}

int CharsetCollateDefault(const char *a, const char *b) {
  if (!a) a = "";
  if (!b) b = "";
  if (!(CurrentDescriptor().family & ZQ_CSF_ICU)) return strcoll(a, b);
  const UCollator *collator = ProcessCollator();
  // Without a collator all texts compare as equal, the same answer CollateUtf8 gives on an ICU
  // failure.
  return collator ? CollateUtf8(collator, a, b) : 0;
}

int NarrowDigitCharacters(const char *src, char *dst) {
  if (!dst) return 0;
  if (!src) src = "";
  const CharsetDescriptor &d = CurrentDescriptor();
  std::span<const NarrowRow> table = NarrowTableOf(GetCurrentCharset());
  if (table.empty()) {
    // memmove lets dst be the same buffer as src. The loop below allows this too, since a
    // replacement is one byte and nothing ever grows.
    memmove(dst, src, strlen(src) + 1);
    return 0;
  }
  while (*src) {
    int len = CharLen(d, src);
    // An invalid character ends the output: the text before it is kept and terminated, and the
    // return value does not show it.
    if (len < 1) break;
    const NarrowRow *row = nullptr;
    if (len > 1) {
      auto it = std::find_if(table.begin(), table.end(), [&](const NarrowRow &r) {
        // The length is compared first, so a longer character that merely begins with a row's
        // bytes is not narrowed.
        return r.len == len && memcmp(r.bytes.data(), src, len) == 0;
      });
      if (it != table.end()) row = &*it;
    }
    if (row) {
      *dst++ = row->ascii;
    } else {
      memmove(dst, src, len);
      dst += len;
    }
    src += len;
  }
  *dst = '\0';
  return 0;
}

char *CharsetFgets(char *buffer, int size, FILE *stream, int fromNumber) {
  if (!buffer) return nullptr;
  // Conversion needs a multibyte process charset and a nonzero source number; in all other cases
  // this is plain fgets.
  if (!(IsMultibyteCharset() && fromNumber != 0)) return fgets(buffer, size, stream);
  if (size < 1) return nullptr;
  auto *line = static_cast<char *>(zq_malloc(size));
  if (!line) return nullptr;
  char *result = nullptr;
  if (fgets(line, size, stream)) {
    if (char *converted = ConvertToNew(line, fromNumber, GetCurrentCharset())) {
      // The converted line may be longer than the one read, so it is limited to size - 1 bytes,
      // leaving room for the terminator. On end of file or failed conversion the buffer is not
      // touched.
      size_t k = CharsetSafeCopyLen(buffer, converted, size - 1);
      buffer[k] = '\0';
      result = buffer;
      zq_free(converted);
    }
  }
  zq_free(line);
  return result;
}

int CharsetFputs(const char *text, FILE *stream, int toNumber) {
  if (!text) return 0;
  if (toNumber == 0) return fputs(text, stream);
  char *out = ConvertToNew(text, GetCurrentCharset(), toNumber);
  // A failed conversion writes nothing to the stream.
  if (!out) return -1;
  int r = fputs(out, stream);
  zq_free(out);
  return r;
}

size_t CharsetFreadText(char *buffer, size_t size, FILE *stream, int number) {
  if (!buffer || !stream) return 0;
  size_t got = fread(buffer, 1, size, stream);
  // The terminator goes behind the data, so the buffer must hold size + 1 bytes when a full chunk
  // is read.
  buffer[got] = '\0';
  const CharsetDescriptor &d = *CharsetDescriptorOf(number);
  // A short read has no following chunk that could complete a character, so it is returned
  // unrepaired, just as single-byte text is.
  if (IsSingleByte(d) || got < size) return got;
  // Repair the full chunk: invalid bytes become "?", an incomplete last character goes back to
  // the stream so that the next chunk begins with it.
  size_t pos = 0;
  for (;;) {
    size_t bytes, chars;
    CharScan(&d, buffer + pos, size - pos, kUnlimited, &bytes, &chars);
    pos += bytes;
    if (pos >= size) return size;
    int rest = ClampInt(size - pos);
    int len = d.lengthFn(buffer + pos, rest);
    // A length beyond the rest marks a character cut by the end of the chunk, not an invalid one,
    // so it is handed back below instead of being replaced.
    if (len > rest) break;
    // An invalid byte, a NUL in the data, or a character the scan rejects although its length
    // looks right (an overlong UTF-8 form): replace its first byte and go on.
    buffer[pos++] = '?';
  }
  // A chunk that is one incomplete character, or a stream that cannot step back, is kept whole
  // rather than lost.
  long at = pos > 0 ? ftell(stream) : -1;
  // With a size of 8192 and a two-byte character starting at offset 8191, pos is 8191, the stream
  // goes back 1 byte and 8191 is returned.
  if (at < 0 || fseek(stream, at - static_cast<long>(size - pos), SEEK_SET) != 0) return size;
  buffer[pos] = '\0';
  return pos;
}

size_t CharsetFreadTextCurrent(char *buffer, size_t size, FILE *stream) {
  return CharsetFreadText(buffer, size, stream, GetCurrentCharset());
}

int ConvertFileCharset(const char *inPath, const char *outPath, int append, int fromNumber) {
  int to = GetCurrentCharset();
  if (!inPath || !outPath || !CanConvertCharsets(fromNumber, to)) return 0;
  FILE *in = fopen(inPath, "rb");
  if (!in) return 0;
  FILE *out = fopen(outPath, append ? "ab" : "wb");
  if (!out) {
    fclose(in);
    return 0;
  }
  constexpr size_t kChunk = 8192;
  char chunk[kChunk + 1];
  // Lives across all chunks, so that whatever a stateful source carries from one piece to the next
  // is not lost at a chunk border.
  PieceConverter pieces(fromNumber, to);
  // Takes over the converted text and frees it in every case; a null text counts as failure and
  // stops the copying.
  auto put = [out](char *converted) {
    size_t len = converted ? strlen(converted) : 0;
    bool written = converted && fwrite(converted, 1, len, out) == len;
    zq_free(converted);
    return written;
  };
  bool ok = true;
  while (ok) {
    size_t got = CharsetFreadText(chunk, kChunk, in, fromNumber);
    // No bytes means end of file or a read error; ferror tells them apart after the loop.
    if (got == 0) break;
    chunk[got] = '\0';
    // A single-byte chunk is taken as read, NULs included: each is written through and the text
    // behind it converted as well, rather than lost with the rest of the chunk. A NUL ends a
    // text, so what a stateful source held back goes out before it.
    for (size_t at = 0; ok && at < got;) {
      // The terminator at chunk[got] bounds strlen. For "ab", NUL, "cd" with got of 5, the first
      // piece ends at 2 and a NUL is written; the next runs from 3 to 5, and at becomes 6, ending
      // the loop.
      const size_t end = at + strlen(chunk + at);
      ok = put(pieces.Next(chunk + at, end < got));
      at = end;
      if (ok && at < got) ok = fputc('\0', out) != EOF;
      ++at;
    }
  }
  // The input may end while the converter still holds something back; an empty last piece brings
  // it out.
  if (ok && pieces.Open()) ok = put(pieces.Next("", true));
  ok = !ferror(in) && ok;
  // fclose comes first in the expression so that the file is closed even after an earlier failure.
  // Its result matters, since buffered output may fail to be written only now.
  ok = fclose(out) == 0 && ok;
  fclose(in);
  return ok ? 1 : 0;
}

}  // extern "C"
