// RSA key pairs (public exponent 3) and the OAEP public-key operations.
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "security/internal.h"

namespace zq::security {
namespace {

constexpr uint32_t kRsaAlgorithm = 4;
constexpr uint32_t kModulusBits = 672;
constexpr unsigned long kPublicExponent = 3;
constexpr size_t kMaxHexDigits = 2048;  // 8192-bit numbers: far above any key made here

struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX *c) const { EVP_PKEY_CTX_free(c); }
};
struct BnFree {
  void operator()(BIGNUM *b) const { BN_clear_free(b); }
};
struct ParamBldFree {
  void operator()(OSSL_PARAM_BLD *b) const { OSSL_PARAM_BLD_free(b); }
};
struct ParamFree {
  void operator()(OSSL_PARAM *p) const { OSSL_PARAM_free(p); }
};
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using Bn = std::unique_ptr<BIGNUM, BnFree>;

// A key from its numbers: n and e, and d for a private key. OpenSSL 3 needs e to build a key at
// all; it is always 3 here, and with it blinding stays on.
EVP_PKEY *KeyFromNumbers(const BIGNUM *n, const BIGNUM *d) {
  Bn e(BN_new());
  // OpenSSL wipes a parameter block on release only where it holds numbers marked secure: the
  // private exponent goes in as a secure copy, or its bytes stay behind in freed memory.
  Bn secureD;
  if (d != nullptr) {
    secureD.reset(BN_secure_new());
    if (!secureD || BN_copy(secureD.get(), d) == nullptr) return nullptr;
  }
  std::unique_ptr<OSSL_PARAM_BLD, ParamBldFree> build(OSSL_PARAM_BLD_new());
  if (!e || !build || BN_set_word(e.get(), kPublicExponent) != 1 ||
      OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, n) != 1 ||
      OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1 ||
      (secureD && OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_D, secureD.get()) != 1)) {
    return nullptr;
  }
  std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(build.get()));
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(Ossl().ctx, "RSA", nullptr));
  EVP_PKEY *key = nullptr;
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0 ||
      EVP_PKEY_fromdata(ctx.get(), &key, d != nullptr ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY,
                        params.get()) <= 0) {
    return nullptr;
  }
  return key;
}

// Reads one hexadecimal number of a private-half text, bounded by the text's length.
Bn HexNumber(const char *text, size_t length) {
  if (length == 0 || length > kMaxHexDigits) return nullptr;
  for (size_t i = 0; i < length; ++i)
    if (!isxdigit(static_cast<unsigned char>(text[i]))) return nullptr;
  std::string digits(text, length);
  BIGNUM *number = nullptr;
  bool read = BN_hex2bn(&number, digits.c_str()) == int(length);
  OPENSSL_cleanse(digits.data(), digits.size());
  if (!read) {
    BN_clear_free(number);
    return nullptr;
  }
  return Bn(number);
}

void ClearHalf(PPKey *half, const char *zeroedLine) {
  if (half == nullptr) return;
  half->algorithm = -1;
  if (half->data != nullptr) {
    OPENSSL_cleanse(half->data, half->length);
    CryptoTrace(kTraceKeyPair, "%s", zeroedLine);
    zq_free(half->data);
  }
  half->data = nullptr;
  half->length = 0;
}

int32_t RunRsa(bool encrypt, EVP_PKEY *key, const uint8_t *data, uint32_t length, uint8_t **out,
               uint32_t *outLength) {
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(Ossl().ctx, key, nullptr));
  if (!ctx) return kCryptoFailed;
  int ready = encrypt ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get());
  if (ready <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) <= 0) {
    return kCryptoFailed;
  }
  size_t size = size_t(EVP_PKEY_get_size(key));
  HeapBytes buffer(size);
  if (!buffer) return kNoMemory;
  static const uint8_t kNothing = 0;
  if (data == nullptr) data = &kNothing;
  int done = encrypt ? EVP_PKEY_encrypt(ctx.get(), buffer.get(), &size, data, length)
                     : EVP_PKEY_decrypt(ctx.get(), buffer.get(), &size, data, length);
  if (done <= 0) return kCryptoFailed;
  *outLength = uint32_t(size);
  *out = buffer.release();
  return kOk;
}

