// Password encryption: the framed, salted buffer layer and the password and character-data
// forms on top of it, in the DES generation and (for the tagged values) the AES generation.
#include <algorithm>
#include <cstring>

#include "security/base64.h"
#include "security/internal.h"

namespace zq::security {
namespace {

constexpr uint32_t kDes = 1;
constexpr uint32_t kMaxPassword = 30;
constexpr uint32_t kPasswordFrame = 36;  // salt + password: the plain frame is always 40 bytes
constexpr uint32_t kPasswordText = 120;
constexpr uint32_t kTrailer = 4;
constexpr uint32_t kMaxFrame = 0x7FFFFF00u;

void Hand(BufItem *out, HeapBytes &bytes, uint32_t length) {
  out->length = length;
  out->data = length > 0 ? bytes.release() : nullptr;
}

// Takes over what an operation handed out in a BufItem, so it is wiped and freed at scope end.
HeapBytes Adopt(BufItem &item) {
  HeapBytes bytes = HeapBytes::Adopt(item.data, item.length);
  item.data = nullptr;
  item.length = 0;
  return bytes;
}

// The authenticated cipher of a generation over a whole frame.
int32_t RunFrame(bool encrypt, Generation g, DataEncryptKey *key, const uint8_t *data,
                 uint32_t length, uint8_t **out, uint32_t *outLength) {
  // Direct calls: an indirect one would need the C++ sanitizer runtime in C programs.
  CryptoContext context;
  InitCryptoContext(&context);
  int32_t status;
  if (g == Generation::kDes) {
    status = encrypt ? EncryptData(&context, key, data, length, out, outLength)
                     : DecryptData(&context, key, data, length, out, outLength);
  } else {
    status = encrypt ? EncryptDataAes(&context, key, data, length, out, outLength)
                     : DecryptDataAes(&context, key, data, length, out, outLength);
  }
  ReleaseCryptoContext(&context);
  return status;
}

int32_t EncryptBufferSteps(Generation g, DataEncryptKey *key, uint8_t saltFlag, BufItem *data,
                           uint32_t saltLength, BufItem *out) {
  if (key == nullptr || data == nullptr || out == nullptr ||
      (data->data == nullptr && data->length > 0)) {
    return kMissingArgument;
  }
  CryptoTrace(kTraceEntry, "CRYPTLIB_EncryptBuffer\n");
  // The answer is taken directly: the shared last-error word may belong to another thread.
  if (g == Generation::kDes && IsDataEncryptAlgSupported(uint32_t(key->algorithm)) == 0) {
    return kDataAlgUnsupported;
  }
  uint64_t frameLength = uint64_t(saltLength) + data->length + kTrailer;
  if (frameLength > kMaxFrame) return kBadLength;
  HeapBytes frame(frameLength);
  if (!frame) return kNoMemory;
  if (saltLength > 0) {
    int32_t status = GenRandomBytes(nullptr, saltLength, frame.get());
    if (status != kOk) return status;
  }
  if (data->length > 0) memcpy(frame.get() + saltLength, data->data, data->length);
  uint8_t *trailer = frame.get() + saltLength + data->length;
  for (uint32_t i = 0; i < kTrailer; ++i) trailer[i] = uint8_t(data->length >> (8 * i));

  BufItem plain{uint32_t(frameLength), frame.get()};
  BufItem salted{};
  HeapBytes saltedBytes;
  if (saltFlag != 0) {
    int32_t status = CRYPTLIB_SaltBuffer(&plain, &salted, 1);
    saltedBytes = Adopt(salted);
    if (status != kOk) return status;
    plain = BufItem{uint32_t(saltedBytes.size()), saltedBytes.get()};
  }
  uint8_t *cipher = nullptr;
  uint32_t cipherLength = 0;
  int32_t status = RunFrame(true, g, key, plain.data, plain.length, &cipher, &cipherLength);
  if (status != kOk) return status;
  out->data = cipher;
  out->length = cipherLength;
  return kOk;
}

int32_t DecryptBufferSteps(Generation g, DataEncryptKey *key, uint8_t saltFlag, BufItem *cipher,
                           BufItem *out, const char **item) {
  if (key == nullptr) *item = "encryptKeyData";
  if (cipher == nullptr) *item = "bufferToDecrypt";
  if (out == nullptr) *item = "decryptedBuffer";
  if (*item != nullptr) return kMissingArgument;
  CryptoTrace(kTraceEntry, "CRYPTLIB_DecryptBuffer\n");
  *out = BufItem{};
  if (cipher->length == 0) return kOk;
  if (cipher->data == nullptr) {
    *item = "bufferToDecrypt";
    return kMissingArgument;
  }
  if (g == Generation::kDes && IsDataEncryptAlgSupported(uint32_t(key->algorithm)) == 0) {
    return kDataAlgUnsupported;
  }
  BufItem decrypted{};
  int32_t status =
      RunFrame(false, g, key, cipher->data, cipher->length, &decrypted.data, &decrypted.length);
  HeapBytes frame = Adopt(decrypted);
  if (status != kOk) return status;
  if (saltFlag != 0) {
    BufItem salted{uint32_t(frame.size()), frame.get()};
    BufItem unsalted{};
    status = CRYPTLIB_SaltBuffer(&salted, &unsalted, 0);
    frame = Adopt(unsalted);
    if (status != kOk) return status;
  }
  uint32_t frameLength = uint32_t(frame.size());
  uint64_t needed = kTrailer;
  if (frameLength >= kTrailer) {
    const uint8_t *trailer = frame.get() + frameLength - kTrailer;
    uint32_t n = 0;
    for (uint32_t i = 0; i < kTrailer; ++i) n |= uint32_t(trailer[i]) << (8 * i);
    needed += n;
  }
  if (frameLength < kTrailer || needed > frameLength) {
    CryptoTrace(kTraceFailure,
                "-->CRYPTLIB_DecryptBuffer Failed:(%d) bufSize (%llu) > unsaltedBufitem (%d)\n",
                kBadLength, static_cast<unsigned long long>(needed), frameLength);
    *item = "";
    return kBadLength;
  }
  uint32_t n = uint32_t(needed - kTrailer);
  if (n == 0) return kOk;
  HeapBytes data(n);
  if (!data) return kNoMemory;
  memcpy(data.get(), frame.get() + frameLength - kTrailer - n, n);
  Hand(out, data, n);
  return kOk;
}

}  // namespace

int32_t EncryptBuffer(Generation g, DataEncryptKey *key, uint8_t saltFlag, BufItem *data,
                      uint32_t saltLength, BufItem *out) {
  int32_t status = EncryptBufferSteps(g, key, saltFlag, data, saltLength, out);
  return TraceFailure("CRYPTLIB_EncryptBuffer", status);
}

int32_t DecryptBuffer(Generation g, DataEncryptKey *key, uint8_t saltFlag, BufItem *cipher,
                      BufItem *out) {
  const char *item = nullptr;
  int32_t status = DecryptBufferSteps(g, key, saltFlag, cipher, out, &item);
  if (status != kOk && item == nullptr) {
    CryptoTrace(kTraceFailure, "-->CRYPTLIB_DecryptBuffer Failed:(%d)\n", status);
  } else if (status != kOk && *item != '\0') {
    CryptoTrace(kTraceFailure, "-->CRYPTLIB_DecryptBuffer Failed:(%d) item:[%s]\n", status, item);
  }
  return status;
}

int32_t EncryptCharText(Generation g, int32_t digestFlag, const char *text, DataEncryptKey *key,
                        char **out) {
  // Lengths travel as 32 bits; a longer text is refused rather than cut.
  const size_t textLength = strlen(text);
  if (textLength > kMaxTextLength) return kBadLength;
  BufItem plain{uint32_t(textLength), reinterpret_cast<uint8_t *>(const_cast<char *>(text))};
  BufItem cipher{};
  int32_t status = EncryptBuffer(g, key, 1, &plain, 0, &cipher);
  HeapBytes encrypted = Adopt(cipher);
  if (status != kOk) return status;
  const uint32_t digestLength = digestFlag > 0 ? 16 : 0;
  HeapBytes whole(size_t(digestLength) + encrypted.size());
  if (!whole) return kNoMemory;
  if (digestLength > 0) {
    status = Md5Digest(encrypted.get(), uint32_t(encrypted.size()), whole.get());
    if (status != kOk) return status;
  }
  memcpy(whole.get() + digestLength, encrypted.get(), encrypted.size());
  char *lines = nullptr;
  status = Base64EncodeBuffer(whole.get(), uint32_t(whole.size()), &lines);
  if (status != kOk) return status;
  size_t length = strlen(lines);
  if (length > 0 && lines[length - 1] == '\n') lines[length - 1] = '\0';
  *out = lines;
  return kOk;
}

int32_t DecryptCharText(Generation g, int32_t digestFlag, const char *text, DataEncryptKey *key,
                        char **out) {
  uint8_t *decodedBytes = nullptr;
  uint32_t decodedLength = 0;
  int32_t status = Base64DecodeBuffer(text, &decodedBytes, &decodedLength);
  HeapBytes decoded = HeapBytes::Adopt(decodedBytes, decodedLength);
  if (status != kOk) return status;
  CryptoTraceDump(decoded.get(), decodedLength, "Decrypt Buffer:", kTracePassword);
  uint32_t skip = 0;
  if (digestFlag > 0) {
    uint8_t digest[16];
    if (decodedLength < 17) return kDigestMismatch;
    status = Md5Digest(decoded.get() + 16, decodedLength - 16, digest);
    if (status != kOk) return status;
    if (CRYPTO_memcmp(digest, decoded.get(), 16) != 0) return kDigestMismatch;
    skip = 16;
  }
  BufItem cipher{decodedLength - skip, decoded.get() + skip};
  BufItem plain{};
  status = DecryptBuffer(g, key, 1, &cipher, &plain);
  HeapBytes plainBytes = Adopt(plain);
  if (status != kOk) return status;
  char *copy = static_cast<char *>(zq_malloc(plainBytes.size() + 1));
  if (copy == nullptr) return kNoMemory;
  if (plainBytes.size() > 0) memcpy(copy, plainBytes.get(), plainBytes.size());
  copy[plainBytes.size()] = '\0';
  if (plainBytes.size() == 0) CryptoTrace(kTracePassword, "Decrypt This:[<- Nothing ->]\n");
  *out = copy;
  return kOk;
}

DataEncryptKey KeyFromBytes(const uint8_t *bytes, uint32_t length, uint32_t algorithm) {
  DataEncryptKey key{int32_t(algorithm), const_cast<uint8_t *>(bytes), length, {}};
  memcpy(key.macKey, Constants().macKey, sizeof key.macKey);
  return key;
}

int32_t ObfuscatedKeyText(const char *password, Secret<31> &keyText) {
  memset(keyText.bytes, 0, sizeof keyText.bytes);
  memcpy(keyText.bytes, password, strnlen(password, kMaxPassword));
  return ObfuscatePassword(keyText.text());
}

}  // namespace zq::security

