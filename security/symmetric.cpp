// Data keys, the keyed check value, authenticated DES and AES encryption, frame salting and the
// EVP wrappers under them.
#include <climits>
#include <cstring>
#include <initializer_list>

#include "security/internal.h"

namespace zq::security {
namespace {

constexpr uint32_t kDes = 1;
constexpr uint32_t kMaxLength = INT_MAX - 64;  // EVP counts in int

// What differs between the two generations of authenticated encryption.
struct Generation {
  CipherInfo info;
  const char *digest;
  uint32_t macSize;
  uint32_t encryptedMacSize;
  uint32_t minKeyLength;  // key bytes and the IV behind them
  uint32_t ivOffset;
};

Generation Des() {
  return {{"DES", Ossl().desCbc}, "MD5", 16, 24, 16, 8};
}
Generation Aes() {
  return {{"AES (256)", Ossl().aes256Cbc}, "SHA1", 20, 32, 32, 16};
}

int32_t CheckKey(const DataEncryptKey *key, uint32_t needed) {
  if (key == nullptr || key->keyData == nullptr || key->keyLength < needed) {
    return kMissingArgument;
  }
  return kOk;
}

// One CBC run with block padding. A failed step is a failure, never a short success.
int32_t RunCipher(bool encrypt, const EVP_CIPHER *cipher, DataEncryptKey *key, const uint8_t *iv,
                  uint32_t keyLength, const uint8_t *data, uint32_t length, uint8_t *out,
                  uint32_t *outLength) {
  if (outLength != nullptr) *outLength = 0;
  if (cipher == nullptr) return kCryptoFailed;
  if (out == nullptr || outLength == nullptr || (data == nullptr && length > 0)) {
    return kMissingArgument;
  }
  if (length > kMaxLength) return kBadLength;
  int32_t status = CheckKey(key, keyLength != 0 ? keyLength : EVP_CIPHER_get_key_length(cipher));
  if (status != kOk) return status;
  static const uint8_t kNothing = 0;
  if (data == nullptr) data = &kNothing;
  uint32_t block = uint32_t(EVP_CIPHER_get_block_size(cipher));
  HeapBytes scratch;
  uint8_t *target = out;
  if (!encrypt) {
    // Decryption writes whole blocks; the caller's buffer holds only what the text can yield.
    scratch = HeapBytes(size_t(length) / block * block + block);
    if (!scratch) return kNoMemory;
    target = scratch.get();
  }
  EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
  if (ctx == nullptr) return kCryptoFailed;
  int updated = 0, finished = 0;
  bool ok = EVP_CipherInit_ex(ctx, cipher, nullptr, nullptr, nullptr, encrypt) == 1 &&
            (keyLength == 0 || EVP_CIPHER_CTX_set_key_length(ctx, int(keyLength)) == 1) &&
            EVP_CipherInit_ex(ctx, nullptr, nullptr, key->keyData, iv, encrypt) == 1 &&
            EVP_CipherUpdate(ctx, target, &updated, data, int(length)) == 1 &&
            EVP_CipherFinal_ex(ctx, target + updated, &finished) == 1;
  EVP_CIPHER_CTX_free(ctx);
  uint32_t produced = uint32_t(updated) + uint32_t(ok ? finished : 0);
  if (!encrypt) {
    if (produced > length) produced = length;
    memcpy(out, target, produced);
  }
  *outLength = produced;
  return ok ? kOk : kCryptoFailed;
}

int32_t AuthenticatedEncrypt(const Generation &g, DataEncryptKey *key, const uint8_t *data,
                             uint32_t length, uint8_t **out, uint32_t *outLength) {
  if (out == nullptr || outLength == nullptr || (data == nullptr && length > 0)) {
    return kMissingArgument;
  }
  *out = nullptr;
  *outLength = 0;
  if (g.info.cipher == nullptr) return kCryptoFailed;
  int32_t status = CheckKey(key, g.minKeyLength);
  if (status != kOk) return status;
  if (length > kMaxLength - 64) return kBadLength;
  Secret<20> mac;
  status = Hmac(g.digest, key->macKey, sizeof key->macKey, data, length, mac.bytes, g.macSize);
  if (status != kOk) return status;
  HeapBytes buffer(size_t(g.macSize) + length + 64);
  if (!buffer) return kNoMemory;
  CipherInfo info = g.info;
  const uint8_t *iv = key->keyData + g.ivOffset;
  uint32_t dataPart = 0, macPart = 0;
  status = DynEvpEncrypt(&info, key, iv, 0, data, length, buffer.get(), &dataPart);
  if (status == kOk) {
    status =
        DynEvpEncrypt(&info, key, iv, 0, mac.bytes, g.macSize, buffer.get() + dataPart, &macPart);
  }
  if (status != kOk) return status;
  *outLength = dataPart + macPart;
  *out = buffer.release();
  return kOk;
}

int32_t AuthenticatedDecrypt(const Generation &g, DataEncryptKey *key, const uint8_t *data,
                             uint32_t length, uint8_t **out, uint32_t *outLength) {
  if (out == nullptr || outLength == nullptr) return kMissingArgument;
  *out = nullptr;
  *outLength = 0;
  if (data == nullptr || length == 0 || length < g.encryptedMacSize) return kCheckValueMismatch;
  if (g.info.cipher == nullptr) return kCryptoFailed;
  int32_t status = CheckKey(key, g.minKeyLength);
  if (status != kOk) return status;
  uint32_t dataLength = length - g.encryptedMacSize;
  CryptoTrace(kTraceDataLength, "DecryptsData vlen:%d,ctlen:%d,d-ctlen:%d\n", g.encryptedMacSize,
              length, dataLength);
  HeapBytes plain(size_t(dataLength) + 1);
  if (!plain) return kNoMemory;
  CipherInfo info = g.info;
  const uint8_t *iv = key->keyData + g.ivOffset;
  uint32_t plainLength = 0, remoteLength = 0;
  Secret<32> remote;
  // A text that does not decrypt (bad padding) is damaged: its check value cannot match.
  status = DynEvpDecrypt(&info, key, iv, 0, data, dataLength, plain.get(), &plainLength);
  if (status == kOk) {
    status = DynEvpDecrypt(&info, key, iv, 0, data + dataLength, g.encryptedMacSize, remote.bytes,
                           &remoteLength);
  }
  if (status == kNoMemory) return status;
  if (status != kOk || remoteLength != g.macSize) return kCheckValueMismatch;
  Secret<20> local;
  status = Hmac(g.digest, key->macKey, sizeof key->macKey, plain.get(), plainLength, local.bytes,
                g.macSize);
  if (status != kOk) return status;
  if (CRYPTO_memcmp(local.bytes, remote.bytes, g.macSize) != 0) {
    CryptoTrace(kTraceMismatch, "DecryptData: macVerifierLocal <> macVerifierRemote\n");
    CryptoTraceDump(local.bytes, g.macSize, "Local:", kTraceMismatch);
    CryptoTraceDump(remote.bytes, g.macSize, "Remote:", kTraceMismatch);
    return kCheckValueMismatch;
  }
  *outLength = plainLength;
  *out = plain.release();
  return kOk;
}

int32_t DesAlgorithmCheck(const DataEncryptKey *key) {
  if (key == nullptr) return kMissingArgument;
  // The answer is returned directly: the shared last-error word may belong to another thread.
  if (IsDataEncryptAlgSupported(uint32_t(key->algorithm)) == 0) return kDataAlgUnsupported;
  return uint32_t(key->algorithm) == kDes ? kOk : kDataAlgUnsupported;
}

}  // namespace
}  // namespace zq::security

