// Algorithm-tagged values ("__07__" in front): the AES character-data form and the salted
// key-material form, with the first generation read as algorithm 1.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "security/base64.h"
#include "security/internal.h"

namespace zq::security {
namespace {

constexpr uint32_t kDes = 1;
constexpr uint32_t kAes256 = 7;
constexpr uint32_t kSaltBytes = 16;
constexpr uint32_t kAesKeyBytes = 32;
constexpr size_t kMaxTagDigits = 9;  // keeps the number inside 32 bits

// The key of a character-data operation; a 32-byte copy made for algorithm 7 is wiped and freed.
struct OwnedKey {
  DataEncryptKey key{};
  ~OwnedKey() {
    if (key.algorithm == int32_t(kAes256)) WipeFree(key.keyData, kAesKeyBytes);
  }
};

// Key material: its first 32 bytes, zero-padded, are the AES key; the IV is the fixed one.
int32_t RunKeyMaterialCipher(bool encrypt, const uint8_t *data, uint32_t length,
                             const uint8_t *keyMaterial, uint32_t keyMaterialLength, uint8_t **out,
                             uint32_t *outLength) {
  const int32_t failure = encrypt ? kKeyMaterialEncryptFailed : kKeyMaterialDecryptFailed;
  if (out == nullptr || outLength == nullptr) return failure;
  *out = nullptr;
  *outLength = 0;
  if (data == nullptr || keyMaterial == nullptr || length > 0x7FFFFF00u) return failure;
  Secret<kAesKeyBytes> keyBytes;
  memcpy(keyBytes.bytes, keyMaterial,
         keyMaterialLength < kAesKeyBytes ? keyMaterialLength : kAesKeyBytes);
  DataEncryptKey key{int32_t(kAes256), keyBytes.bytes, kAesKeyBytes, {}};
  HeapBytes buffer(size_t(length) + 16);
  if (!buffer) return failure;
  uint32_t produced = 0;
  const uint8_t *iv = Constants().fixedIv;
  int32_t status =
      encrypt ? EvpEncrypt(Ossl().aes256Cbc, &key, iv, 0, data, length, buffer.get(), &produced)
              : EvpDecrypt(Ossl().aes256Cbc, &key, iv, 0, data, length, buffer.get(), &produced);
  if (status != kOk) return failure;
  *outLength = produced;
  *out = buffer.release();
  return kOk;
}

int32_t NullTextOrPassword(const char *text, const char *password, char **out) {
  if (out != nullptr) *out = nullptr;
  return text == nullptr || password == nullptr || out == nullptr;
}

}  // namespace
}  // namespace zq::security

using namespace zq::security;

extern "C" int32_t WriteAlgorithmTag(uint32_t algorithm, const char *payload, char **out) {
  if (out == nullptr) return kMissingArgument;
  *out = nullptr;
  if (payload == nullptr) return kMissingArgument;
  char tag[16];
  int tagLength = snprintf(tag, sizeof tag, "__%02u__", algorithm);
  size_t payloadLength = strlen(payload);
  char *text = static_cast<char *>(zq_malloc(size_t(tagLength) + payloadLength + 1));
  if (text == nullptr) return kNoMemory;
  memcpy(text, tag, size_t(tagLength));
  memcpy(text + tagLength, payload, payloadLength + 1);
  *out = text;
  return kOk;
}

extern "C" uint32_t ReadAlgorithmTag(const char *text, int32_t *payloadOffset) {
  if (payloadOffset != nullptr) *payloadOffset = 0;
  if (text == nullptr) return 0;
  if (text[0] != '_') return kDes;
  if (text[1] != '_' || !isdigit(static_cast<unsigned char>(text[2]))) return 0;
  size_t digits = 0;
  uint32_t number = 0;
  while (isdigit(static_cast<unsigned char>(text[2 + digits]))) {
    if (++digits > kMaxTagDigits) return 0;
    number = number * 10 + uint32_t(text[1 + digits] - '0');
  }
  if (text[2 + digits] != '_' || text[3 + digits] != '_') return 0;
  if (payloadOffset != nullptr) *payloadOffset = int32_t(4 + digits);
  return number;
}

