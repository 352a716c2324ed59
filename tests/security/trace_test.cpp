// The trace file: environment, levels, line format, dumps, and that no secret reaches it.
// Every case runs in its own process and sets the environment before the first trace call.
#include <pthread.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "security/base64.h"
#include "security/zqencrypt.h"

namespace {

// Points the trace at a file of its own and leaves the level unset. A test that wants another
// level or path has to set it before its first trace call, since later changes are not seen.
class Trace : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps cases that run side by side in separate processes out of each other's
    // files.
    path_ = testing::TempDir() + "zqcryptotrace." + std::to_string(getpid()) + ".log";
    unlink(path_.c_str());
    unsetenv("ZQCRYPTOTRACELEVEL");
    setenv("ZQCRYPTOTRACE", path_.c_str(), 1);
  }
  void TearDown() override { unlink(path_.c_str()); }

  // Reads the file afresh on each call, so it shows what has been written so far. A file that does
  // not exist gives an empty string.
  std::string Contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // Splits at newlines and drops them. Because a dump may run over several lines, one trace call
  // can yield more than one entry.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::stringstream all(Contents());
    for (std::string line; std::getline(all, line);) lines.push_back(line);
    return lines;
  }
  // The text after "timestamp (pid:thread) " of a trace line.
  static std::string Body(const std::string &line) {
    // The first ") " ends the prefix. Lines without a prefix, such as the rule or the continuation
    // of a long dump, come back whole.
    size_t at = line.find(") ");
    return at == std::string::npos ? line : line.substr(at + 2);
  }

  std::string path_;
};

// Follows the banner at the top of the file, and also closes a dump that was cut into several
// lines.
const char kRule[] = "---------------------------------------------------------";

// With no level set the mask is 3, that is 1 + 2. The call with 2 gets through, while 256 and 512
// share no bit with 3 and are dropped.
TEST_F(Trace, LevelUnsetGivesBannerAndFailureLines) {
  CryptoTrace(256, "entry %d\n", 1);
  CryptoTrace(2, "failure %s\n", "two");
  CryptoTrace(512, "password line\n");
  std::vector<std::string> lines = Lines();
  // Banner, rule and one message: the first message of a new file is at index 2, which the other
  // cases rely on as well.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Body(lines[0]), "Trace file Opened TraceLevel(3)");
  EXPECT_EQ(lines[1], kRule);
  EXPECT_EQ(Body(lines[2]), "failure two");
}

TEST_F(Trace, LineFormatCarriesTimestampPidAndThread) {
  CryptoTrace(2, "hello\n");
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  // "Www Mmm dd yyyy hh:mm:ss (pid:thread) text"
  const std::string &line = lines[2];
  ASSERT_GT(line.size(), 25u);
  // The stamp is 3+1+3+1+2+1+4+1+8 = 24 characters, which puts the blanks at 3, 7, 10 and 15 and
  // the colons at 18 and 21.
  const std::string stamp = line.substr(0, 24);
  for (size_t i : {3u, 7u, 10u, 15u}) EXPECT_EQ(stamp[i], ' ') << stamp;
  EXPECT_EQ(stamp[18], ':');
  EXPECT_EQ(stamp[21], ':');
  // Built with append: a literal in front of std::string's operator+ draws a false -Wrestrict
  // from gcc 12 at -O3.
  std::string ids = std::string("(").append(std::to_string(getpid())) + ":" +
                    std::to_string(static_cast<long>(pthread_self())) + ") hello";
  EXPECT_EQ(line.substr(24), " " + ids);
  // The stamp is the local time of the call, give or take a second.
  time_t now = time(nullptr);
  bool near = false;
  // Three candidate seconds are tried, so a clock that ticks between the trace call and this check
  // does not fail the test.
  for (time_t t = now - 2; t <= now; ++t) {
    struct tm local;
    char expected[31];
    localtime_r(&t, &local);
    strftime(expected, sizeof expected, "%a %b %d %Y %H:%M:%S", &local);
    near = near || stamp == expected;
  }
  EXPECT_TRUE(near) << stamp;
}