using namespace zq::security;

extern "C" int32_t GenDataEncryptKeys(CryptoContext *, uint32_t dataAlgorithm,
                                      const uint8_t secret[40], const uint8_t random1[20],
                                      const uint8_t random2[20], DataEncryptKey *serverKey,
                                      DataEncryptKey *clientKey) {
  CryptoTrace(kTraceEntry, "GenDataEncryptKeys\n");
  if (IsDataEncryptAlgSupported(dataAlgorithm) == 0 || dataAlgorithm != kDes) {
    return TraceFailure("GenDataEncryptKeys", kDataAlgUnsupported);
  }
  if (secret == nullptr || random1 == nullptr || random2 == nullptr || serverKey == nullptr ||
      clientKey == nullptr) {
    return TraceFailure("GenDataEncryptKeys", kMissingArgument);
  }
  constexpr int kParts = 2, kPrefix = 16;
  Secret<kPrefix + 80> work;
  memcpy(work.bytes + kPrefix, secret, 40);
  memcpy(work.bytes + kPrefix + 40, random1, 20);
  memcpy(work.bytes + kPrefix + 60, random2, 20);
  Secret<60> hashInput;
  memcpy(hashInput.bytes, secret, 40);
  Secret<16 * (kParts + 1)> blocks;
  const EVP_MD *sha1 = Ossl().sha1;
  for (int i = 0; i <= kParts; ++i) {
    memset(work.bytes, 82 + i, size_t(i % 16 + 1));
    if (sha1 == nullptr ||
        EVP_Digest(work.bytes, sizeof work.bytes, hashInput.bytes + 40, nullptr, sha1, nullptr) !=
            1 ||
        Md5Digest(hashInput.bytes, sizeof hashInput.bytes, blocks.bytes + 16 * i) != kOk) {
      return TraceFailure("GenDataEncryptKeys", kCryptoFailed);
    }
  }
  HeapBytes server(8 * kParts), client(8 * kParts);
  if (!server || !client) return TraceFailure("GenDataEncryptKeys", kNoMemory);
  for (int i = 0; i < kParts; ++i) {
    memcpy(server.get() + 8 * i, blocks.bytes + 16 * i, 8);
    memcpy(client.get() + 8 * i, blocks.bytes + 16 * i + 8, 8);
  }
  const uint8_t *macBlock = blocks.bytes + 16 * kParts;
  for (DataEncryptKey *key : {serverKey, clientKey}) {
    key->algorithm = int32_t(dataAlgorithm);
    key->keyLength = 8 * kParts;
    memcpy(key->macKey, key == serverKey ? macBlock : macBlock + 8, 8);
  }
  serverKey->keyData = server.release();
  clientKey->keyData = client.release();
  return kOk;
}

