// Algorithm-tagged values: the tag parser table, stored values worked out with python3 and the
// openssl command line, the fallback between the two tag-7 forms, wrong passwords.
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "security/zqencrypt.h"
#include "support/alloc_fault.h"

namespace {

// Checks text values that carry their algorithm number as a prefix such as "__07__". A reader
// parses the tag first, then picks the decryption; DecryptFunctionTagged accepts both stored forms
// of tag 7, the authenticated one and the salted key-material one. Text without a tag counts as
// algorithm 1. Results are allocated strings that the caller frees, and the reported algorithm is
// checked along with the status.
const char kText[] =
    "The quick brown fox, a text of some length to span more than one base64 line!";

// Character-data form: "__07__" + base64 lines of MD5(C) C, C = AES-256-CBC with HMAC-SHA1 of
// the salted frame under ObfuscatePassword("func password") zero-padded to 32 bytes.
const char kTaggedStored[] =
    "__07__WctkACCpR+H2qBToidJVSjMCdH7sT1eTZMvDsWh3JVvkM+0ckRgJm6zHn5Hr9HyiThm9ax3dxNRu\n"
    "85/5yxMkj8QX4EwZSL5TrSjvtxXUBISNlSMpNNhZujAU1LXJ38m8N/MDrziOApidb8OVhI2xjK9O\n"
    "4ix07yn7l7JlODoABB6F1wj8c0bkGjpFCiGjKr7HD63eIPgMhrffP3rVcRD2TA==";
// Key-material form: "__07__" + base64 lines of salt 80..8f and AES-256-CBC of the text under
// (salt + "material password") cut to 32 bytes, with the default fixed IV.
const char kWithAlgStored[] =
    "__07__gIGCg4SFhoeIiYqLjI2OjzLhYVdE5tlV/247Z841EQPv3kIV+zcNMp/+XwA9nO53apn/k1MoguQA\n"
    "z7+KD66O5ngJK7zcxmeN27kd0qNvG8WJEHEual+IQSRFusZW9HRI";

// Three outcomes: a well-formed tag gives its number and the offset of the payload, text that
// doesn't start with an underscore gives 1 and offset 0, and a leading underscore without a valid
// tag gives 0. 4294967296 is 2^32, too large for 32 bits, and must give 0 instead of wrapping. The
// offset is the digits plus four underscores, so nine digits give 13.
TEST(ReadAlgorithmTag, Table) {
  struct Case {
    const char *text;
    uint32_t algorithm;
    int32_t offset;
  };
  const Case cases[] = {
      {"__07__payload", 7, 6},
      {"__7__payload", 7, 5},
      {"__12__", 12, 6},
      {"plain base64", 1, 0},
      {"", 1, 0},
      {"_a", 0, 0},
      {"__a", 0, 0},
      {"__7_x", 0, 0},
      {"__7", 0, 0},
      {"___7__", 0, 0},
      {"__-7__", 0, 0},
      {"__ 7__", 0, 0},
      {"__4294967296__", 0, 0},
      {"__123456789__x", 123456789, 13},
  };
  for (const Case &c : cases) {
    // The -1 shows that the offset is written even for a malformed tag.
    int32_t offset = -1;
    EXPECT_EQ(ReadAlgorithmTag(c.text, &offset), c.algorithm) << c.text;
    EXPECT_EQ(offset, c.offset) << c.text;
  }
  EXPECT_EQ(ReadAlgorithmTag(nullptr, nullptr), 0u);
}

TEST(WriteAlgorithmTag, PrefixesTwoDigits) {
  char *out = nullptr;
  ASSERT_EQ(WriteAlgorithmTag(7, "abc", &out), 0);
  EXPECT_STREQ(out, "__07__abc");
  free(out);
  // Two digits are the minimum, not a limit: 123 is written in full.
  ASSERT_EQ(WriteAlgorithmTag(123, "", &out), 0);
  EXPECT_STREQ(out, "__123__");
  free(out);
}

// Returns the text and frees the buffer. The 99 shows that the algorithm is written on failure
// too, and "<null>" keeps a missing result apart from an empty text.
std::string Decrypt(const char *stored, const char *password, uint32_t expectedAlgorithm,
                    int32_t expectedStatus = 0) {
  char *out = nullptr;
  uint32_t algorithm = 99;
  EXPECT_EQ(DecryptFunctionTagged(stored, password, &out, &algorithm), expectedStatus);
  EXPECT_EQ(algorithm, expectedAlgorithm);
  std::string plain = out != nullptr ? out : "<null>";
  free(out);
  return plain;
}

TEST(TaggedValues, StoredFormsDecrypt) {
  EXPECT_EQ(Decrypt(kTaggedStored, "func password", 7), kText);
  EXPECT_EQ(Decrypt(kWithAlgStored, "material password", 7), kText);
  char *out = nullptr;
  uint32_t algorithm = 0;
  ASSERT_EQ(DecryptFunctionWithAlg(kWithAlgStored, "material password", &out, &algorithm), 0);
  EXPECT_STREQ(out, kText);
  EXPECT_EQ(algorithm, 7u);
  free(out);
  // Passwords that agree in their first 16 bytes give the same cipher key.
  EXPECT_EQ(Decrypt(kWithAlgStored, "material passwor and more", 7), kText);
}

TEST(TaggedValues, RoundTripsOfBothForms) {
  for (const char *text : {"", "x", kText}) {
    char *tagged = nullptr;
    ASSERT_EQ(EncryptFunctionTagged(text, "pw one", &tagged, 7), 0);
    EXPECT_EQ(std::string(tagged).substr(0, 6), "__07__");
    EXPECT_EQ(Decrypt(tagged, "pw one", 7), text);
    char *withAlg = nullptr, *again = nullptr;
    ASSERT_EQ(EncryptFunctionWithAlg(text, "pw one", &withAlg, 7), 0);
    // Same text and password as the line before, so only the salt can make the two values differ.
    ASSERT_EQ(EncryptFunctionWithAlg(text, "pw one", &again, 7), 0);
    EXPECT_NE(std::string(withAlg), again);  // random salt
    EXPECT_EQ(Decrypt(withAlg, "pw one", 7), text);
    free(tagged);
    free(withAlg);
    free(again);
  }
}

TEST(TaggedValues, UntaggedValuesReadAsAlgorithmOne) {
  char *untagged = nullptr;
  ASSERT_EQ(EncryptFunctionTagged(kText, "old password", &untagged, 1), 0);
  // Algorithm 1 writes no tag. Base64 has no underscore, so such a value cannot be taken for a
  // tagged one.
  EXPECT_NE(untagged[0], '_');
  EXPECT_EQ(Decrypt(untagged, "old password", 1), kText);
  char *out = nullptr;
  uint32_t algorithm = 0;
  // The two function pairs read each other's algorithm 1 values: this one was written by
  // EncryptFunctionTagged, and the reverse follows below.
  ASSERT_EQ(DecryptFunctionWithAlg(untagged, "old password", &out, &algorithm), 0);
  EXPECT_STREQ(out, kText);
  EXPECT_EQ(algorithm, 1u);
  free(out);
  free(untagged);
  ASSERT_EQ(EncryptFunctionWithAlg(kText, "old password", &untagged, 1), 0);
  EXPECT_EQ(Decrypt(untagged, "old password", 1), kText);
  free(untagged);
}

TEST(TaggedValues, WrongPasswordsAndBadValues) {
  // This form carries a MAC, so a wrong password is detected for certain.
  Decrypt(kTaggedStored, "other password", 7, 9004);
  // The key-material form under another password fails its padding (or, rarely, yields junk).
  char *out = nullptr;
  uint32_t algorithm = 0;
  int32_t status = DecryptFunctionWithAlg(kWithAlgStored, "other password", &out, &algorithm);
  // Without a MAC, only the padding can reveal a wrong key, and junk may happen to end in valid
  // padding. The comparison runs only on status 0, when there is a text to read.
  EXPECT_TRUE(status == 8785 || (status == 0 && strcmp(out, kText) != 0)) << status;
  free(out);
  out = nullptr;
  // A valid tag with an unsupported number still reports that number, 9; the malformed tag below
  // reports 0. Both give 9007.
  Decrypt("__09__AAAA", "pw", 9, 9007);
  Decrypt("__x__AAAA", "pw", 0, 9007);
  // "AAAA" decodes to 3 bytes, fewer than the 16 of the salt.
  EXPECT_EQ(DecryptFunctionWithAlg("__07__AAAA", "pw", &out, &algorithm), 9014);  // no salt
  EXPECT_EQ(DecryptFunctionWithAlg("_oops", "pw", &out, &algorithm), 9007);
  EXPECT_EQ(EncryptFunctionWithAlg(kText, "pw", &out, 6), 9007);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(EncryptFunctionTagged(kText, "pw", &out, 9), 9007);
  // Null texts or passwords give no output and status 0.
  EXPECT_EQ(EncryptFunctionWithAlg(nullptr, "pw", &out, 7), 0);
  EXPECT_EQ(DecryptFunctionWithAlg(kText, nullptr, &out, &algorithm), 0);
  EXPECT_EQ(algorithm, 0u);
  EXPECT_EQ(EncryptFunctionTagged(nullptr, "pw", &out, 7), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(DecryptFunctionTagged(nullptr, "pw", &out, &algorithm), 0);
}

TEST(KeyMaterial, KeyAndCipherHelpers) {
  const uint8_t salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  uint8_t *material = nullptr;
  uint32_t length = 0;
  ASSERT_EQ(BuildKeyMaterial("abc", salt, &material, &length), 0);
  // 16 salt bytes plus the 3 of "abc", without the terminating NUL.
  ASSERT_EQ(length, 19u);
  EXPECT_EQ(memcmp(material, salt, 16), 0);
  EXPECT_EQ(memcmp(material + 16, "abc", 3), 0);
  uint8_t *cipher = nullptr, *plain = nullptr;
  uint32_t cipherLength = 0, plainLength = 0;
  ASSERT_EQ(AesEncryptWithKeyMaterial(reinterpret_cast<const uint8_t *>("hello"), 5, material,
                                      length, &cipher, &cipherLength),
            0);
  EXPECT_EQ(cipherLength, 16u);
  ASSERT_EQ(AesDecryptWithKeyMaterial(cipher, cipherLength, material, length, &plain, &plainLength),
            0);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(plain), plainLength), "hello");
  free(plain);
  // 15 bytes are not a whole AES block.
  EXPECT_EQ(AesDecryptWithKeyMaterial(cipher, 15, material, length, &plain, &plainLength), 8785);
  EXPECT_EQ(AesEncryptWithKeyMaterial(nullptr, 5, material, length, &plain, &plainLength), 8784);
  free(cipher);
  free(material);

