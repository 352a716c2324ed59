// Key pairs: shapes of the halves, round trips, and interoperation with OpenSSL used directly.
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "security/zqencrypt.h"
#include "support/alloc_fault.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Owns a fresh key pair for the length of a test. Both halves start in the empty state that
// DestroyPPKeyPair also leaves behind: algorithm -1 and no data. Do not copy a Pair, as both
// copies would release the same data. The constructor uses EXPECT because ASSERT returns from the
// function and does not compile there.
struct Pair {
  PPKey publicKey{-1, nullptr, 0};
  PPKey privateKey{-1, nullptr, 0};
  Pair() { EXPECT_EQ(GenPPKeyPair(nullptr, 4, &publicKey, &privateKey), 0); }
  ~Pair() { DestroyPPKeyPair(&publicKey, &privateKey); }
};

// Checks the status against the expected one and returns the output by value, releasing the
// buffer. As out and length start at null and 0, a call that fails without setting them gives an
// empty result.
Bytes Encrypt(PPKey *key, const Bytes &data, int32_t expected = 0) {
  uint8_t *out = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(PublicKeyEncrypt(nullptr, key, data.data(), uint32_t(data.size()), &out, &length),
            expected);
  Bytes result(out, out + length);
  free(out);
  return result;
}

Bytes Decrypt(PPKey *key, const Bytes &data, int32_t expected = 0) {
  uint8_t *out = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(PublicKeyDecrypt(nullptr, key, data.data(), uint32_t(data.size()), &out, &length),
            expected);
  Bytes result(out, out + length);
  free(out);
  return result;
}