// A level given in the environment is combined with 19 (16 + 2 + 1): 256 | 19 = 275. That is why
// class 16 is written without being asked for, while 512 is still dropped.
TEST_F(Trace, LevelIsOredWithTheAlwaysOnClasses) {
  setenv("ZQCRYPTOTRACELEVEL", "256", 1);
  CryptoTrace(256, "entry\n");
  CryptoTrace(16, "sixteen\n");
  CryptoTrace(512, "not wanted\n");
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(Body(lines[0]), "Trace file Opened TraceLevel(275)");
  EXPECT_EQ(Body(lines[2]), "entry");
  EXPECT_EQ(Body(lines[3]), "sixteen");
}

// A level of "0" is not the same as no level: set to zero it gives 19, unset it gives 3.
TEST_F(Trace, LevelZeroGivesNineteen) {
  setenv("ZQCRYPTOTRACELEVEL", "0", 1);
  // Class 4 is not part of 19, so the message is dropped, yet the call still opens the file and
  // writes the banner and rule.
  CryptoTrace(4, "never\n");
  EXPECT_EQ(Body(Lines().at(0)), "Trace file Opened TraceLevel(19)");
  EXPECT_EQ(Lines().size(), 2u);
}

// A number far past 64 bits must not wrap to some arbitrary mask. It ends with all bits set,
// printed as -1 because the banner shows the level as a signed number, and so even the class of
// the top bit is written.
TEST_F(Trace, LongDigitRunsAreParsedWithBounds) {
  setenv("ZQCRYPTOTRACELEVEL", "99999999999999999999999999", 1);
  CryptoTrace(0x80000000u, "top bit\n");
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Body(lines[0]), "Trace file Opened TraceLevel(-1)");
  EXPECT_EQ(Body(lines[2]), "top bit");
}

TEST_F(Trace, FileIsAppendedToAndTheEnvironmentReadOnce) {
  { std::ofstream(path_) << "earlier run\n"; }
  // The first call opens the file and fixes path and level. The two setenv calls after it must
  // have no effect, so 512 stays dropped and no ".other" file appears.
  CryptoTrace(2, "first\n");
  setenv("ZQCRYPTOTRACELEVEL", "512", 1);
  setenv("ZQCRYPTOTRACE", (path_ + ".other").c_str(), 1);
  CryptoTrace(512, "ignored\n");
  CryptoTrace(2, "second\n");
  std::vector<std::string> lines = Lines();
  // The old line, banner, rule, "first" and "second": the earlier content stays in front and the
  // banner is written once.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "earlier run");
  EXPECT_EQ(Body(lines[3]), "first");
  EXPECT_EQ(Body(lines[4]), "second");
  EXPECT_NE(access((path_ + ".other").c_str(), F_OK), 0);
}

TEST_F(Trace, NoPathNoTrace) {
  setenv("ZQCRYPTOTRACE", "", 1);
  CryptoTrace(2, "nothing\n");
  CryptoTraceDump(reinterpret_cast<const uint8_t *>("x"), 1, "L:", 2);
  // SetUp named this path, but the value was replaced before the first trace call. A file here
  // would mean that the old value had been used.
  EXPECT_NE(access(path_.c_str(), F_OK), 0);
}

// There is no file to look at, so the test is that both calls return normally.
TEST_F(Trace, UnopenablePathIsSilent) {
  setenv("ZQCRYPTOTRACE", "/nonexistent-dir/zq/trace.log", 1);
  CryptoTrace(2, "nothing\n");
  CryptoTraceInit();
  SUCCEED();
}

// Control bytes are shown as letters so that a dump stays on its line: 0x00 becomes _, 0x0A N,
// 0x0D R and 0x07 B. The six bytes from 0x41 on are printable and appear as ABCDEF.
TEST_F(Trace, DumpShowsControlBytesAndShortData) {
  setenv("ZQCRYPTOTRACELEVEL", "64", 1);
  const uint8_t bytes[10] = {0x00, 0x0A, 0x0D, 0x07, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46};
  CryptoTraceDump(bytes, sizeof bytes, "Encrypted:", 64);
  CryptoTraceDump(bytes, 0, "Encrypted:", 64);
  // The mask in force is 64 | 19 = 83, which has no bit in common with 128, so this dump leaves no
  // line.
  CryptoTraceDump(bytes, sizeof bytes, "Hidden:", 128);
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(Body(lines[2]), "Encrypted: [_NRBABCDEF]");
  EXPECT_EQ(Body(lines[3]), "Encrypted: [<-- Zero Length -->]");
}