extern "C" int32_t MakeDataEncryptKey(DataEncryptKey *key, const char *keyText, int32_t algorithm) {
  if (key == nullptr || keyText == nullptr) return kMissingArgument;
  *key = KeyFromBytes(reinterpret_cast<const uint8_t *>(keyText), uint32_t(strlen(keyText)),
                      uint32_t(algorithm));
  if (uint32_t(algorithm) != kAes256) return kOk;
  auto *copy = static_cast<uint8_t *>(zq_calloc(kAesKeyBytes, 1));
  if (copy == nullptr) {
    key->keyData = nullptr;
    key->keyLength = 0;
    return kNoMemory;
  }
  memcpy(copy, keyText, key->keyLength < kAesKeyBytes ? key->keyLength : kAesKeyBytes);
  key->keyData = copy;
  key->keyLength = kAesKeyBytes;
  return kOk;
}

extern "C" int32_t CRYPTLIB_EncryptBufferAes(DataEncryptKey *key, uint8_t saltFlag, BufItem *data,
                                             uint32_t saltLength, BufItem *out) {
  return EncryptBuffer(Generation::kAes, key, saltFlag, data, saltLength, out);
}

extern "C" int32_t CRYPTLIB_DecryptBufferAes(DataEncryptKey *key, uint8_t saltFlag, BufItem *cipher,
                                             BufItem *out) {
  return DecryptBuffer(Generation::kAes, key, saltFlag, cipher, out);
}

extern "C" int32_t EncryptCharDataAes(int32_t digestFlag, const char *text, const char *keyText,
                                      char **out, uint32_t algorithm) {
  CryptoTrace(kTraceEntry, "EncryptCharData\n");
  if (out != nullptr) *out = nullptr;
  if (text == nullptr || keyText == nullptr || out == nullptr) {
    return TraceFailure("EncryptCharData", kMissingArgument);
  }
  OwnedKey key;
  int32_t status = MakeDataEncryptKey(&key.key, keyText, int32_t(algorithm));
  if (status == kOk) status = EncryptCharText(Generation::kAes, digestFlag, text, &key.key, out);
  return TraceFailure("EncryptCharData", status);
}

extern "C" int32_t DecryptCharDataAes(int32_t digestFlag, const char *text, const char *keyText,
                                      char **out, uint32_t *algorithm) {
  CryptoTrace(kTraceEntry, "DecryptCharData\n");
  if (out != nullptr) *out = nullptr;
  if (text == nullptr || keyText == nullptr || out == nullptr || algorithm == nullptr) {
    return TraceFailure("DecryptCharData", kMissingArgument);
  }
  OwnedKey key;
  int32_t status = MakeDataEncryptKey(&key.key, keyText, int32_t(*algorithm));
  if (status == kOk) status = DecryptCharText(Generation::kAes, digestFlag, text, &key.key, out);
  if (status != kOk) CryptoTrace(kTracePassword, "Decrypt Data:[FAILED]\n");
  return TraceFailure("DecryptCharData", status);
}

extern "C" int32_t BuildKeyMaterial(const char *password, const uint8_t salt[16], uint8_t **out,
                                    uint32_t *length) {
  if (out != nullptr) *out = nullptr;
  if (length != nullptr) *length = 0;
  if (password == nullptr || salt == nullptr || out == nullptr || length == nullptr) {
    return kMissingArgument;
  }
  size_t passwordLength = strlen(password);
  if (passwordLength > 0x7FFFFF00u) return kBadLength;
  auto *material = static_cast<uint8_t *>(zq_malloc(kSaltBytes + passwordLength));
  if (material == nullptr) return kNoMemory;
  memcpy(material, salt, kSaltBytes);
  memcpy(material + kSaltBytes, password, passwordLength);
  *out = material;
  *length = uint32_t(kSaltBytes + passwordLength);
  return kOk;
}