extern "C" int32_t ComputeMac(const uint8_t macKey[8], const uint8_t *data, uint32_t length,
                              uint8_t out[16]) {
  CryptoTrace(kTraceEntry, "ComputeMac\n");
  if (macKey == nullptr || out == nullptr || (data == nullptr && length > 0)) {
    return TraceFailure("ComputeMac", kMissingArgument);
  }
  return TraceFailure("ComputeMac", Hmac("MD5", macKey, 8, data, length, out, 16));
}

extern "C" int32_t EncryptData(CryptoContext *, DataEncryptKey *key, const uint8_t *data,
                               uint32_t length, uint8_t **out, uint32_t *outLength) {
  CryptoTrace(kTraceEntry, "EncryptData\n");
  int32_t status = DesAlgorithmCheck(key);
  if (status == kOk) status = AuthenticatedEncrypt(Des(), key, data, length, out, outLength);
  return TraceFailure("EncryptData", status);
}

extern "C" int32_t DecryptData(CryptoContext *, DataEncryptKey *key, const uint8_t *data,
                               uint32_t length, uint8_t **out, uint32_t *outLength) {
  CryptoTrace(kTraceEntry, "DecryptData\n");
  int32_t status = DesAlgorithmCheck(key);
  if (status == kOk) status = AuthenticatedDecrypt(Des(), key, data, length, out, outLength);
  return TraceFailure("DecryptData", status);
}

extern "C" int32_t EncryptDataAes(CryptoContext *, DataEncryptKey *key, const uint8_t *data,
                                  uint32_t length, uint8_t **out, uint32_t *outLength) {
  return TraceFailure("EncryptDataAes",
                      AuthenticatedEncrypt(Aes(), key, data, length, out, outLength));
}

extern "C" int32_t DecryptDataAes(CryptoContext *, DataEncryptKey *key, const uint8_t *data,
                                  uint32_t length, uint8_t **out, uint32_t *outLength) {
  return TraceFailure("DecryptDataAes",
                      AuthenticatedDecrypt(Aes(), key, data, length, out, outLength));
}

