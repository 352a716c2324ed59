// Random bytes and the entropy gatherer.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "security/zqencrypt.h"

namespace {

// Checks that GatherEntropy writes as many bytes as asked and no more, that its output changes
// between calls, and that GenRandomBytes fills a buffer with fresh data. Counts around 20 and 40
// matter because output is made in rounds of 20 bytes.
TEST(GatherEntropy, FillsExactlyTheCountAsked) {
  for (int32_t count : {1, 19, 20, 21, 40, 45, 100}) {
    // Eight guard bytes of A5 follow the requested count and would show an overrun.
    std::vector<uint8_t> out(size_t(count) + 8, 0xA5);
    EXPECT_EQ(GatherEntropy(nullptr, out.data(), count), 0);
    for (size_t i = size_t(count); i < out.size(); ++i) EXPECT_EQ(out[i], 0xA5) << count;
    // Rounds differ from each other (odd and even rounds mix different sources).
    if (count >= 40) {
      EXPECT_NE(memcmp(out.data(), out.data() + 20, 20), 0);
    }
  }
  uint8_t untouched[4] = {1, 2, 3, 4};
  EXPECT_EQ(GatherEntropy(nullptr, untouched, 0), 0);
  EXPECT_EQ(GatherEntropy(nullptr, untouched, -5), 0);
  EXPECT_EQ(untouched[0], 1);
}

TEST(GatherEntropy, SuccessiveCallsDiffer) {
  uint8_t first[40], second[40];
  ASSERT_EQ(GatherEntropy(nullptr, first, 40), 0);
  ASSERT_EQ(GatherEntropy(nullptr, second, 40), 0);
  EXPECT_NE(memcmp(first, second, 40), 0);
}

TEST(GenRandomBytes, DrawsFromThePool) {
  // A null buffer is accepted for length 0 but gives 9015 for length 4.
  EXPECT_EQ(GenRandomBytes(nullptr, 0, nullptr), 0);
  uint8_t a[64] = {}, b[64] = {};
  ASSERT_EQ(GenRandomBytes(nullptr, sizeof a, a), 0);
  ASSERT_EQ(GenRandomBytes(nullptr, sizeof b, b), 0);
  EXPECT_NE(memcmp(a, b, sizeof a), 0);
  EXPECT_EQ(GenRandomBytes(nullptr, 4, nullptr), 9015);
}

}  // namespace
