// Data keys, check values and authenticated encryption: known answers worked out with the openssl
// command line (legacy provider for DES) and python3's hashlib/hmac.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "security/internal.h"
#include "security/zqencrypt.h"
#include "support/alloc_fault.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the data-key functions against fixed answers and by round trips: authenticated DES and
// AES encryption, salted frames, key generation, the MAC and the thin cipher wrappers. Apply and
// Unsalt call a function, compare its status, copy the result into a vector and free the buffer,
// so most cases work on plain byte vectors. Output buffers and generated key bytes belong to the
// caller, who frees them. A failed call has to leave the output pointer null, which the damage and
// allocation-failure cases rely on.
Bytes Range(int from, int to) {
  Bytes bytes;
  for (int i = from; i < to; ++i) bytes.push_back(uint8_t(i));
  return bytes;
}

// Two lower-case digits per byte; the third char of the buffer holds the terminating NUL that
// snprintf writes.
std::string Hex(const uint8_t *data, size_t length) {
  std::string text;
  char two[3];
  for (size_t i = 0; i < length; ++i) {
    snprintf(two, sizeof two, "%02x", data[i]);
    text += two;
  }
  return text;
}

using Cipher = int32_t (*)(CryptoContext *, DataEncryptKey *, const uint8_t *, uint32_t, uint8_t **,
                           uint32_t *);

// Runs one cipher function and takes over its buffer. On an expected failure the pointer must be
// null and the length 0, so the copy is an empty range and free does nothing. The checks don't
// stop the caller, which goes on with whatever was returned.
Bytes Apply(Cipher cipher, DataEncryptKey *key, const Bytes &in, int32_t expected = 0) {
  uint8_t *out = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(cipher(nullptr, key, in.data(), uint32_t(in.size()), &out, &length), expected);
  Bytes result(out, out + length);
  if (expected != 0) {
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, 0u);
  }
  free(out);
  return result;
}

// Same ownership as Apply, for UnsaltData, which takes no key because the salted frame carries its
// own.
Bytes Unsalt(const Bytes &in, int32_t expected = 0) {
  uint8_t *out = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(UnsaltData(nullptr, in.data(), uint32_t(in.size()), &out, &length), expected);
  Bytes result(out, out + length);
  free(out);
  return result;
}

// DES-CBC of 00..37 under key 01..08 and IV 09..10, then of HMAC-MD5(8 zero bytes, data).
const Bytes kDesExpected = {
    0x54, 0x6d, 0x1a, 0x98, 0x31, 0x42, 0xf7, 0x00, 0x37, 0x10, 0x50, 0x26, 0x2a, 0x52, 0x42,
    0x65, 0x5a, 0xab, 0xef, 0x64, 0x80, 0x12, 0x4a, 0x9e, 0x5a, 0x09, 0xa6, 0x70, 0x18, 0x4f,
    0x2c, 0x6f, 0xc6, 0x8e, 0x13, 0xf1, 0x37, 0x5c, 0x38, 0xf6, 0x17, 0xb7, 0x24, 0xd0, 0x6f,
    0xe5, 0x96, 0xbe, 0x51, 0x3a, 0xb5, 0x57, 0x94, 0x12, 0xa4, 0xc1, 0x80, 0x68, 0xfc, 0x7b,
    0x39, 0x08, 0x40, 0x5e, 0x91, 0x3b, 0xad, 0xad, 0xf4, 0x6f, 0x93, 0xda, 0xbe, 0xa8, 0x4b,
    0x73, 0x9c, 0xb3, 0x5f, 0x20, 0xae, 0x6d, 0xb6, 0xbf, 0xfd, 0x6e, 0x69, 0xb1};