  DataEncryptKey key{};
  ASSERT_EQ(MakeDataEncryptKey(&key, "0123456789", 7), 0);
  EXPECT_EQ(key.keyLength, 32u);
  // The password is copied and zero-padded to 32 bytes for algorithm 7, so the caller frees this
  // buffer.
  EXPECT_EQ(memcmp(key.keyData, "0123456789\0\0", 12), 0);
  free(key.keyData);
  const char *text = "borrowed";
  ASSERT_EQ(MakeDataEncryptKey(&key, text, 1), 0);
  // For algorithm 1 the key points at the caller's text itself: it must not be freed and lasts no
  // longer than that text.
  EXPECT_EQ(key.keyData, reinterpret_cast<const uint8_t *>(text));
  EXPECT_EQ(key.keyLength, 8u);
}

TEST(TaggedValues, AllocationFailuresAreReported) {
  zq::test::ForEachAllocationFailure([] {
    char *out = nullptr;
    int32_t status = EncryptFunctionTagged(kText, "pw", &out, 7);
    EXPECT_EQ(status, zq::test::InjectedFailure() ? 300 : 0);
    if (zq::test::InjectedFailure()) {
      EXPECT_EQ(out, nullptr);
    }
    free(out);
  });
  zq::test::ForEachAllocationFailure([] {
    char *out = nullptr;
    uint32_t algorithm = 0;
    int32_t status = DecryptFunctionTagged(kWithAlgStored, "material password", &out, &algorithm);
    if (zq::test::InjectedFailure()) {
      // Only a non-zero status is required here, while the encryption above must give exactly 300.
      EXPECT_NE(status, 0);
      EXPECT_EQ(out, nullptr);
    } else {
      EXPECT_STREQ(out, kText);
    }
    free(out);
  });
}

}  // namespace