TEST_F(Trace, DumpOfLongDataIsCutIntoLinesOf82) {
  setenv("ZQCRYPTOTRACELEVEL", "64", 1);
  std::vector<uint8_t> bytes(200);
  // 82 is not a multiple of 26, so the three pieces begin with different letters (a, e and i), and
  // a repeated or skipped piece cannot go unnoticed.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t('a' + i % 26);
  CryptoTraceDump(bytes.data(), uint32_t(bytes.size()), "CipherText:", 64);
  std::vector<uint8_t> eightyOne(81, 'z');
  CryptoTraceDump(eightyOne.data(), 81, "X:", 64);
  std::vector<uint8_t> eighty(80, 'y');
  CryptoTraceDump(eighty.data(), 80, "X:", 64);
  std::vector<std::string> lines = Lines();
  // Two opening lines, then five for the 200 bytes (label, pieces of 82, 82 and 36, rule), two for
  // the 81 bytes (label and text, no rule) and one for the 80 bytes.
  ASSERT_EQ(lines.size(), 2u + 5u + 2u + 1u);
  EXPECT_EQ(Body(lines[2]), "CipherText: ");
  std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(lines[3], "[" + text.substr(0, 82));
  EXPECT_EQ(lines[4], text.substr(82, 82));
  EXPECT_EQ(lines[5], text.substr(164) + "]");
  EXPECT_EQ(lines[6], kRule);
  // Over 80 bytes the text starts on its own line; one inserted newline keeps the short form.
  EXPECT_EQ(Body(lines[7]), "X: ");
  EXPECT_EQ(lines[8], std::string("[").append(81, 'z') + "]");
  EXPECT_EQ(Body(lines[9]), "X: [" + std::string(80, 'y') + "]");
}

TEST_F(Trace, EntryLinesNameOperationsAndArguments) {
  setenv("ZQCRYPTOTRACELEVEL", "256", 1);
  IsDataEncryptAlgSupported(7);
  IsNewDataEncryptAlgSupported(1);
  // The line for this refusal carries the name IsDataEncryptAlgSupported, unlike the line for the
  // accepted 1 before it.
  IsNewDataEncryptAlgSupported(8);
  // The trace line shows the sixth, second and fourth arguments, in that order: Policy 2, Enc 1,
  // PK 4. The defaults read next show the same 4 and 1, so these calls must stay in this order.
  InitializeSecurity(0, 1, 0, 4, 0, 2);
  uint32_t pk = 0, data = 0;
  GetEncryptAlgDefaults(&pk, &data);
  uint8_t bytes[4];
  GenRandomBytes(nullptr, 4, bytes);
  SelfTestFailed();
  const std::vector<std::string> expected = {
      "IsDataEncryptAlgSupported (7) Return:False",
      "IsNewDataEncryptAlgSupported (1) Return:True",
      "IsDataEncryptAlgSupported (8) Return:False",
      "InitializeSecurity(Policy:2 Enc:1 PK:4)",
      "GetEncryptAlgDefaults(PublicKey=4,DataKey=1)",
      "GenRandomBytes Return:0",
      "SelfTestFailed()",
  };
  std::vector<std::string> lines = Lines();
  // The exact count also proves that none of the calls writes an additional line at this level.
  ASSERT_EQ(lines.size(), 2 + expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Body(lines[2 + i]), expected[i]);
}