// AES-256-CBC of 64..8b under key 20..3f (IV = key bytes 16..31), then of HMAC-SHA1.
const Bytes kAesExpected = {
    0xdf, 0xba, 0x5e, 0xa8, 0xb2, 0x01, 0x70, 0x6f, 0x01, 0xb9, 0x07, 0xdd, 0x2c, 0x00, 0xf1, 0xe7,
    0x5a, 0x21, 0xb8, 0xbd, 0x77, 0xed, 0xa5, 0x2c, 0x5b, 0x33, 0xd8, 0xd7, 0xff, 0x33, 0x18, 0x77,
    0x0c, 0xfb, 0x7a, 0xda, 0xd3, 0x58, 0x92, 0x78, 0xa4, 0xb1, 0x41, 0xb9, 0xef, 0x69, 0x77, 0x73,
    0x93, 0x6a, 0xe8, 0x1a, 0xe5, 0x2c, 0xe8, 0x01, 0x5d, 0x98, 0xa6, 0x66, 0xfb, 0xc3, 0x2f, 0x25,
    0xdc, 0x5d, 0x46, 0x15, 0xb7, 0xef, 0xa4, 0x81, 0x61, 0x80, 0x46, 0xeb, 0x80, 0x46, 0x63, 0x12};

// Members are initialised in declaration order, so the byte vectors must stay above the keys that
// point into them. The keys only borrow those bytes: a copied Keys would still point at the
// source's vectors. The empty braces give an all-zero MAC key. In the DES bytes, 01..08 are the
// cipher key and 09..10 the IV.
struct Keys {
  Bytes desBytes = Range(1, 17);
  Bytes aesBytes = Range(0x20, 0x40);
  DataEncryptKey des{1, desBytes.data(), 16, {}};
  DataEncryptKey aes{7, aesBytes.data(), 32, {}};
};

TEST(EncryptData, KnownAnswerAndRoundTrip) {
  Keys k;
  const Bytes plain = Range(0, 56);
  Bytes cipher = Apply(EncryptData, &k.des, plain);
  EXPECT_EQ(cipher, kDesExpected);
  EXPECT_EQ(Apply(DecryptData, &k.des, cipher), plain);
  for (size_t n : {0u, 1u, 7u, 8u, 9u, 200u}) {
    Bytes data = Range(0, int(n));
    Bytes c = Apply(EncryptData, &k.des, data);
    // Padding adds 1 to 8 bytes, so a multiple of 8 grows by a whole block. The 24 is the 16-byte
    // HMAC-MD5 padded the same way. For n = 9: (9 / 8 + 1) * 8 + 24 = 40.
    EXPECT_EQ(c.size(), (n / 8 + 1) * 8 + 24);
    EXPECT_EQ(Apply(DecryptData, &k.des, c), data);
  }
}

TEST(EncryptDataAes, KnownAnswerAndRoundTrip) {
  Keys k;
  const Bytes plain = Range(100, 140);
  Bytes cipher = Apply(EncryptDataAes, &k.aes, plain);
  EXPECT_EQ(cipher, kAesExpected);
  EXPECT_EQ(Apply(DecryptDataAes, &k.aes, cipher), plain);
  for (size_t n : {0u, 15u, 16u, 17u, 1000u}) {
    Bytes data = Range(0, int(n));
    Bytes c = Apply(EncryptDataAes, &k.aes, data);
    // Here the 20-byte HMAC-SHA1 pads to 32. For n = 16: (16 / 16 + 1) * 16 + 32 = 64.
    EXPECT_EQ(c.size(), (n / 16 + 1) * 16 + 32);
    EXPECT_EQ(Apply(DecryptDataAes, &k.aes, c), data);
  }
}

TEST(AuthenticatedDecryption, EveryFlippedByteGives9004) {
  Keys k;
  // The loop covers the encrypted data and the encrypted MAC behind it. Whether a flip spoils the
  // padding or only the MAC comparison, the caller must see the same 9004 and no output.
  for (size_t i = 0; i < kDesExpected.size(); ++i) {
    Bytes damaged = kDesExpected;
    damaged[i] ^= 0x01;
    Apply(DecryptData, &k.des, damaged, 9004);
  }
  for (size_t i = 0; i < kAesExpected.size(); ++i) {
    Bytes damaged = kAesExpected;
    damaged[i] ^= 0x80;
    Apply(DecryptDataAes, &k.aes, damaged, 9004);
  }
  // Another key or another MAC key does not verify either.
  Keys other;
  // Index 3 lies in the first eight bytes, so this changes the cipher key and not the IV.
  other.desBytes[3] ^= 0x10;  // not the parity bit, which DES ignores
  Apply(DecryptData, &other.des, kDesExpected, 9004);
  Keys macKey;
  // The cipher key and IV stay right here, so decryption itself works and only the MAC comparison
  // can refuse the data.
  macKey.des.macKey[0] = 1;
  Apply(DecryptData, &macKey.des, kDesExpected, 9004);
}

