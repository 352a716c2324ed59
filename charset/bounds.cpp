// Character boundaries: the scans over a descriptor, the bounded copies, counts and cuts.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstring>

#include "charset/internal.h"
#include "common/alloc.h"

namespace zq::charset {
namespace {

constexpr size_t kMax = static_cast<size_t>(kUnlimited);

struct Scan {
  size_t bytes = 0, chars = 0;
};

Scan ScanWith(const CharsetDescriptor &d, const char *text, size_t maxBytes, size_t maxChars) {
  Scan r;
  CharScan(&d, text, maxBytes, maxChars, &r.bytes, &r.chars);
  return r;
}

size_t BytesWith(const CharsetDescriptor &d, const char *text, size_t maxBytes, size_t maxChars) {
  size_t bytes = 0;
  CharScan(&d, text, maxBytes, maxChars, &bytes, nullptr);
  return bytes;
}

Scan ScanCurrent(const char *text, size_t maxBytes = kMax, size_t maxChars = kMax) {
  return ScanWith(CurrentDescriptor(), text, maxBytes, maxChars);
}

// src[0, k) copied to dst, then NULs up to n.
void CopyAndFill(char *dst, const char *src, size_t k, size_t n) {
  std::memcpy(dst, src, k);
  if (k < n) std::memset(dst + k, 0, n - k);
}

// The bytes of whole UTF-8 sequences (as U8_NEXT takes them) at the start of s[0, len), which
// holds no NUL; the ASCII runs go eight bytes at a time.
size_t ExactWellFormedPrefix(const uint8_t *s, size_t len) {
  size_t pos = 0;
  while (pos < len) {
    uint64_t word;
    if (len - pos >= 8 && (std::memcpy(&word, s + pos, 8), (word & 0x8080808080808080u) == 0)) {
      pos += 8;
    } else if (s[pos] < 0x80) {
      ++pos;
    } else {
      int32_t c, i = 0;
      U8_NEXT(s + pos, i, int32_t(std::min<size_t>(len - pos, 4)), c);
      if (c < 0) break;
      pos += size_t(i);
    }
  }
  return pos;
}

#if defined(__x86_64__)
#define ZQ_AVX2 __attribute__((target("avx2")))

// The error classes of a byte pair (previous byte, byte); the tables below give, by nibble, the
// classes each part allows, so that their intersection is the pair's error.
constexpr uint8_t kTooShort = 1 << 0;      // lead, then no continuation
constexpr uint8_t kTooLong = 1 << 1;       // ASCII, then a continuation
constexpr uint8_t kOverlong3 = 1 << 2;     // E0 80..9F
constexpr uint8_t kTooLarge = 1 << 3;      // F4 90..BF, F5..FF 90..BF
constexpr uint8_t kSurrogate = 1 << 4;     // ED A0..BF
constexpr uint8_t kOverlong2 = 1 << 5;     // C0, C1
constexpr uint8_t kTooLarge1000 = 1 << 6;  // F5..FF 80..8F
constexpr uint8_t kOverlong4 = 1 << 6;     // F0 80..8F
constexpr uint8_t kTwoConts = 1 << 7;      // continuation, continuation
constexpr uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

constexpr uint8_t kLarge = kCarry | kTooLarge | kTooLarge1000;
constexpr uint8_t kCont = kTooLong | kOverlong2 | kTwoConts;
// By the previous byte's high nibble, its low nibble, and the byte's high nibble.
constexpr uint8_t kByte1High[16] = {kTooLong,
                                    kTooLong,
                                    kTooLong,
                                    kTooLong,
                                    kTooLong,
                                    kTooLong,
                                    kTooLong,
                                    kTooLong,
                                    kTwoConts,
                                    kTwoConts,
                                    kTwoConts,
                                    kTwoConts,
                                    kTooShort | kOverlong2,
                                    kTooShort,
                                    kTooShort | kOverlong3 | kSurrogate,
                                    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
constexpr uint8_t kByte1Low[16] = {kCarry | kOverlong3 | kOverlong2 | kOverlong4,
                                   kCarry | kOverlong2,
                                   kCarry,
                                   kCarry,
                                   kCarry | kTooLarge,
                                   kLarge,
                                   kLarge,
                                   kLarge,
                                   kLarge,
                                   kLarge,
                                   kLarge,
                                   kLarge,
                                   kLarge,
                                   kLarge | kSurrogate,
                                   kLarge,
                                   kLarge};
constexpr uint8_t kByte2High[16] = {kTooShort,
                                    kTooShort,
                                    kTooShort,
                                    kTooShort,
                                    kTooShort,
                                    kTooShort,
                                    kTooShort,
                                    kTooShort,
                                    kCont | kOverlong3 | kTooLarge1000 | kOverlong4,
                                    kCont | kOverlong3 | kTooLarge,
                                    kCont | kSurrogate | kTooLarge,
                                    kCont | kSurrogate | kTooLarge,
                                    kTooShort,
                                    kTooShort,
                                    kTooShort,
                                    kTooShort};

ZQ_AVX2 __m256i Load32(const uint8_t *p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

// The table's entries for the nibbles in x.
ZQ_AVX2 __m256i Lookup(const uint8_t (&table)[16], __m256i x) {
  const __m256i t =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(table)));
  return _mm256_shuffle_epi8(t, x);
}

// Marks the bytes of in that break well-formed UTF-8, given the bytes one, two and three places
// before them: a pair of bytes that cannot follow each other, or a missing or surplus third or
// fourth byte.
ZQ_AVX2 __m256i Errors32(__m256i in, __m256i prev1, __m256i prev2, __m256i prev3) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i byte1High =
      Lookup(kByte1High, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble));
  const __m256i byte1Low = Lookup(kByte1Low, _mm256_and_si256(prev1, nibble));
  const __m256i byte2High = Lookup(kByte2High, _mm256_and_si256(_mm256_srli_epi16(in, 4), nibble));
  const __m256i pair = _mm256_and_si256(_mm256_and_si256(byte1High, byte1Low), byte2High);
  // A third byte is due after E0..FF two back, a fourth after F0..FF three back: the pair check
  // marks every continuation after a continuation, and these cancel the marks that are due.
  const __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(char(0xE0 - 0x80)));
  const __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(char(0xF0 - 0x80)));
  const __m256i due =
      _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(kTwoConts)));
  return _mm256_xor_si256(pair, due);
}