extern "C" int32_t AesEncryptWithKeyMaterial(const uint8_t *data, uint32_t length,
                                             const uint8_t *keyMaterial, uint32_t keyMaterialLength,
                                             uint8_t **out, uint32_t *outLength) {
  return RunKeyMaterialCipher(true, data, length, keyMaterial, keyMaterialLength, out, outLength);
}

extern "C" int32_t AesDecryptWithKeyMaterial(const uint8_t *data, uint32_t length,
                                             const uint8_t *keyMaterial, uint32_t keyMaterialLength,
                                             uint8_t **out, uint32_t *outLength) {
  return RunKeyMaterialCipher(false, data, length, keyMaterial, keyMaterialLength, out, outLength);
}

extern "C" int32_t EncryptFunctionTagged(const char *text, const char *password, char **out,
                                         uint32_t algorithm) {
  CryptoTrace(kTraceEntry, "EncryptFunction\n");
  if (out == nullptr) return kMissingArgument;
  *out = nullptr;
  if (text == nullptr) return kOk;
  if (algorithm == kDes) return EncryptFunction(text, password, out);
  // The AES generation has a 32-byte key only for algorithm 7.
  if (algorithm != kAes256) return kDataAlgUnsupported;
  if (password == nullptr) return kMissingArgument;
  Secret<31> keyText;
  int32_t status = ObfuscatedKeyText(password, keyText);
  char *inner = nullptr;
  if (status == kOk) status = EncryptCharDataAes(1, text, keyText.text(), &inner, algorithm);
  if (status == kOk) status = WriteAlgorithmTag(algorithm, inner, out);
  zq_free(inner);
  return status;
}

extern "C" int32_t DecryptFunctionTagged(const char *text, const char *password, char **out,
                                         uint32_t *algorithm) {
  if (out == nullptr || algorithm == nullptr) return kMissingArgument;
  *out = nullptr;
  *algorithm = 0;
  if (text == nullptr) return kOk;
  int32_t offset = 0;
  *algorithm = ReadAlgorithmTag(text, &offset);
  if (*algorithm == kDes) return DecryptFunction(text, password, out);
  if (*algorithm != kAes256) return kDataAlgUnsupported;
  if (password == nullptr) return kMissingArgument;
  Secret<31> keyText;
  int32_t status = ObfuscatedKeyText(password, keyText);
  if (status == kOk) status = DecryptCharDataAes(1, text + offset, keyText.text(), out, algorithm);
  // Without the digest of the character-data form it is the salted key-material form.
  if (status == kDigestMismatch) status = DecryptFunctionWithAlg(text, password, out, algorithm);
  return status;
}

extern "C" int32_t EncryptFunctionWithAlg(const char *text, const char *password, char **out,
                                          uint32_t algorithm) {
  if (NullTextOrPassword(text, password, out)) {
    CryptoTrace(kTraceEntry,
                "EncryptFunctionWithAlg::either charBufferToEncrypt is NULL or password is "
                "NULL\n");
    return out == nullptr ? kMissingArgument : kOk;
  }
  if (algorithm == kDes) return EncryptFunction(text, password, out);
  if (strlen(text) > kMaxTextLength) return kBadLength;  // lengths travel as 32 bits
  uint8_t salt[kSaltBytes];
  if (GenRandomBytes(nullptr, kSaltBytes, salt) != kOk) {
    CryptoTrace(kTraceFailure, "EncryptFunctionWithAlg::rnadom byte failed\n");
    return kCryptoFailed;
  }
  uint8_t *materialBytes = nullptr;
  uint32_t materialLength = 0;
  int32_t status = BuildKeyMaterial(password, salt, &materialBytes, &materialLength);
  HeapBytes material = HeapBytes::Adopt(materialBytes, materialLength);
  uint8_t *cipherBytes = nullptr;
  uint32_t cipherLength = 0;
  if (status == kOk) {
    status = algorithm == kAes256
                 ? AesEncryptWithKeyMaterial(reinterpret_cast<const uint8_t *>(text),
                                             uint32_t(strlen(text)), material.get(), materialLength,
                                             &cipherBytes, &cipherLength)
                 : kDataAlgUnsupported;
  }
  HeapBytes cipher = HeapBytes::Adopt(cipherBytes, cipherLength);
  if (status != kOk) {
    CryptoTrace(kTraceFailure, "EncryptFunctionWithAlg::encryption failed: %d \n", status);
    return status;
  }
  HeapBytes whole(size_t(kSaltBytes) + cipherLength);
  if (!whole) return kNoMemory;
  memcpy(whole.get(), salt, kSaltBytes);
  memcpy(whole.get() + kSaltBytes, cipher.get(), cipherLength);
  char *lines = nullptr;
  status = Base64EncodeBuffer(whole.get(), uint32_t(whole.size()), &lines);
  if (status != kOk) {
    CryptoTrace(kTraceFailure, "EncryptFunctionWithAlg::EncodeBase64 failed: %d \n", status);
    return status;
  }
  size_t length = strlen(lines);
  if (length > 0 && lines[length - 1] == '\n') lines[length - 1] = '\0';
  status = WriteAlgorithmTag(algorithm, lines, out);
  zq_free(lines);
  return status;
}