TEST(AuthenticatedDecryption, ShortOrMissingInputIsRefused) {
  Keys k;
  Apply(DecryptData, &k.des, {}, 9004);
  // 23 and 31 are one byte less than the encrypted MAC alone takes, 24 for DES and 32 for AES.
  Apply(DecryptData, &k.des, Bytes(23, 0), 9004);
  Apply(DecryptDataAes, &k.aes, Bytes(31, 0), 9004);
  Apply(DecryptData, &k.des, Bytes(30, 0), 9004);  // not whole blocks
  uint8_t *out = nullptr;
  uint32_t length = 0;
  // The length of 40 is whole blocks and long enough, so the null pointer is what gets refused.
  EXPECT_EQ(DecryptData(nullptr, &k.des, nullptr, 40, &out, &length), 9004);
}

TEST(AuthenticatedEncryption, KeysAndAlgorithmsAreChecked) {
  Keys k;
  const Bytes data = Range(0, 10);
  // One byte short of the 16 that hold key and IV; the AES key below is likewise one short of 32.
  DataEncryptKey shortDes{1, k.desBytes.data(), 15, {}};
  Apply(EncryptData, &shortDes, data, 9015);
  Apply(DecryptData, &shortDes, kDesExpected, 9015);
  DataEncryptKey shortAes{7, k.aesBytes.data(), 31, {}};
  Apply(EncryptDataAes, &shortAes, data, 9015);
  DataEncryptKey noBytes{1, nullptr, 16, {}};
  Apply(EncryptData, &noBytes, data, 9015);
  // The key bytes are fine for AES, so the refusal comes from the algorithm number: 9007, where a
  // bad key gives 9015.
  DataEncryptKey aesAlgorithm{7, k.aesBytes.data(), 32, {}};
  Apply(EncryptData, &aesAlgorithm, data, 9007);
  Apply(DecryptData, &aesAlgorithm, kDesExpected, 9007);
  Apply(EncryptData, nullptr, data, 9015);
}

TEST(SaltData, SaltsAndUnsalts) {
  const Bytes frame = Range(200, 240);
  uint8_t *salted = nullptr;
  uint32_t saltedLength = 0;
  ASSERT_EQ(SaltData(nullptr, frame.data(), 40, &salted, &saltedLength), 0);
  // 40 bytes pad to 48, and the 8-byte key that follows the cipher text makes 56.
  EXPECT_EQ(saltedLength, 56u);
  uint8_t *again = nullptr;
  uint32_t againLength = 0;
  ASSERT_EQ(SaltData(nullptr, frame.data(), 40, &again, &againLength), 0);
  // Both calls got the same frame, so a difference can only come from the random key.
  EXPECT_NE(memcmp(salted, again, 56), 0);  // a fresh key each time
  uint8_t *plain = nullptr;
  uint32_t plainLength = 0;
  ASSERT_EQ(UnsaltData(nullptr, salted, saltedLength, &plain, &plainLength), 0);
  EXPECT_EQ(Bytes(plain, plain + plainLength), frame);
  free(salted);
  free(again);
  free(plain);
}

