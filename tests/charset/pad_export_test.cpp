// CharsetPad as a component reaches it: through the shared library's exported name, the side
// given as a flag.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "charset/charset.h"

namespace {

TEST(CharsetPadExport, PadsEitherSideInCharacters) {
  SetCurrentCharset(65);
  const struct {
    const char *text;
    int width;
    const char *pad;
    int padRight;
    std::string want;
  } cases[] = {
      {"ab", 5, "xy", 0, "xyxab"},
      {"ab", 5, "xy", 1, "abxyx"},
      {"ab", 2, "xy", 1, "ab"},   // not wider than the text: a copy
      {"ab", -1, "xy", 0, "ab"},  // nor is a negative width
      // the width counts characters: two hiragana of three bytes each
      {"ab", 4, "\xe3\x81\x82", 1, "ab\xe3\x81\x82\xe3\x81\x82"},
  };
  for (const auto &c : cases) {
    char *out = nullptr;
    ASSERT_TRUE(CharsetPad(&out, c.text, c.width, c.pad, c.padRight)) << c.want;
    EXPECT_EQ(std::string(out), c.want);
    free(out);
  }
  char *out = reinterpret_cast<char *>(1);
  EXPECT_FALSE(CharsetPad(&out, nullptr, 5, "xy", 0));
  EXPECT_EQ(out, nullptr);
}

}  // namespace