using namespace zq::security;

extern "C" int32_t CRYPTLIB_EncryptBuffer(DataEncryptKey *key, uint8_t saltFlag, BufItem *data,
                                          uint32_t saltLength, BufItem *out) {
  return EncryptBuffer(Generation::kDes, key, saltFlag, data, saltLength, out);
}

extern "C" int32_t CRYPTLIB_DecryptBuffer(DataEncryptKey *key, uint8_t saltFlag, BufItem *cipher,
                                          BufItem *out) {
  return DecryptBuffer(Generation::kDes, key, saltFlag, cipher, out);
}

extern "C" int32_t CRYPTLIB_SaltBuffer(BufItem *in, BufItem *out, uint8_t direction) {
  CryptoTrace(kTraceEntry, "CRYPTLIB_SaltBuffer\n");
  int32_t status = kMissingArgument;
  if (in != nullptr && out != nullptr) {
    *out = BufItem{};
    status = direction != 0 ? SaltData(nullptr, in->data, in->length, &out->data, &out->length)
                            : UnsaltData(nullptr, in->data, in->length, &out->data, &out->length);
  }
  return TraceFailure("CRYPTLIB_SaltBuffer", status);
}

extern "C" int32_t EncryptPasswordEx(BufItem *keyData, uint32_t dataAlgorithm, BufItem *password,
                                     char out[121]) {
  CryptoTrace(kTraceEntry, "EncryptPasswordEx\n");
  int32_t status = kOk;
  if (keyData == nullptr || password == nullptr || out == nullptr ||
      (password->data == nullptr && password->length > 0)) {
    status = kMissingArgument;
  } else if (password->length > kMaxPassword) {
    status = kBadLength;
  }
  if (status != kOk) return TraceFailure("EncryptPasswordEx", status);
  DataEncryptKey key = KeyFromBytes(keyData->data, keyData->length, dataAlgorithm);
  BufItem cipher{};
  status = CRYPTLIB_EncryptBuffer(&key, 1, password, kPasswordFrame - password->length, &cipher);
  HeapBytes encrypted = Adopt(cipher);
  if (status != kOk) return TraceFailure("EncryptPasswordEx", status);
  CryptoTraceDump(encrypted.get(), uint32_t(encrypted.size()), "Encrypted Buffer:", kTracePassword);
  size_t textLength = (encrypted.size() + 2) / 3 * 4;
  if (textLength > kPasswordText) return TraceFailure("EncryptPasswordEx", kBadLength);
  char text[kPasswordText + 1] = {};
  Base64EncodeBlock(encrypted.get(), uint32_t(encrypted.size()), nullptr, text);
  CryptoTrace(kTracePassword, "EncryptPasswordEx Base64:[%.*s]\n", int(textLength), text);
  // The input is consumed by now: the caller may pass one buffer as password and output.
  memcpy(out, text, textLength + 1);
  return kOk;
}

