// The security library's private OpenSSL library context.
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
  if (OSSL_PROVIDER_load(ctx, "default") == nullptr) {
    OSSL_LIB_CTX_free(ctx);
    return;
  }
  g_ossl.ctx = ctx;
  g_ossl.md5 = EVP_MD_fetch(ctx, "MD5", nullptr);
  g_ossl.sha1 = EVP_MD_fetch(ctx, "SHA1", nullptr);
}

}  // namespace

// Never freed: OpenSSL's own exit handler may already have run when ours would.
const OsslHandles &Ossl() {
  std::call_once(g_osslOnce, [] { CreateContext(); });
  return g_ossl;
}

}  // namespace zq::security
