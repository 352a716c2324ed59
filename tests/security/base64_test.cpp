// Base64: RFC 4648 vectors, the 57-byte line cut, the skipping decoder and allocation failures.
#include "security/base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "support/alloc_fault.h"

namespace {

struct Vector {
  const char *plain;
  const char *encoded;
};
// RFC 4648, section 10.
constexpr Vector kRfcVectors[] = {{"", ""},
                                  {"f", "Zg=="},
                                  {"fo", "Zm8="},
                                  {"foo", "Zm9v"},
                                  {"foob", "Zm9vYg=="},
                                  {"fooba", "Zm9vYmE="},
                                  {"foobar", "Zm9vYmFy"}};

// Hands the test a string by value: the text that Base64EncodeBuffer allocates is copied and
// released here with free(). A null text becomes "<null>", which fails the caller's comparison,
// whereas building a std::string from a null pointer is undefined.
std::string Encode(const std::string &bytes) {
  char *text = nullptr;
  EXPECT_EQ(Base64EncodeBuffer(reinterpret_cast<const uint8_t *>(bytes.data()),
                               uint32_t(bytes.size()), &text),
            0);
  std::string result = text != nullptr ? text : "<null>";
  free(text);
  return result;
}

std::string Decode(const std::string &text) {
  uint8_t *bytes = nullptr;
  // Starts away from 0 to show that the call sets the count even when it decodes nothing:
  // Decode("Q") has to give an empty string, not 99 bytes.
  uint32_t count = 99;
  EXPECT_EQ(Base64DecodeBuffer(text.c_str(), &bytes, &count), 0);
  // Holds for empty text too: a result of 0 bytes still comes with a buffer that the caller frees.
  EXPECT_NE(bytes, nullptr);
  std::string result(reinterpret_cast<char *>(bytes), count);
  free(bytes);
  return result;
}

TEST(Base64, BlockEncodesRfcVectors) {
  for (const Vector &v : kRfcVectors) {
    char out[16];
    // With no zero byte in the buffer beforehand, EXPECT_STREQ only succeeds if the call itself
    // ends the text. The longest vector takes 8 characters and its end, well within 16.
    memset(out, 'x', sizeof out);
    EXPECT_EQ(Base64EncodeBlock(reinterpret_cast<const uint8_t *>(v.plain),
                                uint32_t(strlen(v.plain)), "", out),
              0);
    EXPECT_STREQ(out, v.encoded);
  }
}

TEST(Base64, BlockTerminatorAndNoTerminator) {
  char out[8];
  memset(out, 'x', sizeof out);
  const uint8_t zero = 0;
  Base64EncodeBlock(&zero, 1, "\n", out);
  // Compared as six counted bytes because the closing zero is part of the check. One zero byte is
  // 8 bits, filled up to two digits of 6 bits, hence "AA" and two '='.
  EXPECT_EQ(std::string(out, 6), std::string("AA==\n\0", 6));
  // Without a terminator nothing follows the characters: the caller's zeroed buffer ends them.
  char zeroed[8] = {};
  // The characters take indexes 0 to 3 and index 4 is already zero, so this marker has to survive
  // the call.
  zeroed[5] = 'y';
  Base64EncodeBlock(&zero, 1, nullptr, zeroed);
  EXPECT_EQ(std::string(zeroed, 6), std::string("AA==\0y", 6));
  // An empty run yields an empty text even without a terminator.
  memset(out, 'x', sizeof out);
  Base64EncodeBlock(&zero, 0, nullptr, out);
  EXPECT_EQ(out[0], '\0');
}

TEST(Base64, BufferCutsLinesAt57Bytes) {
  for (const Vector &v : kRfcVectors) {
    // The buffer encoder ends each line with a newline, the last one included. Empty input has no
    // line and so gets no newline.
    std::string expected = *v.encoded != '\0' ? std::string(v.encoded) + "\n" : "";
    EXPECT_EQ(Encode(v.plain), expected);
  }
  // 57 bytes are 19 groups of three, which make 76 characters; with the newline that is 77.
  std::string line57(57, '\xAB');
  std::string one = Encode(line57);
  ASSERT_EQ(one.size(), 77u);
  EXPECT_EQ(one.find('\n'), 76u);
  // The 58th byte opens a second line of its own: four characters and a newline, the 5 added
  // below.
  std::string two = Encode(line57 + "\x01");
  ASSERT_EQ(two.size(), 77u + 5u);
  EXPECT_EQ(two.substr(77), "AQ==\n");
  // Every full line of a long buffer carries 76 characters.
  std::string big(57 * 3 + 10, 'z');
  std::string text = Encode(big);
  // Each full line occupies 77 positions, so the newlines fall at 76, 76 + 77 = 153 and 153 + 77 =
  // 230. The last 10 bytes form a short fourth line.
  EXPECT_EQ(text.substr(76, 1), "\n");
  EXPECT_EQ(text.substr(153, 1), "\n");
  EXPECT_EQ(text.substr(230, 1), "\n");
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(Decode(text), big);
}

TEST(Base64, DecodesRfcVectorsAndSkipsStrayBytes) {
  for (const Vector &v : kRfcVectors) EXPECT_EQ(Decode(v.encoded), v.plain);
  EXPECT_EQ(Decode("QUJD"), "ABC");
  EXPECT_EQ(Decode("QU JD\n"), "ABC");
  EXPECT_EQ(Decode("QQ=="), "A");
  EXPECT_EQ(Decode("Q"), "");  // one pending digit writes nothing
  // Three digits carry 18 bits: two whole bytes come out and the 2 bits left over are dropped.
  EXPECT_EQ(Decode("QUI"), "AB");
  // Bytes from 0x80 up are negative where char is signed, so they also try the decoder's handling
  // of such values. The four digits are complete before the "==", which is skipped like other
  // strays.
  EXPECT_EQ(Decode("\x7FQU\xFFJ\x80\rD=="), "ABC");
  EXPECT_EQ(Decode("Zm9v\r\nYmFy"), "foobar");
  // A '=' at the front does not stop or upset decoding, and '-' and '_' from the URL alphabet do
  // not count as digits.
  EXPECT_EQ(Decode("=*-_ \t\r\n!~\x7F\xFF"), "");
}

TEST(Base64, EveryByteValueRoundTrips) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(char(i));
  // 37 leaves 1 when divided by 3, so the lengths 0, 37, 74 up to 222 go through all three
  // endings: no padding, "==" and "=". From 74 on the text has more than one line.
  for (size_t n = 0; n < all.size(); n += 37)
    EXPECT_EQ(Decode(Encode(all.substr(0, n))), all.substr(0, n));
  // The text python3 -c 'import base64;print(base64.b64encode(bytes(range(256))))' prints.
  std::string flat = Encode(all);
  // Encode breaks lines while the expected text is flat. 256 is 85 * 3 + 1, so the last byte,
  // 0xFF, stands alone as "/w==".
  flat.erase(std::remove(flat.begin(), flat.end(), '\n'), flat.end());
  EXPECT_EQ(flat.substr(0, 24), "AAECAwQFBgcICQoLDA0ODxAR");
  EXPECT_EQ(flat.substr(flat.size() - 8), "/P3+/w==");
}

