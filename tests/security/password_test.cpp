// Password encryption: stored forms worked out with the openssl command line and python3, round
// trips, damage and wrong keys.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "security/base64.h"
#include "security/zqencrypt.h"
#include "support/alloc_fault.h"

namespace {

std::string g_keyBytes = "Key-data-for-passwords!!";  // 24 bytes, as the migration hands over

// The item points into g_keyBytes and owns nothing, so it must not be freed, and the string must
// not be resized while an item is in use.
BufItem Key() {
  return BufItem{24, reinterpret_cast<uint8_t *>(g_keyBytes.data())};
}

std::string Encrypt(const std::string &password, int32_t expected = 0) {
  BufItem key = Key();
  char out[121];
  // Filled and ended beforehand so that a refused call comes back as 120 'x' characters, which the
  // refusal test compares. The 121 bytes hold the 120 stored characters and the end.
  memset(out, 'x', sizeof out);
  out[120] = '\0';
  EXPECT_EQ(EncryptCharPasswordEx(&key, password.c_str(), out), expected);
  return out;
}

std::string Decrypt(const std::string &text, int32_t expected = 0, BufItem key = Key()) {
  // Starts as null and 0, so a failed call that sets nothing yields an empty string and free()
  // gets null.
  BufItem out{};
  EXPECT_EQ(DecryptPasswordEx(&key, 1, text.c_str(), &out), expected);
  std::string plain(reinterpret_cast<char *>(out.data), out.length);
  free(out.data);
  return plain;
}

// Frames of salt, password and length trailer, salted under a chosen DES key and encrypted as
// DecryptData expects: independent of the salt, each gives back its password.
const char *const kStoredKnownPass1[] = {
    "t76NsDm5zlVlEtJMY5+bZGbhFCktwukQAatDi/4+jjX0o6Z9XWzOrkGqiqSZrfZKh4SRTT9UQxijBkZfS297cSjttVdZ"
    "El2UU4dWyRglw7t9twQJOcGynA==",
    "eibvlK3/ZShoLwebf/va1qnbYwnDMnjd4vq5itpOmM3umxcJiN5EXtLZWM4FhpMFvIVYtGMVxWNuJoV0z7oVnmsoe7A1"
    "UsafpjH1vowh9q4ceFEt1gJRWA==",
};
const char kStoredEmpty[] =
    "AKBru8RQj+eP09KO7KCKVNyu0+N9V87X61TZ2/NkTBKXFmMhp3ZMBoq1dzg+Z+VMI+gCK9um8RT2I54YczI/KinZmbA2"
    "CvOMY34zgU07QxHlQhmktmQkGw==";

TEST(PasswordEncryption, StoredValuesDecryptWhateverTheSalt) {
  for (const char *stored : kStoredKnownPass1) {
    // The 88 encrypted bytes are 29 groups of three and one byte over: 30 * 4 = 120 characters,
    // ending in "==".
    ASSERT_EQ(strlen(stored), 120u);
    EXPECT_EQ(Decrypt(stored), "Known Pass 1");
    char field[121];
    strcpy(field, stored);
    BufItem key = Key();
    EXPECT_EQ(DecryptCharPasswordEx(&key, field), 0);
    EXPECT_STREQ(field, "Known Pass 1");
  }
  EXPECT_EQ(Decrypt(kStoredEmpty), "");
}

TEST(PasswordEncryption, EveryLengthGives120CharactersAndRoundTrips) {
  const std::string source = "0123456789abcdefghij!@#$%^&*()";
  // Covers the whole accepted range, 0 to 30. The stored text has the same size throughout and so
  // does not show how long the password is.
  for (size_t length = 0; length <= 30; ++length) {
    std::string password = source.substr(0, length);
    std::string first = Encrypt(password);
    std::string second = Encrypt(password);
    ASSERT_EQ(first.size(), 120u);
    EXPECT_EQ(first.substr(118), "==");
    // Encryption is salted afresh on each call, so stored values cannot be compared to find equal
    // passwords; they have to be decrypted.
    EXPECT_NE(first, second);
    EXPECT_EQ(Decrypt(first), password);
    EXPECT_EQ(Decrypt(second), password);
  }
}

TEST(PasswordEncryption, InPlaceEncryptionAndDecryption) {
  char field[121] = "secret in place";
  BufItem key = Key();
  // Input and output are the same array, so the password must be fully read before the result is
  // written. The array needs 121 bytes however short the password is.
  ASSERT_EQ(EncryptCharPasswordEx(&key, field, field), 0);
  EXPECT_EQ(strlen(field), 120u);
  ASSERT_EQ(DecryptCharPasswordEx(&key, field), 0);
  EXPECT_STREQ(field, "secret in place");
}

TEST(PasswordEncryption, RefusalsLeaveTheOutputAlone) {
  // 31 characters are one over the limit.
  EXPECT_EQ(Encrypt(std::string(31, 'a'), 9014), std::string(120, 'x'));
  BufItem key = Key();
  char out[121] = "untouched";
  EXPECT_EQ(EncryptCharPasswordEx(nullptr, "pw", out), 9015);
  EXPECT_EQ(EncryptCharPasswordEx(&key, nullptr, out), 9015);
  // Points at the right key bytes but declares 15 of them, so only the length can cause the
  // refusal.
  BufItem shortKey{15, key.data};
  EXPECT_EQ(EncryptCharPasswordEx(&shortKey, "pw", out), 9015);
  BufItem password{2, reinterpret_cast<uint8_t *>(const_cast<char *>("pw"))};
  EXPECT_EQ(EncryptPasswordEx(&key, 7, &password, out), 9007);
  EXPECT_STREQ(out, "untouched");
  BufItem plain{};
  // An empty stored text is no error and gives no data. It is not the same as an encrypted empty
  // password, which is a full 120 characters like kStoredEmpty.
  EXPECT_EQ(DecryptPasswordEx(&key, 1, "", &plain), 0);
  EXPECT_EQ(plain.length, 0u);
  EXPECT_EQ(plain.data, nullptr);
  EXPECT_EQ(DecryptPasswordEx(nullptr, 1, kStoredEmpty, &plain), 9015);
  EXPECT_EQ(DecryptPasswordEx(&key, 1, kStoredEmpty, nullptr), 9015);
  EXPECT_EQ(DecryptPasswordEx(&key, 1, nullptr, &plain), 9015);
  EXPECT_EQ(DecryptPasswordEx(&key, 7, kStoredEmpty, &plain), 9007);
  EXPECT_EQ(DecryptCharPasswordEx(&key, nullptr), 9015);
}

TEST(PasswordEncryption, WrongKeyOrDamageGives9004) {
  std::string other = g_keyBytes;
  // DES takes no key material from the lowest bit of a key byte, so a change there might go
  // unnoticed. Bit 0x20 turns 'y' into 'Y' and does count.
  other[2] ^= 0x20;
  BufItem wrongKey{24, reinterpret_cast<uint8_t *>(other.data())};
  Decrypt(kStoredKnownPass1[0], 9004, wrongKey);
  char field[121];
  strcpy(field, kStoredKnownPass1[0]);
  EXPECT_EQ(DecryptCharPasswordEx(&wrongKey, field), 9004);
  // A failed decryption in place empties the field, so the encrypted text cannot be taken for a
  // password.
  EXPECT_STREQ(field, "");

  uint8_t *bytes = nullptr;
  uint32_t count = 0;
  ASSERT_EQ(Base64DecodeBuffer(kStoredKnownPass1[1], &bytes, &count), 0);
  ASSERT_EQ(count, 88u);
  // Flips one bit in each of the 88 bytes in turn, so that no part of the stored value can change
  // without an error.
  for (uint32_t i = 0; i < count; ++i) {
    bytes[i] ^= 0x04;
    char text[121] = {};
    // Writes no end of string here; the zeroed last byte of text provides it.
    Base64EncodeBlock(bytes, count, nullptr, text);
    Decrypt(text, 9004);
    // Undoes the flip so that each round has exactly one damaged byte.
    bytes[i] ^= 0x04;
  }
  free(bytes);
}

TEST(BufferLayer, LengthTrailerIsChecked) {
  std::string keyBytes = g_keyBytes;
  DataEncryptKey key{1, reinterpret_cast<uint8_t *>(keyBytes.data()), 24, {}};
  // A frame whose trailer claims more bytes than it holds, and one too short for a trailer.
  const std::vector<std::vector<uint8_t>> frames = {
      {'a', 'b', 5, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}, {1, 2, 3}};
  // The trailer is the last four bytes. The first frame's says 5 with only 2 bytes in front; the
  // second's is the largest 32-bit value with none in front, where adding 4 in 32 bits would wrap
  // round to 3.
  for (const auto &frame : frames) {
    uint8_t *cipher = nullptr;
    uint32_t cipherLength = 0;
    // Encrypts the frame as it stands, whereas CRYPTLIB_EncryptBuffer would add a correct trailer.
    // The encryption itself is intact, so the error is 9014 and not the 9004 of damaged data.
    ASSERT_EQ(
        EncryptData(nullptr, &key, frame.data(), uint32_t(frame.size()), &cipher, &cipherLength),
        0);
    BufItem in{cipherLength, cipher};
    BufItem out{};
    EXPECT_EQ(CRYPTLIB_DecryptBuffer(&key, 0, &in, &out), 9014);
    EXPECT_EQ(out.data, nullptr);
    free(cipher);
  }
  BufItem data{3, reinterpret_cast<uint8_t *>(const_cast<char *>("abc"))};
  BufItem cipher{};
  ASSERT_EQ(CRYPTLIB_EncryptBuffer(&key, 0, &data, 5, &cipher), 0);
  EXPECT_EQ(cipher.length, 16u + 24u);  // 5 + 3 + 4 bytes in two DES blocks
  BufItem plain{};
  ASSERT_EQ(CRYPTLIB_DecryptBuffer(&key, 0, &cipher, &plain), 0);
  // The 5 salt bytes and the trailer are gone again: the trailer's length tells decryption which
  // bytes are the data.
  EXPECT_EQ(std::string(reinterpret_cast<char *>(plain.data), plain.length), "abc");
  free(cipher.data);
  free(plain.data);
  BufItem empty{0, nullptr};
  EXPECT_EQ(CRYPTLIB_DecryptBuffer(&key, 1, &empty, &plain), 0);
  EXPECT_EQ(plain.length, 0u);
  EXPECT_EQ(CRYPTLIB_DecryptBuffer(nullptr, 1, &empty, &plain), 9015);
  EXPECT_EQ(CRYPTLIB_EncryptBuffer(&key, 1, nullptr, 0, &plain), 9015);
  EXPECT_EQ(CRYPTLIB_SaltBuffer(nullptr, &plain, 1), 9015);
}

// base64 lines of MD5(C) C, C the salted frame of the text under ObfuscatePassword of
// "func password" (python3 and the openssl command line).
const char kFunctionText[] =
    "The quick brown fox, a text of some length to span more than one base64 line!";
const char kFunctionStored[] =
    "3SgyTzKLmuKHLOrHuqsl+sLyD1ag/G7BW8XfDzJJv9Kq9psOuD3TpSmmkdClxc/Q8ho4nPYt4Yj6\n"
    "UfgHEnVfybpM/RavbvpdxXzCri4NrVWhjVxf7BqLzH/hI1zYYnOmY9d2yFCei3a0PVEBsZr/CzS4\n"
    "7dMk6BvTrm7bZBQoApNO51zIxnFZvij3OLMu0xah";

TEST(EncryptFunction, KnownValueAndRoundTrip) {
  char *plain = nullptr;
  ASSERT_EQ(DecryptFunction(kFunctionStored, "func password", &plain), 0);
  EXPECT_STREQ(plain, kFunctionText);
  free(plain);

  char *encrypted = nullptr;
  ASSERT_EQ(EncryptFunction(kFunctionText, "func password", &encrypted), 0);
  EXPECT_NE(std::string(encrypted), kFunctionStored);  // fresh salting key
  // The last line has no newline, unlike the text Base64EncodeBuffer returns, while the lines
  // before it keep theirs.
  EXPECT_EQ(std::string(encrypted).back() != '\n', true);
  EXPECT_NE(std::string(encrypted).find('\n'), std::string::npos);
  ASSERT_EQ(DecryptFunction(encrypted, "func password", &plain), 0);
  EXPECT_STREQ(plain, kFunctionText);
  free(plain);
  // Cleared after the free so that the null check below tells whether the failed call handed
  // something back.
  plain = nullptr;
  // Another password: the digest still matches, the check value does not.
  EXPECT_EQ(DecryptFunction(encrypted, "other password", &plain), 9004);
  EXPECT_EQ(plain, nullptr);
  std::string changed = encrypted;
  // The 16 digest bytes end within the first 22 characters, so position 30 lies in the encrypted
  // part and the digest no longer matches. Swapping in another alphabet character matters, because
  // the decoder would skip a stray one.
  changed[30] = changed[30] == 'A' ? 'B' : 'A';
  EXPECT_EQ(DecryptFunction(changed.c_str(), "func password", &plain), 9016);
  free(encrypted);

  // A null text is passed through as a null result with status 0. An empty stored text is an error
  // instead, as it holds no digest.
  EXPECT_EQ(EncryptFunction(nullptr, "pw", &encrypted), 0);
  EXPECT_EQ(encrypted, nullptr);
  EXPECT_EQ(DecryptFunction(nullptr, "pw", &plain), 0);
  EXPECT_EQ(DecryptFunction("", "pw", &plain), 9016);
}

TEST(EncryptCharData, WithoutDigestAndEmptyText) {
  const char *keyText = "0123456789abcdefXYZ";
  char *encrypted = nullptr;
  ASSERT_EQ(EncryptCharData(0, "", keyText, &encrypted), 0);
  char *plain = nullptr;
  // The first argument must be the same in both directions, as it says whether a digest stands in
  // front.
  ASSERT_EQ(DecryptCharData(0, encrypted, keyText, &plain), 0);
  EXPECT_STREQ(plain, "");
  free(encrypted);
  free(plain);
  EXPECT_EQ(EncryptCharData(0, "text", "short key", &encrypted), 9015);
  // "AAAA" decodes to 3 bytes, too few for the 16 of a digest.
  EXPECT_EQ(DecryptCharData(1, "AAAA", keyText, &plain), 9016);
}

TEST(PasswordEncryption, AllocationFailuresLeaveNothingBehind) {
  zq::test::ForEachAllocationFailure([] {
    BufItem key = Key();
    char field[121] = "alloc failure";
    int32_t status = EncryptCharPasswordEx(&key, field, field);
    if (zq::test::InjectedFailure()) {
      EXPECT_EQ(status, 300);
      // The password is still in the field after a failure, so the result is written only once
      // nothing can fail any more. Decryption below differs: there a failure empties the field.
      EXPECT_STREQ(field, "alloc failure");
    } else {
      EXPECT_EQ(status, 0);
    }
  });
  zq::test::ForEachAllocationFailure([] {
    BufItem key = Key();
    char field[121];
    strcpy(field, kStoredKnownPass1[0]);
    int32_t status = DecryptCharPasswordEx(&key, field);
    if (zq::test::InjectedFailure()) {
      EXPECT_EQ(status, 300);
      EXPECT_STREQ(field, "");
    } else {
      EXPECT_STREQ(field, "Known Pass 1");
    }
  });
  zq::test::ForEachAllocationFailure([] {
    char *out = nullptr;
    int32_t status = EncryptFunction("text", "pw", &out);
    EXPECT_EQ(status, zq::test::InjectedFailure() ? 300 : 0);
    // Null after a failed call, which free() accepts.
    free(out);
  });
}

}  // namespace
