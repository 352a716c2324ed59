// Password values between their stored forms, checked by the security library's inverses (the
// cipher and the hash salt at random): decryption with the configured key, hash verification,
// unscrambling. Shapes of the lists, failures reported into status lists, every allocation
// failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "convert_support.h"
#include "security/zqencrypt.h"

namespace {

using namespace zq::test::conv;

ZQPasswordMigrationSettings Settings() {
  ZQPasswordMigrationSettings settings;
  EXPECT_EQ(GetPasswordMigrationSettings(&settings), 0);
  return settings;
}

// The clear text of an encrypted password text, under the configured key.
std::string Decrypted(const std::string &encrypted) {
  EXPECT_EQ(encrypted.size(), 120u) << encrypted;
  ZQPasswordMigrationSettings settings = Settings();
  BufItem key = {sizeof settings.cipherKey, &settings.cipherKey[0][0]};
  std::vector<char> text(encrypted.begin(), encrypted.end());
  text.push_back('\0');
  EXPECT_EQ(DecryptCharPasswordEx(&key, text.data()), 0);
  return text.data();
}

// The legacy scrambled form of a clear text under a seed (a 30-character field).
std::string Scrambled(const std::string &clear, uint32_t seed) {
  char field[31] = {};
  std::memcpy(field, clear.data(), clear.size());
  ScramblePassword(seed, field);
  return field;
}

std::string Unscrambled(const std::string &scrambled, uint32_t seed) {
  char field[31] = {};
  std::memcpy(field, scrambled.data(), scrambled.size());
  UnscramblePassword(seed, field);
  return field;
}

ZQValue CharValue(const std::string &text) {
  ZQValue value = {};
  value.kind = 4;
  value.u.text = strdup(text.c_str());
  return value;
}

void Clear(ZQValue &value) {
  if (value.kind == 4) std::free(value.u.text);
  value = {};
}

bool Emptied(const ZQValue &value) {
  return value.kind == 0 && value.u.text == nullptr;
}

// A status list released at scope end.
struct Statuses {
  ZQStatusList list = {0, nullptr};
  ~Statuses() { mem::Release(xdr_ZQStatusList, &list); }
};

void ExpectOneError(const ZQStatusList &list, unsigned number) {
  ASSERT_EQ(list.count, 1u);
  EXPECT_EQ(list.entries[0].severity, ZQ_SEVERITY_ERROR);
  EXPECT_EQ(list.entries[0].messageNumber, number);
  EXPECT_TRUE(list.entries[0].detailText == nullptr || list.entries[0].detailText[0] == '\0');
}

TEST(PasswordIncoming, UserPasswordsBecomeHashes) {
  const uint32_t seed = Settings().userPasswordSeed;
  ZQFieldValue items[4] = {};
  items[0].fieldId = 101;
  items[0].value = CharValue(Scrambled("other", seed));
  items[1].fieldId = 102;
  items[1].value = CharValue(Scrambled("s3cret", seed));
  items[2].fieldId = 102;
  items[2].value.kind = 2;  // not a character value: left alone
  items[2].value.u.integer = 7;
  items[3].fieldId = 102;
  items[3].value.kind = 4;  // no text
  std::string untouched = items[0].value.u.text;
  ZQFieldValueList list = {4, items};
  ASSERT_EQ(MigrateUserPasswordField(&list), 0);
  EXPECT_EQ(untouched, items[0].value.u.text);
  EXPECT_EQ(VerifyHashedPassword("s3cret", items[1].value.u.text, 0), 0);
  EXPECT_NE(VerifyHashedPassword("s3creT", items[1].value.u.text, 0), 0);
  EXPECT_EQ(items[2].value.kind, 2u);
  EXPECT_EQ(items[2].value.u.integer, 7);
  EXPECT_EQ(items[3].value.u.text, nullptr);
  Clear(items[0].value);
  Clear(items[1].value);

  ZQFieldValueList empty = {0, nullptr};
  EXPECT_EQ(MigrateUserPasswordField(&empty), 0);
  EXPECT_EQ(MigrateUserPasswordField(nullptr), 0);
}

TEST(PasswordIncoming, ServerInformationItems) {
  const uint32_t seed = Settings().serverInfoSeed;
  const std::string field = Scrambled("pw", seed);
  struct Case {
    uint32_t number;
    std::string text;
    std::string prefix;  // kept in clear; empty text of the row: unchanged
    bool converted;
  };
  const Case cases[] = {
      {151, field, "", true},
      {153, field, "", true},
      {154, field, "", true},
      {161, field, "", true},
      {164, field, "", true},
      {152, "host:" + field, "host:", true},
      {165, "  h:" + field, "  h:", true},
      {163, "a:b:" + field, "a:b:", true},
      {152, "host:", "", false},  // an empty secret
      {163, "a:bc", "", false},  // no second colon
      {152, "nocolon", "", false},
      {162, field, "", false},  // not a password item
  };
  std::vector<ZQServerInfoItem> items;
  for (const Case &c : cases) items.push_back({c.number, CharValue(c.text)});
  ZQServerInfoItem number = {151, {}};
  number.value.kind = 1;
  number.value.u.unsignedInteger = 5;
  items.push_back(number);
  ZQServerInfoList list = {uint32_t(items.size()), items.data()};
  ASSERT_EQ(MigrateServerInfoPasswords(&list), 0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case &c = cases[i];
    SCOPED_TRACE(c.text);
    std::string out = items[i].value.u.text;
    if (!c.converted) {
      EXPECT_EQ(out, c.text);
    } else {
      ASSERT_EQ(out.size(), c.prefix.size() + 120);
      EXPECT_EQ(out.substr(0, c.prefix.size()), c.prefix);
      EXPECT_EQ(Decrypted(out.substr(c.prefix.size())), "pw");
    }
    Clear(items[i].value);
  }
  EXPECT_EQ(items.back().value.u.unsignedInteger, 5u);

  ZQServerInfoList none = {0, items.data()};
  EXPECT_EQ(MigrateServerInfoPasswords(&none), 216);
  EXPECT_EQ(MigrateServerInfoPasswords(nullptr), 216);
  ZQServerInfoList missing = {2, nullptr};
  EXPECT_EQ(MigrateServerInfoPasswords(&missing), 165);
}

TEST(PasswordIncoming, FirstFailureIsReported) {
  const uint32_t seed = Settings().serverInfoSeed;
  ZQServerInfoItem items[2] = {{151, CharValue(Scrambled("a", seed))},
                               {153, CharValue(Scrambled("b", seed))}};
  ZQServerInfoList list = {2, items};
  int result;
  {
    zq::test::FailNthAllocation fail(1);
    result = MigrateServerInfoPasswords(&list);
  }
  EXPECT_EQ(result, 154);
  EXPECT_TRUE(Emptied(items[0].value));
  EXPECT_EQ(Decrypted(items[1].value.u.text), "b");
  Clear(items[1].value);
}

TEST(PasswordOutgoing, ValueAndVersions) {
  const uint32_t seed = Settings().userPasswordSeed;
  Statuses status;
  ZQValue value = CharValue("topsecret");
  ASSERT_EQ(EncryptPasswordValue(&value, &status.list), 0);
  EXPECT_EQ(Decrypted(value.u.text), "topsecret");
  Clear(value);

  value = CharValue("old");
  ASSERT_EQ(EncryptPasswordForVersion(9, &value, &status.list), 0);
  EXPECT_LE(std::strlen(value.u.text), 30u);
  EXPECT_EQ(Unscrambled(value.u.text, seed), "old");
  Clear(value);

  value = CharValue("new");
  ASSERT_EQ(EncryptPasswordForVersion(10, &value, &status.list), 0);
  EXPECT_EQ(Decrypted(value.u.text), "new");
  Clear(value);
  EXPECT_EQ(status.list.count, 0u);

  EXPECT_EQ(EncryptPasswordValue(nullptr, &status.list), 0);
  ZQValue none = Tagged<ZQValue>(4);
  EXPECT_EQ(EncryptPasswordForVersion(3, &none, &status.list), 0);
  EXPECT_EQ(status.list.count, 0u);
}

TEST(PasswordOutgoing, ListShapes) {
  const std::string full(120, 'Q');
  struct Case {
    std::string text;
    int twoColons;
    std::vector<std::string> prefixes;  // per entry, before its 120 characters
    std::vector<std::string> secrets;   // clear text of each, or the entry itself when 120 long
    bool trailingSemicolon;
  };
  const Case cases[] = {
      {"a:x;b:y", 0, {"a:", ";b:"}, {"x", "y"}, false},
      {"a:x;", 0, {"a:"}, {"x"}, true},
      {"a:" + full, 0, {"a:"}, {full}, false},
      {"  a:x", 0, {"a:"}, {"x"}, false},
      {"a:x; b:y", 0, {"a:", ";b:"}, {"x", "y"}, false},  // the last entry loses its spaces
      {"a:x; b:y;c:z", 0, {"a:", "; b:", ";c:"}, {"x", "y", "z"}, false},
      {"u:h:x;v:i:", 1, {"u:h:", ";v:i:"}, {"x", ""}, false},
      {"x", 0, {""}, {"x"}, false},         // no colon: all of it is the secret
      {"u:x", 1, {""}, {"u:x"}, false},     // one colon where two are needed
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    Statuses status;
    ZQValue value = CharValue(c.text);
    ASSERT_EQ(EncryptPasswordList(&value, c.twoColons, &status.list), 0);
    ASSERT_EQ(value.kind, 4u);
    std::string out = value.u.text;
    size_t at = 0;
    for (size_t i = 0; i < c.prefixes.size(); ++i) {
      ASSERT_EQ(out.substr(at, c.prefixes[i].size()), c.prefixes[i]);
      at += c.prefixes[i].size();
      std::string secret = out.substr(at, 120);
      if (c.secrets[i].size() == 120)
        EXPECT_EQ(secret, c.secrets[i]);
      else
        EXPECT_EQ(Decrypted(secret), c.secrets[i]);
      at += 120;
    }
    EXPECT_EQ(out.substr(at), c.trailingSemicolon ? ";" : "");
    EXPECT_EQ(status.list.count, 0u);
    Clear(value);
  }
  Statuses status;
  ZQValue value = CharValue("a:x;b:y");
  ASSERT_EQ(EncryptPasswordList(&value, 0, &status.list), 0);
  EXPECT_EQ(std::strlen(value.u.text), 245u);
  Clear(value);
  for (const char *unchanged : {"", "   "}) {
    value = CharValue(unchanged);
    EXPECT_EQ(EncryptPasswordList(&value, 0, &status.list), 0);
    EXPECT_STREQ(value.u.text, unchanged);
    Clear(value);
  }
  value = Tagged<ZQValue>(5);
  value.u.text = strdup("a:x");
  EXPECT_EQ(EncryptPasswordList(&value, 0, &status.list), 0);  // not a character value
  EXPECT_STREQ(value.u.text, "a:x");
  std::free(value.u.text);
}

TEST(PasswordOutgoing, FailuresEmptyTheValueAndReport) {
  struct Case {
    std::string text;
    bool list;
    unsigned number;
  };
  const Case cases[] = {
      {"a:" + std::string(31, 'x'), true, 9014},   // the cipher refuses over 30
      {"a:" + std::string(121, 'x'), true, 9014},  // over the working field
      {"b:y;a:" + std::string(200, 'x') + ";c:z", true, 9014},
      {std::string(31, 'x'), false, 9014},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    Statuses status;
    ZQValue value = CharValue(c.text);
    int result = c.list ? EncryptPasswordList(&value, 0, &status.list)
                        : EncryptPasswordValue(&value, &status.list);
    EXPECT_EQ(result, 2);  // AddStatus: the severity of the list's first entry
    EXPECT_TRUE(Emptied(value));
    ExpectOneError(status.list, c.number);
  }
  // Behind an entry of higher severity the result is still that first entry's.
  Statuses status;
  ASSERT_EQ(AddStatus(&status.list, 3, 1, "x"), 3);
  ZQValue value = CharValue(std::string(31, 'x'));
  EXPECT_EQ(EncryptPasswordForVersion(12, &value, &status.list), 3);
  EXPECT_TRUE(Emptied(value));
}

TEST(PasswordSettings, KeyAndSeedsAreSettings) {
  const ZQPasswordMigrationSettings defaults = Settings();
  ZQPasswordMigrationSettings changed = defaults;
  changed.userPasswordSeed ^= 0x1234u;
  changed.cipherKey[2][7] ^= 0xFFu;
  ASSERT_EQ(SetPasswordMigrationSettings(&changed), 0);
  ZQValue value = CharValue("k");
  Statuses status;
  ASSERT_EQ(EncryptPasswordForVersion(20, &value, &status.list), 0);
  BufItem key = {24, &changed.cipherKey[0][0]};
  std::vector<char> text(value.u.text, value.u.text + 121);
  EXPECT_EQ(DecryptCharPasswordEx(&key, text.data()), 0);
  EXPECT_STREQ(text.data(), "k");
  Clear(value);
  value = CharValue("k");
  ASSERT_EQ(EncryptPasswordForVersion(1, &value, &status.list), 0);
  EXPECT_EQ(Unscrambled(value.u.text, changed.userPasswordSeed), "k");
  Clear(value);
  ASSERT_EQ(SetPasswordMigrationSettings(nullptr), 0);
  const ZQPasswordMigrationSettings restored = Settings();
  EXPECT_EQ(std::memcmp(&defaults, &restored, sizeof defaults), 0);
  EXPECT_EQ(GetPasswordMigrationSettings(nullptr), 233);
}

TEST(PasswordAllocation, EveryFailureEmptiesOrLeaves) {
  const uint32_t userSeed = Settings().userPasswordSeed;
  const uint32_t serverSeed = Settings().serverInfoSeed;
  // Each routine once per failing allocation: a failed run empties its value and reports 154 (or
  // the cipher's 300), a run without failure converts; nothing leaks.
  auto check = [](int result, const ZQValue &value, const ZQStatusList *status) {
    if (!InjectedFailure()) {
      EXPECT_EQ(result, 0);
      return;
    }
    EXPECT_TRUE(Emptied(value));
    if (status == nullptr) {
      EXPECT_TRUE(result == 154 || result == 300) << result;
    } else if (status->count == 1) {
      EXPECT_TRUE(status->entries[0].messageNumber == 154 || status->entries[0].messageNumber == 300);
    } else {
      EXPECT_EQ(result, 3);  // the report itself ran out
    }
  };
  EXPECT_GT(ForEachAllocationFailure([&] {
              ZQFieldValue item = {102, CharValue(Scrambled("pw", userSeed))};
              ZQFieldValueList list = {1, &item};
              int result = MigrateUserPasswordField(&list);
              check(result, item.value, nullptr);
              Clear(item.value);
            }),
            0);
  EXPECT_GT(ForEachAllocationFailure([&] {
              ZQServerInfoItem item = {163, CharValue("a:b:" + Scrambled("pw", serverSeed))};
              ZQServerInfoList list = {1, &item};
              int result = MigrateServerInfoPasswords(&list);
              check(result, item.value, nullptr);
              Clear(item.value);
            }),
            0);
  for (uint32_t version : {9u, 10u}) {
    EXPECT_GT(ForEachAllocationFailure([&] {
                Statuses status;
                ZQValue value = CharValue("pw");
                int result = EncryptPasswordForVersion(version, &value, &status.list);
                check(result, value, &status.list);
                Clear(value);
              }),
              0);
  }
  EXPECT_GT(ForEachAllocationFailure([&] {
              Statuses status;
              ZQValue value = CharValue("a:x;b:y;c:" + std::string(120, 'Q'));
              int result = EncryptPasswordList(&value, 0, &status.list);
              check(result, value, &status.list);
              Clear(value);
            }),
            0);
}

}  // namespace