// The errors of the 32 bytes at `at`, the three bytes before them readable.
ZQ_AVX2 __m256i BlockErrors(const uint8_t *at) {
  return Errors32(Load32(at), Load32(at - 1), Load32(at - 2), Load32(at - 3));
}

// The errors of the 32 bytes in after 32 bytes of NUL, the bytes before shifted in within
// registers (through memory, a load across the fresh stores of a copy would wait for them).
ZQ_AVX2 __m256i ErrorsAtStart(__m256i in) {
  const __m256i before = _mm256_permute2x128_si256(in, in, 0x08);  // NUL, then in's first half
  return Errors32(in, _mm256_alignr_epi8(in, before, 15), _mm256_alignr_epi8(in, before, 14),
                  _mm256_alignr_epi8(in, before, 13));
}

constexpr size_t kBlock = 32;

// Whether the three bytes before end leave a sequence open, one that needs a byte at end or later.
bool LeftOpen(const uint8_t *end) {
  return (end[-1] >= 0xC0) | (end[-2] >= 0xE0) | (end[-3] >= 0xF0);
}

ZQ_AVX2 void Store32(char *p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v);
}

// Whether s[0, p) is well-formed UTF-8 that ends with a whole sequence; the bytes before the start
// and after the end count as NUL. With kFill, s[0, p) is copied to dst on the way and NULs fill
// dst up to len.
template <bool kFill>
ZQ_AVX2 bool WellFormedAvx2(const uint8_t *s, size_t p, size_t len, char *dst) {
  if (kFill) std::memset(dst + p, 0, len - p);
  if (p < kBlock + 3) {
    uint8_t buf[3 + 2 * kBlock] = {};
    std::memcpy(buf + 3, s, p);
    if (kFill) std::memcpy(dst, s, p);
    __m256i err = BlockErrors(buf + 3);
    if (p + 3 > kBlock) err = _mm256_or_si256(err, BlockErrors(buf + 3 + kBlock));
    return _mm256_testz_si256(err, err) != 0;
  }
  const __m256i head = Load32(s);
  if (kFill) Store32(dst, head);
  __m256i err = ErrorsAtStart(head);
  bool open = false;
  size_t i = kBlock;
  for (; i + kBlock <= p; i += kBlock) {
    const __m256i block = Load32(s + i);
    if (kFill) Store32(dst + i, block);
    // In an ASCII block only a sequence left open before it can be wrong.
    if (_mm256_movemask_epi8(block) == 0) {
      open |= LeftOpen(s + i);
    } else {
      err = _mm256_or_si256(err, BlockErrors(s + i));
    }
  }
  // The last block ends at p and overlaps the one before: a byte checked twice is the same check.
  if (i < p) {
    if (kFill) Store32(dst + p - kBlock, Load32(s + p - kBlock));
    err = _mm256_or_si256(err, BlockErrors(s + p - kBlock));
  }
  return _mm256_testz_si256(err, err) != 0 && !open && !LeftOpen(s + p);
}