TEST(SaltData, UnsaltsAKnownFrame) {
  // DES-CBC of c8..ef under key 31 41 59 26 53 58 97 93 and the default IV's first 8 bytes.
  const Bytes salted = {0x1f, 0x45, 0x97, 0x5c, 0x79, 0x91, 0x85, 0xf3, 0xe5, 0x3e, 0xb8, 0x17,
                        0x7c, 0xef, 0xc4, 0x65, 0x2f, 0xab, 0xe5, 0x60, 0x73, 0x88, 0x78, 0x5c,
                        0xef, 0xb6, 0x1b, 0x87, 0x4d, 0x7e, 0x63, 0xc7, 0x68, 0xa1, 0xc4, 0x60,
                        0xf8, 0x90, 0x0f, 0x23, 0xb3, 0x11, 0x05, 0x48, 0x04, 0xf2, 0x94, 0xcd,
                        0x31, 0x41, 0x59, 0x26, 0x53, 0x58, 0x97, 0x93};
  // The last eight bytes of the frame are the DES key, 31 41 59 26 53 58 97 93; the 48 before them
  // decrypt to the 40 bytes.
  EXPECT_EQ(Unsalt(salted), Range(200, 240));
  // Fifteen bytes cannot hold the 8-byte key and one 8-byte cipher block.
  Unsalt(Bytes(salted.begin(), salted.begin() + 15), 9014);
  Unsalt({}, 9014);
}

TEST(GenDataEncryptKeys, KnownAnswers) {
  // The function receives no lengths for these buffers, so their sizes, 40 for the secret and 20
  // for each random, are part of the contract.
  const Bytes secret = Range(0, 40), random1 = Range(40, 60), random2 = Range(60, 80);
  DataEncryptKey server{}, client{};
  ASSERT_EQ(GenDataEncryptKeys(nullptr, 1, secret.data(), random1.data(), random2.data(), &server,
                               &client),
            0);
  ASSERT_EQ(server.keyLength, 16u);
  ASSERT_EQ(client.keyLength, 16u);
  EXPECT_EQ(server.algorithm, 1);
  EXPECT_EQ(Hex(server.keyData, 16), "964c3d2c5d502fb0bd735be555b96397");
  EXPECT_EQ(Hex(client.keyData, 16), "53a7ad24b8bc7617a61354dcb8d8502a");
  EXPECT_EQ(Hex(server.macKey, 8), "6ecdda286ae0c073");
  EXPECT_EQ(Hex(client.macKey, 8), "5ff7cf24164c2faa");

  Bytes flipped = random2;
  // Only the lowest bit of the last random byte changes, yet both keys and both MAC keys must
  // differ, so that byte has to reach all four results.
  flipped[19] ^= 1;
  DataEncryptKey server2{}, client2{};
  ASSERT_EQ(GenDataEncryptKeys(nullptr, 1, secret.data(), random1.data(), flipped.data(), &server2,
                               &client2),
            0);
  EXPECT_NE(memcmp(server.keyData, server2.keyData, 16), 0);
  EXPECT_NE(memcmp(client.keyData, client2.keyData, 16), 0);
  EXPECT_NE(memcmp(server.macKey, server2.macKey, 8), 0);
  EXPECT_NE(memcmp(client.macKey, client2.macKey, 8), 0);
  // The key bytes are allocated by GenDataEncryptKeys and released by its caller; the MAC keys are
  // arrays inside the struct.
  for (DataEncryptKey *key : {&server, &client, &server2, &client2}) free(key->keyData);

  DataEncryptKey untouched{};
  // Algorithm 7 is refused before anything is handed out, so the same struct can serve as both
  // outputs.
  EXPECT_EQ(GenDataEncryptKeys(nullptr, 7, secret.data(), random1.data(), random2.data(),
                               &untouched, &untouched),
            9007);
  EXPECT_EQ(untouched.keyData, nullptr);
}

TEST(GenDataEncryptKeys, AllocationFailureLeavesNothing) {
  const Bytes secret = Range(0, 40), random1 = Range(40, 60), random2 = Range(60, 80);
  zq::test::ForEachAllocationFailure([&] {
    // The keys are declared inside the lambda so that each run starts with null pointers. A
    // failure after one side's allocation must still leave both null, as otherwise the caller
    // would hold half a pair.
    DataEncryptKey server{}, client{};
    int32_t status = GenDataEncryptKeys(nullptr, 1, secret.data(), random1.data(), random2.data(),
                                        &server, &client);
    if (zq::test::InjectedFailure()) {
      EXPECT_EQ(status, 300);
      EXPECT_EQ(server.keyData, nullptr);
      EXPECT_EQ(client.keyData, nullptr);
    }
    free(server.keyData);
    free(client.keyData);
  });
}

