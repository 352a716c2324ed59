// Internals shared by the security library's sources: statuses, trace classes, the constants in
// force and the private OpenSSL library context.
#ifndef ZQ_SECURITY_INTERNAL_H
#define ZQ_SECURITY_INTERNAL_H

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>

#include "common/alloc.h"
#include "security/zqencrypt.h"

namespace zq::security {

enum Status : int32_t {
  kOk = 0,
  kBadArgument = 233,
  kNoMemory = 300,
  kNoMatch = 329,
  kKeyMaterialEncryptFailed = 8784,
  kKeyMaterialDecryptFailed = 8785,
  kCheckValueMismatch = 9004,
  kCryptoFailed = 9005,
  kPublicKeyAlgUnsupported = 9006,
  kDataAlgUnsupported = 9007,
  kBadLength = 9014,
  kMissingArgument = 9015,
  kDigestMismatch = 9016,
  kFipsRequestRefused = 9018,
  kFipsSettingsRefused = 9019,
  kFipsOptionalPolicy = 9020,
};

// The longest plain text whose cipher text, check value and base64 lines still fit 32-bit lengths.
inline constexpr size_t kMaxTextLength = 0xB0000000u;

// Trace classes: a line is written when its mask and the level share a bit.
enum TraceMask : uint32_t {
  kTraceBanner = 1,
  kTraceFailure = 2,
  kTraceMismatch = 134,
  kTraceDataLength = 192,
  kTraceKeyPair = 288,
  kTraceEncrypted = 64,
  kTraceDecrypted = 128,
  kTraceEntry = 256,
  kTracePassword = 512,
};

// The constants in force (never null; stays valid for the life of the process).
const SecurityConstants &Constants();

// The library's own OpenSSL context, created on first use and never torn down: the host's
// default context stays untouched. Members are null when a fetch failed.
struct OsslHandles {
  OSSL_LIB_CTX *ctx = nullptr;
  EVP_MD *md5 = nullptr;
  EVP_MD *sha1 = nullptr;
  EVP_CIPHER *desCbc = nullptr;  // from the legacy provider
  EVP_CIPHER *aes256Cbc = nullptr;
  EVP_MAC *hmac = nullptr;
};
const OsslHandles &Ossl();

// What the load-time object installed, for OpenSSL builds whose callback setters are no-ops.
using LockingCallback = void (*)(int, int, const char *, int);
using IdCallback = unsigned long (*)();
LockingCallback InstalledLockingCallback();
IdCallback InstalledIdCallback();
int LockCount();

// Wipes and frees a block of `length` bytes.
inline void WipeFree(void *block, size_t length) {
  if (block != nullptr) OPENSSL_cleanse(block, length);
  zq_free(block);
}

// A stack buffer wiped when it goes out of scope, for passwords and key bytes.
template <size_t N>
struct Secret {
  uint8_t bytes[N] = {};
  ~Secret() { OPENSSL_cleanse(bytes, N); }
  char *text() { return reinterpret_cast<char *>(bytes); }
};

pthread_mutex_t *TraceMutex();

// HMAC with the named digest ("MD5", "SHA1") over data; out holds the digest's size.
int32_t Hmac(const char *digest, const uint8_t *key, size_t keyLength, const uint8_t *data,
             size_t length, uint8_t *out, size_t outSize);

// Status of a failed step, with its failure line at mask 2 ("-->%s Failed:(%d)").
int32_t TraceFailure(const char *operation, int32_t status);

// A heap buffer from the allocation seam, wiped and released at scope end unless handed over.
class HeapBytes {
 public:
  HeapBytes() = default;
  explicit HeapBytes(size_t size)
      : data_(static_cast<uint8_t *>(zq_calloc(size ? size : 1, 1))), size_(size) {}
  ~HeapBytes() { WipeFree(data_, size_); }
  HeapBytes(HeapBytes &&other) noexcept : data_(other.data_), size_(other.size_) {
    other.release();
  }
  HeapBytes &operator=(HeapBytes &&other) noexcept {
    if (this != &other) {
      WipeFree(data_, size_);
      size_ = other.size_;
      data_ = other.release();
    }
    return *this;
  }
  // Takes ownership of a block the allocation seam handed out (null gives an empty holder).
  static HeapBytes Adopt(uint8_t *data, size_t size) {
    HeapBytes bytes;
    bytes.data_ = data;
    bytes.size_ = data != nullptr ? size : 0;
    return bytes;
  }
  uint8_t *get() const { return data_; }
  size_t size() const { return size_; }
  explicit operator bool() const { return data_ != nullptr; }
  uint8_t *release() {
    uint8_t *data = data_;
    data_ = nullptr;
    size_ = 0;
    return data;
  }

 private:
  uint8_t *data_ = nullptr;
  size_t size_ = 0;
};

// Whether a trace line of this mask would be written (initialises the trace).
bool TraceWanted(uint32_t mask);

// The two generations of the password buffer layer: DES-CBC with HMAC-MD5 (after an algorithm
// check), AES-256-CBC with HMAC-SHA1.
enum class Generation { kDes, kAes };
int32_t EncryptBuffer(Generation g, DataEncryptKey *key, uint8_t saltFlag, BufItem *data,
                      uint32_t saltLength, BufItem *out);
int32_t DecryptBuffer(Generation g, DataEncryptKey *key, uint8_t saltFlag, BufItem *cipher,
                      BufItem *out);
// Character data: base64 lines (last newline removed) of [MD5 of C] C, C the framed cipher text.
int32_t EncryptCharText(Generation g, int32_t digestFlag, const char *text, DataEncryptKey *key,
                        char **out);
int32_t DecryptCharText(Generation g, int32_t digestFlag, const char *text, DataEncryptKey *key,
                        char **out);
// A key over borrowed bytes, with the MAC key of password values.
DataEncryptKey KeyFromBytes(const uint8_t *bytes, uint32_t length, uint32_t algorithm);
// The key text of password-keyed ciphers: ObfuscatePassword of the first 30 characters.
int32_t ObfuscatedKeyText(const char *password, Secret<31> &keyText);

}  // namespace zq::security

#endif
