// Legacy scrambler: round trips, known answers under injected tables, and the checksums.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "security/zqencrypt.h"

namespace {

std::string Scramble(uint32_t seed, const std::string &text) {
  char field[64] = {};
  memcpy(field, text.data(), text.size());
  ScramblePassword(seed, field);
  return field;
}

std::string Unscramble(uint32_t seed, const std::string &text) {
  char field[64] = {};
  memcpy(field, text.data(), text.size());
  UnscramblePassword(seed, field);
  return field;
}

constexpr uint32_t kSeeds[] = {0, 1, 7, 11, 94, 95, 1234, 0x5A5A5A5A, 987654321, 0xFFFFFFFF};

TEST(Scrambler, RoundTripsEveryLengthUnderSeveralSeeds) {
  std::string source = "Pa$$w0rd with spaces~{}|\\^_`!?abc";
  for (uint32_t seed : kSeeds) {
    for (size_t length = 1; length <= 29; ++length) {
      std::string plain = source.substr(0, length);
      std::string scrambled = Scramble(seed, plain);
      ASSERT_EQ(scrambled.size(), 30u) << seed << " " << length;
      EXPECT_EQ(Unscramble(seed, scrambled), plain) << seed << " " << length;
    }
  }
}

TEST(Scrambler, PassThroughAndUpperRangeBytesComeBack) {
  const std::string plain = "a\tb\x01\xFF\x7F\x80\x9F\xA0\xFE\xC3\xA9z";
  for (uint32_t seed : kSeeds) {
    std::string scrambled = Scramble(seed, plain);
    // Pass-through bytes are moved but never substituted.
    for (char c : std::string("\t\x01\xFF\x7F\x80\x9F"))
      EXPECT_NE(scrambled.find(c), std::string::npos);
    EXPECT_EQ(Unscramble(seed, scrambled), plain);
  }
}

TEST(Scrambler, LongAndFullFieldsAndEmptyText) {
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  for (uint32_t seed : kSeeds) {
    EXPECT_EQ(Unscramble(seed, Scramble(seed, thirty)), thirty);
    // Longer texts are scrambled from their first 30 characters.
    EXPECT_EQ(Scramble(seed, thirty + "XYZ"), Scramble(seed, thirty));
    EXPECT_EQ(Scramble(seed, ""), "");
    EXPECT_EQ(Unscramble(seed, ""), "");
  }
}

TEST(Scrambler, SeedsAPeriodApartBehaveAlike) {
  const uint32_t period = 11 * 95 * 13 * 8;
  for (uint32_t seed : {3u, 777u, 40000u}) {
    EXPECT_EQ(Scramble(seed, "same text"), Scramble(seed + period, "same text"));
    EXPECT_EQ(Scramble(seed, "same text"), Scramble(seed + 5 * period, "same text"));
  }
  EXPECT_NE(Scramble(3, "same text"), Scramble(4, "same text"));
}

// Tables whose answers python3 works out from the algorithm: padding p is letter p then
// "abcdefghijklmnopqrstuvwxyz012"; row r maps k to (k + 7r + 3) mod 95; the row index of
// position i is i mod 7; permutation q maps i to (7i + q) mod 30.
class InjectedTables : public testing::Test {
 protected:
  void SetUp() override {
    SecurityConstants c;
    ASSERT_EQ(GetSecurityConstants(&c), 0);
    for (int p = 0; p < 11; ++p) {
      c.scramblePadding[p][0] = char('A' + p);
      memcpy(c.scramblePadding[p] + 1, "abcdefghijklmnopqrstuvwxyz012", 30);  // with its NUL
    }
    for (int r = 0; r < 7; ++r)
      for (int k = 0; k < 95; ++k) c.scrambleRows[r][k] = uint8_t((k + 7 * r + 3) % 95);
    for (int i = 0; i < 48; ++i) c.scrambleRowIndex[i] = int16_t(i % 7);
    for (int q = 0; q < 8; ++q)
      for (int i = 0; i < 30; ++i) c.scramblePermutations[q][i] = int16_t((7 * i + q) % 30);
    ASSERT_EQ(SetSecurityConstants(&c), 0);
  }
  void TearDown() override { SetSecurityConstants(nullptr); }
};

TEST_F(InjectedTables, KnownAnswers) {
  struct Case {
    uint32_t seed;
    std::string plain;
    std::string scrambled;
  };
  const Case cases[] = {
      {0, "a", "dipw3+29@z\")0Kqx ;3:AH#*18ry!("},
      {12345, "Password1", "m=ry!pbip9$+2'Wz\"Uijqx8,3:.{#*"},
      {987654321, "tab\there\xff", "B\xffGNUE7>E-'.5J.OVN??FM1/6=\t~&-"},
      {7, "0123456789abcdefghijklmnopqrstUVW", "Aov}b18?R!(/BIw~&j9@GZ)07JQ ':"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Scramble(c.seed, c.plain), c.scrambled) << c.seed;
    EXPECT_EQ(Unscramble(c.seed, c.scrambled), c.plain.substr(0, 30)) << c.seed;
  }
}

TEST_F(InjectedTables, FullFieldEndingInThePaddingIsCut) {
  // Seed 0 pads with "Aabc...": a 30-character password whose tail from its last "A" is the
  // start of that padding comes back cut at the "A", as the stored form cannot tell them apart.
  const std::string password = "zzzzzzzzzzzzzzzzzzzzzzzzzzAabc";
  EXPECT_EQ(Unscramble(0, Scramble(0, password)), "zzzzzzzzzzzzzzzzzzzzzzzzzz");
  EXPECT_EQ(Unscramble(1, Scramble(1, password)), password);
}

TEST(SecurityConstants, BrokenTablesAreRefused) {
  SecurityConstants c;
  ASSERT_EQ(GetSecurityConstants(&c), 0);
  SecurityConstants broken = c;
  broken.scrambleRows[2][5] = broken.scrambleRows[2][6];
  EXPECT_EQ(SetSecurityConstants(&broken), 233);
  broken = c;
  broken.scramblePermutations[7][0] = 30;
  EXPECT_EQ(SetSecurityConstants(&broken), 233);
  broken = c;
  broken.scramblePadding[4][10] = broken.scramblePadding[4][0];
  EXPECT_EQ(SetSecurityConstants(&broken), 233);
  broken = c;
  broken.scrambleRowIndex[41] = 7;
  EXPECT_EQ(SetSecurityConstants(&broken), 233);
  broken = c;
  broken.obfuscationPad[3] = '\n';
  EXPECT_EQ(SetSecurityConstants(&broken), 233);
  EXPECT_EQ(SetSecurityConstants(&c), 0);
  EXPECT_EQ(SetSecurityConstants(nullptr), 0);
}

TEST(StringChecksums, KnownValues) {
  // python3: 2001 + sum of signed bytes, through float32, times 1013.0 / 509.0, truncated.
  EXPECT_EQ(StringCharSum(nullptr), 0);
  EXPECT_EQ(StringCharSum("abc"), 294);
  EXPECT_EQ(StringCharSum("\xff\x80"), -129);
  EXPECT_EQ(StringChecksum(nullptr), 2001);
  EXPECT_EQ(StringChecksum(""), 3982);
  EXPECT_EQ(StringChecksum("abc"), 4567);
  EXPECT_EQ(StringChecksum("Hello, World"), 6163);
  EXPECT_EQ(StringChecksum("\xff\x80"), 3725);
  EXPECT_EQ(StringChecksum(std::string(1000, 'x').c_str()), 242803);
}

}  // namespace
