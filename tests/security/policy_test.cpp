// Encryption policy: the FIPS rule of InitializeSecurity and the configuration option table.
// Each case runs in a fresh process, so the settings start unset.
#include <string>

#include <gtest/gtest.h>

#include "security/zqencrypt.h"

namespace {

// Drives the process-wide encryption settings through InitializeSecurity and SetEncryptConfigInt
// and reads them back by option number, once as text and once as a number. The settings are shared
// state that one call leaves for the next, so the order of calls inside a case matters, and a
// refused call has to leave the earlier values in place. The last case covers the helpers that
// judge values passed to them, such as CheckEncryptionPolicy, and the last-error value they leave.
TEST(Policy, FirstInitialisationIsAcceptedAndAFipsRequestRefused) {
  EXPECT_EQ(InitializeSecurity(0, 1, 11, 4, 22, 0), 0);
  EXPECT_EQ(InitializeSecurity(0, 8, 0, 5, 0, 1), 9018);
  EXPECT_EQ(GetLastCryptoError(), 9018u);
  // The refusal changed nothing.
  EXPECT_STREQ(GetEncryptConfig(4), "DES");
  // Options 9, 8 and 10 return the fourth, third and fifth arguments of the accepted call, so the
  // refused call's 5, 0 and 0 were not stored even in part.
  EXPECT_EQ(GetEncryptConfigInt(9), 4u);
  EXPECT_EQ(GetEncryptConfigInt(8), 11u);
  EXPECT_EQ(GetEncryptConfigInt(10), 22u);
  EXPECT_STREQ(GetEncryptConfig(7), "Optional");
  // A non-FIPS call replaces the settings.
  EXPECT_EQ(InitializeSecurity(0, 7, 0, 6, 0, 1), 0);
  EXPECT_STREQ(GetEncryptConfig(4), "AES (256)");
  // Algorithm 8 under policy 2 is no FIPS call.
  EXPECT_EQ(InitializeSecurity(0, 8, 0, 6, 0, 2), 0);
  EXPECT_STREQ(GetEncryptConfig(4), "Disabled");
  EXPECT_EQ(GetEncryptConfigInt(4), 0u);
}

TEST(Policy, FipsSettingsAcceptOnlyFipsCallsWithPolicyRequired) {
  EXPECT_EQ(InitializeSecurity(0, 9, 0, 6, 0, 1), 0);
  // Repeating the same FIPS call is accepted; the next two calls fail with 9019, one for policy 0
  // and one for algorithms 1 and 4.
  EXPECT_EQ(InitializeSecurity(0, 9, 0, 6, 0, 1), 0);
  EXPECT_EQ(InitializeSecurity(0, 9, 0, 6, 0, 0), 9019);
  EXPECT_EQ(InitializeSecurity(0, 1, 0, 4, 0, 1), 9019);
  EXPECT_EQ(GetLastCryptoError(), 9019u);
  // Algorithm 9 from the first call survives both refusals; option 4 reports it as 3, not as 9.
  EXPECT_EQ(GetEncryptConfigInt(4), 3u);
  EXPECT_STREQ(GetEncryptConfig(18), "Maximum");
}

TEST(Policy, UnsetSettings) {
  EXPECT_STREQ(GetEncryptConfig(7), " ");
  // An unset policy reads as all ones, which keeps it apart from 0, the value that reads
  // "Optional" once set.
  EXPECT_EQ(GetEncryptConfigInt(7), 0xFFFFFFFFu);
  EXPECT_EQ(GetEncryptConfigInt(14), 0xFFFFFFFFu);
  EXPECT_STREQ(GetEncryptConfig(4), "Disabled");
  EXPECT_EQ(SetDefaultSecurityPolicy(), 1);
  EXPECT_EQ(GetEncryptConfigInt(14), 1u);
}

TEST(Policy, ConstantAndInvalidOptions) {
  // The text getter also rejects options that hold a number: 8 and 10 are refused here, yet
  // GetEncryptConfigInt returns their values.
  for (uint32_t option : {0u, 6u, 8u, 10u, 11u, 14u, 15u, 17u, 20u, 21u, 22u, 23u, 24u, 25u})
    EXPECT_STREQ(GetEncryptConfig(option), "Invalid Option") << option;
  for (uint32_t option : {1u, 2u, 3u}) {
    EXPECT_STREQ(GetEncryptConfig(option), "Disabled");
    EXPECT_EQ(GetEncryptConfigInt(option), 0u);
  }
  // The numeric getter has no error value for an unknown option: 1000 gives 0, the same as a
  // disabled one.
  for (uint32_t option : {0u, 5u, 6u, 11u, 18u, 21u, 1000u})
    EXPECT_EQ(GetEncryptConfigInt(option), 0u);
  EXPECT_STREQ(GetEncryptConfig(19), "Standard");
  EXPECT_EQ(GetEncryptConfigInt(19), 1u);
  EXPECT_EQ(EncryptionLevel(), 1);
}

TEST(Policy, ConfiguredSetChangesByOption) {
  ASSERT_EQ(InitializeSecurity(0, 1, 0, 4, 0, 0), 0);
  // One write shows up in three options: 8 stored through option 13 reads back as 6 there, as 8 in
  // option 20 and as 2 in option 12.
  EXPECT_EQ(SetEncryptConfigInt(13, 0, 8), 0);
  EXPECT_EQ(GetEncryptConfigInt(13), 6u);
  EXPECT_EQ(GetEncryptConfigInt(20), 8u);
  EXPECT_STREQ(GetEncryptConfig(12), "FIPS AES (128)");
  EXPECT_STREQ(GetEncryptConfig(13), "FIPS AES (128)");
  EXPECT_EQ(GetEncryptConfigInt(12), 2u);
  uint32_t value = 0;
  EXPECT_EQ(determineEncryptionValue(&value), 0);
  EXPECT_EQ(value, 6u);
  EXPECT_EQ(GetEncryptConfigInt(20), 8u);  // 6 maps to 8
  // The current set is not touched by configured options.
  EXPECT_STREQ(GetEncryptConfig(4), "DES");

  EXPECT_EQ(SetEncryptConfigInt(20, 0, 7), 0);
  EXPECT_EQ(SetEncryptConfigInt(11, 0, 1), 0);
  EXPECT_EQ(SetFipsConfig(&value), 0);
  EXPECT_EQ(value, 9u);
  EXPECT_EQ(SetEncryptConfigInt(15, 0, 5), 0);
  EXPECT_EQ(SetEncryptConfigInt(17, 0, 6), 0);
  EXPECT_EQ(SetEncryptConfigInt(16, 0, 5), 0);
  EXPECT_EQ(GetEncryptConfigInt(15), 5u);
  EXPECT_EQ(GetEncryptConfigInt(17), 6u);
  EXPECT_EQ(GetEncryptConfigInt(16), 5u);
  EXPECT_STREQ(GetEncryptConfig(16), "RSA 1024-bit");
  // FIPS flag set: the default public-key algorithm falls back to 4.
  EXPECT_EQ(DefaultPublicKeyAlgorithm(), 4u);
  EXPECT_EQ(SetDefaultSecurityPolicy(), 1);

  // Policy 2 makes the configured algorithms read as disabled, including option 16, which was set
  // to 5 above.
  EXPECT_EQ(SetEncryptConfigInt(14, 0, 2), 0);
  EXPECT_EQ(GetEncryptConfigInt(14), 2u);
  EXPECT_EQ(GetEncryptConfigInt(13), 0u);
  EXPECT_EQ(GetEncryptConfigInt(16), 0u);
  EXPECT_STREQ(GetEncryptConfig(12), "Disabled");
  EXPECT_STREQ(GetEncryptConfig(16), "Disabled");
  // Out-of-table numbers are named "Invalid".
  EXPECT_EQ(SetEncryptConfigInt(14, 0, 0), 0);
  EXPECT_EQ(SetEncryptConfigInt(13, 0, 12), 0);
  EXPECT_STREQ(GetEncryptConfig(12), "Invalid");
  EXPECT_EQ(GetEncryptConfigInt(12), 0u);
  // Option 13 keeps the raw 12, while option 12 shows it as "Invalid" and 0.
  EXPECT_EQ(GetEncryptConfigInt(13), 12u);
}

TEST(Policy, DefaultPublicKeyAlgorithmKeepsAConfiguredOne) {
  ASSERT_EQ(InitializeSecurity(0, 1, 0, 6, 0, 0), 0);
  EXPECT_EQ(DefaultPublicKeyAlgorithm(), 6u);
  EXPECT_EQ(SetDefaultSecurityPolicy(), 0);
  // Zero in option 16 counts as no choice: the next call returns 4 and also stores it, as the last
  // check shows.
  EXPECT_EQ(SetEncryptConfigInt(16, 0, 0), 0);
  EXPECT_EQ(DefaultPublicKeyAlgorithm(), 4u);
  EXPECT_EQ(GetEncryptConfigInt(16), 4u);
}

TEST(Policy, ChecksAndQueries) {
  EXPECT_EQ(CheckEncryptionPolicy(0, 1, 4), 0);
  EXPECT_EQ(CheckEncryptionPolicy(0, 8, 4), 9020);
  EXPECT_EQ(CheckEncryptionPolicy(0, 9, 6), 9020);
  EXPECT_EQ(CheckEncryptionPolicy(1, 9, 4), 9006);
  EXPECT_EQ(CheckEncryptionPolicy(1, 9, 6), 0);
  EXPECT_EQ(CheckEncryptionPolicy(2, 8, 4), 0);

  struct ValueCase {
    int32_t option, flags, value, expected;
  };
  // Option 1 gives 1 for flag 1 or value 6, option 6 for flag 2 or value 7, and 0 under the
  // other's flag; option 4 hands its value through.
  const ValueCase values[] = {{2, 0, 8, 1},   {2, 0, 7, 0}, {1, 1, 0, 1}, {1, 0, 6, 1},
                              {1, 2, 5, 0},   {6, 2, 0, 1}, {6, 0, 7, 1}, {6, 1, 8, 0},
                              {4, 0, 77, 77}, {3, 3, 8, 0}};
  for (const ValueCase &c : values)
    EXPECT_EQ(GetEncryptConfigValue(c.option, c.flags, c.value), c.expected) << c.option;

  uint32_t pk = 0, data = 0;
  EXPECT_EQ(GetEncryptAlgDefaults(&pk, &data), 0);
  EXPECT_EQ(pk, 4u);
  EXPECT_EQ(data, 1u);
  // The 9 shows that -1 is really written: a level out of range is reported through the pointer,
  // with status 0.
  int32_t level = 9;
  for (int32_t in : {0, 4, -3}) {
    EXPECT_EQ(SetEncryptLevel(in, &level), 0);
    EXPECT_EQ(level, -1);
  }
  EXPECT_EQ(SetEncryptLevel(2, &level), 0);
  EXPECT_EQ(level, 2);

  EXPECT_EQ(IsDataEncryptAlgSupported(7), 0);
  EXPECT_EQ(GetLastCryptoError(), 9007u);
  // A supported algorithm resets the last error to 0, so the 9007 left by the call before must be
  // gone.
  EXPECT_EQ(IsNewDataEncryptAlgSupported(1), 1);
  EXPECT_EQ(GetLastCryptoError(), 0u);
  EXPECT_EQ(IsNewDataEncryptAlgSupported(9), 0);
  EXPECT_EQ(GetLastCryptoError(), 9007u);

  // Both fields start non-zero, so the checks below prove that InitCryptoContext clears them.
  CryptoContext context{7, &level};
  EXPECT_EQ(InitCryptoContext(&context), 0);
  EXPECT_EQ(context.flags, 0u);
  EXPECT_EQ(context.reserved, nullptr);
  EXPECT_EQ(ReleaseCryptoContext(&context), 0);
  EXPECT_EQ(FIPSSelfTest(nullptr), 0);
  EXPECT_EQ(FipsRequired(), 0);
  EXPECT_EQ(EnableFipsMode(), 0);
  EXPECT_EQ(SelfTestFailed(), 0);
}

}  // namespace