#define ZQ_AVX512 __attribute__((target("avx512f,avx512bw")))

// A table in each of the four lanes.
constexpr std::array<uint8_t, 64> FourTimes(const uint8_t (&table)[16]) {
  std::array<uint8_t, 64> bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = table[i % 16];
  return bytes;
}
constexpr std::array<uint8_t, 64> kByte1High64 = FourTimes(kByte1High),
                                  kByte1Low64 = FourTimes(kByte1Low),
                                  kByte2High64 = FourTimes(kByte2High);

ZQ_AVX512 __m512i Table64(const std::array<uint8_t, 64> &table) {
  return _mm512_loadu_si512(table.data());
}

// The error classes' tables, each in every lane.
struct Tables64 {
  __m512i byte1High, byte1Low, byte2High;
};

// BlockErrors on 64 bytes, given the bytes one, two and three places before them, as a mask of
// the bytes that break well-formed UTF-8.
ZQ_AVX512 __mmask64 Errors64(__m512i in, __m512i prev1, __m512i prev2, __m512i prev3,
                             const Tables64 &t) {
  const __m512i nibble = _mm512_set1_epi8(0x0F);
  const __m512i byte1High =
      _mm512_shuffle_epi8(t.byte1High, _mm512_and_si512(_mm512_srli_epi16(prev1, 4), nibble));
  const __m512i byte1Low = _mm512_shuffle_epi8(t.byte1Low, _mm512_and_si512(prev1, nibble));
  const __m512i byte2High =
      _mm512_shuffle_epi8(t.byte2High, _mm512_and_si512(_mm512_srli_epi16(in, 4), nibble));
  const __m512i pair = _mm512_ternarylogic_epi64(byte1High, byte1Low, byte2High, 0x80);  // a & b & c
  const __m512i third = _mm512_subs_epu8(prev2, _mm512_set1_epi8(char(0xE0 - 0x80)));
  const __m512i fourth = _mm512_subs_epu8(prev3, _mm512_set1_epi8(char(0xF0 - 0x80)));
  const __m512i due =
      _mm512_and_si512(_mm512_or_si512(third, fourth), _mm512_set1_epi8(char(kTwoConts)));
  const __m512i errors = _mm512_xor_si512(pair, due);
  return _mm512_test_epi8_mask(errors, errors);
}

// The errors of the 64 bytes at `at`, the three bytes before them being the text's.
ZQ_AVX512 __mmask64 ErrorsAt(const uint8_t *at, const Tables64 &t) {
  return Errors64(_mm512_loadu_si512(at), _mm512_loadu_si512(at - 1), _mm512_loadu_si512(at - 2),
                  _mm512_loadu_si512(at - 3), t);
}