bool Supported(uint32_t algorithm) {
  CryptoTrace(kTraceEntry, "IsPublicKeyAlgSupported(%d)\n", algorithm);
  bool supported = algorithm == kRsaAlgorithm;
  CryptoTrace(kTraceEntry, "IsPublicKeyAlgSupported (%d) Return:%s\n", algorithm,
              supported ? "True" : "False");
  return supported;
}

int32_t KeyPairFailure(uint32_t algorithm, int32_t status) {
  CryptoTrace(kTraceFailure, "GenPPKeyPair(%d) failed ReturnCode:%d\n", algorithm, status);
  return status;
}

}  // namespace
}  // namespace zq::security

using namespace zq::security;

extern "C" int32_t IsPublicKeyAlgSupported(uint32_t algorithm) {
  return Supported(algorithm) ? 1 : 0;
}

extern "C" EVP_PKEY *GenerateRsaKey(uint32_t bits) {
  Bn e(BN_new());
  if (!e || BN_set_word(e.get(), kPublicExponent) != 1) return nullptr;
  for (int attempt = 0; attempt < 3; ++attempt) {
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(Ossl().ctx, "RSA", nullptr));
    EVP_PKEY *key = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), int(bits)) <= 0 ||
        EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx.get(), e.get()) <= 0 ||
        EVP_PKEY_generate(ctx.get(), &key) <= 0) {
      return nullptr;
    }
    PkeyCtx check(EVP_PKEY_CTX_new_from_pkey(Ossl().ctx, key, nullptr));
    if (check && EVP_PKEY_check(check.get()) > 0) return key;
    EVP_PKEY_free(key);
  }
  return nullptr;
}

extern "C" char *RsaKeyToText(EVP_PKEY *key) {
  if (key == nullptr) return nullptr;
  BIGNUM *n = nullptr, *d = nullptr;
  Bn nHolder, dHolder;
  if (EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n) == 1) nHolder.reset(n);
  if (EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_D, &d) == 1) dHolder.reset(d);
  if (!nHolder || !dHolder) return nullptr;
  char *nHex = BN_bn2hex(n);
  char *dHex = BN_bn2hex(d);
  char *text = nullptr;
  if (nHex != nullptr && dHex != nullptr) {
    size_t size = strlen(nHex) + strlen(dHex) + 2;
    text = static_cast<char *>(zq_malloc(size));
    if (text != nullptr) snprintf(text, size, "%s%c%s", dHex, '\n', nHex);
  }
  if (dHex != nullptr) OPENSSL_cleanse(dHex, strlen(dHex));
  OPENSSL_free(nHex);
  OPENSSL_free(dHex);
  return text;
}

extern "C" EVP_PKEY *RsaKeyFromText(const char *text, uint32_t length) {
  if (text == nullptr) return nullptr;
  size_t size = strnlen(text, length);
  const char *newline = static_cast<const char *>(memchr(text, '\n', size));
  if (newline == nullptr) return nullptr;
  Bn d = HexNumber(text, size_t(newline - text));
  Bn n = HexNumber(newline + 1, size - size_t(newline - text) - 1);
  if (!d || !n) return nullptr;
  return KeyFromNumbers(n.get(), d.get());
}

extern "C" int32_t DestroyPPKeyPair(PPKey *publicKey, PPKey *privateKey) {
  CryptoTrace(kTraceEntry, "DestroyPPKeyPair()\n");
  ClearHalf(publicKey, "DestroyPPKeyPair() Public key zeroed\n");
  ClearHalf(privateKey, "DestroyPPKeyPair() Private key zeroed\n");
  return kOk;
}