// The password class shows cipher texts and outcomes; failure lines name the missing item.
TEST_F(Trace, PasswordOperationsTraceCipherTextsOutcomesAndItems) {
  setenv("ZQCRYPTOTRACELEVEL", "512", 1);
  std::string keyBytes = "Key-data-for-passwords!!";
  // The item points into keyBytes, which therefore has to outlive it and must not be resized
  // meanwhile.
  BufItem key{24, reinterpret_cast<uint8_t *>(keyBytes.data())};
  std::string wrongBytes = keyBytes;
  // One flipped bit, 'e' (0x65) becoming '%' (0x25), is enough to make a different key of the same
  // length.
  wrongBytes[1] ^= 0x40;
  BufItem wrong{24, reinterpret_cast<uint8_t *>(wrongBytes.data())};
  char stored[121] = {}, empty[121] = {};
  ASSERT_EQ(EncryptCharPasswordEx(&key, "pw", stored), 0);
  ASSERT_EQ(EncryptCharPasswordEx(&key, "", empty), 0);
  BufItem plain{};
  EXPECT_EQ(DecryptPasswordEx(&key, 1, empty, &plain), 0);
  // The same cipher text under the wrong key gives 9004, and a null argument gives 9015. Only the
  // latter has an item name in its failure line.
  EXPECT_EQ(DecryptPasswordEx(&wrong, 1, stored, &plain), 9004);
  EXPECT_EQ(DecryptPasswordEx(nullptr, 1, stored, &plain), 9015);
  char field[121];
  // DecryptCharPasswordEx puts its result into the buffer it is given, so it works on a copy, and
  // stored keeps the cipher text that the expected lines quote.
  strcpy(field, stored);
  EXPECT_EQ(DecryptCharPasswordEx(&wrong, field), 9004);
  EXPECT_EQ(DecryptCharPasswordEx(&key, nullptr), 9015);
  BufItem longPassword{31, reinterpret_cast<uint8_t *>(keyBytes.data())};
  EXPECT_EQ(EncryptPasswordEx(&key, 1, &longPassword, field), 9014);
  // A frame whose trailer claims five bytes of the two it holds.
  DataEncryptKey dataKey{1, key.data, 24, {}};
  // The last four bytes are the length, low byte first, so they say 5. With the trailer itself
  // that makes 5 + 4 = 9 bytes, more than the 6 in the frame, which are the two numbers in the
  // expected failure line.
  const uint8_t frame[6] = {'a', 'b', 5, 0, 0, 0};
  uint8_t *cipher = nullptr;
  uint32_t cipherLength = 0;
  ASSERT_EQ(EncryptData(nullptr, &dataKey, frame, sizeof frame, &cipher, &cipherLength), 0);
  // The item borrows cipher, so cipher is freed only after both calls below are done.
  BufItem in{cipherLength, cipher}, out{};
  EXPECT_EQ(CRYPTLIB_DecryptBuffer(&dataKey, 0, &in, &out), 9014);
  EXPECT_EQ(CRYPTLIB_DecryptBuffer(&dataKey, 0, nullptr, &out), 9015);
  free(cipher);
  char *text = nullptr;
  EXPECT_EQ(DecryptCharData(1, "AAAA", keyBytes.c_str(), &text), 9016);

  const std::string s = stored, e = empty;
  const std::vector<std::string> expected = {
      "EncryptPasswordEx Base64:[" + s + "]\n",
      "EncryptPasswordEx Base64:[" + e + "]\n",
      "DecryptPasswordEx Base64:[" + e + "]\n",
      "Decrypt This:[<- Nothing ->]\n",
      "DecryptPasswordEx Base64:[" + s + "]\n",
      "Decrypt Password:[FAILED]\n",
      "-->DecryptPasswordEx Failed:(9004)\n",
      "-->DecryptPasswordEx Failed:(9015) item:[encryptKeyData]\n",
      "DecryptPasswordEx() failed Error:9004\n",
      "DecryptPasswordEx() NULL input\n",
      "-->EncryptPasswordEx Failed:(9014)\n",
      "-->CRYPTLIB_DecryptBuffer Failed:(9014) bufSize (9) > unsaltedBufitem (6)\n",
      "-->CRYPTLIB_DecryptBuffer Failed:(9015) item:[bufferToDecrypt]\n",
      "Decrypt Data:[FAILED]\n",
      "-->DecryptCharData Failed:(9016)\n",
  };
  const std::string all = Contents();
  size_t at = 0;
  // Each search starts where the last match ended, so the lines must come in this order, though
  // others may stand between them. The ") " in front ties a match to the start of a message and
  // the newline to its end, so a longer failure line cannot pass for a shorter one.
  for (const std::string &line : expected) {
    size_t found = all.find(") " + line, at);
    ASSERT_NE(found, std::string::npos) << line;
    at = found + line.size();
  }
  // A newline between label and bracket is the form for dumps of more than 80 bytes.
  EXPECT_NE(all.find("Encrypted Buffer: \n["), std::string::npos);
  EXPECT_NE(all.find("Decrypt Buffer: \n["), std::string::npos);
}