// The errors of the 64 bytes in, prev being the 64 before them: the bytes before are shifted in
// within registers (through memory, a load across the fresh stores of a copy would wait).
ZQ_AVX512 __mmask64 ErrorsAfter(__m512i in, __m512i prev, const Tables64 &t) {
  // The last 16 bytes of prev, then the first 48 of in: each lane then reaches back into it.
  const __m512i rotated = _mm512_permutex2var_epi32(
      in, _mm512_setr_epi32(28, 29, 30, 31, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11), prev);
  return Errors64(in, _mm512_alignr_epi8(in, rotated, 15), _mm512_alignr_epi8(in, rotated, 14),
                  _mm512_alignr_epi8(in, rotated, 13), t);
}

constexpr size_t kBlock64 = 64;

// The first n (below 64) bytes.
constexpr __mmask64 Lanes(size_t n) {
  return (uint64_t(1) << n) - 1;
}

// Whether s[0, p) is well-formed UTF-8 that ends with a whole sequence, 64 bytes at a time; with
// kFill, s[0, p) is copied to dst on the way and NULs fill dst up to len, at most 3 bytes on.
template <bool kFill>
ZQ_AVX512 bool WellFormedAvx512(const uint8_t *s, size_t p, size_t len, char *dst) {
  const Tables64 t{Table64(kByte1High64), Table64(kByte1Low64), Table64(kByte2High64)};
  __m512i prev = _mm512_setzero_si512();  // the bytes before the text count as NUL
  __mmask64 err = 0;
  size_t i = 0;
  if (p >= kBlock64) {
    const __m512i head = _mm512_loadu_si512(s);
    if (kFill) _mm512_storeu_si512(dst, head);
    err = ErrorsAfter(head, prev, t);
    for (i = kBlock64; i + kBlock64 <= p; i += kBlock64) {
      if (kFill) _mm512_storeu_si512(dst + i, _mm512_loadu_si512(s + i));
      err |= ErrorsAt(s + i, t);
    }
    prev = _mm512_loadu_si512(s + i - kBlock64);
  }
  // The rest, read no further than p, with NULs after it: a sequence left open shows there.
  const __mmask64 lanes = Lanes(p - i);
  const __m512i rest = _mm512_maskz_loadu_epi8(lanes, s + i);
  if (kFill) {
    // Stored as far as len, the rest's NULs are the fill.
    if (len - i < kBlock64) {
      _mm512_mask_storeu_epi8(dst + i, Lanes(len - i), rest);
    } else {
      _mm512_storeu_si512(dst + i, rest);
      _mm512_mask_storeu_epi8(dst + i + kBlock64, Lanes(len - i - kBlock64),
                              _mm512_setzero_si512());
    }
  }
  err |= ErrorsAfter(rest, prev, t);
  return err == 0;
}

// The widest block check the CPU has (2 AVX-512, 1 AVX2, 0 none), within the tests' limit.
std::atomic<int> g_blockCheckLimit{2};

int BlockCheckLevel() {
  static const int cpu = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) return 2;
    return __builtin_cpu_supports("avx2") ? 1 : 0;
  }();
  return std::min(cpu, g_blockCheckLimit.load(std::memory_order_relaxed));
}
#endif

// The same as ExactWellFormedPrefix; when fill is given, the prefix is copied to it and NULs fill
// it up to len. Mostly the text is well-formed: then it ends with whole sequences, or with the
// start of one that len cuts, and one block check over the rest decides, copying and filling on
// the way; what it writes in vain is written over by the exact scan's copy and fill.
size_t WellFormedPrefix(const uint8_t *s, size_t len, char *fill = nullptr) {
#if defined(__x86_64__)
  size_t p = len, start = len;
  while (start > 0 && len - start < 3 && (s[start - 1] & 0xC0) == 0x80) --start;
  if (start > 0) {
    const uint8_t lead = s[start - 1];
    const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // No sequence with this lead fits the bytes left: the scan stops at the lead.
    if (len - (start - 1) < need) p = start - 1;
  }
  switch (BlockCheckLevel()) {
    case 2:
      if (fill != nullptr ? WellFormedAvx512<true>(s, p, len, fill)
                          : WellFormedAvx512<false>(s, p, len, nullptr))
        return p;
      break;
    case 1:
      if (fill != nullptr ? WellFormedAvx2<true>(s, p, len, fill)
                          : WellFormedAvx2<false>(s, p, len, nullptr))
        return p;
      break;
    default:
      break;
  }
#endif
  const size_t exact = ExactWellFormedPrefix(s, len);
  if (fill != nullptr) CopyAndFill(fill, reinterpret_cast<const char *>(s), exact, len);
  return exact;
}

