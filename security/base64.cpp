// Base64 codec (RFC 4648 alphabet): blocks, 76-character lines, and a decoder that skips
// everything outside the alphabet. Both directions go by tables several bytes per step: the
// encoder turns each 12 bits into two characters at once, the decoder gives each character its
// bits already in place, so that a group of four is four loads and three ORs.
#include "security/base64.h"

#include <array>
#include <cstring>

#include "security/internal.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kSkip = 0xFF;
constexpr uint32_t kLineBytes = 57;

constexpr std::array<uint8_t, 256> MakeReverse() {
  std::array<uint8_t, 256> table{};
  for (auto &entry : table) entry = kSkip;
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
  return table;
}
constexpr std::array<uint8_t, 256> kReverse = MakeReverse();

// The two characters of each 12-bit value, first character in the low byte.
constexpr std::array<uint16_t, 4096> MakePairs() {
  std::array<uint16_t, 4096> table{};
  for (int v = 0; v < 4096; ++v) {
    table[size_t(v)] = uint16_t(uint8_t(kAlphabet[v >> 6]) | uint8_t(kAlphabet[v & 63]) << 8);
  }
  return table;
}
constexpr std::array<uint16_t, 4096> kPairs = MakePairs();

// By position in a group of four characters: the digit's bits shifted into place in a 24-bit
// group, or kNotDigit for a byte outside the alphabet.
constexpr uint32_t kNotDigit = 1u << 24;
using DigitTable = std::array<uint32_t, 256>;
constexpr DigitTable MakeDigits(int shift) {
  DigitTable table{};
  for (int c = 0; c < 256; ++c) {
    table[size_t(c)] =
        kReverse[size_t(c)] == kSkip ? kNotDigit : uint32_t(kReverse[size_t(c)]) << shift;
  }
  return table;
}
constexpr DigitTable kDigit0 = MakeDigits(18), kDigit1 = MakeDigits(12), kDigit2 = MakeDigits(6),
                     kDigit3 = MakeDigits(0);

// Characters of n encoded bytes, padding included.
constexpr size_t EncodedLength(uint32_t n) {
  return (size_t(n) + 2) / 3 * 4;
}

uint64_t LoadBigEndian64(const uint8_t *p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

// The four characters of a 24-bit group, first character in the low byte.
uint32_t Quad(uint32_t group) {
  return uint32_t(kPairs[group >> 12]) | uint32_t(kPairs[group & 0xFFF]) << 16;
}

// Encodes n bytes with padding, nothing after; returns the end of the characters.
char *EncodeRun(const uint8_t *bytes, uint32_t n, char *at) {
  uint32_t i = 0;
  // Two groups per step from one eight-byte load (its last two bytes belong to the next step).
  for (; i + 8 <= n; i += 6, at += 8) {
    const uint64_t v = LoadBigEndian64(bytes + i);
    const uint64_t chars = Quad(uint32_t(v >> 40)) | uint64_t(Quad(uint32_t(v >> 16) & 0xFFFFFF))
                                                         << 32;
    std::memcpy(at, &chars, 8);
  }
  for (; i + 3 <= n; i += 3, at += 4) {
    const uint32_t chars =
        Quad(uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2]);
    std::memcpy(at, &chars, 4);
  }
  if (n - i == 1) {
    const uint8_t b0 = bytes[i];
    *at++ = kAlphabet[b0 >> 2];
    *at++ = kAlphabet[(b0 & 3) << 4];
    *at++ = '=';
    *at++ = '=';
  } else if (n - i == 2) {
    const uint8_t b0 = bytes[i], b1 = bytes[i + 1];
    *at++ = kAlphabet[b0 >> 2];
    *at++ = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    *at++ = kAlphabet[(b1 & 15) << 2];
    *at++ = '=';
  }
  return at;
}

uint32_t Group(const uint8_t *s) {
  return kDigit0[s[0]] | kDigit1[s[1]] | kDigit2[s[2]] | kDigit3[s[3]];
}

