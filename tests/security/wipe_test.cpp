// Secrets handed to OpenSSL's own allocations are wiped before OpenSSL frees them. OpenSSL's
// memory functions are replaced before its first allocation, so this file has its own program.
#include <malloc.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "security/zqencrypt.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What OpenSSL frees while a watch is on, copied just before the block goes back to the heap.
bool g_watching = false;
std::vector<std::string> *g_freed = nullptr;

void *Allocate(size_t size, const char *, int) {
  return malloc(size);
}
void *Reallocate(void *block, size_t size, const char *, int) {
  return realloc(block, size);
}
void Release(void *block, const char *, int) {
  if (block != nullptr && g_watching) {
    g_watching = false;  // the copy itself must not be recorded
    g_freed->emplace_back(static_cast<char *>(block), malloc_usable_size(block));
    g_watching = true;
  }
  free(block);
}

const bool g_hooked = [] {
  g_freed = new std::vector<std::string>;
  return CRYPTO_set_mem_functions(Allocate, Reallocate, Release) == 1;
}();

template <typename F>
void Watch(F &&work) {
  g_freed->clear();
  g_watching = true;
  work();
  g_watching = false;
}

bool FreedHolds(const Bytes &needle) {
  return std::any_of(g_freed->begin(), g_freed->end(), [&](const std::string &block) {
    return block.size() >= needle.size() &&
           memmem(block.data(), block.size(), needle.data(), needle.size()) != nullptr;
  });
}

TEST(Wipe, PrivateExponentReadFromTheTextIsNotLeftInFreedMemory) {
  ASSERT_TRUE(g_hooked);
  PPKey publicKey{-1, nullptr, 0}, privateKey{-1, nullptr, 0};
  ASSERT_EQ(GenPPKeyPair(nullptr, 4, &publicKey, &privateKey), 0);
  std::string text(reinterpret_cast<char *>(privateKey.data));
  BIGNUM *d = nullptr;
  ASSERT_GT(BN_hex2bn(&d, text.substr(0, text.find('\n')).c_str()), 0);
  Bytes bigEndian(size_t(BN_num_bytes(d)));
  BN_bn2bin(d, bigEndian.data());
  BN_clear_free(d);
  // OpenSSL holds numbers in both byte orders on its way; 16 bytes of either betray d.
  const Bytes high(bigEndian.begin(), bigEndian.begin() + 16);
  const Bytes low(bigEndian.rbegin(), bigEndian.rbegin() + 16);

  uint8_t *sealed = nullptr, *opened = nullptr;
  uint32_t sealedLength = 0, openedLength = 0;
  ASSERT_EQ(PublicKeyEncrypt(nullptr, &publicKey, reinterpret_cast<const uint8_t *>("abc"), 3,
                             &sealed, &sealedLength),
            0);
  int32_t status = -1;
  Watch([&] {
    status = PublicKeyDecrypt(nullptr, &privateKey, sealed, sealedLength, &opened, &openedLength);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(opened), openedLength), "abc");
  EXPECT_FALSE(FreedHolds(low));
  EXPECT_FALSE(FreedHolds(high));

  Watch([&] { EVP_PKEY_free(RsaKeyFromText(text.c_str(), uint32_t(text.size() + 1))); });
  EXPECT_FALSE(FreedHolds(low));
  EXPECT_FALSE(FreedHolds(high));

  free(sealed);
  free(opened);
  DestroyPPKeyPair(&publicKey, &privateKey);
}

}  // namespace