// The bytes of a UTF-8 scan whose character limit cannot be reached within its bytes (that is, no
// character count is asked for and maxChars is above what can be counted): the cluster rule then
// never decides, and the scan ends where whole sequences end. Returns false when it cannot tell.
bool Utf8BytesOnly(const char *text, size_t maxBytes, size_t maxChars, size_t *outBytes) {
  const auto *s = reinterpret_cast<const uint8_t *>(text);
  const size_t bytes = WellFormedPrefix(s, strnlen(text, std::min(maxBytes, kMax)));
  // Every character counted lies within the bytes scanned.
  if (bytes >= maxChars) return false;
  *outBytes = bytes;
  return true;
}

// The bytes of whole characters at the start of s[0, len), which holds no NUL, by a length
// function of the multibyte charsets: each takes a byte below 0x80 at a character's start for a
// character of its own, so ASCII runs between the characters it measures go eight bytes at a time.
size_t LengthFnPrefix(const CharsetDescriptor &d, const char *s, size_t len) {
  size_t pos = 0;
  while (pos < len) {
    uint64_t word;
    if (len - pos >= 8 && (std::memcpy(&word, s + pos, 8), (word & 0x8080808080808080u) == 0)) {
      pos += 8;
    } else if (static_cast<unsigned char>(s[pos]) < 0x80) {
      ++pos;
    } else {
      const size_t left = len - pos;
      const int l = d.lengthFn(s + pos, int(std::min(left, kMax)));
      if (l < 1 || size_t(l) > left) break;
      pos += size_t(l);
    }
  }
  return pos;
}

// The copy length of the bounded copies: the text's length within n bytes, cut back to whole
// characters when the text reaches n bytes in a multibyte charset.
// With fill, the bytes are copied to it and NULs fill it up to n.
size_t SafeLength(const char *src, size_t n, char *fill = nullptr) {
  size_t k = strnlen(src, std::min(n, kMax));  // src is never null here
  if (k == n) {
    const CharsetDescriptor &d = CurrentDescriptor();
    if (d.maxBytes > 1 && (d.family & ZQ_CSF_ICU) && k < kMax)
      return WellFormedPrefix(reinterpret_cast<const uint8_t *>(src), k, fill);
    if (d.maxBytes > 1) k = LengthFnPrefix(d, src, k);
  }
  if (fill != nullptr) CopyAndFill(fill, src, k, n);
  return k;
}

// Whether c has a combining class other than 0. The scan asks once per code point, and ICU
// answers through its normalizer each time, so its answers for the BMP are taken once into a bit
// set. No code point below U+0300 is a combining mark.
bool HasCombiningClass(int32_t c) {
  if (c < 0x300) return false;
  if (c > 0xFFFF) return u_getCombiningClass(c) != 0;
  static const std::array<uint64_t, 0x10000 / 64> marks = [] {
    std::array<uint64_t, 0x10000 / 64> bits{};
    for (int32_t m = 0x300; m <= 0xFFFF; ++m) {
      if (u_getCombiningClass(m) != 0) bits[size_t(m) / 64] |= uint64_t(1) << (m % 64);
    }
    return bits;
  }();
  return (marks[size_t(c) / 64] >> (c % 64)) & 1;
}

bool AsciiPunctOrControl(int32_t c) {
  if (c >= 0x80) return false;
  const auto b = static_cast<unsigned char>(c);
  return std::ispunct(b) || std::iscntrl(b);
}

