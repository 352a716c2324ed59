// The decrypting entries on arbitrary stored values: tag parsing, base64, both cipher
// generations, unsalting, the length trailer, public-key cipher texts and private-half texts of
// key pairs.
#include <openssl/evp.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "security/zqencrypt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  const std::string input = text.c_str();

  char *out = nullptr;
  uint32_t algorithm = 0;
  DecryptFunctionTagged(input.c_str(), "fuzz password", &out, &algorithm);
  free(out);
  out = nullptr;
  DecryptFunctionWithAlg(input.c_str(), "fuzz password", &out, &algorithm);
  free(out);

  uint8_t keyBytes[24] = {'f', 'u', 'z', 'z', ' ', 'k', 'e', 'y', ' ', 'd', 'a', 't',
                          'a', ' ', 'o', 'f', ' ', '2', '4', ' ', 'b', 'y', 't', 'e'};
  BufItem key{24, keyBytes};
  char field[121] = {};
  memcpy(field, input.data(), input.size() < 120 ? input.size() : 120);
  DecryptCharPasswordEx(&key, field);

  // Raw bytes as an authenticated cipher text and as a salted frame.
  DataEncryptKey des{1, keyBytes, 16, {}};
  uint8_t *plain = nullptr;
  uint32_t plainLength = 0;
  DecryptData(nullptr, &des, data, uint32_t(size), &plain, &plainLength);
  free(plain);
  plain = nullptr;
  UnsaltData(nullptr, data, uint32_t(size), &plain, &plainLength);
  free(plain);
  plain = nullptr;
  uint8_t aesKeyBytes[32] = {};
  memcpy(aesKeyBytes, keyBytes, sizeof keyBytes);
  DataEncryptKey aes{7, aesKeyBytes, 32, {}};
  DecryptDataAes(nullptr, &aes, data, uint32_t(size), &plain, &plainLength);
  free(plain);
  plain = nullptr;

  // Random bytes never pass the MAC, so the same bytes also go in as the plain frame of a cipher
  // text made under the key: the unsalting and the length trailer then read what the fuzzer
  // chose.
  const uint8_t saltFlag = size > 0 ? data[0] & 1 : 0;
  for (const bool isAes : {false, true}) {
    DataEncryptKey *frameKey = isAes ? &aes : &des;
    uint8_t *cipher = nullptr;
    uint32_t cipherLength = 0;
    const int32_t made =
        isAes ? EncryptDataAes(nullptr, frameKey, data, uint32_t(size), &cipher, &cipherLength)
              : EncryptData(nullptr, frameKey, data, uint32_t(size), &cipher, &cipherLength);
    if (made == 0) {
      BufItem sealed{cipherLength, cipher};
      BufItem opened{};
      if (isAes) {
        CRYPTLIB_DecryptBufferAes(frameKey, saltFlag, &sealed, &opened);
      } else {
        CRYPTLIB_DecryptBuffer(frameKey, saltFlag, &sealed, &opened);
      }
      free(opened.data);
    }
    free(cipher);
  }

  // Raw bytes as a peer's public-key cipher text, under one pair made for the whole run; only
  // texts of the modulus size get past OpenSSL's first check, so only those pay for a key.
  static PPKey publicKey{-1, nullptr, 0}, privateKey{-1, nullptr, 0};
  static const bool made = GenPPKeyPair(nullptr, 4, &publicKey, &privateKey) == 0;
  if (made && size == publicKey.length) {
    PublicKeyDecrypt(nullptr, &privateKey, data, uint32_t(size), &plain, &plainLength);
    free(plain);
  }

  // A private-half text as a peer might send it: bounded by its length, not by a NUL.
  EVP_PKEY *pkey = RsaKeyFromText(reinterpret_cast<const char *>(data), uint32_t(size));
  EVP_PKEY_free(pkey);
  return 0;
}