TEST(KeyPairs, HalvesHaveTheirShapes) {
  Pair pair;
  EXPECT_EQ(pair.publicKey.algorithm, 4);
  EXPECT_EQ(pair.privateKey.algorithm, 4);
  // 672 bits are 84 bytes.
  EXPECT_EQ(pair.publicKey.length, 84u);
  EXPECT_GE(pair.publicKey.data[0], 0x80);  // a full 672-bit modulus
  // The private half is text: the exponent in hexadecimal, a newline, then the modulus in
  // hexadecimal. Its length includes the closing zero byte.
  std::string text(reinterpret_cast<char *>(pair.privateKey.data), pair.privateKey.length);
  EXPECT_EQ(text.back(), '\0');
  text.pop_back();
  EXPECT_EQ(text.size() + 1, pair.privateKey.length);
  ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  std::string modulusHex = text.substr(text.find('\n') + 1);
  EXPECT_EQ(modulusHex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  BIGNUM *n = nullptr;
  ASSERT_GT(BN_hex2bn(&n, modulusHex.c_str()), 0);
  // BN_bn2bin writes no leading zeros, so it fills all 84 bytes only because the top bit of the
  // modulus is set.
  uint8_t bytes[84];
  BN_bn2bin(n, bytes);
  EXPECT_EQ(memcmp(bytes, pair.publicKey.data, 84), 0);
  BN_free(n);
}

TEST(KeyPairs, RoundTripAndLimits) {
  Pair pair, other;
  const Bytes data = {'s', 'e', 's', 's', 'i', 'o', 'n', ' ', 'k', 'e', 'y'};
  Bytes cipher = Encrypt(&pair.publicKey, data);
  // An RSA result is as long as the modulus, however short the data.
  EXPECT_EQ(cipher.size(), 84u);
  EXPECT_EQ(Decrypt(&pair.privateKey, cipher), data);
  EXPECT_NE(Encrypt(&pair.publicKey, data), cipher);  // OAEP is randomised
  Decrypt(&other.privateKey, cipher, 9005);
  // OAEP with SHA-1 takes 2 * 20 + 2 = 42 of the 84 bytes, leaving 42 for data. That length still
  // passes, and 43 is refused.
  EXPECT_EQ(Decrypt(&pair.privateKey, Encrypt(&pair.publicKey, Bytes(42, 7))), Bytes(42, 7));
  Encrypt(&pair.publicKey, Bytes(43, 7), 9005);
  cipher[10] ^= 1;
  // One flipped bit breaks the OAEP check, so damage gives an error and not altered data.
  Decrypt(&pair.privateKey, cipher, 9005);
}

TEST(KeyPairs, UnsupportedAlgorithmsAndBadHalves) {
  // The data comes from malloc because DestroyPPKeyPair releases it further down.
  PPKey publicKey{9, reinterpret_cast<uint8_t *>(malloc(4)), 4};
  PPKey privateKey{9, nullptr, 0};
  EXPECT_EQ(GenPPKeyPair(nullptr, 5, &publicKey, &privateKey), 9006);
  EXPECT_EQ(publicKey.algorithm, 9);  // left as they were
  EXPECT_EQ(publicKey.length, 4u);
  EXPECT_EQ(IsPublicKeyAlgSupported(4), 1);
  EXPECT_EQ(IsPublicKeyAlgSupported(6), 0);
  Encrypt(&publicKey, {1, 2}, 9006);
  EXPECT_EQ(DestroyPPKeyPair(&publicKey, &privateKey), 0);
  EXPECT_EQ(publicKey.algorithm, -1);
  EXPECT_EQ(publicKey.data, nullptr);
  // The first call left null data, so destroying the same halves again does nothing harmful; null
  // halves are accepted too.
  EXPECT_EQ(DestroyPPKeyPair(&publicKey, &privateKey), 0);
  EXPECT_EQ(DestroyPPKeyPair(nullptr, nullptr), 0);

  // Private texts from a peer are read within their length and must be hexadecimal.
  for (const char *text : {"no newline", "12AB\n", "\n12AB", "12XZ\n34", "12AB\n34\nCD"}) {
    // Each text breaks the form differently: no newline, no modulus, no exponent, a character that
    // is not hexadecimal, a second newline. The half only borrows the string literal, so it must
    // not go to DestroyPPKeyPair.
    PPKey bad{4, reinterpret_cast<uint8_t *>(const_cast<char *>(text)), uint32_t(strlen(text) + 1)};
    Decrypt(&bad, Bytes(84, 1), 9005);
  }
  const char unterminated[] = {'1', '2', '\n', '3', '4'};
  EXPECT_EQ(RsaKeyFromText(unterminated, 2), nullptr);  // the newline lies past the length
  PPKey emptyPublic{4, nullptr, 0};
  Encrypt(&emptyPublic, {1}, 9005);
}

TEST(KeyPairs, GeneratingAgainReplacesBothHalves) {
  Pair pair;
  ASSERT_EQ(GenPPKeyPair(nullptr, 4, &pair.publicKey, &pair.privateKey), 0);
  EXPECT_EQ(pair.publicKey.length, 84u);
  // The old halves were wiped and released by the call (the leak checker would say otherwise).
  Bytes data = {1, 2, 3};
  // Works only if both halves were replaced together: an old half would not fit a new one.
  EXPECT_EQ(Decrypt(&pair.privateKey, Encrypt(&pair.publicKey, data)), data);
}

TEST(KeyPairs, AllocationFailuresKeepOrClearTheHalves) {
  zq::test::ForEachAllocationFailure([] {
    PPKey publicKey{-1, nullptr, 0}, privateKey{-1, nullptr, 0};
    int32_t status = GenPPKeyPair(nullptr, 4, &publicKey, &privateKey);
    if (zq::test::InjectedFailure()) {
      EXPECT_EQ(status, 300);
      // A failure at whichever allocation leaves neither half filled, so a caller never holds one
      // without the other.
      EXPECT_EQ(publicKey.data, nullptr);
      EXPECT_EQ(privateKey.data, nullptr);
    } else {
      EXPECT_EQ(status, 0);
    }
    // Suits both outcomes, since empty halves are accepted.
    DestroyPPKeyPair(&publicKey, &privateKey);
  });
}

// A key made by OpenSSL directly, exponent 3, 672 bits.
EVP_PKEY *DirectKey() {
  EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
  BIGNUM *e = BN_new();
  BN_set_word(e, 3);
  EVP_PKEY *key = nullptr;
  EXPECT_GT(EVP_PKEY_keygen_init(ctx), 0);
  EXPECT_GT(EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, 672), 0);
  EXPECT_GT(EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx, e), 0);
  EXPECT_GT(EVP_PKEY_generate(ctx, &key), 0);
  // The set1 call leaves ownership of the exponent with the caller, so it is released here. The
  // returned key belongs to the caller, who ends it with EVP_PKEY_free.
  BN_free(e);
  EVP_PKEY_CTX_free(ctx);
  return key;
}

