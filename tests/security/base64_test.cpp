// Base64: RFC 4648 vectors, the 57-byte line cut, the skipping decoder and allocation failures.
#include "security/base64.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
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
  uint32_t count = 99;
  EXPECT_EQ(Base64DecodeBuffer(text.c_str(), &bytes, &count), 0);
  EXPECT_NE(bytes, nullptr);
  std::string result(reinterpret_cast<char *>(bytes), count);
  free(bytes);
  return result;
}

TEST(Base64, BlockEncodesRfcVectors) {
  for (const Vector &v : kRfcVectors) {
    char out[16];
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
  EXPECT_EQ(std::string(out, 6), std::string("AA==\n\0", 6));
  // Without a terminator nothing follows the characters: the caller's zeroed buffer ends them.
  char zeroed[8] = {};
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
    std::string expected = *v.encoded != '\0' ? std::string(v.encoded) + "\n" : "";
    EXPECT_EQ(Encode(v.plain), expected);
  }
  std::string line57(57, '\xAB');
  std::string one = Encode(line57);
  ASSERT_EQ(one.size(), 77u);
  EXPECT_EQ(one.find('\n'), 76u);
  std::string two = Encode(line57 + "\x01");
  ASSERT_EQ(two.size(), 77u + 5u);
  EXPECT_EQ(two.substr(77), "AQ==\n");
  // Every full line of a long buffer carries 76 characters.
  std::string big(57 * 3 + 10, 'z');
  std::string text = Encode(big);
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
  EXPECT_EQ(Decode("QUI"), "AB");
  EXPECT_EQ(Decode("\x7FQU\xFFJ\x80\rD=="), "ABC");
  EXPECT_EQ(Decode("Zm9v\r\nYmFy"), "foobar");
  EXPECT_EQ(Decode("=*-_ \t\r\n!~\x7F\xFF"), "");
}

TEST(Base64, EveryByteValueRoundTrips) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(char(i));
  for (size_t n = 0; n < all.size(); n += 37)
    EXPECT_EQ(Decode(Encode(all.substr(0, n))), all.substr(0, n));
  // The text python3 -c 'import base64;print(base64.b64encode(bytes(range(256))))' prints.
  std::string flat = Encode(all);
  flat.erase(std::remove(flat.begin(), flat.end(), '\n'), flat.end());
  EXPECT_EQ(flat.substr(0, 24), "AAECAwQFBgcICQoLDA0ODxAR");
  EXPECT_EQ(flat.substr(flat.size() - 8), "/P3+/w==");
}

TEST(Base64, NullArgumentsAreRefused) {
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
    free(text);
  });
  zq::test::ForEachAllocationFailure([&] {
    uint8_t *bytes = nullptr;
    uint32_t count = 7;
    int32_t status = Base64DecodeBuffer("AQIDBA==", &bytes, &count);
    if (zq::test::InjectedFailure()) {
      EXPECT_EQ(status, 300);
      EXPECT_EQ(bytes, nullptr);
      EXPECT_EQ(count, 0u);
    } else {
      EXPECT_EQ(count, 4u);
    }
    free(bytes);
  });
}

}  // namespace