TEST(ComputeMac, IsHmacMd5) {
  // python3: hmac.new(bytes(range(8)), b"what do ya want for nothing?", hashlib.md5)
  const Bytes key = Range(0, 8);
  const char *text = "what do ya want for nothing?";
  uint8_t out[16];
  // The key has no length argument: it is the 8-byte MAC key, and the output takes the 16 bytes of
  // an MD5 digest.
  ASSERT_EQ(
      ComputeMac(key.data(), reinterpret_cast<const uint8_t *>(text), uint32_t(strlen(text)), out),
      0);
  EXPECT_EQ(Hex(out, 16), "a50ff97139cdae0b99ebca37626b324a");
}

TEST(EvpWrappers, EncryptAndDecryptWithKeyLength) {
  Keys k;
  CipherInfo info{"DES", nullptr};
  uint8_t out[64];
  // The 99 shows that a failed call resets the length to 0.
  uint32_t length = 99;
  const Bytes data = Range(0, 20);
  EXPECT_EQ(DynEvpEncrypt(&info, &k.des, k.desBytes.data() + 8, 0, data.data(), 20, out, &length),
            9005);  // no cipher
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(EvpEncrypt(nullptr, &k.des, nullptr, 8, data.data(), 20, out, &length), 9005);

  info.cipher = zq::security::Ossl().desCbc;
  ASSERT_NE(info.cipher, nullptr);
  const uint8_t *iv = k.desBytes.data() + 8;
  ASSERT_EQ(DynEvpEncrypt(&info, &k.des, iv, 8, data.data(), 20, out, &length), 0);
  // 20 bytes pad to three blocks of 8.
  EXPECT_EQ(length, 24u);
  // The first 24 bytes of the known answer are the same data's first blocks.
  Bytes first = Range(0, 56);
  uint8_t known[64];
  uint32_t knownLength = 0;
  // 56 bytes give 64 with a whole padding block. They equal the start of the known answer, so the
  // data part of EncryptData is this plain CBC output, and the remaining 24 bytes are the
  // encrypted MAC.
  ASSERT_EQ(EvpEncrypt(info.cipher, &k.des, iv, 0, first.data(), 56, known, &knownLength), 0);
  EXPECT_EQ(Bytes(known, known + knownLength),
            Bytes(kDesExpected.begin(), kDesExpected.begin() + 64));
  // Room for the whole cipher text, although only 20 bytes of it are data.
  uint8_t plain[24];
  uint32_t plainLength = 0;
  ASSERT_EQ(DynEvpDecrypt(&info, &k.des, iv, 8, out, 24, plain, &plainLength), 0);
  EXPECT_EQ(Bytes(plain, plain + plainLength), data);
  // A damaged last block fails its padding: a failure, not a short success.
  out[23] ^= 0x5A;
  EXPECT_EQ(EvpDecrypt(info.cipher, &k.des, iv, 8, out, 24, plain, &plainLength), 9005);
  // DES needs 8 key bytes; with 7 the wrapper must refuse instead of reading past them.
  DataEncryptKey shortKey{1, k.desBytes.data(), 7, {}};
  EXPECT_EQ(EvpEncrypt(info.cipher, &shortKey, iv, 0, data.data(), 20, out, &length), 9015);
}

TEST(AuthenticatedEncryption, AllocationFailureHandsBackNothing) {
  Keys k;
  const Bytes data = Range(0, 56);
  for (Cipher cipher : {EncryptData, DecryptData}) {
    // Decryption gets the known answer, so a run without an injected failure can reach status 0.
    Bytes input = cipher == EncryptData ? data : kDesExpected;
    zq::test::ForEachAllocationFailure([&] {
      uint8_t *out = nullptr;
      uint32_t length = 0;
      int32_t status = cipher(nullptr, &k.des, input.data(), uint32_t(input.size()), &out, &length);
      if (zq::test::InjectedFailure()) {
        EXPECT_EQ(status, 300);
        EXPECT_EQ(out, nullptr);
      } else {
        EXPECT_EQ(status, 0);
      }
      // Frees the buffer of a successful run; after an injected failure the pointer is null and
      // free does nothing.
      free(out);
    });
  }
}

}  // namespace