extern "C" int32_t GenPPKeyPair(CryptoContext *, uint32_t algorithm, PPKey *publicKey,
                                PPKey *privateKey) {
  CryptoTrace(kTraceEntry, "GenPPKeyPair\n");
  if (!Supported(algorithm)) return KeyPairFailure(algorithm, kPublicKeyAlgUnsupported);
  if (publicKey == nullptr || privateKey == nullptr) {
    return KeyPairFailure(algorithm, kMissingArgument);
  }
  EVP_PKEY *key = GenerateRsaKey(kModulusBits);
  if (key == nullptr) return KeyPairFailure(algorithm, kCryptoFailed);
  BIGNUM *n = nullptr;
  if (EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n) != 1) {
    EVP_PKEY_free(key);
    return KeyPairFailure(algorithm, kCryptoFailed);
  }
  Bn modulus(n);
  uint32_t modulusLength = uint32_t((BN_num_bits(n) + 7) / 8);
  auto *modulusBytes = static_cast<uint8_t *>(zq_malloc(modulusLength));
  if (modulusBytes == nullptr) {
    EVP_PKEY_free(key);
    return KeyPairFailure(algorithm, kNoMemory);
  }
  BN_bn2bin(n, modulusBytes);
  if (publicKey->data != nullptr) {
    OPENSSL_cleanse(publicKey->data, publicKey->length);
    CryptoTrace(kTraceKeyPair, "GenPPKeyPair() Public key zeroed\n");
    zq_free(publicKey->data);
  }
  publicKey->data = modulusBytes;
  publicKey->length = modulusLength;
  char *text = RsaKeyToText(key);
  EVP_PKEY_free(key);
  if (text == nullptr) {
    DestroyPPKeyPair(publicKey, privateKey);
    return KeyPairFailure(algorithm, kNoMemory);
  }
  // The old private half is wiped and released too, not left behind.
  ClearHalf(privateKey, "GenPPKeyPair() Private key zeroed\n");
  privateKey->data = reinterpret_cast<uint8_t *>(text);
  privateKey->length = uint32_t(strlen(text) + 1);
  publicKey->algorithm = int32_t(algorithm);
  privateKey->algorithm = int32_t(algorithm);
  CryptoTrace(kTraceKeyPair, "GenPPKeyPair(%d) succeeded ReturnCode:%d\n", algorithm, kOk);
  return kOk;
}

extern "C" int32_t PublicKeyEncrypt(CryptoContext *, PPKey *publicKey, const uint8_t *data,
                                    uint32_t length, uint8_t **out, uint32_t *outLength) {
  CryptoTrace(kTraceEntry, "PublicKeyEncrypt\n");
  int32_t status = kOk;
  if (publicKey == nullptr || out == nullptr || outLength == nullptr ||
      (data == nullptr && length > 0)) {
    status = kMissingArgument;
  } else if (uint32_t(publicKey->algorithm) != kRsaAlgorithm) {
    status = kPublicKeyAlgUnsupported;
  } else if (publicKey->data == nullptr || publicKey->length == 0 ||
             publicKey->length > kMaxHexDigits / 2) {
    status = kCryptoFailed;
  }
  if (status == kOk) {
    *out = nullptr;
    *outLength = 0;
    Bn n(BN_bin2bn(publicKey->data, int(publicKey->length), nullptr));
    EVP_PKEY *key = n ? KeyFromNumbers(n.get(), nullptr) : nullptr;
    status = key != nullptr ? RunRsa(true, key, data, length, out, outLength) : kCryptoFailed;
    EVP_PKEY_free(key);
  }
  if (status != kOk) {
    CryptoTrace(kTraceFailure, "PublicKeyEncrypt() failed ReturnCode:%d\n", status);
  } else {
    CryptoTrace(kTraceEntry, "PublicKeyEncrypt() succeeded ReturnCode:%d\n", status);
  }
  return status;
}

extern "C" int32_t PublicKeyDecrypt(CryptoContext *, PPKey *privateKey, const uint8_t *data,
                                    uint32_t length, uint8_t **out, uint32_t *outLength) {
  CryptoTrace(kTraceEntry, "PublicKeyDecrypt\n");
  int32_t status = kOk;
  if (privateKey == nullptr || out == nullptr || outLength == nullptr ||
      (data == nullptr && length > 0)) {
    status = kMissingArgument;
  } else if (uint32_t(privateKey->algorithm) != kRsaAlgorithm) {
    status = kPublicKeyAlgUnsupported;
  }
  if (status == kOk) {
    *out = nullptr;
    *outLength = 0;
    EVP_PKEY *key =
        RsaKeyFromText(reinterpret_cast<const char *>(privateKey->data), privateKey->length);
    status = key != nullptr ? RunRsa(false, key, data, length, out, outLength) : kCryptoFailed;
    EVP_PKEY_free(key);
  }
  if (status != kOk) {
    CryptoTrace(kTraceFailure, "PublicKeyDecrypt(): failed ReturnCode:%d\n", status);
  } else {
    CryptoTrace(kTraceEntry, "PublicKeyDecrypt(): succeeded ReturnCode:%d\n", status);
  }
  return status;
}
