// Salted hashes and the obfuscated form: known answers worked out with python3's hashlib.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "security/zqencrypt.h"
#include "support/alloc_fault.h"

namespace {

// A text field that the calls under test overwrite in place. The zeroed array supplies the end of
// the string, since memcpy copies none, so a value may have at most 63 bytes; the longest used
// here has 35.
struct Field {
  char text[64] = {};
  explicit Field(const std::string &value) { memcpy(text, value.data(), value.size()); }
};

// Gives back the stored form that HashPassword writes over the password, so the caller's string
// stays unchanged.
std::string Hash(const std::string &password) {
  Field field(password);
  EXPECT_EQ(HashPassword(field.text), 0);
  return field.text;
}

std::string Obfuscate(const std::string &password) {
  Field field(password);
  EXPECT_EQ(ObfuscatePassword(field.text), 0);
  return field.text;
}

// base64(salt + md5(salt + password + TAB filler to 35 bytes)) with the salt 01 02 03 04 05.
struct Known {
  const char *password;
  const char *stored;
};
// 5 salt bytes and 16 digest bytes are 21, which base64 turns into 28 characters with no '='. The
// shared salt gives each row the same first six characters, "AQIDBA".
constexpr Known kKnown[] = {
    {"", "AQIDBAXZWNgeTCDtwAuTmTiPYiGI"},
    {" ", "AQIDBAVvuh0KMF2oUe29C9KfitiJ"},
    {"secret", "AQTKADXeoCQguZz2vbc/FdR9fqqL"},
    {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "AQIDBAUxc15QO4aDqSx5pmAdd5qm"},
    {"0123456789abcdefghijklmnopqrst", "AQIDBAX9uxe9wtT5l5u/+sY5MS4M"},
};

TEST(VerifyHashedPassword, KnownAnswersWithAFixedSalt) {
  for (const Known &k : kKnown) {
    EXPECT_EQ(VerifyHashedPassword(k.password, k.stored, 0), 0) << k.password;
    // Differs from the right password in its first character but keeps the length ("secret"
    // becomes "#ecret"), so the answer is 329 for a mismatch and not 233 for a password that is
    // too long. The empty password becomes "x".
    std::string wrong = std::string(k.password);
    // Built with append: a literal in front of std::string's operator+ draws a false -Wrestrict
    // from gcc 12 at -O3.
    wrong = wrong.empty() ? "x" : std::string("#").append(wrong, 1);
    EXPECT_EQ(VerifyHashedPassword(wrong.c_str(), k.stored, 0), 329) << k.password;
  }
  // Line breaks and padding around a stored value are skipped by the decoder.
  EXPECT_EQ(VerifyHashedPassword("secret", "AQTKADXeoCQguZz2vbc/FdR9fqqL\n", 0), 0);
}

TEST(VerifyHashedPassword, EmptyPasswordAndTheSpaceValue) {
  // A stored value of one space stands for an empty password, without any hash.
  EXPECT_EQ(VerifyHashedPassword("", " ", 0), 0);
  const char *hashOfSpace = "AQIDBAVvuh0KMF2oUe29C9KfitiJ";
  EXPECT_EQ(VerifyHashedPassword("", hashOfSpace, 0), 329);
  // With the last argument set to 1, an empty password also matches the hash of a single space.
  // The next check shows that this does not extend to other passwords.
  EXPECT_EQ(VerifyHashedPassword("", hashOfSpace, 1), 0);
  EXPECT_EQ(VerifyHashedPassword("x", hashOfSpace, 1), 329);
}

TEST(VerifyHashedPassword, BadArguments) {
  EXPECT_EQ(VerifyHashedPassword(nullptr, "AQTKADXeoCQguZz2vbc/FdR9fqqL", 0), 233);
  EXPECT_EQ(VerifyHashedPassword("secret", nullptr, 0), 233);
  EXPECT_EQ(VerifyHashedPassword("secret", "AQSQNSNgpTFzsVy1vqh/OzG3gif", 0), 233);  // 27
  // Verifying refuses 31 characters, whereas HashPassword accepts them and uses the first thirty.
  EXPECT_EQ(VerifyHashedPassword(std::string(31, 'A').c_str(), kKnown[3].stored, 0), 233);
  // 28 characters that decode to fewer than 21 bytes are no hash.
  EXPECT_EQ(VerifyHashedPassword("secret", "AQIDBAUecYYcsXs7ayb/EqL2****", 0), 233);
}

TEST(HashPassword, SaltedValuesDifferAndVerify) {
  for (const std::string password : {"", "pw", "a much longer password, 30 ch"}) {
    std::string first = Hash(password);
    std::string second = Hash(password);
    ASSERT_EQ(first.size(), 28u);
    ASSERT_EQ(second.size(), 28u);
    EXPECT_EQ(first.find('='), std::string::npos);
    // Each call draws its own salt, so equal passwords are stored differently. Verification still
    // works because the salt travels in the stored value.
    EXPECT_NE(first, second);
    EXPECT_EQ(VerifyHashedPassword(password.c_str(), first.c_str(), 0), 0);
    EXPECT_EQ(VerifyHashedPassword(password.c_str(), second.c_str(), 0), 0);
    // The longest password in the list has 29 characters, so adding "!" reaches 30 and stays
    // within the limit; one more would give 233 instead of 329.
    EXPECT_EQ(VerifyHashedPassword((password + "!").c_str(), first.c_str(), 0), 329);
  }
}

TEST(HashPassword, LongPasswordsHashAsTheirFirstThirty) {
  const std::string thirty(30, 'q');
  std::string stored = Hash(thirty + "extra");
  EXPECT_EQ(VerifyHashedPassword(thirty.c_str(), stored.c_str(), 0), 0);
}

TEST(ObfuscatePassword, KnownAnswersWithTheDefaultPad) {
  // base64(md5(password + default pad from the password's length on)).
  EXPECT_EQ(Obfuscate(""), "1xFNjyj3OLupp7gEQ5bvRA==");
  EXPECT_EQ(Obfuscate("secret"), "q8BJGf/KhvVzB/x2OTR3yw==");
  EXPECT_EQ(Obfuscate("0123456789abcdefghijklmnopqrst"), "mbJvCqfM/D8Na71lAkjxsQ==");
  EXPECT_EQ(Obfuscate("0123456789abcdefghijklmnopqrstUVW"), "mbJvCqfM/D8Na71lAkjxsQ==");
  // No salt goes into this form, so the same password gives the same text each time.
  EXPECT_EQ(Obfuscate("secret"), Obfuscate("secret"));
}

TEST(ObfuscatePassword, PadIsASetting) {
  SecurityConstants c;
  // The current settings are read first so that only the pad changes when they are written back.
  ASSERT_EQ(GetSecurityConstants(&c), 0);
  memcpy(c.obfuscationPad, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 31);
  ASSERT_EQ(SetSecurityConstants(&c), 0);
  // The pad is used from index 2 on, so the digest covers "pw" followed by "CDEF" up to "0123", 30
  // bytes in all.
  EXPECT_EQ(Obfuscate("pw"), "bR5EIszxZmxrAEnXgVe6Qg==");
  // A 30-character password uses none of the pad.
  EXPECT_EQ(Obfuscate("0123456789abcdefghijklmnopqrst"), "mbJvCqfM/D8Na71lAkjxsQ==");
  // Null brings the defaults back. The settings outlive this test, so a pad left in place would
  // change the answers of tests that run later in the process.
  ASSERT_EQ(SetSecurityConstants(nullptr), 0);
  EXPECT_EQ(Obfuscate("secret"), "q8BJGf/KhvVzB/x2OTR3yw==");
}

TEST(Md5Digest, MatchesTheRfcVector) {
  uint8_t digest[16];
  ASSERT_EQ(Md5Digest(reinterpret_cast<const uint8_t *>("abc"), 3, digest), 0);
  const uint8_t expected[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
  EXPECT_EQ(memcmp(digest, expected, 16), 0);
  uint8_t digest30[16];
  // Takes no length and gives the plain digest of the three characters, so no filler enters it.
  ASSERT_EQ(Md5Digest30("abc", digest30), 0);
  EXPECT_EQ(memcmp(digest30, expected, 16), 0);
}

TEST(VerifyHashedPassword, AllocationFailureIsReported) {
  zq::test::ForEachAllocationFailure([] {
    int32_t status = VerifyHashedPassword("secret", kKnown[2].stored, 0);
    // Running out of memory must show as 300, not as 329, which would read as a wrong password.
    EXPECT_EQ(status, zq::test::InjectedFailure() ? 300 : 0);
  });
}

}  // namespace