TEST(KeyPairs, InteroperateWithOpenSslDirectly) {
  EVP_PKEY *key = DirectKey();
  ASSERT_NE(key, nullptr);
  BIGNUM *n = nullptr, *d = nullptr;
  ASSERT_EQ(EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n), 1);
  ASSERT_EQ(EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_D, &d), 1);
  Bytes modulus(size_t(BN_num_bytes(n)));
  BN_bn2bin(n, modulus.data());
  // Borrows the vector's bytes, as the private half below borrows the string's. Both containers
  // must stay unchanged while the halves are in use, and neither half may be destroyed with
  // DestroyPPKeyPair.
  PPKey publicKey{4, modulus.data(), uint32_t(modulus.size())};
  char *dHex = BN_bn2hex(d), *nHex = BN_bn2hex(n);
  std::string text = std::string(dHex) + "\n" + nHex;
  OPENSSL_free(dHex);
  OPENSSL_free(nHex);
  PPKey privateKey{4, reinterpret_cast<uint8_t *>(text.data()), uint32_t(text.size() + 1)};

  // Ours encrypts, OpenSSL decrypts.
  const Bytes data = {'i', 'n', 't', 'e', 'r', 'o', 'p'};
  Bytes cipher = Encrypt(&publicKey, data);
  EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new(key, nullptr);
  ASSERT_GT(EVP_PKEY_decrypt_init(ctx), 0);
  // No digest is named, so OpenSSL uses its OAEP default, and decryption succeeds only if
  // PublicKeyEncrypt uses the same one.
  ASSERT_GT(EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_OAEP_PADDING), 0);
  uint8_t plain[84];
  // Goes in as the room available and comes back as the number of bytes decrypted.
  size_t plainLength = sizeof plain;
  ASSERT_GT(EVP_PKEY_decrypt(ctx, plain, &plainLength, cipher.data(), cipher.size()), 0);
  EXPECT_EQ(Bytes(plain, plain + plainLength), data);
  EVP_PKEY_CTX_free(ctx);

  // OpenSSL encrypts, ours decrypts from the private-half text.
  ctx = EVP_PKEY_CTX_new(key, nullptr);
  ASSERT_GT(EVP_PKEY_encrypt_init(ctx), 0);
  ASSERT_GT(EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_OAEP_PADDING), 0);
  uint8_t direct[84];
  size_t directLength = sizeof direct;
  ASSERT_GT(EVP_PKEY_encrypt(ctx, direct, &directLength, data.data(), data.size()), 0);
  EVP_PKEY_CTX_free(ctx);
  EXPECT_EQ(Decrypt(&privateKey, Bytes(direct, direct + directLength)), data);

  // Our text of the same key is the one written by hand above.
  char *ours = RsaKeyToText(key);
  ASSERT_NE(ours, nullptr);
  EXPECT_EQ(text, ours);
  // This text is released with free(), unlike the BN_bn2hex strings above, which need
  // OPENSSL_free.
  free(ours);
  BN_free(n);
  // Wipes the private exponent before releasing it; the modulus is public and needs no wiping.
  BN_clear_free(d);
  EVP_PKEY_free(key);
}

}  // namespace