extern "C" int32_t EncryptCharPasswordEx(BufItem *keyData, const char *password, char out[121]) {
  CryptoTrace(kTraceEntry, "EncryptCharPasswordEx\n");
  if (keyData == nullptr || password == nullptr || out == nullptr) {
    return TraceFailure("EncryptCharPasswordEx", kMissingArgument);
  }
  size_t length = strnlen(password, kMaxPassword + 1);
  // A copy: the caller may encrypt in place, with out the same buffer as password. A longer
  // password is handed over as it stands, for EncryptPasswordEx to refuse before reading it.
  Secret<kMaxPassword> copy;
  BufItem item{};
  if (length > kMaxPassword) {
    length = strlen(password);
    item = {uint32_t(std::min<size_t>(length, UINT32_MAX)),
            reinterpret_cast<uint8_t *>(const_cast<char *>(password))};
  } else {
    memcpy(copy.bytes, password, length);
    item = {uint32_t(length), copy.bytes};
  }
  return TraceFailure("EncryptCharPasswordEx", EncryptPasswordEx(keyData, kDes, &item, out));
}

extern "C" int32_t DecryptPasswordEx(BufItem *keyData, uint32_t dataAlgorithm, const char *text,
                                     BufItem *out) {
  CryptoTrace(kTraceEntry, "DecryptPasswordEx\n");
  const char *item = nullptr;
  if (keyData == nullptr) item = "encryptKeyData";
  if (text == nullptr) item = "pswdEncrypted";
  if (out == nullptr) item = "pswdDecrypt";
  if (item != nullptr) {
    CryptoTrace(kTraceFailure, "-->DecryptPasswordEx Failed:(%d) item:[%s]\n", kMissingArgument,
                item);
    return kMissingArgument;
  }
  *out = BufItem{};
  CryptoTrace(kTracePassword, "DecryptPasswordEx Base64:[%.*s]\n", int(strnlen(text, 121)), text);
  if (*text == '\0') return kOk;
  uint8_t *decodedBytes = nullptr;
  uint32_t decodedLength = 0;
  int32_t status = Base64DecodeBuffer(text, &decodedBytes, &decodedLength);
  HeapBytes decoded = HeapBytes::Adopt(decodedBytes, decodedLength);
  if (status == kOk) {
    CryptoTraceDump(decoded.get(), decodedLength, "Decrypt Buffer:", kTracePassword);
    DataEncryptKey key = KeyFromBytes(keyData->data, keyData->length, dataAlgorithm);
    BufItem cipher{decodedLength, decoded.get()};
    status = CRYPTLIB_DecryptBuffer(&key, 1, &cipher, out);
  }
  if (status != kOk) {
    CryptoTrace(kTracePassword, "Decrypt Password:[FAILED]\n");
    CryptoTrace(kTraceFailure, "-->DecryptPasswordEx Failed:(%d)\n", status);
  } else if (out->length == 0) {
    CryptoTrace(kTracePassword, "Decrypt This:[<- Nothing ->]\n");
  }
  return status;
}

