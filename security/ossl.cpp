// The security library's private OpenSSL library context.
#include <openssl/core_names.h>
#include <openssl/params.h>
#include <openssl/provider.h>

#include <mutex>

#include "security/internal.h"

namespace zq::security {
namespace {

std::once_flag g_osslOnce;
OsslHandles g_ossl;

void CreateContext() {
  OSSL_LIB_CTX *ctx = OSSL_LIB_CTX_new();
  if (ctx == nullptr) return;
  // The providers are loaded into our context only; the host's default context is not touched.
  // Single DES lives in the legacy provider; without it only the DES operations fail.
  if (OSSL_PROVIDER_load(ctx, "default") == nullptr) {
    OSSL_LIB_CTX_free(ctx);
    return;
  }
  OSSL_PROVIDER_load(ctx, "legacy");
  g_ossl.ctx = ctx;
  g_ossl.md5 = EVP_MD_fetch(ctx, "MD5", nullptr);
  g_ossl.sha1 = EVP_MD_fetch(ctx, "SHA1", nullptr);
  g_ossl.desCbc = EVP_CIPHER_fetch(ctx, "DES-CBC", nullptr);
  g_ossl.aes256Cbc = EVP_CIPHER_fetch(ctx, "AES-256-CBC", nullptr);
  g_ossl.hmac = EVP_MAC_fetch(ctx, "HMAC", nullptr);
}

}  // namespace

// Never freed: OpenSSL's own exit handler may already have run when ours would.
const OsslHandles &Ossl() {
  std::call_once(g_osslOnce, [] { CreateContext(); });
  return g_ossl;
}

int32_t Hmac(const char *digest, const uint8_t *key, size_t keyLength, const uint8_t *data,
             size_t length, uint8_t *out, size_t outSize) {
  EVP_MAC *mac = Ossl().hmac;
  if (mac == nullptr) return kCryptoFailed;
  EVP_MAC_CTX *ctx = EVP_MAC_CTX_new(mac);
  if (ctx == nullptr) return kCryptoFailed;
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", const_cast<char *>(digest), 0),
                         OSSL_PARAM_construct_end()};
  static const uint8_t kNothing = 0;
  size_t produced = 0;
  bool ok = EVP_MAC_init(ctx, key, keyLength, params) == 1 &&
            EVP_MAC_update(ctx, data != nullptr ? data : &kNothing, length) == 1 &&
            EVP_MAC_final(ctx, out, &produced, outSize) == 1 && produced == outSize;
  EVP_MAC_CTX_free(ctx);
  return ok ? kOk : kCryptoFailed;
}

}  // namespace zq::security