int Pad(char **out, const char *text, int width, const char *pad, bool padRight) {
  if (out == nullptr) return 0;
  *out = nullptr;
  if (text == nullptr) return 0;
  const Scan t = ScanCurrent(text), p = ScanCurrent(pad != nullptr ? pad : "");
  if (width < 0 || size_t(width) <= t.chars || p.chars == 0) {
    *out = zq_strdup(text);
    return *out != nullptr;
  }
  size_t fill = size_t(width) - t.chars;
  const size_t repetitions = (fill + p.chars - 1) / p.chars;
  const size_t textBytes = std::strlen(text);
  char *buf = static_cast<char *>(zq_malloc(repetitions * p.bytes + textBytes + 1));
  if (buf == nullptr) return 0;
  char *d = buf;
  if (padRight) d = static_cast<char *>(std::memcpy(d, text, textBytes)) + textBytes;
  for (; fill >= p.chars; fill -= p.chars)
    d = static_cast<char *>(std::memcpy(d, pad, p.bytes)) + p.bytes;
  if (fill > 0) {
    const size_t part = ScanCurrent(pad, kMax, fill).bytes;
    d = static_cast<char *>(std::memcpy(d, pad, part)) + part;
  }
  if (!padRight) d = static_cast<char *>(std::memcpy(d, text, textBytes)) + textBytes;
  *d = '\0';
  *out = buf;
  return 1;
}

}  // namespace

void LimitBlockChecks(int widest) {
#if defined(__x86_64__)
  g_blockCheckLimit.store(widest, std::memory_order_relaxed);
#else
  (void)widest;
#endif
}

}  // namespace zq::charset

using namespace zq::charset;