// The character form reports a failure of the call it makes with both lines, a password too long
// to encrypt included.
TEST_F(Trace, EncryptCharPasswordExFailureWritesBothLines) {
  std::string keyBytes = "Key-data-for-passwords!!";
  BufItem key{24, reinterpret_cast<uint8_t *>(keyBytes.data())};
  char out[121] = {};
  // The inner call writes its line first and the character form adds its own after it. Lengths of
  // 31 and 5000 must behave alike, each giving the same pair of lines. No level is set, since
  // failure lines are written by default.
  EXPECT_EQ(EncryptCharPasswordEx(&key, std::string(31, 'p').c_str(), out), 9014);
  EXPECT_EQ(EncryptCharPasswordEx(&key, std::string(5000, 'p').c_str(), out), 9014);
  EXPECT_EQ(out[0], '\0');
  std::vector<std::string> lines = Lines();
  const std::vector<std::string> expected = {
      "-->EncryptPasswordEx Failed:(9014)",
      "-->EncryptCharPasswordEx Failed:(9014)",
      "-->EncryptPasswordEx Failed:(9014)",
      "-->EncryptCharPasswordEx Failed:(9014)",
  };
  ASSERT_GE(lines.size(), 2u);
  std::vector<std::string> bodies;
  // Skips the banner and rule. Comparing the whole list then fails on an extra line as well as on
  // a missing one.
  for (size_t i = 2; i < lines.size(); ++i) bodies.push_back(Body(lines[i]));
  EXPECT_EQ(bodies, expected);
}

TEST_F(Trace, CheckValueMismatchIsTracedWithBothValues) {
  setenv("ZQCRYPTOTRACELEVEL", "4", 1);
  uint8_t keyBytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  DataEncryptKey key{1, keyBytes, 16, {}};
  const uint8_t plain[20] = {};
  uint8_t *cipher = nullptr, *out = nullptr;
  uint32_t cipherLength = 0, outLength = 0;
  ASSERT_EQ(EncryptData(nullptr, &key, plain, sizeof plain, &cipher, &cipherLength), 0);
  // The key data stays the same, so only the check over the message can tell the difference.
  key.macKey[0] = 1;  // the same cipher text under another MAC key: the values differ
  EXPECT_EQ(DecryptData(nullptr, &key, cipher, cipherLength, &out, &outLength), 9004);
  free(cipher);
  std::string all = Contents();
  EXPECT_NE(all.find("DecryptData: macVerifierLocal <> macVerifierRemote\n"), std::string::npos);
  EXPECT_NE(all.find("Local: ["), std::string::npos);
  EXPECT_NE(all.find("Remote: ["), std::string::npos);
  EXPECT_NE(all.find("-->DecryptData Failed:(9004)"), std::string::npos);
  // The mask here is 4 | 19 = 23, and 23 & 192 is 0.
  EXPECT_EQ(all.find("DecryptsData vlen"), std::string::npos);  // mask 192 is not wanted
}

TEST(CryptoLocaltime, SixtyFourBitTimesAndFailure) {
  setenv("TZ", "UTC", 1);
  // Makes the new TZ take effect. In a zone west of Greenwich this moment would still fall on the
  // last day of 2099 and the checks below would fail.
  tzset();
  struct tm out;
  ASSERT_NE(CryptoLocaltime(4102444800LL, &out), nullptr);  // 2100-01-01, past 32 bits
  // tm_year counts from 1900, so 2100 is 200.
  EXPECT_EQ(out.tm_year, 200);
  EXPECT_EQ(out.tm_yday, 0);
  // Filling the struct with a pattern first proves that the zeros found after the failure were
  // written by the call and not left from before.
  memset(&out, 0x5A, sizeof out);
  // This many seconds reach a year of about 292 billion, which does not fit the int in tm_year.
  EXPECT_EQ(CryptoLocaltime(INT64_MAX, &out), nullptr);
  EXPECT_EQ(out.tm_year, 0);
  EXPECT_EQ(out.tm_mday, 0);
}