extern "C" int32_t SaltData(CryptoContext *context, const uint8_t *data, uint32_t length,
                            uint8_t **out, uint32_t *outLength) {
  if (out == nullptr || outLength == nullptr || (data == nullptr && length > 0)) {
    return kMissingArgument;
  }
  *out = nullptr;
  *outLength = 0;
  if (length > kMaxLength - 40) return kBadLength;
  Secret<8> saltKey;
  int32_t status = GenRandomBytes(context, 8, saltKey.bytes);
  if (status != kOk) return status;
  HeapBytes buffer(size_t(length) + 40);
  if (!buffer) return kNoMemory;
  DataEncryptKey key{int32_t(kDes), saltKey.bytes, 8, {}};
  uint32_t produced = 0;
  status = EvpEncrypt(Ossl().desCbc, &key, Constants().fixedIv, 8, data, length, buffer.get(),
                      &produced);
  if (status != kOk) return status;
  memcpy(buffer.get() + produced, saltKey.bytes, 8);
  *outLength = produced + 8;
  *out = buffer.release();
  return kOk;
}

extern "C" int32_t UnsaltData(CryptoContext *, const uint8_t *data, uint32_t length, uint8_t **out,
                              uint32_t *outLength) {
  if (out == nullptr || outLength == nullptr) return kMissingArgument;
  *out = nullptr;
  *outLength = 0;
  // At least one cipher block and the 8 key bytes behind it.
  if (data == nullptr || length < 16) return kBadLength;
  HeapBytes buffer(size_t(length) + 32);
  if (!buffer) return kNoMemory;
  uint8_t keyBytes[8];
  memcpy(keyBytes, data + length - 8, 8);
  DataEncryptKey key{int32_t(kDes), keyBytes, 8, {}};
  uint32_t produced = 0;
  int32_t status = EvpDecrypt(Ossl().desCbc, &key, Constants().fixedIv, 8, data, length - 8,
                              buffer.get(), &produced);
  OPENSSL_cleanse(keyBytes, sizeof keyBytes);
  if (status != kOk) return status;
  *outLength = produced;
  *out = buffer.release();
  return kOk;
}

extern "C" int32_t EvpEncrypt(const EVP_CIPHER *cipher, DataEncryptKey *key, const uint8_t *iv,
                              uint32_t keyLength, const uint8_t *data, uint32_t length,
                              uint8_t *out, uint32_t *outLength) {
  CryptoTrace(kTraceEntry, "EvpEncrypt\n");
  return TraceFailure("EvpEncrypt",
                      RunCipher(true, cipher, key, iv, keyLength, data, length, out, outLength));
}

extern "C" int32_t DynEvpEncrypt(CipherInfo *info, DataEncryptKey *key, const uint8_t *iv,
                                 uint32_t keyLength, const uint8_t *data, uint32_t length,
                                 uint8_t *out, uint32_t *outLength) {
  CryptoTrace(kTraceEntry, "DynEvpEncrypt\n");
  int32_t status = RunCipher(true, info != nullptr ? info->cipher : nullptr, key, iv, keyLength,
                             data, length, out, outLength);
  if (status == kOk) CryptoTraceDump(out, *outLength, "Encrypted:", kTraceEncrypted);
  return TraceFailure("DynEvpEncrypt", status);
}

extern "C" int32_t EvpDecrypt(const EVP_CIPHER *cipher, DataEncryptKey *key, const uint8_t *iv,
                              uint32_t keyLength, const uint8_t *data, uint32_t length,
                              uint8_t *out, uint32_t *outLength) {
  CryptoTrace(kTraceEntry, "EvpDecrypt\n");
  return TraceFailure("EvpDecrypt",
                      RunCipher(false, cipher, key, iv, keyLength, data, length, out, outLength));
}

extern "C" int32_t DynEvpDecrypt(CipherInfo *info, DataEncryptKey *key, const uint8_t *iv,
                                 uint32_t keyLength, const uint8_t *data, uint32_t length,
                                 uint8_t *out, uint32_t *outLength) {
  CryptoTrace(kTraceEntry, "DynEvpDecrypt\n");
  if (data != nullptr) CryptoTraceDump(data, length, "CipherText:", kTraceDecrypted);
  return TraceFailure("DynEvpDecrypt", RunCipher(false, info != nullptr ? info->cipher : nullptr,
                                                 key, iv, keyLength, data, length, out, outLength));
}