extern "C" {

int SingleByteCharLength(const char *p, int n) {
  return p == nullptr || n <= 0 || *p == '\0' ? 0 : 1;
}

int Utf8SequenceLength(const char *p, int n) {
  if (p == nullptr || n <= 0 || *p == '\0') return 0;
  const auto *s = reinterpret_cast<const unsigned char *>(p);
  int len;
  if (s[0] < 0x80) {
    len = 1;
  } else if (s[0] < 0xC0) {
    return -1;
  } else if (s[0] < 0xE0) {
    len = 2;
  } else if (s[0] < 0xF0) {
    len = 3;
  } else if (s[0] < 0xF8) {
    len = 4;
  } else {
    return -1;
  }
  for (int i = 1; i < len && i < n; ++i) {
    if ((s[i] & 0xC0) != 0x80) return -1;
  }
  return len;
}

int Utf8CharLength(const char *p, int n) {
  if (p == nullptr || n <= 0 || *p == '\0') return 0;
  size_t bytes = 0, chars = 0;
  Utf8ClusterScan(p, size_t(n), 1, &bytes, &chars);
  return bytes > 0 ? int(bytes) : Utf8SequenceLength(p, n);
}

size_t BoundedLength(const char *text, size_t n) {
  return text == nullptr ? 0 : strnlen(text, n);
}

void Utf8ClusterScan(const char *text, size_t maxBytes, size_t maxChars, size_t *outBytes,
                     size_t *outChars) {
  if (text == nullptr) text = "";
  if (outChars == nullptr && outBytes != nullptr &&
      Utf8BytesOnly(text, maxBytes, maxChars, outBytes))
    return;
  const auto *s = reinterpret_cast<const uint8_t *>(text);
  size_t count = 0, pos = 0, boundary = 0, remaining = std::min(maxBytes, kMax), readable = 0;
  int32_t previous = 0xFFFF;
  bool markPending = false, baseSeen = false, limit = false, nulAhead = false;
  for (;;) {
    if (count >= maxChars) {
      limit = true;
      break;
    }
    if (remaining == 0 || s[pos] == 0) break;
    // A run of ASCII is as many characters, none joining another: it goes eight bytes at a time
    // while the limit stays out of reach. Only bytes before the NUL are read, which strnlen
    // finds up to a window ahead.
    if (readable < pos + 8 && remaining >= 8 && !nulAhead) {
      const size_t window = std::min<size_t>(remaining, 256), len = strnlen(text + pos, window);
      readable = pos + len;
      nulAhead = len < window;
    }
    const size_t first = markPending || baseSeen ? 1 : 0;  // what the run's first byte adds
    size_t run = 0;
    for (uint64_t w; pos + run + 8 <= readable && maxChars - count > first + run + 7; run += 8) {
      std::memcpy(&w, s + pos + run, 8);
      if ((w & 0x8080808080808080u) != 0) break;
    }
    if (run > 0) {
      count += first + run - 1;
      boundary = pos + run - 1;
      markPending = false;
      baseSeen = true;
      previous = s[pos + run - 1];
      pos += run;
      remaining -= run;
      continue;
    }
    int32_t c;
    int32_t len = 0;
    if (s[pos] < 0x80) {
      c = s[pos];
      len = 1;
    } else {
      // U8_NEXT rejects what is not well-formed UTF-8 (surrogates, overlong forms, cut
      // sequences) with a negative code point; it never reads past a NUL.
      const int32_t avail = int32_t(std::min<size_t>(remaining, 4));
      U8_NEXT(s + pos, len, avail, c);
    }
    if (c < 1) break;
    const bool joins = HasCombiningClass(c) && !AsciiPunctOrControl(previous);
    if (joins) {
      markPending = true;
    } else {
      boundary = pos;
      if (markPending || baseSeen) ++count;
      markPending = false;
      baseSeen = true;
      if (count == maxChars) {
        limit = true;
        break;
      }
    }
    pos += size_t(len);
    remaining -= size_t(len);
    previous = c;
  }
  if (!limit) {
    boundary = pos;
    if (markPending || baseSeen) ++count;
  }
  if (outBytes != nullptr) *outBytes = boundary;
  if (outChars != nullptr) *outChars = count;
}

void CharScan(const CharsetDescriptor *d, const char *text, size_t maxBytes, size_t maxChars,
              size_t *outBytes, size_t *outChars) {
  size_t bytes = 0, chars = 0;
  maxBytes = std::min(maxBytes, kMax);
  if (d == nullptr) d = CharsetDescriptorOf(0);
  if (text == nullptr) {
  } else if (d->maxBytes == 1) {
    bytes = chars = BoundedLength(text, std::min(maxBytes, maxChars));
  } else if (d->family & ZQ_CSF_ICU) {
    Utf8ClusterScan(text, maxBytes, maxChars, &bytes, outChars != nullptr ? &chars : nullptr);
  } else {
    while (bytes < maxBytes && chars < maxChars && text[bytes] != '\0') {
      const size_t left = maxBytes - bytes;
      const int len = d->lengthFn(text + bytes, int(left));
      if (len < 1 || size_t(len) > left) break;
      bytes += size_t(len);
      ++chars;
    }
  }
  if (outBytes != nullptr) *outBytes = bytes;
  if (outChars != nullptr) *outChars = chars;
}

size_t Utf8PrefixBytes(const char *text, size_t n) {
  size_t bytes = 0;
  Utf8ClusterScan(text, n, kMax, &bytes, nullptr);
  return bytes;
}

int NextCharBytesIn(const char *text, int number) {
  if (text == nullptr || *text == '\0') return 0;
  const size_t bytes = BytesWith(*CharsetDescriptorOf(number), text, kMax, 1);
  return bytes > 0 ? int(bytes) : 1;
}

int NextCharBytes(const char *text) {
  return NextCharBytesIn(text, GetCurrentCharset());
}

int CharsetPrefixBytesIn(const char *text, int n, int number) {
  if (n <= 0) return 0;
  return int(BytesWith(*CharsetDescriptorOf(number), text, size_t(n), kMax));
}

int CharsetPrefixBytes(const char *text, int n) {
  return CharsetPrefixBytesIn(text, n, GetCurrentCharset());
}

int NextCharEndOffset(const char *text, int offset) {
  if (text == nullptr || offset < 0) return 0;
  const size_t off = size_t(offset);
  if (BoundedLength(text, off) < off || text[off] == '\0') return 0;  // at or past the end
  const CharsetDescriptor &d = CurrentDescriptor();
  if (d.maxBytes <= 1) return offset + 1;
  if (BytesWith(d, text, off, kMax) != off) return 0;
  const int len = d.lengthFn(text + off, d.maxBytes);
  return len > 0 ? offset + len : 0;
}

const char *NextCharEnd(const char *text, int offset) {
  const int end = NextCharEndOffset(text, offset);
  return end == 0 ? nullptr : text + end;
}

int IsValidCharsetText(const char *text, uint32_t *outLength, uint32_t number) {
  if (text == nullptr) return 0;
  const CharsetDescriptor &d = *CharsetDescriptorOf(number < ZQ_CHARSET_COUNT ? int(number) : 0);
  if (d.maxBytes == 1) return 1;
  const size_t bytes = BytesWith(d, text, kMax, kMax);
  if (outLength != nullptr) *outLength = uint32_t(bytes);
  return text[bytes] == '\0';
}

void *CharsetSafeCopy(void *dst, const char *src, size_t n) {
  if (dst == nullptr || src == nullptr || n >= kMax) return dst;
  // The copy and its fill are made on the way where the check allows.
  SafeLength(src, n, static_cast<char *>(dst));
  return dst;
}

size_t CharsetSafeCopyLen(char *dst, const char *src, size_t n) {
  if (dst == nullptr || src == nullptr || n >= kMax) return 0;
  const size_t k = SafeLength(src, n);
  std::memcpy(dst, src, k);
  if (k < n) dst[k] = '\0';
  return k;
}

size_t CharsetSafePrefixLength(const char *src, size_t n) {
  return src == nullptr ? 0 : SafeLength(src, n);
}

size_t CharsetSafeMove(char *dst, size_t dstSize, const char *src, size_t maxLen) {
  if (dst == nullptr || dstSize == 0) return 0;
  const size_t k = CharsetSafePrefixLength(src, std::min(maxLen, dstSize - 1));
  if (k > 0) std::memmove(dst, src, k);
  dst[k] = '\0';
  return k;
}

size_t CharsetStrlcpy(char *dst, const char *src, size_t size) {
  if (dst == nullptr || size == 0) return 0;
  if (src == nullptr) src = "";
  const size_t k = CharsetSafePrefixLength(src, size - 1);
  std::memcpy(dst, src, k);
  dst[k] = '\0';
  return k + std::strlen(src + k);
}

int CharsetCharCount(const char *text) {
  return int(ScanCurrent(text).chars);
}

int CharsetTruncateChars(char *text, int n) {
  if (text == nullptr) return 0;
  const Scan s = ScanCurrent(text, kMax, size_t(std::max(n, 0)));
  text[s.bytes] = '\0';
  return int(s.chars);
}

int CharsetKeepLastChars(char *text, int n) {
  if (text == nullptr) return 0;
  const size_t keep = size_t(std::max(n, 0));
  const size_t total = ScanCurrent(text).chars;
  if (total <= keep) return int(total);
  const Scan drop = ScanCurrent(text, kMax, total - keep);
  if (drop.chars < total - keep) {
    text[0] = '\0';
    return 0;
  }
  std::memmove(text, text + drop.bytes, std::strlen(text + drop.bytes) + 1);
  return int(keep);
}

int CharsetSubstring(char *text, int first, int last) {
  if (text == nullptr) return 0;
  if (first < 0) return CharsetCharCount(text);
  const Scan skip = ScanCurrent(text, kMax, size_t(first));
  if (skip.chars < size_t(first)) {
    text[0] = '\0';
    return 0;
  }
  // last below first keeps nothing.
  const size_t count = last < 0 ? kMax : last < first ? 0 : size_t(last) - size_t(first) + 1;
  const Scan kept = ScanCurrent(text + skip.bytes, kMax, count);
  std::memmove(text, text + skip.bytes, kept.bytes);
  text[kept.bytes] = '\0';
  return int(kept.chars);
}

int CharsetFindCharIndex(const char *haystack, const char *needle) {
  if (haystack == nullptr) return -1;
  if (needle == nullptr || *needle == '\0') return 0;
  const size_t n = std::strlen(needle);
  int index = 0;
  for (const char *p = haystack; *p != '\0'; p += NextCharBytes(p), ++index) {
    if (std::strncmp(p, needle, n) == 0) return index;
  }
  return -1;
}

int CharsetPad(char **out, const char *text, int width, const char *pad, int padRight) {
  return Pad(out, text, width, pad, padRight != 0);
}

int CharsetPadLeft(char **out, const char *text, int width, const char *pad) {
  return Pad(out, text, width, pad, false);
}

int CharsetPadRight(char **out, const char *text, int width, const char *pad) {
  return Pad(out, text, width, pad, true);
}

}  // extern "C"
