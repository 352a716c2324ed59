// Salted MD5 password hashes and the obfuscated (padded MD5) form. MD5 and the 5-byte salt are
// weak, but stored values and the password-keyed ciphers depend on them.
#include <cstring>

#include "security/base64.h"
#include "security/internal.h"

namespace zq::security {
namespace {

constexpr int kField = 30;
constexpr int kSaltBytes = 5;
constexpr int kMixBytes = 35;
constexpr int kHashBytes = kSaltBytes + 16;
constexpr int kHashChars = 28;

// MD5 of salt, the password's characters (at most 30) and TAB filler to 35 bytes.
int32_t SaltedDigest(const uint8_t salt[kSaltBytes], const char *password, uint8_t out[16]) {
  Secret<kMixBytes> mix;
  memset(mix.bytes, 9, kMixBytes);
  memcpy(mix.bytes, salt, kSaltBytes);
  memcpy(mix.bytes + kSaltBytes, password, strnlen(password, kField));
  return Md5Digest(mix.bytes, kMixBytes, out);
}

}  // namespace
}  // namespace zq::security

using namespace zq::security;

extern "C" int32_t Md5Digest(const uint8_t *data, uint32_t length, uint8_t out[16]) {
  const EVP_MD *md5 = Ossl().md5;
  if (md5 == nullptr || out == nullptr || (data == nullptr && length > 0)) return kCryptoFailed;
  static const uint8_t kEmpty = 0;
  if (data == nullptr) data = &kEmpty;
  return EVP_Digest(data, length, out, nullptr, md5, nullptr) == 1 ? kOk : kCryptoFailed;
}

extern "C" int32_t Md5Digest30(const char *text, uint8_t out[16]) {
  if (text == nullptr) return kCryptoFailed;
  return Md5Digest(reinterpret_cast<const uint8_t *>(text), uint32_t(strnlen(text, kField)), out);
}

extern "C" int32_t ComputeSaltedHash(char *password, uint8_t out[21]) {
  if (password == nullptr || out == nullptr) return kCryptoFailed;
  uint8_t salt[kSaltBytes];
  if (GenRandomBytes(nullptr, kSaltBytes, salt) != kOk) return kCryptoFailed;
  password[kField] = '\0';
  memcpy(out, salt, kSaltBytes);
  return SaltedDigest(salt, password, out + kSaltBytes);
}

extern "C" int32_t CompareSaltedHash(char *password, const uint8_t stored[21]) {
  if (password == nullptr || stored == nullptr) return kCryptoFailed;
  Secret<16> digest;
  int32_t status = SaltedDigest(stored, password, digest.bytes);
  if (status != kOk) return status;
  return CRYPTO_memcmp(digest.bytes, stored + kSaltBytes, 16) == 0 ? kOk : kNoMatch;
}

extern "C" int32_t HashPassword(char *password) {
  CryptoTrace(kTraceEntry, "HashPassword\n");
  if (password == nullptr) return TraceFailure("HashPassword", kBadArgument);
  Secret<kHashBytes> hash;
  int32_t status = ComputeSaltedHash(password, hash.bytes);
  if (status != kOk) return TraceFailure("HashPassword", status);
  char text[kHashChars + 8] = {};
  Base64EncodeBlock(hash.bytes, kHashBytes, nullptr, text);
  memcpy(password, text, kHashChars + 1);
  return kOk;
}

extern "C" int32_t VerifyHashedPassword(const char *password, const char *stored,
                                        uint32_t emptyMatchesSpace) {
  if (password == nullptr || stored == nullptr) return kBadArgument;
  if (password[0] == '\0' && strcmp(stored, " ") == 0) return kOk;
  if (strnlen(stored, kHashChars) < size_t(kHashChars)) return kBadArgument;
  uint8_t *decoded = nullptr;
  uint32_t decodedLength = 0;
  int32_t status = Base64DecodeBuffer(stored, &decoded, &decodedLength);
  if (status != kOk) return status;
  // A value with characters outside the alphabet can decode short: it is no hash at all.
  if (strnlen(password, kField + 1) > size_t(kField) || decodedLength < uint32_t(kHashBytes)) {
    status = kBadArgument;
  } else {
    Secret<kField + 1> copy;
    memcpy(copy.bytes, password, strlen(password));
    status = CompareSaltedHash(copy.text(), decoded);
    if (status == kNoMatch && emptyMatchesSpace != 0 && password[0] == '\0') {
      copy.bytes[0] = ' ';
      status = CompareSaltedHash(copy.text(), decoded);
    }
  }
  zq_free(decoded);
  return status;
}

extern "C" int32_t ObfuscatePassword(char *password) {
  if (password == nullptr) return kBadArgument;
  Secret<kField + 1> work;
  size_t length = strnlen(password, kField);
  memcpy(work.bytes, password, length);
  CryptoTrace(kTraceEntry, "ObfuscatePassword\n");
  memcpy(work.bytes + length, Constants().obfuscationPad + length, kField - length);
  Secret<16> digest;
  int32_t status = Md5Digest30(work.text(), digest.bytes);
  if (status != kOk) return TraceFailure("ObfuscatePassword", status);
  // The obfuscated text is the key of the password-keyed ciphers.
  Secret<28> text;
  Base64EncodeBlock(digest.bytes, 16, nullptr, text.text());
  memcpy(password, text.bytes, 25);
  return kOk;
}