// OpenSSL as the independent reference: its block encoder on 57-byte lines joined by hand, and
// its block decoder on the text's alphabet characters alone (a pending pair or triple padded).
std::string ReferenceEncode(const std::string &bytes, bool lines) {
  std::string text;
  const size_t step = lines ? 57 : std::max<size_t>(bytes.size(), 1);
  for (size_t done = 0; done < bytes.size(); done += step) {
    const size_t chunk = std::min(step, bytes.size() - done);
    // Room for the full groups, one partial group and the zero byte that EVP_EncodeBlock writes.
    // For 58 bytes: 19 * 4 + 5 = 81, exactly 80 characters and the zero.
    std::string block(chunk / 3 * 4 + 5, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char *>(block.data()),
                        reinterpret_cast<const unsigned char *>(bytes.data() + done), int(chunk));
    text += block.substr(0, size_t(n));
    if (lines) text += '\n';
  }
  return text;
}

std::string ReferenceDecode(const std::string &text) {
  std::string digits;
  for (char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
        c == '/')
      digits += c;
  }
  size_t pad = 0;
  // A single digit left over holds only 6 bits, less than a byte, and is dropped just as
  // Decode("Q") gives nothing.
  if (digits.size() % 4 == 1) digits.pop_back();
  while (digits.size() % 4 != 0) {
    digits += '=';
    ++pad;
  }
  std::string bytes(digits.size() / 4 * 3 + 1, '\0');
  const int n =
      EVP_DecodeBlock(reinterpret_cast<unsigned char *>(bytes.data()),
                      reinterpret_cast<const unsigned char *>(digits.data()), int(digits.size()));
  EXPECT_GE(n, 0);
  // EVP_DecodeBlock counts padding as decoded bytes: for "QQ==" it returns 3, and taking off the
  // pad of 2 leaves the one real byte.
  return bytes.substr(0, size_t(n) - pad);
}