void Put3(uint8_t *out, uint32_t group) {
  out[0] = uint8_t(group >> 16);
  out[1] = uint8_t(group >> 8);
  out[2] = uint8_t(group);
}

}  // namespace

using namespace zq::security;

extern "C" int32_t Base64EncodeBlock(const uint8_t *bytes, uint32_t n, const char *terminator,
                                     char *out) {
  if (out == nullptr) return kOk;
  out[0] = '\0';
  if (bytes == nullptr) n = 0;
  char *at = EncodeRun(bytes, n, out);
  if (terminator != nullptr) memcpy(at, terminator, strlen(terminator) + 1);
  return kOk;
}

extern "C" int32_t Base64EncodeBuffer(const uint8_t *bytes, uint32_t n, char **out) {
  if (out == nullptr) return kBadArgument;
  *out = nullptr;
  if (bytes == nullptr && n > 0) return kBadArgument;
  size_t lines = (size_t(n) + kLineBytes - 1) / kLineBytes;
  char *text = static_cast<char *>(zq_calloc(EncodedLength(n) + lines + 1, 1));
  if (text == nullptr) return kNoMemory;
  char *at = text;
  for (uint32_t done = 0; done < n; done += kLineBytes) {
    at = EncodeRun(bytes + done, n - done < kLineBytes ? n - done : kLineBytes, at);
    *at++ = '\n';
  }
  *out = text;
  return kOk;
}

extern "C" int32_t Base64DecodeBuffer(const char *text, uint8_t **out, uint32_t *count) {
  if (count != nullptr) *count = 0;
  if (out != nullptr) *out = nullptr;
  if (text == nullptr || out == nullptr || count == nullptr) return kBadArgument;
  size_t length = strlen(text);
  // The count is 32 bits: a text that could decode past it is refused rather than cut.
  if (length / 4 * 3 + 3 > UINT32_MAX) return kBadLength;
  const size_t capacity = length * 3 / 4 + 1;
  auto *bytes = static_cast<uint8_t *>(zq_calloc(capacity, 1));
  if (bytes == nullptr) return kNoMemory;
  const auto *s = reinterpret_cast<const uint8_t *>(text);
  size_t written = 0, i = 0;
  uint32_t digits[4];
  int pending = 0;
  while (i < length) {
    // Whole groups of four digits, two at a time, while no byte needs skipping. Each store
    // writes two bytes beyond the six it means, which the next store or the zeroed rest covers;
    // the text's length bounds every group's bytes within the capacity.
    for (; i + 8 <= length && written + 8 <= capacity; i += 8, written += 6) {
      const uint32_t a = Group(s + i), b = Group(s + i + 4);
      if ((a | b) & kNotDigit) break;
      const uint64_t six = __builtin_bswap64(uint64_t(a) << 40 | uint64_t(b) << 16);
      memcpy(bytes + written, &six, 8);
    }
    for (; i + 4 <= length; i += 4, written += 3) {
      const uint32_t a = Group(s + i);
      if (a & kNotDigit) break;
      Put3(bytes + written, a);
    }
    if (i >= length) break;
    // A byte to skip: digits are taken one by one until a group is whole again.
    do {
      const uint8_t value = kReverse[s[i++]];
      if (value == kSkip) continue;
      digits[pending++] = value;
      if (pending < 4) continue;
      Put3(bytes + written, digits[0] << 18 | digits[1] << 12 | digits[2] << 6 | digits[3]);
      written += 3;
      pending = 0;
    } while (pending != 0 && i < length);
  }
  if (pending >= 2) bytes[written++] = static_cast<uint8_t>((digits[0] << 2) | (digits[1] >> 4));
  if (pending == 3) {
    bytes[written++] = static_cast<uint8_t>(((digits[1] & 15) << 4) | (digits[2] >> 2));
  }
  *out = bytes;
  *count = uint32_t(written);
  return kOk;
}
