// The legacy password scrambler of 30-character fields, and two string checksums.
#include <cstring>

#include "security/internal.h"

namespace zq::security {
namespace {

constexpr int kField = 30;

struct SeedParts {
  const SecurityConstants &tables;
  const char *padding;
  int shift;
  int rowOffset;
  const int16_t *permutation;

  explicit SeedParts(uint32_t seed)
      : tables(Constants()),
        padding(tables.scramblePadding[seed % 11]),
        shift(static_cast<int>(seed % 95)),
        rowOffset(static_cast<int>(seed % 13)),
        permutation(tables.scramblePermutations[seed & 7]) {}

  const uint8_t *Row(int position) const {
    return tables.scrambleRows[tables.scrambleRowIndex[position + rowOffset]];
  }
};

// 0 for a pass-through byte, else the base of its printable range.
int RangeBase(uint8_t c) {
  if (c >= 32 && c <= 126) return 32;
  if (c >= 160 && c <= 254) return 160;
  return 0;
}

}  // namespace
}  // namespace zq::security

using namespace zq::security;

extern "C" void ScramblePassword(uint32_t seed, char *text) {
  if (text == nullptr || text[0] == '\0') return;
  SeedParts parts(seed);
  Secret<kField> work;
  size_t length = strnlen(text, kField);
  memcpy(work.bytes, text, length);
  memcpy(work.bytes + length, parts.padding, kField - length);
  for (int i = 0; i < kField; ++i) {
    uint8_t c = work.bytes[i];
    int base = RangeBase(c);
    if (base == 0) continue;
    int k = c - base + parts.shift;
    if (k > 94) k -= 95;
    work.bytes[i] = static_cast<uint8_t>(base + parts.Row(i)[k]);
  }
  for (int i = 0; i < kField; ++i) text[i] = static_cast<char>(work.bytes[parts.permutation[i]]);
  text[kField] = '\0';
}

// Only whole 30-character fields are unscrambled (stored values always are); a shorter text is
// left as it is, so nothing past its end is read.
extern "C" void UnscramblePassword(uint32_t seed, char *text) {
  if (text == nullptr || strnlen(text, kField) < size_t(kField)) return;
  SeedParts parts(seed);
  Secret<kField> work;
  for (int i = 0; i < kField; ++i) work.bytes[parts.permutation[i]] = static_cast<uint8_t>(text[i]);
  for (int j = 0; j < kField; ++j) {
    uint8_t c = work.bytes[j];
    int base = RangeBase(c);
    if (base == 0) continue;
    const uint8_t *row = parts.Row(j);
    int v = c - base;
    for (int step = 0, k = parts.shift; step < 95; ++step, k = k == 94 ? 0 : k + 1) {
      if (row[k] != v) continue;
      int plain = k - parts.shift + base;
      if (plain < base) plain += 95;
      work.bytes[j] = static_cast<uint8_t>(plain);
      break;
    }
  }
  memcpy(text, work.bytes, kField);
  text[kField] = '\0';
  const void *marker = memrchr(text, parts.padding[0], kField);
  if (marker == nullptr) return;
  size_t q = static_cast<size_t>(static_cast<const char *>(marker) - text);
  if (memcmp(text + q, parts.padding, kField - q) == 0) text[q] = '\0';
}

extern "C" int32_t StringCharSum(const char *text) {
  if (text == nullptr) return 0;
  uint32_t sum = 0;
  for (const char *c = text; *c != '\0'; ++c)
    sum += static_cast<uint32_t>(int32_t(static_cast<signed char>(*c)));
  return static_cast<int32_t>(sum);
}

extern "C" int32_t StringChecksum(const char *text) {
  if (text == nullptr) return 2001;
  uint32_t sum = 2001u + static_cast<uint32_t>(StringCharSum(text));
  float single = static_cast<float>(static_cast<int32_t>(sum));
  // Through 64 bits: a sum near the 32-bit limit scales past it, and the cast must stay defined.
  return static_cast<int32_t>(static_cast<int64_t>(static_cast<double>(single) * 1013.0 / 509.0));
}