extern "C" int32_t DecryptCharPasswordEx(BufItem *keyData, char *text) {
  if (keyData == nullptr || text == nullptr) {
    CryptoTrace(kTracePassword, "DecryptPasswordEx() NULL input\n");
    return kMissingArgument;
  }
  BufItem result{};
  int32_t status = DecryptPasswordEx(keyData, kDes, text, &result);
  HeapBytes plain = Adopt(result);
  if (status != kOk) {
    CryptoTrace(kTracePassword, "DecryptPasswordEx() failed Error:%d\n", status);
    plain = HeapBytes();
  }
  size_t textLength = strlen(text);
  if (plain.size() > textLength) {
    CryptoTrace(kTracePassword, "DecryptPasswordEx() Bad size (%d > %d)\n", int(plain.size()),
                int(textLength));
    return kBadLength;
  }
  if (plain.size() > 0) memcpy(text, plain.get(), plain.size());
  text[plain.size()] = '\0';
  return status;
}

extern "C" int32_t EncryptCharData(int32_t digestFlag, const char *text, const char *keyText,
                                   char **out) {
  CryptoTrace(kTraceEntry, "EncryptCharData\n");
  if (out != nullptr) *out = nullptr;
  if (text == nullptr || keyText == nullptr || out == nullptr) {
    return TraceFailure("EncryptCharData", kMissingArgument);
  }
  DataEncryptKey key =
      KeyFromBytes(reinterpret_cast<const uint8_t *>(keyText), uint32_t(strlen(keyText)), kDes);
  return TraceFailure("EncryptCharData",
                      EncryptCharText(Generation::kDes, digestFlag, text, &key, out));
}

