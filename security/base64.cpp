// Base64 codec (RFC 4648 alphabet): blocks, 76-character lines, and a decoder that skips
// everything outside the alphabet.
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

// Characters of n encoded bytes, padding included.
constexpr size_t EncodedLength(uint32_t n) {
  return (size_t(n) + 2) / 3 * 4;
}

}  // namespace

using namespace zq::security;

extern "C" int32_t Base64EncodeBlock(const uint8_t *bytes, uint32_t n, const char *terminator,
                                     char *out) {
  if (out == nullptr) return kOk;
  out[0] = '\0';
  if (bytes == nullptr) n = 0;
  char *at = out;
  uint32_t i = 0;
  for (; i + 3 <= n; i += 3) {
    uint8_t b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
    *at++ = kAlphabet[b0 >> 2];
    *at++ = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    *at++ = kAlphabet[((b1 & 15) << 2) | (b2 >> 6)];
    *at++ = kAlphabet[b2 & 63];
  }
  if (n - i == 1) {
    uint8_t b0 = bytes[i];
    *at++ = kAlphabet[b0 >> 2];
    *at++ = kAlphabet[(b0 & 3) << 4];
    *at++ = '=';
    *at++ = '=';
  } else if (n - i == 2) {
    uint8_t b0 = bytes[i], b1 = bytes[i + 1];
    *at++ = kAlphabet[b0 >> 2];
    *at++ = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    *at++ = kAlphabet[(b1 & 15) << 2];
    *at++ = '=';
  }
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
    uint32_t chunk = n - done < kLineBytes ? n - done : kLineBytes;
    Base64EncodeBlock(bytes + done, chunk, "\n", at);
    at += EncodedLength(chunk) + 1;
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
  auto *bytes = static_cast<uint8_t *>(zq_calloc(length * 3 / 4 + 1, 1));
  if (bytes == nullptr) return kNoMemory;
  uint32_t written = 0;
  uint8_t digits[4];
  int pending = 0;
  for (size_t i = 0; i < length; ++i) {
    uint8_t value = kReverse[static_cast<uint8_t>(text[i])];
    if (value == kSkip) continue;
    digits[pending++] = value;
    if (pending < 4) continue;
    bytes[written++] = static_cast<uint8_t>((digits[0] << 2) | (digits[1] >> 4));
    bytes[written++] = static_cast<uint8_t>(((digits[1] & 15) << 4) | (digits[2] >> 2));
    bytes[written++] = static_cast<uint8_t>(((digits[2] & 3) << 6) | digits[3]);
    pending = 0;
  }
  if (pending >= 2) bytes[written++] = static_cast<uint8_t>((digits[0] << 2) | (digits[1] >> 4));
  if (pending == 3) {
    bytes[written++] = static_cast<uint8_t>(((digits[1] & 15) << 4) | (digits[2] >> 2));
  }
  *out = bytes;
  *count = written;
  return kOk;
}