extern "C" int32_t DecryptFunctionWithAlg(const char *text, const char *password, char **out,
                                          uint32_t *algorithm) {
  if (algorithm != nullptr) *algorithm = 0;
  if (NullTextOrPassword(text, password, out) || algorithm == nullptr) {
    CryptoTrace(kTraceEntry,
                "DecryptFunctionWithAlg::either charBufferToDecrypt is null or password is null");
    return out == nullptr || algorithm == nullptr ? kMissingArgument : kOk;
  }
  int32_t offset = 0;
  *algorithm = ReadAlgorithmTag(text, &offset);
  if (*algorithm == 0) {
    CryptoTrace(kTraceFailure, "DecryptFunctionWithAlg::algorithm not found");
    return kDataAlgUnsupported;
  }
  if (*algorithm == kDes) {
    int32_t status = DecryptFunction(text, password, out);
    if (status != kOk) CryptoTrace(kTraceFailure, "DecryptFunctionWithAlg::DES decryption failed");
    return status;
  }
  uint8_t *decodedBytes = nullptr;
  uint32_t decodedLength = 0;
  int32_t status = Base64DecodeBuffer(text + offset, &decodedBytes, &decodedLength);
  HeapBytes decoded = HeapBytes::Adopt(decodedBytes, decodedLength);
  if (status != kOk) {
    CryptoTrace(kTraceFailure, "DecryptFunctionWithAlg::DecodeBase64 failed %d", status);
    return status;
  }
  // The salt is a fixed part: a shorter payload is refused before anything is read from it.
  if (decodedLength < kSaltBytes) return kBadLength;
  uint8_t *materialBytes = nullptr;
  uint32_t materialLength = 0;
  status = BuildKeyMaterial(password, decoded.get(), &materialBytes, &materialLength);
  HeapBytes material = HeapBytes::Adopt(materialBytes, materialLength);
  uint8_t *plainBytes = nullptr;
  uint32_t plainLength = 0;
  if (status == kOk) {
    status = *algorithm == kAes256 ? AesDecryptWithKeyMaterial(
                                         decoded.get() + kSaltBytes, decodedLength - kSaltBytes,
                                         material.get(), materialLength, &plainBytes, &plainLength)
                                   : kDataAlgUnsupported;
  }
  HeapBytes plain = HeapBytes::Adopt(plainBytes, plainLength);
  if (status != kOk) {
    CryptoTrace(kTraceFailure, "DecryptFunctionWithAlg::decryption failed %d", status);
    return status;
  }
  char *copy = static_cast<char *>(zq_malloc(size_t(plainLength) + 1));
  if (copy == nullptr) return kNoMemory;
  if (plainLength > 0) memcpy(copy, plain.get(), plainLength);
  copy[plainLength] = '\0';
  *out = copy;
  return kOk;
}