extern "C" int32_t DecryptCharData(int32_t digestFlag, const char *text, const char *keyText,
                                   char **out) {
  CryptoTrace(kTraceEntry, "DecryptCharData\n");
  if (out != nullptr) *out = nullptr;
  if (text == nullptr || keyText == nullptr || out == nullptr) {
    return TraceFailure("DecryptCharData", kMissingArgument);
  }
  DataEncryptKey key =
      KeyFromBytes(reinterpret_cast<const uint8_t *>(keyText), uint32_t(strlen(keyText)), kDes);
  int32_t status = DecryptCharText(Generation::kDes, digestFlag, text, &key, out);
  if (status != kOk) CryptoTrace(kTracePassword, "Decrypt Data:[FAILED]\n");
  return TraceFailure("DecryptCharData", status);
}

extern "C" int32_t EncryptFunction(const char *text, const char *password, char **out) {
  CryptoTrace(kTraceEntry, "EncryptFunction\n");
  if (out == nullptr) return kMissingArgument;
  *out = nullptr;
  if (text == nullptr) return kOk;
  if (password == nullptr) return kMissingArgument;
  Secret<31> keyText;
  int32_t status = ObfuscatedKeyText(password, keyText);
  return status != kOk ? status : EncryptCharData(1, text, keyText.text(), out);
}

extern "C" int32_t DecryptFunction(const char *text, const char *password, char **out) {
  if (out == nullptr) return kMissingArgument;
  *out = nullptr;
  if (text == nullptr) return kOk;
  if (password == nullptr) return kMissingArgument;
  Secret<31> keyText;
  int32_t status = ObfuscatedKeyText(password, keyText);
  return status != kOk ? status : DecryptCharData(1, text, keyText.text(), out);
}