// Every operation at the highest level, with one recognisable password: neither it nor any
// form that gives it back (scrambled, obfuscated key text) may appear in the trace.
TEST_F(Trace, NoSecretReachesTheTrace) {
  setenv("ZQCRYPTOTRACELEVEL", "-1", 1);
  const std::string canary = "CanaryPw7q";
  std::vector<std::string> secrets = {canary};

  char field[121] = {};
  strcpy(field, canary.c_str());
  ScramblePassword(4242, field);
  // The scrambled form counts as a secret because the same number, 4242, turns it back into the
  // password, as the next call shows.
  secrets.push_back(field);
  UnscramblePassword(4242, field);
  EXPECT_EQ(canary, field);

  strcpy(field, canary.c_str());
  ASSERT_EQ(ObfuscatePassword(field), 0);
  secrets.push_back(field);

  strcpy(field, canary.c_str());
  // The hash replaces the password in field. It is not added to secrets, as it does not give the
  // password back. A wrong password is answered with 329.
  ASSERT_EQ(HashPassword(field), 0);
  EXPECT_EQ(VerifyHashedPassword(canary.c_str(), field, 1), 0);
  EXPECT_EQ(VerifyHashedPassword("wrong", field, 1), 329);

  uint8_t salted[21];
  strcpy(field, canary.c_str());
  ASSERT_EQ(ComputeSaltedHash(field, salted), 0);
  EXPECT_EQ(CompareSaltedHash(field, salted), 0);
  uint8_t digest[16];
  Md5Digest30(canary.c_str(), digest);
  StringChecksum(canary.c_str());

  char *text = nullptr;
  ASSERT_EQ(Base64EncodeBuffer(reinterpret_cast<const uint8_t *>(canary.data()),
                               uint32_t(canary.size()), &text),
            0);
  // The search leaves out the last character, so a trace that dropped or changed it would still be
  // caught.
  secrets.push_back(std::string(text, strlen(text) - 1));
  free(text);

  // Password encryption under key data that must not show either.
  std::string keyBytes = "CanaryKeyData-24-bytes!!";
  // Half of the key data is enough to search for, which also finds a trace that shows just the
  // beginning.
  secrets.push_back(keyBytes.substr(0, 12));
  BufItem key{24, reinterpret_cast<uint8_t *>(keyBytes.data())};
  char stored[121] = {};
  ASSERT_EQ(EncryptCharPasswordEx(&key, canary.c_str(), stored), 0);
  strcpy(field, stored);
  ASSERT_EQ(DecryptCharPasswordEx(&key, field), 0);
  EXPECT_EQ(canary, field);
  std::string otherKey = keyBytes;
  // Changes 'C' into 'c', giving a key that differs in a single bit and must lead to 9004.
  otherKey[0] ^= 0x20;
  BufItem wrong{24, reinterpret_cast<uint8_t *>(otherKey.data())};
  strcpy(field, stored);
  EXPECT_EQ(DecryptCharPasswordEx(&wrong, field), 9004);

  const std::string plainText = "CanaryPlainText that is long enough for several blocks";
  // The first 15 characters, "CanaryPlainText", so a trace of only part of the text is found too.
  secrets.push_back(plainText.substr(0, 15));
  char *encrypted = nullptr;
  char *decrypted = nullptr;
  ASSERT_EQ(EncryptFunction(plainText.c_str(), canary.c_str(), &encrypted), 0);
  ASSERT_EQ(DecryptFunction(encrypted, canary.c_str(), &decrypted), 0);
  EXPECT_EQ(plainText, decrypted);
  free(decrypted);
  EXPECT_EQ(DecryptFunction(encrypted, "wrong", &decrypted), 9004);
  free(encrypted);

  for (uint32_t algorithm : {1u, 7u}) {
    // Both functions have the same signature and their output is read by the same decrypt call, so
    // two algorithms and two functions make four rounds.
    for (auto encrypt : {EncryptFunctionTagged, EncryptFunctionWithAlg}) {
      ASSERT_EQ(encrypt(plainText.c_str(), canary.c_str(), &encrypted, algorithm), 0);
      uint32_t read = 0;
      ASSERT_EQ(DecryptFunctionTagged(encrypted, canary.c_str(), &decrypted, &read), 0);
      EXPECT_EQ(plainText, decrypted);
      free(decrypted);
      // The pointer still holds the block just freed. Clearing it keeps the second free harmless
      // should the failing call leave the pointer as it was.
      decrypted = nullptr;
      DecryptFunctionTagged(encrypted, "wrong", &decrypted, &read);
      free(decrypted);
      free(encrypted);
    }
  }

  uint8_t dataKey[32];
  memcpy(dataKey, "CanaryDataKeyBytes-32-bytes-long", 32);
  // The first key uses 16 of these bytes and the second all 32. Both start with this text, so one
  // entry covers them.
  secrets.push_back("CanaryDataKeyBy");
  DataEncryptKey des{1, dataKey, 16, {}};
  DataEncryptKey aes{7, dataKey, 32, {}};
  using Cipher = int32_t (*)(CryptoContext *, DataEncryptKey *, const uint8_t *, uint32_t,
                             uint8_t **, uint32_t *);
  struct Pair {
    Cipher encrypt, decrypt;
    DataEncryptKey *key;
  };
  // Runs the same round trip through both pairs of functions, each with the key length that
  // belongs to it.
  for (const Pair &pair :
       {Pair{EncryptData, DecryptData, &des}, Pair{EncryptDataAes, DecryptDataAes, &aes}}) {
    Cipher encrypt = pair.encrypt, decrypt = pair.decrypt;
    DataEncryptKey *k = pair.key;
    uint8_t *cipher = nullptr, *back = nullptr;
    uint32_t cipherLength = 0, backLength = 0;
    ASSERT_EQ(encrypt(nullptr, k, reinterpret_cast<const uint8_t *>(plainText.data()),
                      uint32_t(plainText.size()), &cipher, &cipherLength),
              0);
    ASSERT_EQ(decrypt(nullptr, k, cipher, cipherLength, &back, &backLength), 0);
    free(back);
    // One changed bit in the cipher text must be noticed and give 9004. This takes the failing
    // path, which has trace lines of its own.
    cipher[3] ^= 1;
    EXPECT_EQ(decrypt(nullptr, k, cipher, cipherLength, &back, &backLength), 9004);
    free(cipher);
  }
  uint8_t secret[40], random1[20], random2[20];
  memset(secret, 'S', sizeof secret);
  memset(random1, 'R', sizeof random1);
  memset(random2, 'Q', sizeof random2);
  DataEncryptKey server{}, client{};
  ASSERT_EQ(GenDataEncryptKeys(nullptr, 1, secret, random1, random2, &server, &client), 0);
  // Built with a length because generated key bytes may contain zeros and have no terminator.
  // Eight bytes are enough to recognise a key.
  secrets.push_back(std::string(reinterpret_cast<char *>(server.keyData), 8));
  secrets.push_back(std::string(reinterpret_cast<char *>(client.keyData), 8));
  secrets.push_back(std::string(reinterpret_cast<char *>(server.macKey), 8));
  // The input secret is 40 times 'S', so a run of ten reveals any larger part of it.
  secrets.push_back(std::string(10, 'S'));
  free(server.keyData);
  free(client.keyData);

  // Both keys start out empty, are filled by GenPPKeyPair and are released together by
  // DestroyPPKeyPair, after the last use of either.
  PPKey publicKey{-1, nullptr, 0}, privateKey{-1, nullptr, 0};
  ASSERT_EQ(GenPPKeyPair(nullptr, 4, &publicKey, &privateKey), 0);
  secrets.push_back(std::string(reinterpret_cast<char *>(privateKey.data), 16));  // d in hex
  uint8_t *sealed = nullptr, *opened = nullptr;
  uint32_t sealedLength = 0, openedLength = 0;
  ASSERT_EQ(PublicKeyEncrypt(nullptr, &publicKey, reinterpret_cast<const uint8_t *>(canary.data()),
                             uint32_t(canary.size()), &sealed, &sealedLength),
            0);
  ASSERT_EQ(PublicKeyDecrypt(nullptr, &privateKey, sealed, sealedLength, &opened, &openedLength),
            0);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(opened), openedLength), canary);
  free(sealed);
  free(opened);
  DestroyPPKeyPair(&publicKey, &privateKey);

  uint8_t random[16];
  GenRandomBytes(nullptr, sizeof random, random);
  InitializeSecurity(0, 1, 0, 4, 0, 1);
  IsDataEncryptAlgSupported(1);
  GetEncryptConfig(4);

  std::string all = Contents();
  EXPECT_NE(all.find("HashPassword"), std::string::npos);  // the level really was the highest
  EXPECT_NE(all.find("ObfuscatePassword"), std::string::npos);
  EXPECT_NE(all.find("macVerifierLocal"), std::string::npos);
  EXPECT_NE(all.find("Encrypted Buffer:"), std::string::npos);
  EXPECT_NE(all.find("GenPPKeyPair(4) succeeded"), std::string::npos);
  // Finding nothing would also be the result for an empty file, so this search has meaning only
  // together with the checks above, which show that the operations did write their lines.
  for (const std::string &secret : secrets)
    EXPECT_EQ(all.find(secret), std::string::npos) << secret;
}

}  // namespace
