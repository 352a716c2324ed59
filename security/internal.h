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
};
const OsslHandles &Ossl();

// What the load-time object installed, for OpenSSL builds whose callback setters are no-ops.
using LockingCallback = void (*)(int, int, const char *, int);
using IdCallback = unsigned long (*)();
LockingCallback InstalledLockingCallback();
IdCallback InstalledIdCallback();
int LockCount();

pthread_mutex_t *TraceMutex();

// Whether a trace line of this mask would be written (initialises the trace).
bool TraceWanted(uint32_t mask);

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

}  // namespace zq::security

#endif