// Every length and every position of a byte to skip, against the reference: the block and line
// encoders at each cut, and the decoder on texts with stray bytes at random places and densities.
TEST(Base64, MatchesReferenceOnGeneratedData) {
  // The fixed seed lets a failing round be repeated.
  std::mt19937 random(20240613);
  std::uniform_int_distribution<int> byte(0, 255);
  for (size_t n = 0; n < 400; ++n) {
    std::string bytes(n, '\0');
    for (char &b : bytes) b = char(byte(random));
    // The longest input, 399 bytes, needs 399 / 3 * 4 = 532 characters.
    char block[600];
    memset(block, 'x', sizeof block);
    Base64EncodeBlock(reinterpret_cast<const uint8_t *>(bytes.data()), uint32_t(n), nullptr, block);
    const std::string flat = ReferenceEncode(bytes, false);
    ASSERT_EQ(std::string(block, flat.size()), flat) << n;
    EXPECT_EQ(block[flat.size()], n == 0 ? '\0' : 'x') << "nothing written after the characters";
    const std::string text = Encode(bytes);
    ASSERT_EQ(text, ReferenceEncode(bytes, true)) << n;
    ASSERT_EQ(Decode(text), bytes) << n;
  }
  const std::string strays = std::string("=\n\r\t -_.*!\x7F\x80\xC3\xFF", 14);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = std::uniform_int_distribution<int>(0, 300)(random);
    // Percentage of strays for this round: at 0 the text is alphabet characters only, at 40 about
    // two in five are to be skipped. Random lengths also leave 0 to 3 digits pending at the end.
    const int density = std::uniform_int_distribution<int>(0, 40)(random);
    for (int i = 0; i < length; ++i) {
      if (byte(random) % 100 < density) {
        text += strays[size_t(byte(random)) % strays.size()];
      } else {
        text +=
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[byte(random) % 64];
      }
    }
    ASSERT_EQ(Decode(text), ReferenceDecode(text)) << text;
  }
  // A large value, encoded in lines and decoded back.
  std::string big(300001, '\0');
  // 300001 bytes make 5263 full lines and a last one of 10 bytes, which ends in a single byte and
  // so in "==".
  for (char &b : big) b = char(byte(random));
  const std::string text = Encode(big);
  EXPECT_EQ(text, ReferenceEncode(big, true));
  EXPECT_EQ(Decode(text), big);
}

TEST(Base64, NullArgumentsAreRefused) {
  // Not a real address: it only shows that a refused call resets the pointer to null, and it must
  // not be freed or read.
  char *text = reinterpret_cast<char *>(1);
  EXPECT_EQ(Base64EncodeBuffer(nullptr, 3, &text), 233);
  EXPECT_EQ(text, nullptr);
  uint8_t *bytes = nullptr;
  uint32_t count = 5;
  EXPECT_EQ(Base64DecodeBuffer(nullptr, &bytes, &count), 233);
  EXPECT_EQ(count, 0u);
}

TEST(Base64, AllocationFailureHandsBackNothing) {
  const uint8_t data[] = {1, 2, 3, 4};
  zq::test::ForEachAllocationFailure([&] {
    char *text = reinterpret_cast<char *>(1);
    int32_t status = Base64EncodeBuffer(data, sizeof data, &text);
    if (zq::test::InjectedFailure()) {
      EXPECT_EQ(status, 300);
      EXPECT_EQ(text, nullptr);
    } else {
      EXPECT_STREQ(text, "AQIDBA==\n");
    }
    // Runs in both branches: text is null after a failure, and free() ignores null.
    free(text);
  });
  zq::test::ForEachAllocationFailure([&] {
    uint8_t *bytes = nullptr;
    uint32_t count = 7;
    int32_t status = Base64DecodeBuffer("AQIDBA==", &bytes, &count);
    if (zq::test::InjectedFailure()) {
      EXPECT_EQ(status, 300);
      EXPECT_EQ(bytes, nullptr);
      // Starting from 7, the count has to be cleared as well, so that no caller pairs a null
      // buffer with an old length.
      EXPECT_EQ(count, 0u);
    } else {
      EXPECT_EQ(count, 4u);
    }
    free(bytes);
  });
}

}  // namespace
